#include "l10n/app_strings.h"

namespace photo_scaler {

// Dutch.
constinit const AppStrings AppStringsNl{{{
    {AppText::filesHeader, "Afbeeldingen"},
    {AppText::addFiles, "Afbeeldingen toevoegen…"},
    {AppText::clearList, "Lijst wissen"},
    {AppText::emptyFiles, "Voeg afbeeldingen toe om het formaat te wijzigen"},
    {AppText::modeWidth, "Op breedte"},
    {AppText::modeHeight, "Op hoogte"},
    {AppText::modeFit, "In een kader passen"},
    {AppText::fitSub, "Passen verkleint alleen — afbeeldingen die al passen blijven ongewijzigd"},
    {AppText::modePercent, "Op percentage"},
    {AppText::widthLabel, "Breedte, px"},
    {AppText::heightLabel, "Hoogte, px"},
    {AppText::boxLabel, "Kader, px"},
    {AppText::percentLabel, "Schaal, %"},
    {AppText::qualityLabel, "JPG-kwaliteit"},
    {AppText::infoText,
     "Het resultaat wordt naast het origineel opgeslagen als naam_800x450.jpg en overschrijft nooit "
     "iets. JPEG gebruikt de gekozen kwaliteit; PNG en WebP blijven verliesvrij."},
    {AppText::idleTitle, "Wijzig het formaat van afbeeldingen in batches"},
    {AppText::idleSubtitle,
     "Op breedte, hoogte, kader of percentage — met hoogwaardige herschaling. Originelen blijven "
     "onaangeroerd."},
    {AppText::unchangedNote, "past al — ongewijzigd"},
    {AppText::skippedNote, "resultaat bestaat al — overgeslagen"},
    {AppText::largerNote, "ongewijzigd — het nieuwe bestand zou groter zijn"},
    {AppText::optionsHeader, "Uitvoeropties"},
    {AppText::formatLabel, "Formaat"},
    {AppText::formatOriginal, "Zoals het origineel"},
    {AppText::folderLabel, "Map"},
    {AppText::folderNextTo, "Naast de originelen"},
    {AppText::chooseFolder, "Kiezen…"},
    {AppText::folderReset, "Weer naast de originelen"},
    {AppText::stripMetadata, "Camera- en locatiegegevens verwijderen"},
    {AppText::keepDates, "Datums van het origineel behouden"},
    {AppText::maxSizeLabel, "Hoogstens"},
    {AppText::maxSizeUnit, "kB"},
    {AppText::skipLarger, "Nooit een groter bestand schrijven"},
    {AppText::infoTextFolder,
     "Het resultaat wordt in de map ‘{folder}’ opgeslagen als naam_800x450.jpg en overschrijft nooit "
     "iets. JPEG gebruikt de gekozen kwaliteit; PNG en WebP blijven verliesvrij."},
    {AppText::unsupportedNote, "Geen ondersteunde afbeelding — overgeslagen"},
    {AppText::errMissing, "Bestand niet gevonden"},
    {AppText::statusFailed, "mislukt"},
    {AppText::listFullNote, "De lijst is vol — de overige afbeeldingen zijn niet toegevoegd"},
    {AppText::resizeButton, CountRule::oneOrOther,
     "Formaat van 1 afbeelding wijzigen",
     "Formaat van {n} afbeeldingen wijzigen"},
    {AppText::doneNote, CountRule::oneOrOther,
     "Formaat van 1 afbeelding gewijzigd",
     "Formaat van {n} afbeeldingen gewijzigd"},
    {AppText::failedNote, CountRule::oneOrOther,
     "Formaat van 1 afbeelding kon niet worden gewijzigd",
     "Formaat van {n} afbeeldingen kon niet worden gewijzigd"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 afbeelding", "{n} afbeeldingen"},
}}};

}  // namespace photo_scaler
