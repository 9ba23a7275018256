/*
 * Creates files and moves them without replacing an existing entry, using Win32 calls. The system
 * refuses a name in use, and that refusal becomes `taken`; other errors are thrown with their
 * Windows code. Data is flushed to the device before a new file counts as claimed.
 */
#include "logic/file_platform.h"

#include <string>
#include <system_error>

#include <windows.h>

namespace photo_scaler::file_platform {
namespace {

// The name goes into the message as UTF-8, copied byte by byte because u8string holds char8_t.
[[noreturn]] void throwLastError(DWORD error, const std::string& what, const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  throw std::system_error(static_cast<int>(error), std::system_category(),
                          what + " " + std::string(name.begin(), name.end()));
}

// WriteFile takes its length as a 32-bit DWORD, so a 2.5 GiB buffer goes out as 1, 1 and 0.5 GiB.
constexpr DWORD kMaxChunk = DWORD{1} << 30;

bool nameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool entryExists(const std::filesystem::path& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

NameClaim writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (nameTaken(error)) return NameClaim::taken;
    throwLastError(error, "cannot create", path);
  }
  // The error is read before CloseHandle can change it, and the handle is closed before the
  // delete, which an open handle without sharing would block.
  auto fail = [&] {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    removeQuietly(path);
    throwLastError(error, "cannot write", path);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const std::size_t left = bytes.size() - written;
    const DWORD chunk = left > kMaxChunk ? kMaxChunk : static_cast<DWORD>(left);
    DWORD count = 0;
    if (!::WriteFile(file, bytes.data() + written, chunk, &count, nullptr)) fail();
    written += count;
  }
  if (!::FlushFileBuffers(file)) fail();
  ::CloseHandle(file);
  return NameClaim::claimed;
}

NameClaim moveWithoutReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes the call fail; write-through makes
  // it return only once the move is on the disk.
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return NameClaim::claimed;
  const DWORD error = ::GetLastError();
  // A folder of that name refuses the move with "access denied" rather than "exists".
  if (nameTaken(error) || entryExists(to)) return NameClaim::taken;
  throwLastError(error, "cannot rename to", to);
}

void removeQuietly(const std::filesystem::path& path) noexcept { ::DeleteFileW(path.c_str()); }

}  // namespace photo_scaler::file_platform
