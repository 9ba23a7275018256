#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsPt final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Imagens"; }
  std::string_view addFiles() const override { return "Adicionar imagens…"; }
  std::string_view clearList() const override { return "Limpar lista"; }
  std::string_view emptyFiles() const override { return "Adicione imagens para redimensionar"; }
  std::string_view modeWidth() const override { return "Por largura"; }
  std::string_view modeHeight() const override { return "Por altura"; }
  std::string_view modeFit() const override { return "Ajustar a uma caixa"; }
  std::string_view fitSub() const override {
    return "Ajustar apenas reduz — imagens que já cabem ficam como estão";
  }
  std::string_view modePercent() const override { return "Por porcentagem"; }
  std::string_view widthLabel() const override { return "Largura, px"; }
  std::string_view heightLabel() const override { return "Altura, px"; }
  std::string_view boxLabel() const override { return "Caixa, px"; }
  std::string_view percentLabel() const override { return "Escala, %"; }
  std::string_view qualityLabel() const override { return "Qualidade do JPG"; }
  std::string_view infoText() const override {
    return "O resultado é gravado ao lado do original como nome_800x450.jpg e nunca sobrescreve nada. O JPEG "
           "usa a qualidade escolhida; PNG e WebP permanecem sem perdas.";
  }
  std::string_view idleTitle() const override { return "Redimensione imagens em lote"; }
  std::string_view idleSubtitle() const override {
    return "Por largura, altura, caixa ou porcentagem — com reamostragem de alta qualidade. Os originais "
           "nunca são alterados.";
  }
  std::string_view unchangedNote() const override { return "já cabe — mantida"; }
  std::string_view unsupportedNote() const override { return "Imagem não compatível — ignorada"; }
  std::string_view errMissing() const override { return "Arquivo não encontrado"; }
  std::string_view statusFailed() const override { return "falhou"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Redimensionar 1 imagem", "Redimensionar {n} imagens");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 imagem redimensionada", "{n} imagens redimensionadas");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Não foi possível redimensionar 1 imagem",
                            "Não foi possível redimensionar {n} imagens");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 imagem", "{n} imagens");
  }
};

}  // namespace

const AppStrings& appStringsPt() {
  static const AppStringsPt instance;
  return instance;
}

}  // namespace photo_scaler
