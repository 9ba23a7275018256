#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "logic/conversion.h"
#include "logic/file_times.h"

// Each input taken as far as it goes without knowing the names the files before it get: its
// outputs' sizes and encoded bytes, or its failure.
namespace photo_scaler {

// The original's times as its output is to take them, and why they could not be read.
struct KeptTimes {
  FileTimes times;
  std::error_code error;
};

// Read before anything of the run reads the file, since a read may move its access time on.
std::optional<KeptTimes> timesToKeep(const std::string& path, const ResizeOptions& options);

// A file taken as far as it goes without knowing the names the files before it get.
struct PreparedFile {
  ResizeOutcome outcome;
  std::function<std::filesystem::path(int)> nameFor;  // set when the file gets an output name
  std::filesystem::path folder;                       // where it goes
  std::optional<std::vector<std::uint8_t>> output;  // what is written there; nothing in a dry run
  bool skipExisting = false;                        // passed over when its output is there already
  std::optional<KeptTimes> keptTimes;               // what the output takes of the original (keepDates)
};

// Each output of the input, or its failure; never throws. Nothing for a file given up on a stop
// request.
std::optional<std::vector<PreparedFile>> preparedOrFailed(const RunInput& input, const ResizeOptions& options,
                                                          std::optional<KeptTimes> keptTimes,
                                                          const std::stop_token& stop = {});

}  // namespace photo_scaler
