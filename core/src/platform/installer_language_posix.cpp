#include "platform/installer_language.h"

namespace mornel {

// Our installer exists only on Windows; elsewhere the package manager records no language.
std::optional<std::string> readInstallerLanguage(const std::string&) { return std::nullopt; }

}  // namespace mornel
