#include "l10n/app_strings.h"

namespace photo_scaler {

// Spanish.
constinit const AppStrings AppStringsEs{{{
    {AppText::filesHeader, "Imágenes"},
    {AppText::addFiles, "Añadir imágenes…"},
    {AppText::clearList, "Vaciar la lista"},
    {AppText::openFile, "Abrir"},
    {AppText::showInFolder, "Mostrar en la carpeta"},
    {AppText::copyPath, "Copiar ruta"},
    {AppText::removeFromList, "Quitar de la lista"},
    {AppText::emptyFiles, "Añade imágenes para redimensionar"},
    {AppText::modeWidth, "Por ancho"},
    {AppText::modeHeight, "Por alto"},
    {AppText::modeFit, "Ajustar a un marco"},
    {AppText::fitSub, "Ajustar solo reduce — las imágenes que ya caben se quedan como están"},
    {AppText::modePercent, "Por porcentaje"},
    {AppText::widthLabel, "Ancho, px"},
    {AppText::heightLabel, "Alto, px"},
    {AppText::boxLabel, "Marco, px"},
    {AppText::percentLabel, "Escala, %"},
    {AppText::qualityLabel, "Calidad del JPG"},
    {AppText::infoText,
     "El resultado se guarda junto al original como nombre_800x450.jpg y nunca sobrescribe nada. El "
     "JPEG usa la calidad elegida; el PNG y el WebP se mantienen sin pérdida."},
    {AppText::idleTitle, "Redimensiona imágenes por lotes"},
    {AppText::idleSubtitle,
     "Por ancho, alto, marco o porcentaje — con remuestreo de alta calidad. Los originales no se "
     "tocan."},
    {AppText::unchangedNote, "ya cabe — se mantiene"},
    {AppText::skippedNote, "el resultado ya existe — se omite"},
    {AppText::largerNote, "se mantiene — el archivo nuevo sería más grande"},
    {AppText::optionsHeader, "Opciones de salida"},
    {AppText::formatLabel, "Formato"},
    {AppText::formatOriginal, "Como el original"},
    {AppText::folderLabel, "Carpeta"},
    {AppText::folderNextTo, "Junto a los originales"},
    {AppText::chooseFolder, "Elegir…"},
    {AppText::folderReset, "Volver a guardar junto a los originales"},
    {AppText::stripMetadata, "Quitar datos de cámara y ubicación"},
    {AppText::keepDates, "Conservar las fechas del original"},
    {AppText::maxSizeLabel, "Como máximo"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "No escribir nunca un archivo más grande"},
    {AppText::neverEnlarge, "No ampliar nunca una imagen más pequeña"},
    {AppText::infoTextFolder,
     "El resultado se guarda en la carpeta «{folder}» como nombre_800x450.jpg y nunca sobrescribe "
     "nada. El JPEG usa la calidad elegida; el PNG y el WebP se mantienen sin pérdida."},
    {AppText::unsupportedNote, "No es una imagen compatible — omitida"},
    {AppText::errMissing, "Archivo no encontrado"},
    {AppText::statusFailed, "error"},
    {AppText::listFullNote, "La lista está llena — las demás imágenes no se añadieron"},
    {AppText::resizeButton, CountRule::oneOrOther, "Redimensionar 1 imagen", "Redimensionar {n} imágenes"},
    {AppText::doneNote, CountRule::oneOrOther, "1 imagen redimensionada", "{n} imágenes redimensionadas"},
    {AppText::failedNote, CountRule::oneOrOther,
     "No se ha podido redimensionar 1 imagen",
     "No se han podido redimensionar {n} imágenes"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 imagen", "{n} imágenes"},
}}};

}  // namespace photo_scaler
