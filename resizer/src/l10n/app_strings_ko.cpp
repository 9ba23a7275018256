#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsKo final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "이미지"; }
  std::string_view addFiles() const override { return "이미지 추가…"; }
  std::string_view clearList() const override { return "목록 비우기"; }
  std::string_view emptyFiles() const override { return "크기를 조절할 이미지를 추가하세요"; }
  std::string_view modeWidth() const override { return "너비 기준"; }
  std::string_view modeHeight() const override { return "높이 기준"; }
  std::string_view modeFit() const override { return "박스에 맞추기"; }
  std::string_view fitSub() const override {
    return "맞추기는 축소만 합니다 — 이미 들어가는 이미지는 그대로 둡니다";
  }
  std::string_view modePercent() const override { return "퍼센트 기준"; }
  std::string_view widthLabel() const override { return "너비(px)"; }
  std::string_view heightLabel() const override { return "높이(px)"; }
  std::string_view boxLabel() const override { return "박스(px)"; }
  std::string_view percentLabel() const override { return "배율(%)"; }
  std::string_view qualityLabel() const override { return "JPG 품질"; }
  std::string_view infoText() const override {
    return "결과는 원본 옆에 이름_800x450.jpg로 저장되며 아무것도 덮어쓰지 않습니다. JPEG는 선택한 품질을 "
           "사용하고 PNG와 WebP는 무손실로 유지됩니다.";
  }
  std::string_view idleTitle() const override { return "이미지 크기를 일괄 조절"; }
  std::string_view idleSubtitle() const override {
    return "너비, 높이, 박스, 퍼센트 기준 — 고품질 리샘플링. 원본은 건드리지 않습니다.";
  }
  std::string_view unchangedNote() const override { return "이미 들어감 — 유지됨"; }
  std::string_view unsupportedNote() const override { return "지원하지 않는 이미지 — 건너뜀"; }
  std::string_view errMissing() const override { return "파일을 찾을 수 없음"; }
  std::string_view statusFailed() const override { return "실패"; }
  std::string resizeButton(std::size_t n) const override { return l10n::withCount(n, "{n}장 크기 조절"); }
  std::string doneNote(std::size_t n) const override {
    return l10n::withCount(n, "이미지 {n}장 크기 조절 완료");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::withCount(n, "이미지 {n}장 크기 조절 실패");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::withCount(n, "이미지 {n}장"); }
};

}  // namespace

const AppStrings& appStringsKo() {
  static const AppStringsKo instance;
  return instance;
}

}  // namespace photo_scaler
