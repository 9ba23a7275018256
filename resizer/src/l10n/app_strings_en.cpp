#include "l10n/app_strings.h"

namespace photo_scaler {

// English.
constinit const AppStrings AppStringsEn{{{
    {AppText::filesHeader, "Images"},
    {AppText::addFiles, "Add images…"},
    {AppText::clearList, "Clear list"},
    {AppText::openFile, "Open"},
    {AppText::showInFolder, "Show in folder"},
    {AppText::copyPath, "Copy path"},
    {AppText::removeFromList, "Remove from list"},
    {AppText::emptyFiles, "Add images to resize"},
    {AppText::modeWidth, "By width"},
    {AppText::modeHeight, "By height"},
    {AppText::modeFit, "Fit into a box"},
    {AppText::fitSub, "Fit only shrinks — images that already fit stay untouched"},
    {AppText::modePercent, "By percent"},
    {AppText::widthLabel, "Width, px"},
    {AppText::heightLabel, "Height, px"},
    {AppText::boxLabel, "Box, px"},
    {AppText::percentLabel, "Scale, %"},
    {AppText::qualityLabel, "JPG quality"},
    {AppText::infoText,
     "Output is written next to the original as name_800x450.jpg and never overwrites anything. JPEG "
     "uses the chosen quality; PNG and WebP stay lossless."},
    {AppText::idleTitle, "Resize images in batches"},
    {AppText::idleSubtitle,
     "By width, height, a bounding box or a percentage — with high-quality resampling. Originals are "
     "never touched."},
    {AppText::unchangedNote, "already fits — kept"},
    {AppText::skippedNote, "output exists — skipped"},
    {AppText::largerNote, "kept — the new file would be larger"},
    {AppText::optionsHeader, "Output options"},
    {AppText::formatLabel, "Format"},
    {AppText::formatOriginal, "As the original"},
    {AppText::folderLabel, "Folder"},
    {AppText::folderNextTo, "Next to the originals"},
    {AppText::chooseFolder, "Choose…"},
    {AppText::folderReset, "Back to next to the originals"},
    {AppText::stripMetadata, "Remove camera and location data"},
    {AppText::keepDates, "Keep the original’s dates"},
    {AppText::maxSizeLabel, "At most"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Never write a larger file"},
    {AppText::neverEnlarge, "Never enlarge a smaller image"},
    {AppText::infoTextFolder,
     "Output is written into the folder “{folder}” as name_800x450.jpg and never overwrites "
     "anything. JPEG uses the chosen quality; PNG and WebP stay lossless."},
    {AppText::unsupportedNote, "Not a supported image — skipped"},
    {AppText::errMissing, "File not found"},
    {AppText::statusFailed, "failed"},
    {AppText::listFullNote, "The list is full — the other images were not added"},
    {AppText::resizeButton, CountRule::oneOrOther, "Resize 1 image", "Resize {n} images"},
    {AppText::doneNote, CountRule::oneOrOther, "Resized 1 image", "Resized {n} images"},
    {AppText::failedNote, CountRule::oneOrOther,
     "1 image could not be resized",
     "{n} images could not be resized"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 image", "{n} images"},
}}};

}  // namespace photo_scaler
