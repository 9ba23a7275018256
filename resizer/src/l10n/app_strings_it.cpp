#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsIt final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Immagini"; }
  std::string_view addFiles() const override { return "Aggiungi immagini…"; }
  std::string_view clearList() const override { return "Svuota elenco"; }
  std::string_view emptyFiles() const override { return "Aggiungi immagini da ridimensionare"; }
  std::string_view modeWidth() const override { return "Per larghezza"; }
  std::string_view modeHeight() const override { return "Per altezza"; }
  std::string_view modeFit() const override { return "Adatta a un riquadro"; }
  std::string_view fitSub() const override {
    return "Adattare riduce soltanto — le immagini che rientrano già restano invariate";
  }
  std::string_view modePercent() const override { return "Per percentuale"; }
  std::string_view widthLabel() const override { return "Larghezza, px"; }
  std::string_view heightLabel() const override { return "Altezza, px"; }
  std::string_view boxLabel() const override { return "Riquadro, px"; }
  std::string_view percentLabel() const override { return "Scala, %"; }
  std::string_view qualityLabel() const override { return "Qualità JPG"; }
  std::string_view infoText() const override {
    return "Il risultato viene salvato accanto all’originale come nome_800x450.jpg e non sovrascrive mai "
           "nulla. Il JPEG usa la qualità scelta; PNG e WebP restano senza perdita.";
  }
  std::string_view idleTitle() const override { return "Ridimensiona immagini a lotti"; }
  std::string_view idleSubtitle() const override {
    return "Per larghezza, altezza, riquadro o percentuale — con ricampionamento di alta qualità. Gli "
           "originali non vengono mai toccati.";
  }
  std::string_view unchangedNote() const override { return "rientra già — mantenuta"; }
  std::string_view unsupportedNote() const override { return "Immagine non supportata — ignorata"; }
  std::string_view errMissing() const override { return "File non trovato"; }
  std::string_view statusFailed() const override { return "errore"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Ridimensiona 1 immagine", "Ridimensiona {n} immagini");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 immagine ridimensionata", "{n} immagini ridimensionate");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 immagine non è stata ridimensionata",
                            "{n} immagini non sono state ridimensionate");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 immagine", "{n} immagini");
  }
};

}  // namespace

const AppStrings& appStringsIt() {
  static const AppStringsIt instance;
  return instance;
}

}  // namespace photo_scaler
