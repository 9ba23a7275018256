#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsFr final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Images"; }
  std::string_view addFiles() const override { return "Ajouter des images…"; }
  std::string_view clearList() const override { return "Vider la liste"; }
  std::string_view emptyFiles() const override { return "Ajoutez des images à redimensionner"; }
  std::string_view modeWidth() const override { return "Par largeur"; }
  std::string_view modeHeight() const override { return "Par hauteur"; }
  std::string_view modeFit() const override { return "Ajuster dans un cadre"; }
  std::string_view fitSub() const override {
    return "L’ajustement ne fait que réduire — les images qui tiennent déjà restent intactes";
  }
  std::string_view modePercent() const override { return "Par pourcentage"; }
  std::string_view widthLabel() const override { return "Largeur, px"; }
  std::string_view heightLabel() const override { return "Hauteur, px"; }
  std::string_view boxLabel() const override { return "Cadre, px"; }
  std::string_view percentLabel() const override { return "Échelle, %"; }
  std::string_view qualityLabel() const override { return "Qualité JPG"; }
  std::string_view infoText() const override {
    return "Le résultat est écrit à côté de l’original sous le nom nom_800x450.jpg et n’écrase jamais rien. "
           "Le JPEG utilise la qualité choisie ; le PNG et le WebP restent sans perte.";
  }
  std::string_view idleTitle() const override { return "Redimensionnez vos images par lots"; }
  std::string_view idleSubtitle() const override {
    return "Par largeur, hauteur, cadre ou pourcentage — avec un rééchantillonnage de haute qualité. Les "
           "originaux ne sont jamais modifiés.";
  }
  std::string_view unchangedNote() const override { return "tient déjà — conservée"; }
  std::string_view unsupportedNote() const override { return "Image non prise en charge — ignorée"; }
  std::string_view errMissing() const override { return "Fichier introuvable"; }
  std::string_view statusFailed() const override { return "échec"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::frenchOneOrOther(n, "Redimensionner {n} image", "Redimensionner {n} images");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::frenchOneOrOther(n, "{n} image redimensionnée", "{n} images redimensionnées");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::frenchOneOrOther(n, "Impossible de redimensionner {n} image",
                                  "Impossible de redimensionner {n} images");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::frenchOneOrOther(n, "{n} image", "{n} images");
  }
};

}  // namespace

const AppStrings& appStringsFr() {
  static const AppStringsFr instance;
  return instance;
}

}  // namespace photo_scaler
