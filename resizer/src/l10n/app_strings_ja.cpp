#include "l10n/app_strings_languages.h"
#include "l10n/count_forms.h"

namespace photo_scaler {
namespace {

class AppStringsJa final : public AppStrings {
 public:
  std::string_view filesHeader() const override { return "画像"; }
  std::string_view addFiles() const override { return "画像を追加…"; }
  std::string_view clearList() const override { return "リストをクリア"; }
  std::string_view emptyFiles() const override { return "サイズを変更する画像を追加してください"; }
  std::string_view modeWidth() const override { return "幅を指定"; }
  std::string_view modeHeight() const override { return "高さを指定"; }
  std::string_view modeFit() const override { return "枠内に収める"; }
  std::string_view fitSub() const override {
    return "枠内に収める場合は縮小のみ — すでに収まる画像はそのままです";
  }
  std::string_view modePercent() const override { return "パーセントで指定"; }
  std::string_view widthLabel() const override { return "幅（px）"; }
  std::string_view heightLabel() const override { return "高さ（px）"; }
  std::string_view boxLabel() const override { return "枠（px）"; }
  std::string_view percentLabel() const override { return "倍率（%）"; }
  std::string_view qualityLabel() const override { return "JPG の品質"; }
  std::string_view infoText() const override {
    return "結果は元画像の隣に 名前_800x450.jpg として保存され、上書きは一切しません。JPEG "
           "は選択した品質を使い、PNG と WebP はロスレスのままです。";
  }
  std::string_view idleTitle() const override { return "画像をまとめてリサイズ"; }
  std::string_view idleSubtitle() const override {
    return "幅・高さ・枠・パーセントで指定 — 高品質なリサンプリング。元の画像は変更されません。";
  }
  std::string_view unchangedNote() const override { return "すでに収まっています — そのまま"; }
  std::string_view unsupportedNote() const override { return "対応していない画像のためスキップしました"; }
  std::string_view errMissing() const override { return "ファイルが見つかりません"; }
  std::string_view statusFailed() const override { return "失敗"; }
  std::string resizeButton(std::size_t n) const override { return l10n::withCount(n, "{n} 枚をリサイズ"); }
  std::string doneNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} 枚をリサイズしました");
  }
  std::string failedNote(std::size_t n) const override {
    return l10n::withCount(n, "{n} 枚をリサイズできませんでした");
  }
  std::string imagesLine(std::size_t n) const override { return l10n::withCount(n, "{n} 枚の画像"); }
};

}  // namespace

const AppStrings& appStringsJa() {
  static const AppStringsJa instance;
  return instance;
}

}  // namespace photo_scaler
