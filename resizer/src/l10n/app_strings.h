#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/locale.h"
#include "app/locale_controller.h"
#include "state/provider.h"

namespace photo_scaler {

// Every text of the resizer's own screens in one interface language. Implementations hold no state and
// exist once for the whole run, so readers may keep plain references.
class AppStrings {
 public:
  virtual ~AppStrings() = default;

  virtual std::string_view filesHeader() const = 0;
  virtual std::string_view addFiles() const = 0;
  virtual std::string_view clearList() const = 0;
  virtual std::string_view emptyFiles() const = 0;
  virtual std::string_view modeWidth() const = 0;
  virtual std::string_view modeHeight() const = 0;
  virtual std::string_view modeFit() const = 0;
  virtual std::string_view fitSub() const = 0;
  virtual std::string_view modePercent() const = 0;
  virtual std::string_view widthLabel() const = 0;
  virtual std::string_view heightLabel() const = 0;
  virtual std::string_view boxLabel() const = 0;
  virtual std::string_view percentLabel() const = 0;
  // Followed on screen by ": " and the quality.
  virtual std::string_view qualityLabel() const = 0;
  virtual std::string_view infoText() const = 0;
  virtual std::string_view idleTitle() const = 0;
  virtual std::string_view idleSubtitle() const = 0;
  virtual std::string_view unchangedNote() const = 0;
  virtual std::string_view unsupportedNote() const = 0;
  virtual std::string_view errMissing() const = 0;
  virtual std::string_view statusFailed() const = 0;

  // n = files in the list.
  virtual std::string resizeButton(std::size_t n) const = 0;
  // n = files actually resized by the run.
  virtual std::string doneNote(std::size_t n) const = 0;
  // n = files that failed in the run.
  virtual std::string failedNote(std::size_t n) const = 0;
  // n = files in the list.
  virtual std::string imagesLine(std::size_t n) const = 0;
};

// The texts of that language; English for a value without a table of its own.
const AppStrings& appStringsFor(mornel::MornelLocale locale);

// The table of the active language, replaced whenever the language changes.
inline const mornel::Provider<const AppStrings*> appStringsProvider{
    "appStringsProvider",
    [](mornel::Ref& ref) { return &appStringsFor(ref.watch(mornel::mornelLocaleProvider)); }};

}  // namespace photo_scaler
