#pragma once

#include <optional>
#include <string>

namespace mornel {

// The language the installer recorded for the utility with this id: the current user's record,
// and only when that has none, the machine's. Nothing where there is no installer (any system
// but Windows) or when the record cannot be read.
std::optional<std::string> readInstallerLanguage(const std::string& appId);

}  // namespace mornel
