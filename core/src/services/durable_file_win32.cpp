#include <windows.h>

#include <system_error>

#include "services/durable_file.h"

namespace mornel {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, DWORD error) {
  throw std::filesystem::filesystem_error(what, file,
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

void writeFileToDisk(const std::filesystem::path& file, std::string_view bytes) {
  HANDLE handle =
      ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail("cannot open for writing", file, ::GetLastError());
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(handle);
      fail("cannot write", file, error);
    }
    bytes.remove_prefix(written);
  }
  if (!::FlushFileBuffers(handle)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    fail("cannot flush to disk", file, error);
  }
  if (!::CloseHandle(handle)) fail("cannot close", file, ::GetLastError());
}

}  // namespace mornel
