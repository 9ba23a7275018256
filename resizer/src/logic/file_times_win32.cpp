/*
 * Reads and sets a file's modification time, converting between the file clock and system time
 * counted from 1970. The access time in `times` is ignored when setting.
 */
#include "logic/file_times.h"

#include <chrono>

namespace photo_scaler {
namespace {

namespace chrono = std::chrono;

}  // namespace

FileTimes fileTimes(const std::filesystem::path& file, std::error_code& error) {
  const std::filesystem::file_time_type modified = std::filesystem::last_write_time(file, error);
  if (error) return {};
  const chrono::nanoseconds since =
      chrono::time_point_cast<chrono::nanoseconds>(chrono::file_clock::to_sys(modified)).time_since_epoch();
  // Rounding down keeps the nanoseconds from 0 to 999,999,999 before 1970 too: -1.5 s becomes -2 s
  // and 500,000,000 ns, which setFileTimes adds back to -1.5 s.
  const chrono::seconds seconds = chrono::floor<chrono::seconds>(since);
  const FileTime time{seconds.count(), (since - seconds).count()};
  return {time, time};
}

void setFileTimes(const std::filesystem::path& file, const FileTimes& times, std::error_code& error) {
  const chrono::sys_time<chrono::nanoseconds> modified{chrono::seconds(times.modified.seconds) +
                                                       chrono::nanoseconds(times.modified.nanoseconds)};
  std::filesystem::last_write_time(file, chrono::file_clock::from_sys(modified), error);
}

}  // namespace photo_scaler
