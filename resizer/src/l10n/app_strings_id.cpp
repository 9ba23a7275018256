#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsId final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Gambar"; }
  std::string_view addFiles() const override { return "Tambah gambar…"; }
  std::string_view clearList() const override { return "Kosongkan daftar"; }
  std::string_view emptyFiles() const override { return "Tambahkan gambar untuk diubah ukurannya"; }
  std::string_view modeWidth() const override { return "Berdasarkan lebar"; }
  std::string_view modeHeight() const override { return "Berdasarkan tinggi"; }
  std::string_view modeFit() const override { return "Sesuaikan ke kotak"; }
  std::string_view fitSub() const override {
    return "Sesuaikan ke kotak hanya mengecilkan — gambar yang sudah muat dibiarkan apa adanya";
  }
  std::string_view modePercent() const override { return "Berdasarkan persen"; }
  std::string_view widthLabel() const override { return "Lebar, px"; }
  std::string_view heightLabel() const override { return "Tinggi, px"; }
  std::string_view boxLabel() const override { return "Kotak, px"; }
  std::string_view percentLabel() const override { return "Skala, %"; }
  std::string_view qualityLabel() const override { return "Kualitas JPG"; }
  std::string_view infoText() const override {
    return "Hasil ditulis di samping file asli sebagai nama_800x450.jpg dan tidak pernah menimpa apa pun. "
           "JPEG memakai kualitas yang dipilih; PNG dan WebP tetap tanpa kehilangan.";
  }
  std::string_view idleTitle() const override { return "Ubah ukuran gambar secara massal"; }
  std::string_view idleSubtitle() const override {
    return "Berdasarkan lebar, tinggi, kotak, atau persen — dengan pengambilan sampel ulang berkualitas "
           "tinggi. File asli tidak pernah disentuh.";
  }
  std::string_view unchangedNote() const override { return "sudah muat — dibiarkan"; }
  std::string_view unsupportedNote() const override { return "Bukan gambar yang didukung — dilewati"; }
  std::string_view errMissing() const override { return "File tidak ditemukan"; }
  std::string_view statusFailed() const override { return "gagal"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::withCount(n, "Ubah ukuran {n} gambar");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} gambar berhasil diubah ukurannya");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} gambar gagal diubah ukurannya");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::withCount(n, "{n} gambar"); }
};

}  // namespace

const AppStrings& appStringsId() {
  static const AppStringsId instance;
  return instance;
}

}  // namespace photo_scaler
