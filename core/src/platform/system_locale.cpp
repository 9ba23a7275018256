#include "platform/system_locale.h"

#include <algorithm>
#include <array>

namespace mornel {

std::optional<std::string> localeTagFromEnvironment(const EnvironmentLookup& environment) {
  // POSIX order of precedence for the language of messages.
  constexpr std::array<std::string_view, 3> kVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const std::string_view variable : kVariables) {
    const std::optional<std::string> name = environment(variable);
    if (!name || name->empty()) continue;
    // language[_territory][.codeset][@modifier]: the codeset and modifier are no part of a tag.
    std::string tag = name->substr(0, name->find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
    std::ranges::replace(tag, '_', '-');
    return tag;
  }
  return std::nullopt;
}

std::optional<std::string> localeOverride(const EnvironmentLookup& environment) {
  return environment(kLocaleOverrideVariable);
}

}  // namespace mornel
