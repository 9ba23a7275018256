#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "services/paths.h"

namespace photo_scaler {

// Our paths are UTF-8 strings, converted to the file system's form as the frame does.
using mornel::pathFromUtf8;
using mornel::utf8FromPath;

// The last component of a path: its file name.
std::string fileNameOf(const std::string& path);

// The part of the last component from its last "." on, unless that dot starts the component.
std::string extensionOf(const std::string& path);

// The output names of an input, in the order they are tried: number 1 is "b_WxH.e" next to the
// input, number n from 2 on "b_WxH (n).e". `extension` includes its dot.
std::filesystem::path outputName(const std::string& inputPath, std::int64_t width, std::int64_t height,
                                 const std::string& extension, int number);

// The first number from `first` on whose name no entry of any kind (file, folder, link) has.
int firstFreeNumber(const std::function<std::filesystem::path(int)>& nameFor, int first = 1);

// The permissions an output of `original` is created with, before the umask: its owner may read and
// write it; group and others may read it only where they may read the original, so a private photo
// gives no public copy. Owner only when the original cannot be looked at.
std::filesystem::perms outputPermissions(const std::filesystem::path& original);

// Writes `bytes` under the name of `nameFor` for the first number from `first` that is free at
// the moment of writing, never replacing anything, and returns the name written. The bytes go to a
// file in the target folder, created with `permissions`, that has no name until they are on the
// device (mornel::writeUnnamedThenLink); where the file system has no such files, to a hidden
// temporary file that names its maker, which is then renamed without replace. Either way a name
// taken since it was planned moves on to the next number, and nothing is left behind on failure.
std::filesystem::path writeUnderFreeName(std::span<const std::uint8_t> bytes,
                                         const std::function<std::filesystem::path(int)>& nameFor, int first,
                                         std::filesystem::perms permissions);

// Removes the hidden temporary files in `folder` that writes cut short by a kill left behind, where
// their maker has surely ended (mornel::hasSurelyEnded): never another machine's, never a running
// process's, never one whose name does not say who made it. Errors are ignored: this only tidies.
void removeOrphanedTemporaries(const std::filesystem::path& folder);

}  // namespace photo_scaler
