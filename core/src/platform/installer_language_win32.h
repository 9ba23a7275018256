#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace mornel::detail {

// One attempt at the installer's record under one predefined root (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE): the trimmed text, possibly empty; nothing on any failure.
std::optional<std::string> _readRegistryValue(HKEY root, const std::string& appId);

}  // namespace mornel::detail
