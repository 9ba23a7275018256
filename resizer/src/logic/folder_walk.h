#pragma once

#include <span>
#include <string>
#include <vector>

#include "logic/models.h"

namespace photo_scaler {

// Whether a walk passes over files that an earlier run of ours wrote.
enum class EarlierOutputs { skip, include };

struct WalkOptions {
  EarlierOutputs earlierOutputs = EarlierOutputs::skip;
  std::string outputFolder;  // a folder of this name inside the tree is not walked; empty for none
};

struct UnreadableFolder {
  std::string path;
  std::string reason;  // the system's words
  FailureKind kind = FailureKind::other;
  friend bool operator==(const UnreadableFolder&, const UnreadableFolder&) = default;
};

struct FolderWalk {
  std::vector<std::string> images;          // files with a readable extension, in walk order
  std::vector<std::string> earlierOutputs;  // passed over as our own outputs, in walk order
  std::vector<UnreadableFolder> unreadableFolders;
  friend bool operator==(const FolderWalk&, const FolderWalk&) = default;
};

// The files under `folder` whose extension is a readable format's, without regard to case. Sub-
// folders are walked, links to folders are not (so a loop cannot trap the walk); links to files
// count as the files. Order: names compared byte by byte (UTF-16 units on Windows) within each
// folder, a sub-folder's files at its name's place, which is the order of the paths compared
// component by component. A file is taken for an earlier output of ours when it is named
// base_WxH.ext or base_WxH (n).ext, a readable base.* is beside it and its header says W × H.
// A folder that cannot be read is reported and the walk goes on.
FolderWalk walkFolder(const std::string& folder, const WalkOptions& options = {});

// Dropped or named paths in their order: each folder is replaced by its walk, anything else (a
// file, a missing path) is kept as it is, since a file named on purpose is always taken.
FolderWalk expandPaths(std::span<const std::string> paths, const WalkOptions& options = {});

}  // namespace photo_scaler
