#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// The few file operations whose safe form differs between systems. Everything else uses
// std::filesystem. Paths come in as std::filesystem::path so that Windows gets wide names.
namespace photo_scaler::file_platform {

enum class NameClaim { claimed, taken };

// Creates `path` as a new file (never opening an entry that exists), writes all of `bytes` and
// flushes them to the storage device. `taken` when an entry of that name exists; a failure after
// creating the file removes it again and throws std::system_error.
NameClaim writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Renames `from` to `to` unless an entry named `to` exists, atomically with respect to other
// writers; `from` stays in place when `to` is taken. Throws std::system_error on other failures.
NameClaim moveWithoutReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a file, ignoring failure: for cleaning up after an error that is already on its way.
void removeQuietly(const std::filesystem::path& path) noexcept;

}  // namespace photo_scaler::file_platform
