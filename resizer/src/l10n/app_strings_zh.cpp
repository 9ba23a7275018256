#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsZh final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "图片"; }
  std::string_view addFiles() const override { return "添加图片…"; }
  std::string_view clearList() const override { return "清空列表"; }
  std::string_view emptyFiles() const override { return "添加要调整尺寸的图片"; }
  std::string_view modeWidth() const override { return "按宽度"; }
  std::string_view modeHeight() const override { return "按高度"; }
  std::string_view modeFit() const override { return "适应边框"; }
  std::string_view fitSub() const override { return "适应边框只会缩小 —— 已经放得下的图片保持原样"; }
  std::string_view modePercent() const override { return "按百分比"; }
  std::string_view widthLabel() const override { return "宽度（像素）"; }
  std::string_view heightLabel() const override { return "高度（像素）"; }
  std::string_view boxLabel() const override { return "边框（像素）"; }
  std::string_view percentLabel() const override { return "缩放（%）"; }
  std::string_view qualityLabel() const override { return "JPG 质量"; }
  std::string_view infoText() const override {
    return "结果会以 名称_800x450.jpg 保存在原图旁边，绝不会覆盖任何文件。JPEG 使用所选质量；PNG 和 WebP "
           "保持无损。";
  }
  std::string_view idleTitle() const override { return "批量调整图片尺寸"; }
  std::string_view idleSubtitle() const override {
    return "按宽度、高度、边框或百分比 —— 采用高质量重采样。原图不会被改动。";
  }
  std::string_view unchangedNote() const override { return "已经放得下 —— 保持原样"; }
  std::string_view unsupportedNote() const override { return "不支持的图片，已跳过"; }
  std::string_view errMissing() const override { return "找不到文件"; }
  std::string_view statusFailed() const override { return "失败"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::withCount(n, "调整 {n} 张图片的尺寸");
  }
  std::string doneNote(std::size_t n) const override { return l10n::withCount(n, "已调整 {n} 张图片的尺寸"); }
  std::string failedNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} 张图片调整尺寸失败");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::withCount(n, "{n} 张图片"); }
};

}  // namespace

const AppStrings& appStringsZh() {
  static const AppStringsZh instance;
  return instance;
}

}  // namespace photo_scaler
