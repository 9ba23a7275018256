#include "logic/output_file.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/process_mark.h"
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

constexpr std::string_view kTemporaryPrefix = ".photo_scaler-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr char kHexDigits[] = "0123456789abcdef";

std::string hexOf(std::uint64_t bits, int digits) {
  std::string hex;
  for (int i = 0; i < digits; ++i, bits >>= 4) hex += kHexDigits[bits & 15];
  return hex;
}

bool isHex(std::string_view text) {
  return !text.empty() && text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

// A host name as part of a file name: letters, digits, '.', '_' and '-' as they are, any other byte
// (a '/' above all) as %XX.
std::string escapedHost(std::string_view host) {
  std::string escaped;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        c == '.' || c == '_' || c == '-') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += "0123456789ABCDEF"[byte >> 4];
      escaped += "0123456789ABCDEF"[byte & 15];
    }
  }
  return escaped;
}

std::optional<std::string> unescapedHost(std::string_view escaped) {
  std::string host;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      host += escaped[i];
      continue;
    }
    unsigned value = 0;
    const char* digits = escaped.data() + i + 1;
    if (i + 3 > escaped.size() || std::from_chars(digits, digits + 2, value, 16).ptr != digits + 2)
      return std::nullopt;
    host += static_cast<char>(value);
    i += 2;
  }
  return host;
}

// Digits as we write a number: no sign, no leading zero.
template <typename Number>
std::optional<Number> plainNumber(std::string_view text) {
  Number value{};
  if (text.empty() || text.front() < '1' || text.front() > '9' ||
      std::from_chars(text.data(), text.data() + text.size(), value).ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

// A hidden name that no output ever has, so a write cut short leaves no file that looks finished:
// .photo_scaler-HOST-BOOT-PIDNS-PID-RANDOM.tmp, which says who made it so that a later run can tell
// whether that process has surely ended. Where the system tells no maker (Windows), random only.
fs::path temporaryName(const fs::path& folder) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  if (const std::optional<mornel::ProcessMark> self = mornel::thisProcessMark())
    name += escapedHost(self->host) + "-" + self->boot + "-" + std::to_string(self->pidNamespace) + "-" +
            std::to_string(self->pid) + "-" + hexOf(random(), 8);
  else
    name += hexOf(random(), 16);
  return folder / pathFromUtf8(name.append(kTemporarySuffix));
}

// The maker that temporaryName wrote into `name`; nothing for any other name.
std::optional<mornel::ProcessMark> makerOf(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  // Fields from the right, since a host name may hold '-': random, PID, PID namespace, boot.
  std::string_view fields[4];
  for (int i = 3; i >= 0; --i) {
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    fields[i] = name.substr(dash + 1);
    name = name.substr(0, dash);
  }
  const std::optional<std::string> host = unescapedHost(name);
  const auto pidNamespace = plainNumber<std::uint64_t>(fields[1]);
  const auto pid = plainNumber<std::int64_t>(fields[2]);
  if (!host || host->empty() || !isHex(fields[0]) || !pidNamespace || !pid || !isHex(fields[3]))
    return std::nullopt;
  return mornel::ProcessMark{*host, std::string(fields[0]), *pidNamespace, *pid};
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

void removeOrphanedTemporaries(const fs::path& folder) {
  if (!mornel::thisProcessMark()) return;
  std::error_code error;
  const fs::path at = folder.empty() ? "." : folder;
  for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error)) {
    const std::optional<mornel::ProcessMark> maker = makerOf(utf8FromPath(it->path().filename()));
    std::error_code unreadable;
    if (!maker || !it->is_regular_file(unreadable) || it->is_symlink(unreadable)) continue;
    const fs::file_time_type written = it->last_write_time(unreadable);
    if (!unreadable && mornel::hasSurelyEnded(*maker, written)) mornel::removeQuietly(it->path());
  }
}

}  // namespace photo_scaler
