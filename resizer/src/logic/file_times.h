#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace photo_scaler {

// A moment as file systems store it: whole seconds since 1970 (UTC) and the nanoseconds after.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// When a file was last modified and last read, to the precision its file system keeps. Windows
// gives the modification time only: std::filesystem reaches no other, so `accessed` is the same.
struct FileTimes {
  FileTime modified;
  FileTime accessed;
  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

// The times of `file` (a link is followed); on failure, the system's error and zero times.
FileTimes fileTimes(const std::filesystem::path& file, std::error_code& error);

// Gives `file` these times; the system's error when it refuses them.
void setFileTimes(const std::filesystem::path& file, const FileTimes& times, std::error_code& error);

}  // namespace photo_scaler
