#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsEn final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "Images"; }
  std::string_view addFiles() const override { return "Add images…"; }
  std::string_view clearList() const override { return "Clear list"; }
  std::string_view emptyFiles() const override { return "Add images to resize"; }
  std::string_view modeWidth() const override { return "By width"; }
  std::string_view modeHeight() const override { return "By height"; }
  std::string_view modeFit() const override { return "Fit into a box"; }
  std::string_view fitSub() const override {
    return "Fit only shrinks — images that already fit stay untouched";
  }
  std::string_view modePercent() const override { return "By percent"; }
  std::string_view widthLabel() const override { return "Width, px"; }
  std::string_view heightLabel() const override { return "Height, px"; }
  std::string_view boxLabel() const override { return "Box, px"; }
  std::string_view percentLabel() const override { return "Scale, %"; }
  std::string_view qualityLabel() const override { return "JPG quality"; }
  std::string_view infoText() const override {
    return "Output is written next to the original as name_800x450.jpg and never overwrites anything. JPEG "
           "uses the chosen quality; PNG and WebP stay lossless.";
  }
  std::string_view idleTitle() const override { return "Resize images in batches"; }
  std::string_view idleSubtitle() const override {
    return "By width, height, a bounding box or a percentage — with high-quality resampling. Originals are "
           "never touched.";
  }
  std::string_view unchangedNote() const override { return "already fits — kept"; }
  std::string_view unsupportedNote() const override { return "Not a supported image — skipped"; }
  std::string_view errMissing() const override { return "File not found"; }
  std::string_view statusFailed() const override { return "failed"; }
  std::string resizeButton(std::size_t n) const override {
    return l10n::oneOrOther(n, "Resize 1 image", "Resize {n} images");
  }
  std::string doneNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "Resized 1 image", "Resized {n} images");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 image could not be resized", "{n} images could not be resized");
  }
  std::string imagesLine(std::size_t n) const override {
    return l10n::oneOrOther(n, "1 image", "{n} images");
  }
};

}  // namespace

const AppStrings& appStringsEn() {
  static const AppStringsEn instance;
  return instance;
}

}  // namespace photo_scaler
