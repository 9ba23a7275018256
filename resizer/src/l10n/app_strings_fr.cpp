#include "l10n/app_strings.h"

namespace photo_scaler {

// French.
constinit const AppStrings AppStringsFr{{{
    {AppText::filesHeader, "Images"},
    {AppText::addFiles, "Ajouter des images…"},
    {AppText::clearList, "Vider la liste"},
    {AppText::openFile, "Ouvrir"},
    {AppText::showInFolder, "Afficher dans le dossier"},
    {AppText::copyPath, "Copier le chemin"},
    {AppText::removeFromList, "Retirer de la liste"},
    {AppText::emptyFiles, "Ajoutez des images à redimensionner"},
    {AppText::modeWidth, "Par largeur"},
    {AppText::modeHeight, "Par hauteur"},
    {AppText::modeFit, "Ajuster dans un cadre"},
    {AppText::fitSub, "L’ajustement ne fait que réduire — les images qui tiennent déjà restent intactes"},
    {AppText::modePercent, "Par pourcentage"},
    {AppText::widthLabel, "Largeur, px"},
    {AppText::heightLabel, "Hauteur, px"},
    {AppText::boxLabel, "Cadre, px"},
    {AppText::percentLabel, "Échelle, %"},
    {AppText::qualityLabel, "Qualité JPG"},
    {AppText::infoText,
     "Le résultat est écrit à côté de l’original sous le nom nom_800x450.jpg et n’écrase jamais rien. "
     "Le JPEG utilise la qualité choisie ; le PNG et le WebP restent sans perte."},
    {AppText::idleTitle, "Redimensionnez vos images par lots"},
    {AppText::idleSubtitle,
     "Par largeur, hauteur, cadre ou pourcentage — avec un rééchantillonnage de haute qualité. Les "
     "originaux ne sont jamais modifiés."},
    {AppText::unchangedNote, "tient déjà — conservée"},
    {AppText::skippedNote, "résultat déjà présent — ignorée"},
    {AppText::largerNote, "conservée — le nouveau fichier serait plus volumineux"},
    {AppText::optionsHeader, "Options de sortie"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "Comme l’original"},
    {AppText::folderLabel, "Dossier"},
    {AppText::folderNextTo, "À côté des originaux"},
    {AppText::chooseFolder, "Choisir…"},
    {AppText::folderReset, "Revenir à côté des originaux"},
    {AppText::stripMetadata, "Supprimer les données d’appareil et de lieu"},
    {AppText::keepDates, "Conserver les dates de l’original"},
    {AppText::maxSizeLabel, "Au plus"},
    {AppText::maxSizeUnit, "Ko"},
    {AppText::skipLarger, "Ne jamais écrire un fichier plus lourd"},
    {AppText::neverEnlarge, "Ne jamais agrandir une image plus petite"},
    {AppText::infoTextFolder,
     "Le résultat est écrit dans le dossier «\u00a0{folder}\u00a0» sous le nom nom_800x450.jpg et "
     "n’écrase jamais rien. Le JPEG utilise la qualité choisie ; le PNG et le WebP restent sans "
     "perte."},
    {AppText::unsupportedNote, "Image non prise en charge — ignorée"},
    {AppText::errMissing, "Fichier introuvable"},
    {AppText::statusFailed, "échec"},
    {AppText::listFullNote, "La liste est pleine — les autres images n’ont pas été ajoutées"},
    {AppText::resizeButton, CountRule::frenchOneOrOther,
     "Redimensionner {n} image",
     "Redimensionner {n} images"},
    {AppText::doneNote, CountRule::frenchOneOrOther,
     "{n} image redimensionnée",
     "{n} images redimensionnées"},
    {AppText::failedNote, CountRule::frenchOneOrOther,
     "Impossible de redimensionner {n} image",
     "Impossible de redimensionner {n} images"},
    {AppText::imagesLine, CountRule::frenchOneOrOther, "{n} image", "{n} images"},
}}};

}  // namespace photo_scaler
