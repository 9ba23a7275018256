#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/locale.h"
#include "async/future.h"
#include "state/provider.h"

namespace mornel {

// Where a first start looks for the language besides the settings; the real system unless a test
// supplies others.
struct LocaleSources {
  std::function<std::optional<std::string>()> environment;                       // MORNEL_LOCALE
  std::function<std::optional<std::string>(const std::string& appId)> installer;  // the installer's record
  std::function<std::optional<std::string>()> system;                            // the user's locale
};

LocaleSources systemLocaleSources();

inline const Provider<LocaleSources> localeSourcesProvider{"localeSourcesProvider",
                                                           [](Ref&) { return systemLocaleSources(); }};

// The interface language: the stored choice, else what the environment, installer or system say,
// fixed in the settings on the first start.
class MornelLocaleController : public Notifier<MornelLocale> {
 public:
  MornelLocale build() override;
  // In effect at once; the completion is that of its settings write.
  Completion set(MornelLocale locale);
};

inline const NotifierProvider<MornelLocaleController> mornelLocaleProvider{"mornelLocaleProvider"};

}  // namespace mornel
