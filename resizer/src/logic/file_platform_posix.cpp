/*
 * Creates files and moves them into place without replacing an existing entry, using POSIX calls.
 * A move on Linux starts with renameat2; elsewhere, or where that is unsupported, it makes a hard
 * link and drops the old name, and without hard links it renames over a placeholder. A taken name
 * is a return value, other errors are thrown, and a completed move ends with a sync of the
 * target's folder.
 */
#include "logic/file_platform.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace photo_scaler::file_platform {
namespace {

[[noreturn]] void throwErrno(int error, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// The rename itself is durable only once the folder's entry list is on the device.
void syncFolder(const std::filesystem::path& file) noexcept {
  // A bare name such as "a.jpg" has no parent path, so the current folder is synced.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened by now, so a folder that cannot be opened is not reported as a
  // failed move.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool renameNoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }
bool hardLinkUnsupported(int error) { return error == EPERM || error == EOPNOTSUPP || error == EXDEV; }

// For file systems without renameat2 flags and without hard links: claim the name with an empty
// file of our own first, so the rename can only ever replace that placeholder.
NameClaim moveOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to) {
  // O_EXCL makes the check and the creation one step: of two writers after the same name, one gets
  // the file and the other EEXIST.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return NameClaim::taken;
    throwErrno(errno, "cannot create", to);
  }
  ::close(fd);
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // Saved first, because the unlink in removeQuietly can overwrite errno. Removing the
    // placeholder frees the name again.
    const int error = errno;
    removeQuietly(to);
    throwErrno(error, "cannot rename to", to);
  }
  return NameClaim::claimed;
}

NameClaim linkAndUnlink(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return NameClaim::taken;
    if (hardLinkUnsupported(errno)) return moveOverPlaceholder(from, to);
    throwErrno(errno, "cannot link to", to);
  }
  // Until this line both names lead to the same file, so an interruption between link and unlink
  // loses no data.
  removeQuietly(from);
  return NameClaim::claimed;
}

}  // namespace

NameClaim writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return NameClaim::taken;
    throwErrno(errno, "cannot create", path);
  }
  // Takes the error by value, since close and unlink may change errno. It ends by throwing, so
  // nothing after a call to it uses the closed descriptor.
  auto fail = [&](int error) {
    ::close(fd);
    removeQuietly(path);
    throwErrno(error, "cannot write", path);
  };
  std::size_t written = 0;
  // write may take fewer bytes than offered: if 4 of 10 go out, the next call starts at offset 4
  // with 6 left. Empty `bytes` skip the loop and leave an empty file.
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    written += static_cast<std::size_t>(count);
  }
  if (::fsync(fd) != 0) fail(errno);
  // A delayed write error can surface at close. `fail` is not used here because it would close the
  // descriptor a second time.
  if (::close(fd) != 0) {
    const int error = errno;
    removeQuietly(path);
    throwErrno(error, "cannot write", path);
  }
  return NameClaim::claimed;
}

NameClaim moveWithoutReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  NameClaim claim = NameClaim::claimed;
#ifdef __linux__
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return NameClaim::taken;
    if (!renameNoReplaceUnsupported(errno)) throwErrno(errno, "cannot rename to", to);
    claim = linkAndUnlink(from, to);
  }
#else
  claim = linkAndUnlink(from, to);
#endif
  if (claim == NameClaim::claimed) syncFolder(to);
  return claim;
}

void removeQuietly(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

}  // namespace photo_scaler::file_platform
