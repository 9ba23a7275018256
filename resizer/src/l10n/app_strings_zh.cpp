#include "l10n/app_strings.h"

namespace photo_scaler {

// Chinese (simplified).
constinit const AppStrings AppStringsZh{{{
    {AppText::filesHeader, "图片"},
    {AppText::addFiles, "添加图片…"},
    {AppText::clearList, "清空列表"},
    {AppText::openFile, "打开"},
    {AppText::showInFolder, "在文件夹中显示"},
    {AppText::copyPath, "复制路径"},
    {AppText::removeFromList, "从列表中移除"},
    {AppText::emptyFiles, "添加要调整尺寸的图片"},
    {AppText::modeWidth, "按宽度"},
    {AppText::modeHeight, "按高度"},
    {AppText::modeFit, "适应边框"},
    {AppText::fitSub, "适应边框只会缩小 —— 已经放得下的图片保持原样"},
    {AppText::modePercent, "按百分比"},
    {AppText::widthLabel, "宽度（像素）"},
    {AppText::heightLabel, "高度（像素）"},
    {AppText::boxLabel, "边框（像素）"},
    {AppText::percentLabel, "缩放（%）"},
    {AppText::qualityLabel, "JPG 质量"},
    {AppText::infoText,
     "结果会以 名称_800x450.jpg 保存在原图旁边，绝不会覆盖任何文件。JPEG 使用所选质量；PNG 和 WebP "
     "保持无损。"},
    {AppText::idleTitle, "批量调整图片尺寸"},
    {AppText::idleSubtitle, "按宽度、高度、边框或百分比 —— 采用高质量重采样。原图不会被改动。"},
    {AppText::unchangedNote, "已经放得下 —— 保持原样"},
    {AppText::skippedNote, "结果已存在 —— 已跳过"},
    {AppText::largerNote, "保持原样 —— 新文件会更大"},
    {AppText::unsupportedNote, "不支持的图片，已跳过"},
    {AppText::errMissing, "找不到文件"},
    {AppText::statusFailed, "失败"},
    {AppText::listFullNote, "列表已满 —— 其余图片未添加"},
    {AppText::resizeButton, CountRule::same, "调整 {n} 张图片的尺寸"},
    {AppText::doneNote, CountRule::same, "已调整 {n} 张图片的尺寸"},
    {AppText::failedNote, CountRule::same, "{n} 张图片调整尺寸失败"},
    {AppText::imagesLine, CountRule::same, "{n} 张图片"},
}}};

}  // namespace photo_scaler
