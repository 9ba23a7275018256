#include "l10n/app_strings.h"

namespace photo_scaler {

// Turkish.
constinit const AppStrings AppStringsTr{{{
    {AppText::filesHeader, "Görseller"},
    {AppText::addFiles, "Görsel ekle…"},
    {AppText::clearList, "Listeyi temizle"},
    {AppText::openFile, "Aç"},
    {AppText::showInFolder, "Klasörde göster"},
    {AppText::copyPath, "Yolu kopyala"},
    {AppText::removeFromList, "Listeden kaldır"},
    {AppText::emptyFiles, "Yeniden boyutlandırmak için görsel ekleyin"},
    {AppText::modeWidth, "Genişliğe göre"},
    {AppText::modeHeight, "Yüksekliğe göre"},
    {AppText::modeFit, "Çerçeveye sığdır"},
    {AppText::fitSub, "Sığdırma yalnızca küçültür — zaten sığan görseller olduğu gibi kalır"},
    {AppText::modePercent, "Yüzdeye göre"},
    {AppText::widthLabel, "Genişlik, piksel"},
    {AppText::heightLabel, "Yükseklik, piksel"},
    {AppText::boxLabel, "Çerçeve, piksel"},
    {AppText::percentLabel, "Ölçek, %"},
    {AppText::qualityLabel, "JPG kalitesi"},
    {AppText::infoText,
     "Sonuç, orijinalin yanına ad_800x450.jpg olarak yazılır ve hiçbir şeyin üzerine yazmaz. JPEG "
     "seçilen kaliteyi kullanır; PNG ve WebP kayıpsız kalır."},
    {AppText::idleTitle, "Görselleri toplu olarak yeniden boyutlandırın"},
    {AppText::idleSubtitle,
     "Genişlik, yükseklik, çerçeve veya yüzdeye göre — yüksek kaliteli yeniden örneklemeyle. "
     "Orijinaller asla değiştirilmez."},
    {AppText::unchangedNote, "zaten sığıyor — korundu"},
    {AppText::skippedNote, "sonuç zaten var — atlandı"},
    {AppText::largerNote, "korundu — yeni dosya daha büyük olurdu"},
    {AppText::optionsHeader, "Çıktı seçenekleri"},
    {AppText::formatLabel, "Biçim"},
    {AppText::formatOriginal, "Orijinal gibi"},
    {AppText::folderLabel, "Klasör"},
    {AppText::folderNextTo, "Orijinallerin yanına"},
    {AppText::chooseFolder, "Seç…"},
    {AppText::folderReset, "Yeniden orijinallerin yanına"},
    {AppText::stripMetadata, "Kamera ve konum verilerini kaldır"},
    {AppText::keepDates, "Orijinalin tarihlerini koru"},
    {AppText::maxSizeLabel, "En fazla"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Asla daha büyük dosya yazma"},
    {AppText::neverEnlarge, "Küçük görselleri asla büyütme"},
    {AppText::infoTextFolder,
     "Sonuç, “{folder}” klasörüne ad_800x450.jpg olarak yazılır ve hiçbir şeyin üzerine yazmaz. JPEG "
     "seçilen kaliteyi kullanır; PNG ve WebP kayıpsız kalır."},
    {AppText::unsupportedNote, "Desteklenmeyen görsel — atlandı"},
    {AppText::errMissing, "Dosya bulunamadı"},
    {AppText::statusFailed, "başarısız"},
    {AppText::listFullNote, "Liste dolu — diğer görseller eklenmedi"},
    {AppText::resizeButton, CountRule::same, "{n} görseli yeniden boyutlandır"},
    {AppText::doneNote, CountRule::same, "{n} görsel yeniden boyutlandırıldı"},
    {AppText::failedNote, CountRule::same, "{n} görsel yeniden boyutlandırılamadı"},
    {AppText::imagesLine, CountRule::same, "{n} görsel"},
}}};

}  // namespace photo_scaler
