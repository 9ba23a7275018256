#include "l10n/app_strings.h"

namespace photo_scaler {

// Japanese.
constinit const AppStrings AppStringsJa{{{
    {AppText::filesHeader, "画像"},
    {AppText::addFiles, "画像を追加…"},
    {AppText::clearList, "リストをクリア"},
    {AppText::emptyFiles, "サイズを変更する画像を追加してください"},
    {AppText::modeWidth, "幅を指定"},
    {AppText::modeHeight, "高さを指定"},
    {AppText::modeFit, "枠内に収める"},
    {AppText::fitSub, "枠内に収める場合は縮小のみ — すでに収まる画像はそのままです"},
    {AppText::modePercent, "パーセントで指定"},
    {AppText::widthLabel, "幅（px）"},
    {AppText::heightLabel, "高さ（px）"},
    {AppText::boxLabel, "枠（px）"},
    {AppText::percentLabel, "倍率（%）"},
    {AppText::qualityLabel, "JPG の品質"},
    {AppText::infoText,
     "結果は元画像の隣に 名前_800x450.jpg として保存され、上書きは一切しません。JPEG "
     "は選択した品質を使い、PNG と WebP はロスレスのままです。"},
    {AppText::idleTitle, "画像をまとめてリサイズ"},
    {AppText::idleSubtitle, "幅・高さ・枠・パーセントで指定 — 高品質なリサンプリング。元の画像は変更されません。"},
    {AppText::unchangedNote, "すでに収まっています — そのまま"},
    {AppText::skippedNote, "結果はすでにあります — スキップ"},
    {AppText::largerNote, "そのまま — 新しいファイルの方が大きくなります"},
    {AppText::optionsHeader, "出力オプション"},
    {AppText::formatLabel, "形式"},
    {AppText::formatOriginal, "元画像と同じ"},
    {AppText::folderLabel, "フォルダー"},
    {AppText::folderNextTo, "元画像の隣"},
    {AppText::chooseFolder, "選択…"},
    {AppText::folderReset, "元画像の隣に戻す"},
    {AppText::stripMetadata, "カメラと位置の情報を削除"},
    {AppText::keepDates, "元画像の日付を保持"},
    {AppText::maxSizeLabel, "最大"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "元より大きいファイルは書き込まない"},
    {AppText::infoTextFolder,
     "結果はフォルダー「{folder}」に 名前_800x450.jpg として保存され、上書きは一切しません。JPEG は選択した品質を使い、PNG と WebP はロスレスのままです。"},
    {AppText::unsupportedNote, "対応していない画像のためスキップしました"},
    {AppText::errMissing, "ファイルが見つかりません"},
    {AppText::statusFailed, "失敗"},
    {AppText::listFullNote, "リストがいっぱいです — 残りの画像は追加されませんでした"},
    {AppText::resizeButton, CountRule::same, "{n} 枚をリサイズ"},
    {AppText::doneNote, CountRule::same, "{n} 枚をリサイズしました"},
    {AppText::failedNote, CountRule::same, "{n} 枚をリサイズできませんでした"},
    {AppText::imagesLine, CountRule::same, "{n} 枚の画像"},
}}};

}  // namespace photo_scaler
