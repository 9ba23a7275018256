#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/locale.h"
#include "app/locale_controller.h"
#include "state/provider.h"

namespace photo_scaler {

// The resizer's texts by key; the last four take a count.
enum class AppText {
  filesHeader,
  addFiles,
  clearList,
  openFile,        // a row's menu: its output once resized, else the listed file
  showInFolder,
  copyPath,
  removeFromList,  // also the Delete key on the selected rows
  emptyFiles,
  modeWidth,
  modeHeight,
  modeFit,
  fitSub,
  modePercent,
  widthLabel,
  heightLabel,
  boxLabel,
  percentLabel,
  qualityLabel,  // followed on screen by ": " and the quality
  infoText,
  idleTitle,
  idleSubtitle,
  unchangedNote,
  skippedNote,
  largerNote,  // a file kept because its output would have more bytes
  optionsHeader,   // the output options' section header, which opens and closes it
  formatLabel,
  formatOriginal,  // the format choice that keeps each input's own
  folderLabel,
  folderNextTo,    // the folder shown when outputs go next to their originals
  chooseFolder,    // opens the system's folder dialog
  folderReset,     // tooltip of the button that goes back to next to the originals
  stripMetadata,
  keepDates,
  maxSizeLabel,    // before the field of the most kilobytes an output may have
  maxSizeUnit,     // after it
  skipLarger,
  neverEnlarge,
  infoTextFolder,  // infoText with an output folder; "{folder}" stands for its name
  unsupportedNote,
  errMissing,
  statusFailed,
  listFullNote,  // after adding, when the list is full and new paths were left out
  stopButton,      // the resize button while a run is busy; Escape does the same
  stoppingButton,  // the same button once stopped, while the files in hand finish
  fieldWholeNumber,  // under a value field whose text is not a whole number; the run is held back
  fieldAtLeastOne,   // under a value field holding zero or less; the run is held back
  fieldUpTo,       // under a value field above its range; "{max}" stands for the value used
  resizeButton,  // n = files in the list
  doneNote,      // n = files actually resized by the run
  failedNote,    // n = files that failed in the run
  imagesLine,    // n = files in the list
  stoppedNote,   // n = files resized before a stop ended the run
};
inline constexpr std::size_t kAppTextCount = 52;
inline constexpr AppText kFirstCountText = AppText::resizeButton;

// How a text chooses among its forms for a count; "{n}" in a form stands for the count.
enum class CountRule {
  same,              // one form: every fixed text, and count texts of languages without forms
  oneOrOther,        // the first for exactly one, the second for every other count, zero included
  frenchOneOrOther,  // the first for zero and one
  oneFewMany,        // Czech, Polish, Russian: one (1, 21, 101), few (2-4, 22-24), many (the rest)
};

// One text of one language.
struct AppTextRow {
  constexpr AppTextRow() = default;
  constexpr AppTextRow(AppText key, std::string_view text) : key(key), forms{text} {}
  constexpr AppTextRow(AppText key, CountRule rule, std::string_view first, std::string_view second = {},
                       std::string_view third = {})
      : key(key), rule(rule), forms{first, second, third} {}

  AppText key = static_cast<AppText>(kAppTextCount);  // no key: a row left out of a table
  CountRule rule = CountRule::same;
  std::array<std::string_view, 3> forms{};
};

// Every text of the resizer's own screens in one interface language: a table of rows, one per key.
// The sixteen tables are constants of the program, so readers may keep plain references.
class AppStrings {
 public:
  using Rows = std::array<AppTextRow, kAppTextCount>;

  // Each key exactly once, in any order; a table that breaks this does not compile as a constant.
  constexpr explicit AppStrings(const Rows& rows) {
    std::array<bool, kAppTextCount> seen{};
    for (const AppTextRow& row : rows) {
      const auto index = static_cast<std::size_t>(row.key);
      if (index >= kAppTextCount || seen[index])
        throw std::logic_error("a text table must name each key once");
      if (row.key < kFirstCountText && row.rule != CountRule::same)
        throw std::logic_error("a fixed text takes no count");
      seen[index] = true;
      rows_[index] = row;
    }
  }

