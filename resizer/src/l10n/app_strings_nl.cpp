#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsNl final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Afbeeldingen"; }
  std::string_view addFiles() const override { return "Afbeeldingen toevoegen…"; }
  std::string_view clearList() const override { return "Lijst wissen"; }
  std::string_view emptyFiles() const override { return "Voeg afbeeldingen toe om het formaat te wijzigen"; }
  std::string_view modeWidth() const override { return "Op breedte"; }
  std::string_view modeHeight() const override { return "Op hoogte"; }
  std::string_view modeFit() const override { return "In een kader passen"; }
  std::string_view fitSub() const override {
    return "Passen verkleint alleen — afbeeldingen die al passen blijven ongewijzigd";
  }
  std::string_view modePercent() const override { return "Op percentage"; }
  std::string_view widthLabel() const override { return "Breedte, px"; }
  std::string_view heightLabel() const override { return "Hoogte, px"; }
  std::string_view boxLabel() const override { return "Kader, px"; }
  std::string_view percentLabel() const override { return "Schaal, %"; }
  std::string_view qualityLabel() const override { return "JPG-kwaliteit"; }
  std::string_view infoText() const override {
    return "Het resultaat wordt naast het origineel opgeslagen als naam_800x450.jpg en overschrijft nooit "
           "iets. JPEG gebruikt de gekozen kwaliteit; PNG en WebP blijven verliesvrij.";
  }
  std::string_view idleTitle() const override { return "Wijzig het formaat van afbeeldingen in batches"; }
  std::string_view idleSubtitle() const override {
    return "Op breedte, hoogte, kader of percentage — met hoogwaardige herschaling. Originelen blijven "
           "onaangeroerd.";
  }
  std::string_view unchangedNote() const override { return "past al — ongewijzigd"; }
  std::string_view unsupportedNote() const override { return "Geen ondersteunde afbeelding — overgeslagen"; }
  std::string_view errMissing() const override { return "Bestand niet gevonden"; }
  std::string_view statusFailed() const override { return "mislukt"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Formaat van 1 afbeelding wijzigen", "Formaat van {n} afbeeldingen wijzigen");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Formaat van 1 afbeelding gewijzigd",
                            "Formaat van {n} afbeeldingen gewijzigd");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Formaat van 1 afbeelding kon niet worden gewijzigd",
                            "Formaat van {n} afbeeldingen kon niet worden gewijzigd");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 afbeelding", "{n} afbeeldingen");
  }
};

}  // namespace

const AppStrings& appStringsNl() {
  static const AppStringsNl instance;
  return instance;
}

}  // namespace photo_scaler
