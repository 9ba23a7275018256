#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "services/durable_file.h"

namespace mornel {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, int error) {
  throw std::filesystem::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

}  // namespace

void writeFileToDisk(const std::filesystem::path& file, std::string_view bytes) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) fail("cannot open for writing", file, errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      const int error = errno;
      ::close(descriptor);
      fail("cannot write", file, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(descriptor) != 0) {
    const int error = errno;
    ::close(descriptor);
    fail("cannot flush to disk", file, error);
  }
  if (::close(descriptor) != 0) fail("cannot close", file, errno);
}

}  // namespace mornel
