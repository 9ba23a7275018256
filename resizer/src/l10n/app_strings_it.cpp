#include "l10n/app_strings.h"

namespace photo_scaler {

// Italian.
constinit const AppStrings AppStringsIt{{{
    {AppText::filesHeader, "Immagini"},
    {AppText::addFiles, "Aggiungi immagini…"},
    {AppText::clearList, "Svuota elenco"},
    {AppText::openFile, "Apri"},
    {AppText::showInFolder, "Mostra nella cartella"},
    {AppText::copyPath, "Copia percorso"},
    {AppText::removeFromList, "Rimuovi dall’elenco"},
    {AppText::emptyFiles, "Aggiungi immagini da ridimensionare"},
    {AppText::modeWidth, "Per larghezza"},
    {AppText::modeHeight, "Per altezza"},
    {AppText::modeFit, "Adatta a un riquadro"},
    {AppText::fitSub, "Adattare riduce soltanto — le immagini che rientrano già restano invariate"},
    {AppText::modePercent, "Per percentuale"},
    {AppText::widthLabel, "Larghezza, px"},
    {AppText::heightLabel, "Altezza, px"},
    {AppText::boxLabel, "Riquadro, px"},
    {AppText::percentLabel, "Scala, %"},
    {AppText::qualityLabel, "Qualità JPG"},
    {AppText::infoText,
     "Il risultato viene salvato accanto all’originale come nome_800x450.jpg e non sovrascrive mai "
     "nulla. Il JPEG usa la qualità scelta; PNG e WebP restano senza perdita."},
    {AppText::idleTitle, "Ridimensiona immagini a lotti"},
    {AppText::idleSubtitle,
     "Per larghezza, altezza, riquadro o percentuale — con ricampionamento di alta qualità. Gli "
     "originali non vengono mai toccati."},
    {AppText::unchangedNote, "rientra già — mantenuta"},
    {AppText::skippedNote, "risultato già presente — saltata"},
    {AppText::largerNote, "mantenuta — il nuovo file sarebbe più grande"},
    {AppText::optionsHeader, "Opzioni di output"},
    {AppText::formatLabel, "Formato"},
    {AppText::formatOriginal, "Come l’originale"},
    {AppText::folderLabel, "Cartella"},
    {AppText::folderNextTo, "Accanto agli originali"},
    {AppText::chooseFolder, "Scegli…"},
    {AppText::folderReset, "Torna accanto agli originali"},
    {AppText::stripMetadata, "Rimuovi i dati di fotocamera e posizione"},
    {AppText::keepDates, "Mantieni le date dell’originale"},
    {AppText::maxSizeLabel, "Al massimo"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Non scrivere mai un file più grande"},
    {AppText::neverEnlarge, "Non ingrandire mai un’immagine più piccola"},
    {AppText::infoTextFolder,
     "Il risultato viene salvato nella cartella «{folder}» come nome_800x450.jpg e non sovrascrive "
     "mai nulla. Il JPEG usa la qualità scelta; PNG e WebP restano senza perdita."},
    {AppText::unsupportedNote, "Immagine non supportata — ignorata"},
    {AppText::errMissing, "File non trovato"},
    {AppText::statusFailed, "errore"},
    {AppText::listFullNote, "L’elenco è pieno — le altre immagini non sono state aggiunte"},
    {AppText::resizeButton, CountRule::oneOrOther, "Ridimensiona 1 immagine", "Ridimensiona {n} immagini"},
    {AppText::doneNote, CountRule::oneOrOther, "1 immagine ridimensionata", "{n} immagini ridimensionate"},
    {AppText::failedNote, CountRule::oneOrOther,
     "1 immagine non è stata ridimensionata",
     "{n} immagini non sono state ridimensionate"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 immagine", "{n} immagini"},
}}};

}  // namespace photo_scaler
