#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mornel {

// Reads one environment variable; nothing when it is not set. Injected so that tests need not change the
// process environment.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment. On Windows names are matched without regard to case, as the system does;
// elsewhere exactly.
std::optional<std::string> processEnvironmentValue(std::string_view name);

// The user's locale as a language tag whose first part is the language code (de-DE); nothing when the
// system names no language.
std::optional<std::string> systemLocaleTag();

// The POSIX way: the first non-empty of LC_ALL, LC_MESSAGES and LANG, turned from a locale name into a
// tag (sv_SE.UTF-8 gives sv-SE); nothing for the C and POSIX locales.
std::optional<std::string> localeTagFromEnvironment(const EnvironmentLookup& environment);

inline constexpr std::string_view kLocaleOverrideVariable = "MORNEL_LOCALE";

// The interface language the user forces through MORNEL_LOCALE, as written.
std::optional<std::string> localeOverride(const EnvironmentLookup& environment = processEnvironmentValue);

}  // namespace mornel
