/*
 * Writes files through to the device and renames them with the Win32 file API. A write opens the
 * file, sends the bytes in chunks, flushes and closes; a move relies on a single system call that
 * also refuses or replaces an existing target. The system's error code is saved before any further
 * call can overwrite it, then thrown with the file's path.
 */
#include <windows.h>

#include <system_error>

#include "services/durable_file.h"

namespace mornel {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, DWORD error) {
  throw std::filesystem::filesystem_error(what, file,
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

// WriteFile takes a 32-bit count, so larger data goes out in pieces: 2.5 GiB as 1, 1 and 0.5 GiB.
constexpr DWORD kMaxChunk = DWORD{1} << 30;

bool nameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool entryExists(const std::filesystem::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

NameClaim writeFileToDisk(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, Claim claim,
                          std::filesystem::perms) {
  const DWORD creation = claim == Claim::exclusive ? CREATE_NEW : CREATE_ALWAYS;
  // A share mode of 0 keeps others from opening the file until the handle is closed.
  const HANDLE handle =
      ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (claim == Claim::exclusive && nameTaken(error)) return NameClaim::taken;
    fail("cannot open for writing", file, error);
  }
  const auto failAfterOpening = [&](const char* what, bool closed) {
    const DWORD error = ::GetLastError();
    // The handle must be closed before the removal, since it does not share delete access. Only an
    // exclusive claim removes the file, because only then is it surely one this call created.
    if (!closed) ::CloseHandle(handle);
    if (claim == Claim::exclusive) removeQuietly(file);
    fail(what, file, error);
  };
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > kMaxChunk ? kMaxChunk : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) failAfterOpening("cannot write", false);
    // Advances by what was really written, which need not be the whole chunk.
    bytes = bytes.subspan(written);
  }
  if (!::FlushFileBuffers(handle)) failAfterOpening("cannot flush to disk", false);
  if (!::CloseHandle(handle)) failAfterOpening("cannot close", true);
  return NameClaim::claimed;
}

NameClaim moveFile(const std::filesystem::path& from, const std::filesystem::path& to, Claim claim) {
  // Write-through makes the call return only once the move is on the disk, so no separate folder
  // flush follows. Copying is not allowed, so a move to another volume fails.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (claim == Claim::replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return NameClaim::claimed;
  const DWORD error = ::GetLastError();
  // A folder of that name refuses the move with "access denied" rather than "exists".
  if (claim == Claim::exclusive && (nameTaken(error) || entryExists(to))) return NameClaim::taken;
  fail("cannot rename to", to, error);
}

// Windows has no unnamed files: the caller writes a temporary file and moves it.
std::optional<std::filesystem::path> writeUnnamedThenLink(const std::filesystem::path&,
                                                          std::span<const std::uint8_t>,
                                                          std::filesystem::perms,
                                                          const std::function<std::filesystem::path(int)>&,
                                                          int) {
  return std::nullopt;
}

void removeQuietly(const std::filesystem::path& file) noexcept { ::DeleteFileW(file.c_str()); }

}  // namespace mornel
