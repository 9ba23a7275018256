#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "services/durable_file.h"

namespace mornel {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, int error) {
  throw std::filesystem::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

// A rename is durable only once the folder's entry list is on the device.
void syncFolder(const std::filesystem::path& file) noexcept {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// What went wrong with a file that is open, and the system's reason.
struct WriteFailure {
  const char* what;
  int error;
};

// Writes every byte and flushes them to the device.
std::optional<WriteFailure> writeAndFlush(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return WriteFailure{"cannot write", errno};
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  if (::fsync(descriptor) != 0) return WriteFailure{"cannot flush to disk", errno};
  return std::nullopt;
}

bool renameNoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }
bool hardLinkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == EXDEV; }

// For file systems without renameat2 flags and without hard links: claim the name with an empty
// file of our own first, so the rename can only ever replace that placeholder.
NameClaim moveOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int descriptor = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (errno == EEXIST) return NameClaim::taken;
    fail("cannot create", to, errno);
  }
  ::close(descriptor);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    removeQuietly(to);
    fail("cannot rename to", to, error);
  }
  return NameClaim::claimed;
}

NameClaim linkAndUnlink(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return NameClaim::taken;
    if (hardLinkUnsupported(errno)) return moveOverPlaceholder(from, to);
    fail("cannot link to", to, errno);
  }
  removeQuietly(from);
  return NameClaim::claimed;
}

NameClaim moveExclusive(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return NameClaim::claimed;
  if (errno == EEXIST) return NameClaim::taken;
  if (!renameNoReplaceUnsupported(errno)) fail("cannot rename to", to, errno);
#endif
  return linkAndUnlink(from, to);
}

}  // namespace

NameClaim writeFileToDisk(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, Claim claim,
                          std::filesystem::perms permissions) {
  const int creation = claim == Claim::exclusive ? O_EXCL : O_TRUNC;
  const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::mask);
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | creation | O_CLOEXEC, mode);
  if (descriptor < 0) {
    if (claim == Claim::exclusive && errno == EEXIST) return NameClaim::taken;
    fail("cannot open for writing", file, errno);
  }
  const auto failAfterOpening = [&](const char* what, int error, bool closed) {
    if (!closed) ::close(descriptor);
    if (claim == Claim::exclusive) removeQuietly(file);
    fail(what, file, error);
  };
  // A file left from before keeps its mode through O_TRUNC; it must be no more open than a new one.
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) failAfterOpening("cannot inspect", errno, false);
  if ((status.st_mode & 07777 & ~mode) != 0 && ::fchmod(descriptor, status.st_mode & 07777 & mode) != 0)
    failAfterOpening("cannot restrict the permissions of", errno, false);
  if (const std::optional<WriteFailure> failure = writeAndFlush(descriptor, bytes))
    failAfterOpening(failure->what, failure->error, false);
  if (::close(descriptor) != 0) failAfterOpening("cannot close", errno, true);
  return NameClaim::claimed;
}

NameClaim moveFile(const std::filesystem::path& from, const std::filesystem::path& to, Claim claim) {
  if (claim == Claim::exclusive) {
    if (moveExclusive(from, to) == NameClaim::taken) return NameClaim::taken;
  } else if (::rename(from.c_str(), to.c_str()) != 0) {
    fail("cannot rename to", to, errno);
  }
  syncFolder(to);
  return NameClaim::claimed;
}

std::optional<std::filesystem::path> writeUnnamedThenLink(
    const std::filesystem::path& folder, std::span<const std::uint8_t> bytes,
    std::filesystem::perms permissions, const std::function<std::filesystem::path(int)>& nameFor, int first) {
#ifdef O_TMPFILE
  const std::filesystem::path at = folder.empty() ? "." : folder;
  const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::mask);
  const int descriptor = ::open(at.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (descriptor < 0) {
    // The kernel (EISDIR) or the file system (EOPNOTSUPP, or EINVAL from some) has no unnamed files.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    fail("cannot create a file in", at, errno);
  }
  // Closing a file that has no name yet removes it, however this is left.
  const struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  // An unprivileged process can name the file only through /proc, which a chroot may lack.
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  struct stat entry {};
  if (::lstat(self.c_str(), &entry) != 0) return std::nullopt;
  if (const std::optional<WriteFailure> failure = writeAndFlush(descriptor, bytes))
    fail(failure->what, at, failure->error);
  for (int number = first;; ++number) {
    std::filesystem::path name = nameFor(number);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      syncFolder(name);
      return name;
    }
    if (errno != EEXIST) fail("cannot link to", name, errno);
  }
#else
  (void)folder, (void)bytes, (void)permissions, (void)nameFor, (void)first;
  return std::nullopt;
#endif
}

void removeQuietly(const std::filesystem::path& file) noexcept { ::unlink(file.c_str()); }

}  // namespace mornel
