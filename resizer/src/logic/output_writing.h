#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>

#include "imaging/image.h"
#include "logic/output_plan.h"

// The outputs written in input order, each under the first free name.
namespace photo_scaler {

// What a run keeps track of while it names its outputs.
struct RunNames {
  // The names a dry run has handed out so far: the run it stands for would have written them.
  std::set<std::filesystem::path> planned;
  // The folders written into, whose orphaned temporary files have been removed: once a run will do.
  std::set<std::filesystem::path> tidied;
};

// The bytes of `name` when it is a file whose header gives `size`: an output of the same options
// written before, as far as can be told without decoding it.
std::optional<std::int64_t> writtenAlready(const std::filesystem::path& name, imaging::Size size);

// The outcome of an output found there already.
void markSkipped(ResizeOutcome& outcome, const std::filesystem::path& output, std::int64_t outputBytes);

// Writes the output under the first free name after those handed out before it. Never throws: a
// failure is the file's outcome.
ResizeOutcome finishFile(PreparedFile prepared, RunNames& names);

}  // namespace photo_scaler
