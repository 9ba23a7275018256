/*
 * Reads and sets a file's modification and access times to the nanosecond, following links;
 * `error` is cleared on success, so an old value does not linger.
 */
#include "logic/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace photo_scaler {

FileTimes fileTimes(const std::filesystem::path& file, std::error_code& error) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) {
    error.assign(errno, std::generic_category());
    return {};
  }
  error.clear();
  return {{status.st_mtim.tv_sec, status.st_mtim.tv_nsec}, {status.st_atim.tv_sec, status.st_atim.tv_nsec}};
}

void setFileTimes(const std::filesystem::path& file, const FileTimes& times, std::error_code& error) {
  const auto spec = [](const FileTime& time) {
    return timespec{static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
  };
  // utimensat expects the access time first, the reverse of the order in FileTimes; swapping these
  // would exchange the two times without an error.
  const timespec accessedThenModified[2] = {spec(times.accessed), spec(times.modified)};
  if (::utimensat(AT_FDCWD, file.c_str(), accessedThenModified, 0) != 0)
    error.assign(errno, std::generic_category());
  else
    error.clear();
}

}  // namespace photo_scaler
