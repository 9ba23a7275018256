#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsTr final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Görseller"; }
  std::string_view addFiles() const override { return "Görsel ekle…"; }
  std::string_view clearList() const override { return "Listeyi temizle"; }
  std::string_view emptyFiles() const override { return "Yeniden boyutlandırmak için görsel ekleyin"; }
  std::string_view modeWidth() const override { return "Genişliğe göre"; }
  std::string_view modeHeight() const override { return "Yüksekliğe göre"; }
  std::string_view modeFit() const override { return "Çerçeveye sığdır"; }
  std::string_view fitSub() const override {
    return "Sığdırma yalnızca küçültür — zaten sığan görseller olduğu gibi kalır";
  }
  std::string_view modePercent() const override { return "Yüzdeye göre"; }
  std::string_view widthLabel() const override { return "Genişlik, piksel"; }
  std::string_view heightLabel() const override { return "Yükseklik, piksel"; }
  std::string_view boxLabel() const override { return "Çerçeve, piksel"; }
  std::string_view percentLabel() const override { return "Ölçek, %"; }
  std::string_view qualityLabel() const override { return "JPG kalitesi"; }
  std::string_view infoText() const override {
    return "Sonuç, orijinalin yanına ad_800x450.jpg olarak yazılır ve hiçbir şeyin üzerine yazmaz. JPEG "
           "seçilen kaliteyi kullanır; PNG ve WebP kayıpsız kalır.";
  }
  std::string_view idleTitle() const override { return "Görselleri toplu olarak yeniden boyutlandırın"; }
  std::string_view idleSubtitle() const override {
    return "Genişlik, yükseklik, çerçeve veya yüzdeye göre — yüksek kaliteli yeniden örneklemeyle. "
           "Orijinaller asla değiştirilmez.";
  }
  std::string_view unchangedNote() const override { return "zaten sığıyor — korundu"; }
  std::string_view unsupportedNote() const override { return "Desteklenmeyen görsel — atlandı"; }
  std::string_view errMissing() const override { return "Dosya bulunamadı"; }
  std::string_view statusFailed() const override { return "başarısız"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::withCount(n, "{n} görseli yeniden boyutlandır");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} görsel yeniden boyutlandırıldı");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} görsel yeniden boyutlandırılamadı");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::withCount(n, "{n} görsel"); }
};

}  // namespace

const AppStrings& appStringsTr() {
  static const AppStringsTr instance;
  return instance;
}

}  // namespace photo_scaler
