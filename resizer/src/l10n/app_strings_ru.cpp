#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsRu final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Изображения"; }
  std::string_view addFiles() const override { return "Добавить изображения…"; }
  std::string_view clearList() const override { return "Очистить список"; }
  std::string_view emptyFiles() const override { return "Добавьте изображения для изменения размера"; }
  std::string_view modeWidth() const override { return "По ширине"; }
  std::string_view modeHeight() const override { return "По высоте"; }
  std::string_view modeFit() const override { return "Вписать в рамку"; }
  std::string_view fitSub() const override {
    return "Вписывание только уменьшает — изображения, которые уже помещаются, остаются как есть";
  }
  std::string_view modePercent() const override { return "По процентам"; }
  std::string_view widthLabel() const override { return "Ширина, пикс."; }
  std::string_view heightLabel() const override { return "Высота, пикс."; }
  std::string_view boxLabel() const override { return "Рамка, пикс."; }
  std::string_view percentLabel() const override { return "Масштаб, %"; }
  std::string_view qualityLabel() const override { return "Качество JPG"; }
  std::string_view infoText() const override {
    return "Результат кладётся рядом с оригиналом как имя_800x450.jpg и никогда ничего не перезатирает. JPEG "
           "использует выбранное качество; PNG и WebP остаются без потерь.";
  }
  std::string_view idleTitle() const override { return "Меняйте размер изображений пачками"; }
  std::string_view idleSubtitle() const override {
    return "По ширине, высоте, рамке или процентам — с качественной передискретизацией. Оригиналы не "
           "тронуты.";
  }
  std::string_view unchangedNote() const override { return "уже помещается — оставлено"; }
  std::string_view unsupportedNote() const override { return "Неподдерживаемое изображение — пропущено"; }
  std::string_view errMissing() const override { return "Файл не найден"; }
  std::string_view statusFailed() const override { return "ошибка"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::withCount(n, "Изменить размер ({n})");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Изменён размер изображений: {n}", "Изменено размер изображений: {n}",
                            "Изменено размер изображений: {n}");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneFewMany(n, "Не удалось изменить {n} изображение", "Не удалось изменить {n} изображения",
                            "Не удалось изменить {n} изображений");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneFewMany(n, "Изображение: {n}", "Изображения: {n}", "Изображений: {n}");
  }
};

}  // namespace

const AppStrings& appStringsRu() {
  static const AppStringsRu instance;
  return instance;
}

}  // namespace photo_scaler
