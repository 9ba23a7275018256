#include "l10n/app_strings.h"

namespace photo_scaler {

// German.
constinit const AppStrings AppStringsDe{{{
    {AppText::filesHeader, "Bilder"},
    {AppText::addFiles, "Bilder hinzufügen…"},
    {AppText::clearList, "Liste leeren"},
    {AppText::openFile, "Öffnen"},
    {AppText::showInFolder, "Im Ordner anzeigen"},
    {AppText::copyPath, "Pfad kopieren"},
    {AppText::removeFromList, "Aus der Liste entfernen"},
    {AppText::emptyFiles, "Bilder zum Ändern der Größe hinzufügen"},
    {AppText::modeWidth, "Nach Breite"},
    {AppText::modeHeight, "Nach Höhe"},
    {AppText::modeFit, "In Rahmen einpassen"},
    {AppText::fitSub, "Einpassen verkleinert nur — Bilder, die bereits passen, bleiben unverändert"},
    {AppText::modePercent, "Nach Prozent"},
    {AppText::widthLabel, "Breite, px"},
    {AppText::heightLabel, "Höhe, px"},
    {AppText::boxLabel, "Rahmen, px"},
    {AppText::percentLabel, "Skalierung, %"},
    {AppText::qualityLabel, "JPG-Qualität"},
    {AppText::infoText,
     "Das Ergebnis wird neben dem Original als name_800x450.jpg gespeichert und überschreibt nie "
     "etwas. JPEG nutzt die gewählte Qualität; PNG und WebP bleiben verlustfrei."},
    {AppText::idleTitle, "Bilder stapelweise in der Größe ändern"},
    {AppText::idleSubtitle,
     "Nach Breite, Höhe, Rahmen oder Prozent — mit hochwertiger Neuberechnung. Die Originale bleiben "
     "unangetastet."},
    {AppText::unchangedNote, "passt bereits — unverändert"},
    {AppText::skippedNote, "Ergebnis schon vorhanden — übersprungen"},
    {AppText::largerNote, "unverändert — die neue Datei wäre größer"},
    {AppText::optionsHeader, "Ausgabeoptionen"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "Wie das Original"},
    {AppText::folderLabel, "Ordner"},
    {AppText::folderNextTo, "Neben den Originalen"},
    {AppText::chooseFolder, "Auswählen…"},
    {AppText::folderReset, "Wieder neben den Originalen speichern"},
    {AppText::stripMetadata, "Kamera- und Ortsdaten entfernen"},
    {AppText::keepDates, "Datum des Originals beibehalten"},
    {AppText::maxSizeLabel, "Höchstens"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Nie eine größere Datei schreiben"},
    {AppText::neverEnlarge, "Kleinere Bilder nie vergrößern"},
    {AppText::infoTextFolder,
     "Das Ergebnis wird im Ordner „{folder}“ als name_800x450.jpg gespeichert und überschreibt nie "
     "etwas. JPEG nutzt die gewählte Qualität; PNG und WebP bleiben verlustfrei."},
    {AppText::unsupportedNote, "Kein unterstütztes Bild — übersprungen"},
    {AppText::errMissing, "Datei nicht gefunden"},
    {AppText::statusFailed, "fehlgeschlagen"},
    {AppText::listFullNote, "Die Liste ist voll — weitere Bilder wurden nicht hinzugefügt"},
    {AppText::resizeButton, CountRule::oneOrOther, "Größe von 1 Bild ändern", "Größe von {n} Bildern ändern"},
    {AppText::doneNote, CountRule::oneOrOther, "Größe von 1 Bild geändert", "Größe von {n} Bildern geändert"},
    {AppText::failedNote, CountRule::oneOrOther,
     "Größe von 1 Bild konnte nicht geändert werden",
     "Größe von {n} Bildern konnte nicht geändert werden"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 Bild", "{n} Bilder"},
}}};

}  // namespace photo_scaler
