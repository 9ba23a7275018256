#include "l10n/app_strings.h"

namespace photo_scaler {

// Portuguese.
constinit const AppStrings AppStringsPt{{{
    {AppText::filesHeader, "Imagens"},
    {AppText::addFiles, "Adicionar imagens…"},
    {AppText::clearList, "Limpar lista"},
    {AppText::openFile, "Abrir"},
    {AppText::showInFolder, "Mostrar na pasta"},
    {AppText::copyPath, "Copiar caminho"},
    {AppText::removeFromList, "Remover da lista"},
    {AppText::emptyFiles, "Adicione imagens para redimensionar"},
    {AppText::modeWidth, "Por largura"},
    {AppText::modeHeight, "Por altura"},
    {AppText::modeFit, "Ajustar a uma caixa"},
    {AppText::fitSub, "Ajustar apenas reduz — imagens que já cabem ficam como estão"},
    {AppText::modePercent, "Por porcentagem"},
    {AppText::widthLabel, "Largura, px"},
    {AppText::heightLabel, "Altura, px"},
    {AppText::boxLabel, "Caixa, px"},
    {AppText::percentLabel, "Escala, %"},
    {AppText::qualityLabel, "Qualidade do JPG"},
    {AppText::infoText,
     "O resultado é gravado ao lado do original como nome_800x450.jpg e nunca sobrescreve nada. O JPEG "
     "usa a qualidade escolhida; PNG e WebP permanecem sem perdas."},
    {AppText::idleTitle, "Redimensione imagens em lote"},
    {AppText::idleSubtitle,
     "Por largura, altura, caixa ou porcentagem — com reamostragem de alta qualidade. Os originais "
     "nunca são alterados."},
    {AppText::unchangedNote, "já cabe — mantida"},
    {AppText::skippedNote, "o resultado já existe — ignorada"},
    {AppText::largerNote, "mantida — o novo arquivo seria maior"},
    {AppText::optionsHeader, "Opções de saída"},
    {AppText::formatLabel, "Formato"},
    {AppText::formatOriginal, "Como o original"},
    {AppText::folderLabel, "Pasta"},
    {AppText::folderNextTo, "Ao lado dos originais"},
    {AppText::chooseFolder, "Escolher…"},
    {AppText::folderReset, "Voltar a gravar ao lado dos originais"},
    {AppText::stripMetadata, "Remover dados da câmera e de localização"},
    {AppText::keepDates, "Manter as datas do original"},
    {AppText::maxSizeLabel, "No máximo"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "Nunca gravar um arquivo maior"},
    {AppText::neverEnlarge, "Nunca ampliar uma imagem menor"},
    {AppText::infoTextFolder,
     "O resultado é gravado na pasta “{folder}” como nome_800x450.jpg e nunca sobrescreve nada. O "
     "JPEG usa a qualidade escolhida; PNG e WebP permanecem sem perdas."},
    {AppText::unsupportedNote, "Imagem não compatível — ignorada"},
    {AppText::errMissing, "Arquivo não encontrado"},
    {AppText::statusFailed, "falhou"},
    {AppText::listFullNote, "A lista está cheia — as demais imagens não foram adicionadas"},
    {AppText::resizeButton, CountRule::oneOrOther, "Redimensionar 1 imagem", "Redimensionar {n} imagens"},
    {AppText::doneNote, CountRule::oneOrOther, "1 imagem redimensionada", "{n} imagens redimensionadas"},
    {AppText::failedNote, CountRule::oneOrOther,
     "Não foi possível redimensionar 1 imagem",
     "Não foi possível redimensionar {n} imagens"},
    {AppText::imagesLine, CountRule::oneOrOther, "1 imagem", "{n} imagens"},
}}};

}  // namespace photo_scaler
