#include "l10n/app_strings.h"

namespace photo_scaler {

// Korean.
constinit const AppStrings AppStringsKo{{{
    {AppText::filesHeader, "이미지"},
    {AppText::addFiles, "이미지 추가…"},
    {AppText::clearList, "목록 비우기"},
    {AppText::openFile, "열기"},
    {AppText::showInFolder, "폴더에서 보기"},
    {AppText::copyPath, "경로 복사"},
    {AppText::removeFromList, "목록에서 제거"},
    {AppText::emptyFiles, "크기를 조절할 이미지를 추가하세요"},
    {AppText::modeWidth, "너비 기준"},
    {AppText::modeHeight, "높이 기준"},
    {AppText::modeFit, "박스에 맞추기"},
    {AppText::fitSub, "맞추기는 축소만 합니다 — 이미 들어가는 이미지는 그대로 둡니다"},
    {AppText::modePercent, "퍼센트 기준"},
    {AppText::widthLabel, "너비(px)"},
    {AppText::heightLabel, "높이(px)"},
    {AppText::boxLabel, "박스(px)"},
    {AppText::percentLabel, "배율(%)"},
    {AppText::qualityLabel, "JPG 품질"},
    {AppText::infoText,
     "결과는 원본 옆에 이름_800x450.jpg로 저장되며 아무것도 덮어쓰지 않습니다. JPEG는 선택한 품질을 "
     "사용하고 PNG와 WebP는 무손실로 유지됩니다."},
    {AppText::idleTitle, "이미지 크기를 일괄 조절"},
    {AppText::idleSubtitle, "너비, 높이, 박스, 퍼센트 기준 — 고품질 리샘플링. 원본은 건드리지 않습니다."},
    {AppText::unchangedNote, "이미 들어감 — 유지됨"},
    {AppText::skippedNote, "결과가 이미 있음 — 건너뜀"},
    {AppText::largerNote, "유지됨 — 새 파일이 더 커짐"},
    {AppText::optionsHeader, "출력 옵션"},
    {AppText::formatLabel, "형식"},
    {AppText::formatOriginal, "원본과 같게"},
    {AppText::folderLabel, "폴더"},
    {AppText::folderNextTo, "원본 옆"},
    {AppText::chooseFolder, "선택…"},
    {AppText::folderReset, "다시 원본 옆에 저장"},
    {AppText::stripMetadata, "카메라 및 위치 정보 제거"},
    {AppText::keepDates, "원본 날짜 유지"},
    {AppText::maxSizeLabel, "최대"},
    {AppText::maxSizeUnit, "KB"},
    {AppText::skipLarger, "더 큰 파일은 쓰지 않기"},
    {AppText::neverEnlarge, "작은 이미지는 확대하지 않기"},
    {AppText::infoTextFolder,
     "결과는 ‘{folder}’ 폴더에 이름_800x450.jpg로 저장되며 아무것도 덮어쓰지 않습니다. JPEG는 선택한 품질을 사용하고 PNG와 WebP는 무손실로 "
     "유지됩니다."},
    {AppText::unsupportedNote, "지원하지 않는 이미지 — 건너뜀"},
    {AppText::errMissing, "파일을 찾을 수 없음"},
    {AppText::statusFailed, "실패"},
    {AppText::listFullNote, "목록이 가득 찼습니다 — 나머지 이미지는 추가되지 않았습니다"},
    {AppText::resizeButton, CountRule::same, "{n}장 크기 조절"},
    {AppText::doneNote, CountRule::same, "이미지 {n}장 크기 조절 완료"},
    {AppText::failedNote, CountRule::same, "이미지 {n}장 크기 조절 실패"},
    {AppText::imagesLine, CountRule::same, "이미지 {n}장"},
}}};

}  // namespace photo_scaler
