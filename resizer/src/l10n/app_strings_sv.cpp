#include "l10n/app_strings.h"

namespace photo_scaler {

// Swedish.
constinit const AppStrings AppStringsSv{{{
    {AppText::filesHeader, "Bilder"},
    {AppText::addFiles, "Lägg till bilder…"},
    {AppText::clearList, "Rensa listan"},
    {AppText::emptyFiles, "Lägg till bilder att ändra storlek på"},
    {AppText::modeWidth, "Efter bredd"},
    {AppText::modeHeight, "Efter höjd"},
    {AppText::modeFit, "Passa in i en ram"},
    {AppText::fitSub, "Inpassning minskar bara — bilder som redan får plats lämnas orörda"},
    {AppText::modePercent, "Efter procent"},
    {AppText::widthLabel, "Bredd, px"},
    {AppText::heightLabel, "Höjd, px"},
    {AppText::boxLabel, "Ram, px"},
    {AppText::percentLabel, "Skala, %"},
    {AppText::qualityLabel, "JPG-kvalitet"},
    {AppText::infoText,
     "Resultatet skrivs bredvid originalet som namn_800x450.jpg och skriver aldrig över något. JPEG "
     "använder den valda kvaliteten; PNG och WebP förblir förlustfria."},
    {AppText::idleTitle, "Ändra storlek på bilder i omgångar"},
    {AppText::idleSubtitle,
     "Efter bredd, höjd, ram eller procent — med omsampling av hög kvalitet. Originalen rörs aldrig."},
    {AppText::unchangedNote, "får redan plats — behållen"},
    {AppText::skippedNote, "resultatet finns redan — hoppades över"},
    {AppText::largerNote, "behållen — den nya filen skulle bli större"},
    {AppText::optionsHeader, "Utdataalternativ"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "Som originalet"},
    {AppText::folderLabel, "Mapp"},
    {AppText::folderNextTo, "Bredvid originalen"},
    {AppText::chooseFolder, "Välj…"},
    {AppText::folderReset, "Tillbaka till bredvid originalen"},
    {AppText::stripMetadata, "Ta bort kamera- och platsdata"},
    {AppText::keepDates, "Behåll originalets datum"},
    {AppText::maxSizeLabel, "Högst"},
    {AppText::maxSizeUnit, "kB"},
    {AppText::skipLarger, "Skriv aldrig en större fil"},
    {AppText::infoTextFolder,
     "Resultatet skrivs till mappen ”{folder}” som namn_800x450.jpg och skriver aldrig över något. "
     "JPEG använder den valda kvaliteten; PNG och WebP förblir förlustfria."},
    {AppText::unsupportedNote, "Ingen bild som stöds — hoppades över"},
    {AppText::errMissing, "Filen hittades inte"},
    {AppText::statusFailed, "misslyckades"},
    {AppText::listFullNote, "Listan är full — övriga bilder lades inte till"},
    {AppText::resizeButton, CountRule::oneOrOther, "Ändra storlek på 1 bild", "Ändra storlek på {n} bilder"},
    {AppText::doneNote, CountRule::oneOrOther,
     "Storleken på 1 bild har ändrats",
     "Storleken på {n} bilder har ändrats"},
    {AppText::failedNote, CountRule::oneOrOther,
     "Storleken på 1 bild kunde inte ändras",
     "Storleken på {n} bilder kunde inte ändras"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 bild", "{n} bilder"},
}}};

}  // namespace photo_scaler
