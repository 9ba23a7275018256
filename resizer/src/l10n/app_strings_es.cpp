#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsEs final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Imágenes"; }
  std::string_view addFiles() const override { return "Añadir imágenes…"; }
  std::string_view clearList() const override { return "Vaciar la lista"; }
  std::string_view emptyFiles() const override { return "Añade imágenes para redimensionar"; }
  std::string_view modeWidth() const override { return "Por ancho"; }
  std::string_view modeHeight() const override { return "Por alto"; }
  std::string_view modeFit() const override { return "Ajustar a un marco"; }
  std::string_view fitSub() const override {
    return "Ajustar solo reduce — las imágenes que ya caben se quedan como están";
  }
  std::string_view modePercent() const override { return "Por porcentaje"; }
  std::string_view widthLabel() const override { return "Ancho, px"; }
  std::string_view heightLabel() const override { return "Alto, px"; }
  std::string_view boxLabel() const override { return "Marco, px"; }
  std::string_view percentLabel() const override { return "Escala, %"; }
  std::string_view qualityLabel() const override { return "Calidad del JPG"; }
  std::string_view infoText() const override {
    return "El resultado se guarda junto al original como nombre_800x450.jpg y nunca sobrescribe nada. El "
           "JPEG usa la calidad elegida; el PNG y el WebP se mantienen sin pérdida.";
  }
  std::string_view idleTitle() const override { return "Redimensiona imágenes por lotes"; }
  std::string_view idleSubtitle() const override {
    return "Por ancho, alto, marco o porcentaje — con remuestreo de alta calidad. Los originales no se "
           "tocan.";
  }
  std::string_view unchangedNote() const override { return "ya cabe — se mantiene"; }
  std::string_view unsupportedNote() const override { return "No es una imagen compatible — omitida"; }
  std::string_view errMissing() const override { return "Archivo no encontrado"; }
  std::string_view statusFailed() const override { return "error"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Redimensionar 1 imagen", "Redimensionar {n} imágenes");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 imagen redimensionada", "{n} imágenes redimensionadas");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "No se ha podido redimensionar 1 imagen",
                            "No se han podido redimensionar {n} imágenes");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 imagen", "{n} imágenes");
  }
};

}  // namespace

const AppStrings& appStringsEs() {
  static const AppStringsEs instance;
  return instance;
}

}  // namespace photo_scaler
