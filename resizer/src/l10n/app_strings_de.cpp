#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsDe final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Bilder"; }
  std::string_view addFiles() const override { return "Bilder hinzufügen…"; }
  std::string_view clearList() const override { return "Liste leeren"; }
  std::string_view emptyFiles() const override { return "Bilder zum Ändern der Größe hinzufügen"; }
  std::string_view modeWidth() const override { return "Nach Breite"; }
  std::string_view modeHeight() const override { return "Nach Höhe"; }
  std::string_view modeFit() const override { return "In Rahmen einpassen"; }
  std::string_view fitSub() const override {
    return "Einpassen verkleinert nur — Bilder, die bereits passen, bleiben unverändert";
  }
  std::string_view modePercent() const override { return "Nach Prozent"; }
  std::string_view widthLabel() const override { return "Breite, px"; }
  std::string_view heightLabel() const override { return "Höhe, px"; }
  std::string_view boxLabel() const override { return "Rahmen, px"; }
  std::string_view percentLabel() const override { return "Skalierung, %"; }
  std::string_view qualityLabel() const override { return "JPG-Qualität"; }
  std::string_view infoText() const override {
    return "Das Ergebnis wird neben dem Original als name_800x450.jpg gespeichert und überschreibt nie "
           "etwas. JPEG nutzt die gewählte Qualität; PNG und WebP bleiben verlustfrei.";
  }
  std::string_view idleTitle() const override { return "Bilder stapelweise in der Größe ändern"; }
  std::string_view idleSubtitle() const override {
    return "Nach Breite, Höhe, Rahmen oder Prozent — mit hochwertiger Neuberechnung. Die Originale bleiben "
           "unangetastet.";
  }
  std::string_view unchangedNote() const override { return "passt bereits — unverändert"; }
  std::string_view unsupportedNote() const override { return "Kein unterstütztes Bild — übersprungen"; }
  std::string_view errMissing() const override { return "Datei nicht gefunden"; }
  std::string_view statusFailed() const override { return "fehlgeschlagen"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Größe von 1 Bild ändern", "Größe von {n} Bildern ändern");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Größe von 1 Bild geändert", "Größe von {n} Bildern geändert");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Größe von 1 Bild konnte nicht geändert werden",
                            "Größe von {n} Bildern konnte nicht geändert werden");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::oneOrOther(n, "1 Bild", "{n} Bilder"); }
};

}  // namespace

const AppStrings& appStringsDe() {
  static const AppStringsDe instance;
  return instance;
}

}  // namespace photo_scaler
