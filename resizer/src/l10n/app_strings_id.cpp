#include "l10n/app_strings.h"

namespace photo_scaler {

// Indonesian.
constinit const AppStrings AppStringsId{{{
    {AppText::filesHeader, "Gambar"},
    {AppText::addFiles, "Tambah gambar…"},
    {AppText::clearList, "Kosongkan daftar"},
    {AppText::openFile, "Buka"},
    {AppText::showInFolder, "Tampilkan di folder"},
    {AppText::copyPath, "Salin jalur"},
    {AppText::removeFromList, "Hapus dari daftar"},
    {AppText::emptyFiles, "Tambahkan gambar untuk diubah ukurannya"},
    {AppText::modeWidth, "Berdasarkan lebar"},
    {AppText::modeHeight, "Berdasarkan tinggi"},
    {AppText::modeFit, "Sesuaikan ke kotak"},
    {AppText::fitSub, "Sesuaikan ke kotak hanya mengecilkan — gambar yang sudah muat dibiarkan apa adanya"},
    {AppText::modePercent, "Berdasarkan persen"},
    {AppText::widthLabel, "Lebar, px"},
    {AppText::heightLabel, "Tinggi, px"},
    {AppText::boxLabel, "Kotak, px"},
    {AppText::percentLabel, "Skala, %"},
    {AppText::qualityLabel, "Kualitas JPG"},
    {AppText::infoText,
     "Hasil ditulis di samping file asli sebagai nama_800x450.jpg dan tidak pernah menimpa apa pun. "
     "JPEG memakai kualitas yang dipilih; PNG dan WebP tetap tanpa kehilangan."},
    {AppText::idleTitle, "Ubah ukuran gambar secara massal"},
    {AppText::idleSubtitle,
     "Berdasarkan lebar, tinggi, kotak, atau persen — dengan pengambilan sampel ulang berkualitas "
     "tinggi. File asli tidak pernah disentuh."},
    {AppText::unchangedNote, "sudah muat — dibiarkan"},
    {AppText::skippedNote, "hasil sudah ada — dilewati"},
    {AppText::largerNote, "dibiarkan — file baru akan lebih besar"},
    {AppText::optionsHeader, "Opsi hasil"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "Sama seperti aslinya"},
    {AppText::folderLabel, "Folder"},
    {AppText::folderNextTo, "Di samping file asli"},
    {AppText::chooseFolder, "Pilih…"},
    {AppText::folderReset, "Kembali ke samping file asli"},
    {AppText::stripMetadata, "Hapus data kamera dan lokasi"},
    {AppText::keepDates, "Pertahankan tanggal file asli"},
    {AppText::maxSizeLabel, "Paling besar"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Jangan pernah menulis file yang lebih besar"},
    {AppText::neverEnlarge, "Jangan perbesar gambar yang lebih kecil"},
    {AppText::infoTextFolder,
     "Hasil ditulis ke folder “{folder}” sebagai nama_800x450.jpg dan tidak pernah menimpa apa pun. "
     "JPEG memakai kualitas yang dipilih; PNG dan WebP tetap tanpa kehilangan."},
    {AppText::unsupportedNote, "Bukan gambar yang didukung — dilewati"},
    {AppText::errMissing, "File tidak ditemukan"},
    {AppText::statusFailed, "gagal"},
    {AppText::listFullNote, "Daftar sudah penuh — gambar lainnya tidak ditambahkan"},
    {AppText::resizeButton, CountRule::same, "Ubah ukuran {n} gambar"},
    {AppText::doneNote, CountRule::same, "{n} gambar berhasil diubah ukurannya"},
    {AppText::failedNote, CountRule::same, "{n} gambar gagal diubah ukurannya"},
    {AppText::imagesLine, CountRule::same, "{n} gambar"},
}}};

}  // namespace photo_scaler
