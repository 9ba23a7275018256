#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace mornel {

// The two ways a finished file takes its name. Every failure throws std::filesystem::filesystem_error
// naming the file.
enum class Claim {
  replace,    // an existing file of that name is replaced in one step (the settings file)
  exclusive,  // never replaces: when any entry has the name, nothing happens (outputs)
};

enum class NameClaim { claimed, taken };

// What a new file gets unless told otherwise, as open() gives it: 0666 before the umask.
constexpr std::filesystem::perms kEveryoneMayReadAndWrite =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
    std::filesystem::perms::group_write | std::filesystem::perms::others_read | std::filesystem::perms::others_write;

// Writes `bytes` to `file` and returns only once they are on the device. With Claim::replace the
// file is created or truncated; with Claim::exclusive it is created only when no entry of that
// name exists (`taken` otherwise), and a failure after creating it removes it again.
// Where files have POSIX permissions, a file created gets `permissions` less the umask, and one
// that existed loses those not in `permissions`; Windows has none to set.
NameClaim writeFileToDisk(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, Claim claim,
                          std::filesystem::perms permissions = kEveryoneMayReadAndWrite);

// Renames `from` to `to` and flushes the folder's entry to the device. With Claim::exclusive the
// test and the rename are one atomic step against other writers: `taken` when an entry named `to`
// exists, and `from` stays in place.
NameClaim moveFile(const std::filesystem::path& from, const std::filesystem::path& to, Claim claim);

// Writes `bytes` to a new file in `folder` that has no name while it is written (Linux's O_TMPFILE),
// created with `permissions` less the umask and flushed to the device, then gives it nameFor(n) for
// the first n from `first` that no entry has, never replacing one, and returns that name. A process
// killed at any moment leaves nothing of it behind. Nothing, with nothing written, where the system
// or the folder's file system has no unnamed files (Windows, NFS, old kernels): the caller then
// writes a temporary file and moves it.
std::optional<std::filesystem::path> writeUnnamedThenLink(
    const std::filesystem::path& folder, std::span<const std::uint8_t> bytes,
    std::filesystem::perms permissions, const std::function<std::filesystem::path(int)>& nameFor, int first);

// Removes a file, ignoring failure: for cleaning up after an error that is already on its way.
void removeQuietly(const std::filesystem::path& file) noexcept;

}  // namespace mornel
