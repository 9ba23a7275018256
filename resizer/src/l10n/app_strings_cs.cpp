#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsCs final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Obrázky"; }
  std::string_view addFiles() const override { return "Přidat obrázky…"; }
  std::string_view clearList() const override { return "Vymazat seznam"; }
  std::string_view emptyFiles() const override { return "Přidejte obrázky ke změně velikosti"; }
  std::string_view modeWidth() const override { return "Podle šířky"; }
  std::string_view modeHeight() const override { return "Podle výšky"; }
  std::string_view modeFit() const override { return "Vložit do rámečku"; }
  std::string_view fitSub() const override {
    return "Vložení do rámečku jen zmenšuje — obrázky, které se už vejdou, zůstanou beze změny";
  }
  std::string_view modePercent() const override { return "Podle procent"; }
  std::string_view widthLabel() const override { return "Šířka, px"; }
  std::string_view heightLabel() const override { return "Výška, px"; }
  std::string_view boxLabel() const override { return "Rámeček, px"; }
  std::string_view percentLabel() const override { return "Měřítko, %"; }
  std::string_view qualityLabel() const override { return "Kvalita JPG"; }
  std::string_view infoText() const override {
    return "Výsledek se uloží vedle originálu jako nazev_800x450.jpg a nikdy nic nepřepíše. JPEG používá "
           "zvolenou kvalitu; PNG a WebP zůstávají bez ztráty.";
  }
  std::string_view idleTitle() const override { return "Změňte velikost obrázků po dávkách"; }
  std::string_view idleSubtitle() const override {
    return "Podle šířky, výšky, rámečku nebo procent — s kvalitním převzorkováním. Originály zůstávají "
           "nedotčené.";
  }
  std::string_view unchangedNote() const override { return "už se vejde — ponecháno"; }
  std::string_view unsupportedNote() const override { return "Nepodporovaný obrázek — přeskočeno"; }
  std::string_view errMissing() const override { return "Soubor nenalezen"; }
  std::string_view statusFailed() const override { return "chyba"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::withCount(n, "Změnit velikost ({n})");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Změněn {n} obrázek", "Změněny {n} obrázky", "Změněno {n} obrázků");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Nepodařilo se změnit velikost obrázku: {n}",
                            "Nepodařilo se změnit velikost obrázků: {n}",
                            "Nepodařilo se změnit velikost obrázků: {n}");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneFewMany(n, "Obrázek: {n}", "Obrázky: {n}", "Obrázků: {n}");
  }
};

}  // namespace

const AppStrings& appStringsCs() {
  static const AppStringsCs instance;
  return instance;
}

}  // namespace photo_scaler