  std::string_view filesHeader() const { return text(AppText::filesHeader); }
  std::string_view addFiles() const { return text(AppText::addFiles); }
  std::string_view clearList() const { return text(AppText::clearList); }
  std::string_view emptyFiles() const { return text(AppText::emptyFiles); }
  std::string_view modeWidth() const { return text(AppText::modeWidth); }
  std::string_view modeHeight() const { return text(AppText::modeHeight); }
  std::string_view modeFit() const { return text(AppText::modeFit); }
  std::string_view fitSub() const { return text(AppText::fitSub); }
  std::string_view modePercent() const { return text(AppText::modePercent); }
  std::string_view widthLabel() const { return text(AppText::widthLabel); }
  std::string_view heightLabel() const { return text(AppText::heightLabel); }
  std::string_view boxLabel() const { return text(AppText::boxLabel); }
  std::string_view percentLabel() const { return text(AppText::percentLabel); }
  std::string_view qualityLabel() const { return text(AppText::qualityLabel); }
  std::string_view infoText() const { return text(AppText::infoText); }
  std::string_view idleTitle() const { return text(AppText::idleTitle); }
  std::string_view idleSubtitle() const { return text(AppText::idleSubtitle); }
  std::string_view unchangedNote() const { return text(AppText::unchangedNote); }
  std::string_view skippedNote() const { return text(AppText::skippedNote); }
  std::string_view largerNote() const { return text(AppText::largerNote); }
  std::string_view unsupportedNote() const { return text(AppText::unsupportedNote); }
  std::string_view errMissing() const { return text(AppText::errMissing); }
  std::string_view statusFailed() const { return text(AppText::statusFailed); }
  std::string_view listFullNote() const { return text(AppText::listFullNote); }
  std::string_view stopButton() const { return text(AppText::stopButton); }
  std::string_view stoppingButton() const { return text(AppText::stoppingButton); }

  std::string resizeButton(std::size_t n) const { return counted(AppText::resizeButton, n); }
  std::string doneNote(std::size_t n) const { return counted(AppText::doneNote, n); }
  std::string failedNote(std::size_t n) const { return counted(AppText::failedNote, n); }
  std::string imagesLine(std::size_t n) const { return counted(AppText::imagesLine, n); }
  std::string stoppedNote(std::size_t n) const { return counted(AppText::stoppedNote, n); }

  // A fixed text by its key.
  std::string_view text(AppText key) const { return rows_[static_cast<std::size_t>(key)].forms[0]; }
  // A text for a count (never negative), in the form its rule chooses, the count in plain digits.
  std::string counted(AppText key, std::size_t n) const;

 private:
  Rows rows_{};
};

// One constant table per language, each defined in a file of its own.
extern const AppStrings AppStringsEn;
extern const AppStrings AppStringsRu;
extern const AppStrings AppStringsId;
extern const AppStrings AppStringsCs;
extern const AppStrings AppStringsDe;
extern const AppStrings AppStringsEs;
extern const AppStrings AppStringsFr;
extern const AppStrings AppStringsIt;
extern const AppStrings AppStringsNl;
extern const AppStrings AppStringsPl;
extern const AppStrings AppStringsPt;
extern const AppStrings AppStringsSv;
extern const AppStrings AppStringsTr;
extern const AppStrings AppStringsZh;
extern const AppStrings AppStringsJa;
extern const AppStrings AppStringsKo;

// The texts of that language; English for a value without a table of its own.
const AppStrings& appStringsFor(mornel::MornelLocale locale);

// The table of the active language, replaced whenever the language changes.
inline const mornel::Provider<const AppStrings*> appStringsProvider{
    "appStringsProvider",
    [](mornel::Ref& ref) { return &appStringsFor(ref.watch(mornel::mornelLocaleProvider)); }};

}  // namespace photo_scaler
