#include "l10n/app_strings.h"

namespace photo_scaler {

// Chinese (simplified).
constinit const AppStrings AppStringsZh{{{
    {AppText::filesHeader, "图片"},
    {AppText::addFiles, "添加图片…"},
    {AppText::clearList, "清空列表"},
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
    {AppText::optionsHeader, "输出选项"},
    {AppText::formatLabel, "格式"},
    {AppText::formatOriginal, "与原图相同"},
    {AppText::folderLabel, "文件夹"},
    {AppText::folderNextTo, "原图旁边"},
    {AppText::chooseFolder, "选择…"},
    {AppText::folderReset, "改回保存在原图旁边"},
    {AppText::stripMetadata, "移除相机和位置信息"},
    {AppText::keepDates, "保留原图的日期"},
    {AppText::maxSizeLabel, "最多"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "绝不写入更大的文件"},
    {AppText::infoTextFolder, "结果会以 名称_800x450.jpg 保存到文件夹“{folder}”中，绝不会覆盖任何文件。JPEG 使用所选质量；PNG 和 WebP 保持无损。"},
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
