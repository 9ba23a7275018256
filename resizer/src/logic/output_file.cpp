#include "logic/output_file.h"

#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "services/durable_file.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;

struct NameParts {
  std::string base;
  std::string extension;  // with its dot, or empty
};

NameParts splitName(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// A hidden name that no output ever has, so a crash between writing and renaming leaves no file
// that looks finished.
fs::path temporaryName(const fs::path& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = ".photo_scaler-";
  for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 15];
  return folder / (name + ".tmp");
}

fs::path writeTemporary(const fs::path& folder, std::span<const std::uint8_t> bytes, fs::perms permissions) {
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    fs::path temporary = temporaryName(folder);
    if (mornel::writeFileToDisk(temporary, bytes, mornel::Claim::exclusive, permissions) == mornel::NameClaim::claimed)
      return temporary;
  }
  throw std::runtime_error("cannot find a free temporary name in " + utf8FromPath(folder));
}

// Tests set PHOTO_SCALER_NO_UNNAMED_FILES to have every output written as on a file system without
// unnamed files (NFS): through a hidden temporary file.
bool unnamedFilesWanted() { return std::getenv("PHOTO_SCALER_NO_UNNAMED_FILES") == nullptr; }

}  // namespace

std::string fileNameOf(const std::string& path) { return utf8FromPath(pathFromUtf8(path).filename()); }

std::string extensionOf(const std::string& path) { return splitName(fileNameOf(path)).extension; }

fs::path outputName(const std::string& inputPath, std::int64_t width, std::int64_t height,
                    const std::string& extension, int number) {
  std::string name = splitName(fileNameOf(inputPath)).base + "_" + std::to_string(width) + "x" +
                     std::to_string(height);
  if (number > 1) name += " (" + std::to_string(number) + ")";
  return pathFromUtf8(inputPath).parent_path() / pathFromUtf8(name + extension);
}

int firstFreeNumber(const std::function<fs::path(int)>& nameFor, int first) {
  for (int number = first;; ++number) {
    const fs::path name = nameFor(number);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(name, error);
    if (status.type() == fs::file_type::not_found) return number;
    if (error) throw fs::filesystem_error("cannot test", name, error);
  }
}

fs::perms outputPermissions(const fs::path& original) {
  constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;
  std::error_code error;
  const fs::file_status status = fs::status(original, error);
  if (error) return kOwner;
  return kOwner | (status.permissions() & (fs::perms::group_read | fs::perms::others_read));
}

fs::path writeUnderFreeName(std::span<const std::uint8_t> bytes, const std::function<fs::path(int)>& nameFor,
                            int first, fs::perms permissions) {
  const fs::path folder = nameFor(first).parent_path();
  if (unnamedFilesWanted())
    if (auto name = mornel::writeUnnamedThenLink(folder, bytes, permissions, nameFor, first)) return *name;
  const fs::path temporary = writeTemporary(folder, bytes, permissions);
  try {
    // The rename is the only test that counts: a name taken after it was planned is skipped here.
    for (int number = first;; ++number) {
      fs::path name = nameFor(number);
      if (mornel::moveFile(temporary, name, mornel::Claim::exclusive) == mornel::NameClaim::claimed) return name;
    }
  } catch (...) {
    mornel::removeQuietly(temporary);
    throw;
  }
}

}  // namespace photo_scaler
