#include "l10n/app_strings.h"

namespace photo_scaler {

// Russian.
constinit const AppStrings AppStringsRu{{{
    {AppText::filesHeader, "Изображения"},
    {AppText::addFiles, "Добавить изображения…"},
    {AppText::clearList, "Очистить список"},
    {AppText::emptyFiles, "Добавьте изображения для изменения размера"},
    {AppText::modeWidth, "По ширине"},
    {AppText::modeHeight, "По высоте"},
    {AppText::modeFit, "Вписать в рамку"},
    {AppText::fitSub, "Вписывание только уменьшает — изображения, которые уже помещаются, остаются как есть"},
    {AppText::modePercent, "По процентам"},
    {AppText::widthLabel, "Ширина, пикс."},
    {AppText::heightLabel, "Высота, пикс."},
    {AppText::boxLabel, "Рамка, пикс."},
    {AppText::percentLabel, "Масштаб, %"},
    {AppText::qualityLabel, "Качество JPG"},
    {AppText::infoText,
     "Результат кладётся рядом с оригиналом как имя_800x450.jpg и никогда ничего не перезатирает. JPEG "
     "использует выбранное качество; PNG и WebP остаются без потерь."},
    {AppText::idleTitle, "Меняйте размер изображений пачками"},
    {AppText::idleSubtitle,
     "По ширине, высоте, рамке или процентам — с качественной передискретизацией. Оригиналы не "
     "тронуты."},
    {AppText::unchangedNote, "уже помещается — оставлено"},
    {AppText::skippedNote, "результат уже есть — пропущено"},
    {AppText::largerNote, "оставлено — новый файл был бы больше"},
    {AppText::optionsHeader, "Параметры сохранения"},
    {AppText::formatLabel, "Формат"},
    {AppText::formatOriginal, "Как у оригинала"},
    {AppText::folderLabel, "Папка"},
    {AppText::folderNextTo, "Рядом с оригиналами"},
    {AppText::chooseFolder, "Выбрать…"},
    {AppText::folderReset, "Снова сохранять рядом с оригиналами"},
    {AppText::stripMetadata, "Удалять данные о камере и месте съёмки"},
    {AppText::keepDates, "Сохранять даты оригинала"},
    {AppText::maxSizeLabel, "Не больше"},
    {AppText::maxSizeUnit, "КБ"},
    {AppText::skipLarger, "Не записывать файл больше исходного"},
    {AppText::infoTextFolder,
     "Результат кладётся в папку «{folder}» как имя_800x450.jpg и никогда ничего не перезатирает. "
     "JPEG использует выбранное качество; PNG и WebP остаются без потерь."},
    {AppText::unsupportedNote, "Неподдерживаемое изображение — пропущено"},
    {AppText::errMissing, "Файл не найден"},
    {AppText::statusFailed, "ошибка"},
    {AppText::listFullNote, "Список заполнен — остальные изображения не добавлены"},
    {AppText::resizeButton, CountRule::same, "Изменить размер ({n})"},
    {AppText::doneNote, CountRule::oneFewMany,
     "Изменён размер изображений: {n}",
     "Изменено размер изображений: {n}",
     "Изменено размер изображений: {n}"},
    {AppText::failedNote, CountRule::oneFewMany,
     "Не удалось изменить {n} изображение",
     "Не удалось изменить {n} изображения",
     "Не удалось изменить {n} изображений"},
    {AppText::imagesLine, CountRule::oneFewMany, "Изображение: {n}", "Изображения: {n}", "Изображений: {n}"},
}}};

}  // namespace photo_scaler
