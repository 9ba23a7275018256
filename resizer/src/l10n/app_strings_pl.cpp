#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsPl final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Obrazy"; }
  std::string_view addFiles() const override { return "Dodaj obrazy…"; }
  std::string_view clearList() const override { return "Wyczyść listę"; }
  std::string_view emptyFiles() const override { return "Dodaj obrazy do zmiany rozmiaru"; }
  std::string_view modeWidth() const override { return "Według szerokości"; }
  std::string_view modeHeight() const override { return "Według wysokości"; }
  std::string_view modeFit() const override { return "Dopasuj do ramki"; }
  std::string_view fitSub() const override {
    return "Dopasowanie tylko zmniejsza — obrazy, które już się mieszczą, zostają bez zmian";
  }
  std::string_view modePercent() const override { return "Według procentów"; }
  std::string_view widthLabel() const override { return "Szerokość, px"; }
  std::string_view heightLabel() const override { return "Wysokość, px"; }
  std::string_view boxLabel() const override { return "Ramka, px"; }
  std::string_view percentLabel() const override { return "Skala, %"; }
  std::string_view qualityLabel() const override { return "Jakość JPG"; }
  std::string_view infoText() const override {
    return "Wynik zapisuje się obok oryginału jako nazwa_800x450.jpg i nigdy niczego nie nadpisuje. JPEG "
           "używa wybranej jakości; PNG i WebP pozostają bezstratne.";
  }
  std::string_view idleTitle() const override { return "Zmieniaj rozmiar obrazów partiami"; }
  std::string_view idleSubtitle() const override {
    return "Według szerokości, wysokości, ramki lub procentów — z resamplingiem wysokiej jakości. Oryginały "
           "pozostają nietknięte.";
  }
  std::string_view unchangedNote() const override { return "już się mieści — pozostawiono"; }
  std::string_view unsupportedNote() const override { return "Nieobsługiwany obraz — pominięto"; }
  std::string_view errMissing() const override { return "Nie znaleziono pliku"; }
  std::string_view statusFailed() const override { return "błąd"; }
  std::string resizeButton(std::size_t n) const override { return l10n::withCount(n, "Zmień rozmiar ({n})"); }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Zmieniono rozmiar obrazu: {n}", "Zmieniono rozmiar obrazów: {n}",
                            "Zmieniono rozmiar obrazów: {n}");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Nie udało się zmienić rozmiaru obrazu: {n}",
                            "Nie udało się zmienić rozmiaru obrazów: {n}",
                            "Nie udało się zmienić rozmiaru obrazów: {n}");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneFewMany(n, "Obraz: {n}", "Obrazy: {n}", "Obrazów: {n}");
  }
};

}  // namespace

const AppStrings& appStringsPl() {
  static const AppStringsPl instance;
  return instance;
}

}  // namespace photo_scaler
