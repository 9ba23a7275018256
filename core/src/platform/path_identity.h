#pragma once

#include <string>
#include <string_view>

namespace mornel {

// The form of a UTF-8 path under which the file system treats two names as the same file:
// lower-cased on Windows, whose names ignore case; unchanged elsewhere, where Photo.jpg and
// photo.jpg are two files.
std::string pathIdentity(std::string_view path);

}  // namespace mornel
