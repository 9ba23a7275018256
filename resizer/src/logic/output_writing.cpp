#include "logic/output_writing.h"

#include <system_error>
#include <utility>

#include "logic/failure.h"
#include "logic/header_size.h"
#include "logic/output_file.h"

namespace photo_scaler {

namespace fs = std::filesystem;

std::optional<std::int64_t> writtenAlready(const fs::path& name, imaging::Size size) {
  std::error_code error;
  if (!fs::is_regular_file(name, error) || headerSize(name) != size) return std::nullopt;
  const std::uintmax_t bytes = fs::file_size(name, error);
  if (error) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

void markSkipped(ResizeOutcome& outcome, const fs::path& output, std::int64_t outputBytes) {
  outcome.kind = OutcomeKind::skipped;
  outcome.quality = std::nullopt;  // of an output made again, not of the one there
  outcome.newBytes = outputBytes;
  outcome.outputPath = utf8FromPath(output);
}

ResizeOutcome finishFile(PreparedFile prepared, RunNames& names) {
  ResizeOutcome& outcome = prepared.outcome;
  if (!prepared.nameFor) return outcome;
  try {
    const auto& nameFor = prepared.nameFor;
    // Judged again here, in input order, so an output that a file before it in this run wrote (or,
    // in a dry run, would write) counts as it would in a run of one file after another.
    if (prepared.skipExisting) {
      const fs::path output = nameFor(1);
      const imaging::Size target{static_cast<int>(outcome.newWidth), static_cast<int>(outcome.newHeight)};
      if (names.planned.contains(output)) {
        markSkipped(outcome, output, 0);
        return outcome;
      }
      if (const std::optional<std::int64_t> outputBytes = writtenAlready(output, target)) {
        markSkipped(outcome, output, *outputBytes);
        return outcome;
      }
    }
    if (prepared.output) {
      if (names.tidied.insert(prepared.folder).second) removeOrphanedTemporaries(prepared.folder);
      const fs::path written = writeUnderFreeName(*prepared.output, nameFor, firstFreeNumber(nameFor),
                                                  outputPermissions(pathFromUtf8(outcome.path)));
      outcome.outputPath = utf8FromPath(written);
      // The output stays without them: it is the file asked for, only its dates are new.
      if (const auto& kept = prepared.keptTimes) {
        std::error_code error = kept->error;
        if (!error) setFileTimes(written, kept->times, error);
        if (error) outcome.datesNotKept = error.message();
      }
    } else {
      int number = firstFreeNumber(nameFor);
      while (names.planned.contains(nameFor(number))) number = firstFreeNumber(nameFor, number + 1);
      outcome.outputPath = utf8FromPath(*names.planned.insert(nameFor(number)).first);
    }
    return outcome;
  } catch (...) {
    return failedOutcome(outcome.path, std::current_exception());
  }
}

}  // namespace photo_scaler
