/*
 * Reads the process environment through getenv and takes the user's locale from it by the POSIX
 * order of variables.
 */
#include <cstdlib>

#include "platform/system_locale.h"

namespace mornel {

std::optional<std::string> processEnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> systemLocaleTag() { return localeTagFromEnvironment(processEnvironmentValue); }

}  // namespace mornel
