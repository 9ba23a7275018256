#include "l10n/app_strings.h"

namespace photo_scaler {

// Czech.
constinit const AppStrings AppStringsCs{{{
    {AppText::filesHeader, "Obrázky"},
    {AppText::addFiles, "Přidat obrázky…"},
    {AppText::clearList, "Vymazat seznam"},
    {AppText::emptyFiles, "Přidejte obrázky ke změně velikosti"},
    {AppText::modeWidth, "Podle šířky"},
    {AppText::modeHeight, "Podle výšky"},
    {AppText::modeFit, "Vložit do rámečku"},
    {AppText::fitSub, "Vložení do rámečku jen zmenšuje — obrázky, které se už vejdou, zůstanou beze změny"},
    {AppText::modePercent, "Podle procent"},
    {AppText::widthLabel, "Šířka, px"},
    {AppText::heightLabel, "Výška, px"},
    {AppText::boxLabel, "Rámeček, px"},
    {AppText::percentLabel, "Měřítko, %"},
    {AppText::qualityLabel, "Kvalita JPG"},
    {AppText::infoText,
     "Výsledek se uloží vedle originálu jako nazev_800x450.jpg a nikdy nic nepřepíše. JPEG používá "
     "zvolenou kvalitu; PNG a WebP zůstávají bez ztráty."},
    {AppText::idleTitle, "Změňte velikost obrázků po dávkách"},
    {AppText::idleSubtitle,
     "Podle šířky, výšky, rámečku nebo procent — s kvalitním převzorkováním. Originály zůstávají "
     "nedotčené."},
    {AppText::unchangedNote, "už se vejde — ponecháno"},
    {AppText::skippedNote, "výsledek už existuje — přeskočeno"},
    {AppText::largerNote, "ponecháno — nový soubor by byl větší"},
    {AppText::optionsHeader, "Možnosti výstupu"},
    {AppText::formatLabel, "Formát"},
    {AppText::formatOriginal, "Jako originál"},
    {AppText::folderLabel, "Složka"},
    {AppText::folderNextTo, "Vedle originálů"},
    {AppText::chooseFolder, "Vybrat…"},
    {AppText::folderReset, "Zpět vedle originálů"},
    {AppText::stripMetadata, "Odstranit údaje o fotoaparátu a poloze"},
    {AppText::keepDates, "Zachovat data originálu"},
    {AppText::maxSizeLabel, "Nejvýše"},
    {AppText::maxSizeUnit, "kB"},
    {AppText::skipLarger, "Nikdy nezapisovat větší soubor"},
    {AppText::infoTextFolder,
     "Výsledek se uloží do složky „{folder}“ jako nazev_800x450.jpg a nikdy nic nepřepíše. JPEG "
     "používá zvolenou kvalitu; PNG a WebP zůstávají bez ztráty."},
    {AppText::unsupportedNote, "Nepodporovaný obrázek — přeskočeno"},
    {AppText::errMissing, "Soubor nenalezen"},
    {AppText::statusFailed, "chyba"},
    {AppText::listFullNote, "Seznam je plný — další obrázky nebyly přidány"},
    {AppText::resizeButton, CountRule::same, "Změnit velikost ({n})"},
    {AppText::doneNote, CountRule::oneFewMany,
     "Změněn {n} obrázek",
     "Změněny {n} obrázky",
     "Změněno {n} obrázků"},
    {AppText::failedNote, CountRule::oneFewMany,
     "Nepodařilo se změnit velikost obrázku: {n}",
     "Nepodařilo se změnit velikost obrázků: {n}",
     "Nepodařilo se změnit velikost obrázků: {n}"},
    {AppText::imagesLine, CountRule::oneFewMany, "Obrázek: {n}", "Obrázky: {n}", "Obrázků: {n}"},
}}};

}  // namespace photo_scaler
