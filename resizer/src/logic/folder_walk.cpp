/*
 * Collects the images below folders, setting apart results of earlier runs and folders that could
 * not be read. Walker lists a folder, sorts it and goes down into subfolders, adding to one shared
 * FolderWalk. An earlier output is recognised in two steps: its name must parse as a base and a
 * size beside an image of that base, and its header must show that size. expandPaths joins the
 * walks of several paths in the order given.
 */
#include "logic/folder_walk.h"

#include "logic/failure.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "imaging/codec.h"
#include "logic/header_size.h"
#include "logic/output_file.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;

struct NameParts {
  std::string base;
  std::string extension;  // without its dot, or empty
};

// Splits at the last dot: "a.b.jpg" gives "a.b" and "jpg". A name whose only dot comes first, such
// as ".jpg", is all base.
NameParts splitName(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Digits as our output names write numbers: no sign, no leading zero, above zero.
std::optional<int> plainNumber(std::string_view text) {
  if (text.empty() || text.front() < '1' || text.front() > '9') return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12a" is refused, as is a number too large for an int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct OutputName {
  std::string base;
  imaging::Size size;
};

// "b_WxH" or "b_WxH (n)" with n from 2, as outputName writes them.
std::optional<OutputName> parseOutputName(std::string_view stem) {
  if (stem.ends_with(')')) {
    const auto open = stem.rfind(" (");
    if (open == std::string_view::npos) return std::nullopt;
    // For "b_800x600 (2)" `open` is 9 and the length 13, so this takes 1 character from position
    // 11: "2".
    const std::optional<int> number = plainNumber(stem.substr(open + 2, stem.size() - open - 3));
    if (!number || *number < 2) return std::nullopt;
    stem = stem.substr(0, open);
  }
  // The last underscore counts, as the base may hold others: "my_trip_800x600" gives "my_trip" and
  // 800x600.
  const auto underscore = stem.rfind('_');
  if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
  const std::string_view size = stem.substr(underscore + 1);
  const auto times = size.find('x');
  if (times == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = plainNumber(size.substr(0, times));
  // A second 'x' ends up in this part, where plainNumber refuses it, so "800x600x2" does not
  // parse.
  const std::optional<int> height = plainNumber(size.substr(times + 1));
  if (!width || !height) return std::nullopt;
  return OutputName{std::string(stem.substr(0, underscore)), {*width, *height}};
}

struct Entry {
  fs::path path;
  fs::path::string_type sortKey;  // the name in the system's own form
  std::string name;               // the name in UTF-8
  enum class Kind { image, folder } kind;
};

class Walker {
 public:
  explicit Walker(const WalkOptions& options) : options_(options) {}

  // Reads the whole folder before sorting any entry into `result`, because recognising an earlier
  // output needs the names of all the images beside it.
  void walk(const fs::path& folder, FolderWalk& result) const {
    std::error_code error;
    std::vector<Entry> entries;
    fs::directory_iterator it(folder, error);
    // A failed increment ends the loop with `error` set. Entries read up to then are still handled
    // below, so a folder can be reported unreadable and yet give images.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      const std::optional<Entry::Kind> kind = kindOf(*it);
      if (kind) entries.push_back({it->path(), it->path().filename().native(), utf8FromPath(it->path().filename()), *kind});
    }
    if (error) result.unreadableFolders.push_back({utf8FromPath(folder), error.message(), failureKindOf(error)});
    // Directory iteration has no set order; sorting makes the result repeatable. Subfolders are
    // walked at their sorted place among the images.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });

    // Bases leave out the extension and cover this folder alone. Beside "b.png", "b_800x600.jpg"
    // can be an earlier output; if no image with base "b" is there, it counts as an ordinary
    // image.
    std::set<std::string> imageBases;
    for (const Entry& entry : entries)
      if (entry.kind == Entry::Kind::image) imageBases.insert(splitName(entry.name).base);
    for (const Entry& entry : entries) {
      if (entry.kind == Entry::Kind::folder) {
        walk(entry.path, result);
      } else if (options_.earlierOutputs == EarlierOutputs::skip && isEarlierOutput(entry, imageBases)) {
        result.earlierOutputs.push_back(utf8FromPath(entry.path));
      } else {
        result.images.push_back(utf8FromPath(entry.path));
      }
    }
  }

 private:
  std::optional<Entry::Kind> kindOf(const fs::directory_entry& entry) const {
    std::error_code error;
    // is_directory looks through links, hence the separate link check. An entry whose type cannot
    // be read fails both this test and the one for a regular file, and is left out.
    if (entry.is_directory(error)) {
      // A link to a folder is not followed, so a link back up cannot make the walk endless.
      if (entry.is_symlink(error) || isOutputFolder(entry.path())) return std::nullopt;
      return Entry::Kind::folder;
    }
    // A link to a file counts as the file; a dangling link is no file.
    if (!entry.is_regular_file(error)) return std::nullopt;
    if (!imaging::isReadableExtension(splitName(utf8FromPath(entry.path().filename())).extension)) return std::nullopt;
    return Entry::Kind::image;
  }

  // Asked about entries met during a walk, not about the folder the walk starts from, so an output
  // folder named as the start is still walked.
  bool isOutputFolder(const fs::path& folder) const {
    if (options_.outputFolder.empty()) return false;
    std::error_code error;
    // Compares the folders themselves, not their spelling, so "out" and "./out" match. When the
    // comparison fails, as for an output folder not created yet, the answer is false.
    return fs::equivalent(folder, pathFromUtf8(options_.outputFolder), error);
  }

  // The name is checked first, so a header is read only for files that pass. An original that
  // merely looks like an output, say "b_800x600.jpg" holding 1024x768, stays an image.
  static bool isEarlierOutput(const Entry& entry, const std::set<std::string>& imageBases) {
    const std::optional<OutputName> name = parseOutputName(splitName(entry.name).base);
    if (!name || !imageBases.contains(name->base)) return false;
    return headerSize(entry.path) == name->size;
  }

  // A reference, so the options must outlive the Walker; walkFolder uses it within a single
  // statement.
  const WalkOptions& options_;
};

// Moves the elements out, so `from` is left with emptied values and should not be read afterwards.
template <typename T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

FolderWalk walkFolder(const std::string& folder, const WalkOptions& options) {
  FolderWalk result;
  Walker(options).walk(pathFromUtf8(folder), result);
  return result;
}

FolderWalk expandPaths(std::span<const std::string> paths, const WalkOptions& options) {
  FolderWalk result;
  for (const std::string& path : paths) {
    std::error_code error;
    // A path that is not a folder, or cannot be examined, is kept as an image exactly as given,
    // without a check of its extension or for an earlier output. A link to a folder is walked when
    // named here, unlike one met inside a walk. Repeated paths are not merged.
    if (!fs::is_directory(pathFromUtf8(path), error)) {
      result.images.push_back(path);
      continue;
    }
    FolderWalk walked = walkFolder(path, options);
    append(result.images, walked.images);
    append(result.earlierOutputs, walked.earlierOutputs);
    append(result.unreadableFolders, walked.unreadableFolders);
  }
  return result;
}

}  // namespace photo_scaler
