#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsSv final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Bilder"; }
  std::string_view addFiles() const override { return "Lägg till bilder…"; }
  std::string_view clearList() const override { return "Rensa listan"; }
  std::string_view emptyFiles() const override { return "Lägg till bilder att ändra storlek på"; }
  std::string_view modeWidth() const override { return "Efter bredd"; }
  std::string_view modeHeight() const override { return "Efter höjd"; }
  std::string_view modeFit() const override { return "Passa in i en ram"; }
  std::string_view fitSub() const override {
    return "Inpassning minskar bara — bilder som redan får plats lämnas orörda";
  }
  std::string_view modePercent() const override { return "Efter procent"; }
  std::string_view widthLabel() const override { return "Bredd, px"; }
  std::string_view heightLabel() const override { return "Höjd, px"; }
  std::string_view boxLabel() const override { return "Ram, px"; }
  std::string_view percentLabel() const override { return "Skala, %"; }
  std::string_view qualityLabel() const override { return "JPG-kvalitet"; }
  std::string_view infoText() const override {
    return "Resultatet skrivs bredvid originalet som namn_800x450.jpg och skriver aldrig över något. JPEG "
           "använder den valda kvaliteten; PNG och WebP förblir förlustfria.";
  }
  std::string_view idleTitle() const override { return "Ändra storlek på bilder i omgångar"; }
  std::string_view idleSubtitle() const override {
    return "Efter bredd, höjd, ram eller procent — med omsampling av hög kvalitet. Originalen rörs aldrig.";
  }
  std::string_view unchangedNote() const override { return "får redan plats — behållen"; }
  std::string_view unsupportedNote() const override { return "Ingen bild som stöds — hoppades över"; }
  std::string_view errMissing() const override { return "Filen hittades inte"; }
  std::string_view statusFailed() const override { return "misslyckades"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Ändra storlek på 1 bild", "Ändra storlek på {n} bilder");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Storleken på 1 bild har ändrats", "Storleken på {n} bilder har ändrats");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Storleken på 1 bild kunde inte ändras",
                            "Storleken på {n} bilder kunde inte ändras");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::oneOrOther(n, "1 bild", "{n} bilder"); }
};

}  // namespace

const AppStrings& appStringsSv() {
  static const AppStringsSv instance;
  return instance;
}

}  // namespace photo_scaler
