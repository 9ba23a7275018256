#pragma once

#include <string>
#include <string_view>

#include "app/app_providers.h"
#include "app/locale.h"
#include "app/locale_controller.h"
#include "state/provider.h"

namespace mornel {

// The frame's own texts in one interface language.
struct MornelShellStrings {
  std::string switchToDark;       // theme button while the light theme is active
  std::string switchToSystem;     // theme button while the dark theme is active
  std::string switchToLight;      // theme button while the theme follows the system
  std::string interfaceLanguage;  // language menu button
  std::string about;              // the overflow menu's entry
  std::string freeNote;           // last line of the About dialog
  std::string tagline;            // after the vendor name
  std::string feedbackLabel;      // names the maker's site, where the footer link leads
  std::string licences;           // the About dialog's action that lists the third-party licences
  std::string showMenu;           // tooltip of the overflow menu button

  friend bool operator==(const MornelShellStrings&, const MornelShellStrings&) = default;
};

// The texts of that language (English for a value without an entry), the feedback label naming this host.
MornelShellStrings mornelShellStringsFor(MornelLocale locale, std::string_view host);

// The host name of a web address: without scheme, slashes, path, query or fragment
// ("https://mornel.example/apps/" gives "mornel.example").
std::string websiteHost(std::string_view website);

// The language's name in itself, the same in every interface language; its code for a value without one.
std::string_view nativeLanguageName(MornelLocale locale);

// The texts of the active language, rebuilt whenever the language changes.
inline const Provider<MornelShellStrings> mornelShellStringsProvider{
    "mornelShellStringsProvider", [](Ref& ref) {
      return mornelShellStringsFor(ref.watch(mornelLocaleProvider),
                                   websiteHost(ref.watch(appSpecProvider).website));
    }};

}  // namespace mornel
