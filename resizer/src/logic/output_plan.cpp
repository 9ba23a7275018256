#include "logic/output_plan.h"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <utility>

#include "imaging/convert.h"
#include "logic/encoding.h"
#include "logic/failure.h"
#include "logic/header_size.h"
#include "logic/input_file.h"
#include "logic/output_file.h"
#include "logic/output_writing.h"
#include "logic/target_size.h"
#include "text/ascii.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;

// Beside the input, or in the output folder, at the input's place below the folder it was walked in.
fs::path outputFolderFor(const RunInput& input, const OutputFolder& folder) {
  const fs::path path = pathFromUtf8(input.path);
  if (folder.path.empty()) return path.parent_path();
  const fs::path into = pathFromUtf8(folder.path);
  if (input.walkedFolder.empty()) return into;
  const fs::path below =
      path.parent_path().lexically_normal().lexically_relative(pathFromUtf8(input.walkedFolder).lexically_normal());
  if (below.empty() || *below.begin() == "..") return into;
  return below == "." ? into : into / below;
}

// The names of an input's outputs at `target`: b_WxH.e in its output folder, then b_WxH (n).e.
std::function<fs::path(int)> outputNames(const RunInput& run, const ResizeOptions& options,
                                         const std::string& lowerExtension, imaging::Size target) {
  return [folder = outputFolderFor(run, options.outputFolder), path = run.path, target,
          extension = outputExtension(options, lowerExtension)](int number) {
    return folder / outputName(path, target.width, target.height, extension, number).filename();
  };
}

// Whether the input's header gives a target whose output is there already, before anything is
// decoded; an input whose format has no header to read is decoded first and judged when named.
bool skippedByHeaders(const RunInput& run, const ResizeOptions& options, const std::string& lowerExtension,
                      bool writtenAtItsSize, ResizeOutcome& outcome) {
  const std::optional<imaging::Size> source = headerSize(pathFromUtf8(run.path));
  if (!source) return false;
  const auto [width, height] = targetOf(source->width, source->height, options);
  if (width > INT_MAX || height > INT_MAX) return false;
  const imaging::Size target{static_cast<int>(width), static_cast<int>(height)};
  if (target == *source && !writtenAtItsSize) return false;
  const fs::path output = outputNames(run, options, lowerExtension, target)(1);
  const std::optional<std::int64_t> outputBytes = writtenAlready(output, target);
  if (!outputBytes) return false;
  outcome.oldWidth = source->width;
  outcome.oldHeight = source->height;
  outcome.newWidth = target.width;
  outcome.newHeight = target.height;
  markSkipped(outcome, output, *outputBytes);
  return true;
}

// What a file's outputs share while they are prepared.
struct FileAtHand {
  const RunInput& run;
  InputFile& file;
  std::string extension;  // the input's, in lower case
  bool dryRun = false;
  // A file at its target size is written all the same: converted, placed in an output folder, or
  // made to fit a byte limit that it passes.
  bool writtenAtItsSize = false;
  // A file kept at its size is copied as it is, unless a format is asked for, its name gives none
  // to keep, or it passes the byte limit.
  bool encodedAtItsSize = false;
};

FileAtHand fileAtHand(const RunInput& run, InputFile& file, const ResizeOptions& options) {
  FileAtHand hand{run, file, mornel::asciiLower(extensionOf(run.path))};
  hand.dryRun = options.writeMode == WriteMode::dryRun;
  const bool overLimit = options.maxBytes > 0 && static_cast<std::int64_t>(file.size()) > options.maxBytes;
  hand.writtenAtItsSize = options.format || !options.outputFolder.path.empty() || overLimit;
  // A file kept at its size is copied as it is, unless a format is asked for, its name gives none to
  // keep, it is over the byte limit, or its metadata is to go.
  hand.encodedAtItsSize = !hand.dryRun && hand.writtenAtItsSize &&
                          (options.format || hand.extension.empty() || overLimit || options.stripMetadata);
  return hand;
}

// One output, once its sizes and encoded bytes (none in a dry run) are known.
void settle(PreparedFile& prepared, const FileAtHand& hand, const ResizeOptions& options, imaging::Size source,
            imaging::Size target, std::vector<std::uint8_t> encoded) {
  ResizeOutcome& outcome = prepared.outcome;
  outcome.oldWidth = source.width;
  outcome.oldHeight = source.height;
  outcome.newWidth = target.width;
  outcome.newHeight = target.height;
  if (target == source && !hand.writtenAtItsSize) {
    outcome.newBytes = outcome.oldBytes;
    outcome.kind = OutcomeKind::unchanged;
    return;
  }
  // Judged on the encoded bytes: a dry run encodes nothing, and a copy is the original's own bytes.
  if (options.skipLarger && static_cast<std::int64_t>(encoded.size()) > outcome.oldBytes) {
    outcome.newBytes = static_cast<std::int64_t>(encoded.size());
    outcome.kind = OutcomeKind::larger;
    return;
  }

  const fs::path folder = outputFolderFor(hand.run, options.outputFolder);
  prepared.nameFor = outputNames(hand.run, options, hand.extension, target);
  prepared.skipExisting = options.skipExisting;
  outcome.kind = OutcomeKind::resized;
  if (hand.dryRun) return;
  const bool copied = target == source && !hand.encodedAtItsSize;
  if (!options.outputFolder.path.empty()) fs::create_directories(folder);
  prepared.folder = folder;
  // Read again for a copy: the engine keeps no file's bytes, most of which are never copied.
  prepared.output = copied ? hand.file.wholeFile() : std::move(encoded);
  outcome.newBytes = static_cast<std::int64_t>(prepared.output->size());
}

// One output of the file, as the options give it.
std::optional<PreparedFile> prepareOne(const FileAtHand& hand, const ResizeOptions& options, PreparedFile prepared,
                                       const std::stop_token& stop) {
  const imaging::EncodeOptions encoding = encodingFor(options, hand.extension);
  const imaging::Bounds bounds{static_cast<std::uint64_t>(std::max<std::int64_t>(options.maxPixels, 0)), stop};
  imaging::Size target;
  const auto chooseTarget = targetChooser(options, target);
  std::optional<imaging::Converted> converted;
  if (hand.dryRun) {
    // A dry run needs the sizes only, which the headers tell: no pixel is decoded.
    if (const std::optional<imaging::Size> source = imaging::measure(hand.file, encoding.format, bounds))
      converted = imaging::Converted{*source, chooseTarget(*source), {}};
  } else {
    converted = imaging::convert(hand.file, chooseTarget, encoding,
                                 hand.encodedAtItsSize ? imaging::SameSize::encode : imaging::SameSize::skip, bounds);
  }
  if (!converted) return std::nullopt;
  settle(prepared, hand, options, converted->source, target, std::move(converted->encoded));
  return prepared;
}

// The outputs of a file's sizes but those `repeated`, which another size's output stands for, and
// those found there already under a name that another size found first.
std::vector<PreparedFile> oneForEachOutput(std::vector<PreparedFile> outputs, const std::vector<bool>& repeated) {
  std::vector<PreparedFile> kept;
  std::set<std::string> found;
  for (std::size_t index = 0; index < outputs.size(); ++index) {
    const ResizeOutcome& outcome = outputs[index].outcome;
    if (repeated[index] || (outcome.kind == OutcomeKind::skipped && !found.insert(*outcome.outputPath).second))
      continue;
    kept.push_back(std::move(outputs[index]));
  }
  return kept;
}

// Each output of a file that makes several, or fits a byte limit: one decode serves them all.
// Nothing when no decoder accepts the bytes.
std::optional<std::vector<PreparedFile>> prepareEach(const FileAtHand& hand, const ResizeOptions& options,
                                                     const PreparedFile& blank, const std::stop_token& stop) {
  const std::vector<ResizeOptions> sizes = eachSize(options);
  std::vector<PreparedFile> outputs(sizes.size(), blank);
  // Those whose outputs are there already are left out of the conversion.
  std::vector<std::size_t> made;
  for (std::size_t index = 0; index < sizes.size(); ++index)
    if (!sizes[index].skipExisting ||
        !skippedByHeaders(hand.run, sizes[index], hand.extension, hand.writtenAtItsSize, outputs[index].outcome))
      made.push_back(index);
  if (made.empty()) return oneForEachOutput(std::move(outputs), std::vector<bool>(sizes.size(), false));

  const imaging::EncodeOptions encoding = encodingFor(options, hand.extension);
  const imaging::Bounds bounds{static_cast<std::uint64_t>(std::max<std::int64_t>(options.maxPixels, 0)), stop};
  std::vector<ResizeOptions> madeSizes;
  for (const std::size_t index : made) madeSizes.push_back(sizes[index]);
  const auto chooseTargets = targetsChooser(madeSizes);
  std::optional<imaging::ConvertedEach> converted;
  if (hand.dryRun) {
    if (const std::optional<imaging::Size> source = imaging::measure(hand.file, encoding.format, bounds)) {
      converted = imaging::ConvertedEach{*source, {}};
      for (const imaging::Size target : chooseTargets(*source)) converted->outputs.push_back({target, {}, 0});
    }
  } else {
    converted = imaging::convertEach(hand.file, {chooseTargets, static_cast<std::uint64_t>(options.maxBytes)},
                                     encoding, hand.encodedAtItsSize ? imaging::SameSize::encode : imaging::SameSize::skip,
                                     bounds);
  }
  if (!converted) return std::nullopt;
  const auto distinct = distinctTargets(madeSizes, converted->source);
  std::vector<bool> repeated(sizes.size(), false);
  for (const std::size_t index : made) repeated[index] = true;
  for (std::size_t at = 0; at < distinct.size(); ++at) {
    const std::size_t index = made[distinct[at].first];
    repeated[index] = false;
    imaging::Output& output = converted->outputs[at];
    PreparedFile& prepared = outputs[index];
    settle(prepared, hand, sizes[index], converted->source, output.target, std::move(output.encoded));
    if (options.maxBytes > 0 && output.quality > 0) prepared.outcome.quality = output.quality;
  }
  return oneForEachOutput(std::move(outputs), repeated);
}

std::vector<PreparedFile> prepareFile(const RunInput& run, const ResizeOptions& options,
                                      std::optional<KeptTimes> keptTimes, const std::stop_token& stop) {
  const std::string& path = run.path;
  PreparedFile prepared;
  prepared.keptTimes = std::move(keptTimes);
  ResizeOutcome& outcome = prepared.outcome;
  outcome.path = path;
  const fs::path input = pathFromUtf8(path);
  std::error_code error;
  const fs::file_status status = fs::status(input, error);
  if (status.type() == fs::file_type::not_found) {
    if (fs::is_symlink(fs::symlink_status(input, error))) throw FileFailure(FailureKind::missing, "a link to a missing file");
    outcome.kind = OutcomeKind::missing;
    outcome.failure = FailureKind::missing;
    return {prepared};
  }
  if (error) throw fs::filesystem_error("cannot test", input, error);
  // Opening a FIFO for reading could wait for a writer forever.
  if (!fs::is_regular_file(status)) throw FileFailure(FailureKind::notRegularFile, notRegularFile(status.type()));

  InputFile file(input);
  outcome.oldBytes = static_cast<std::int64_t>(file.size());
  const FileAtHand hand = fileAtHand(run, file, options);
  if (!options.moreSizes.empty() || options.maxBytes > 0) {
    if (std::optional<std::vector<PreparedFile>> outputs = prepareEach(hand, options, prepared, stop))
      return std::move(*outputs);
  } else {
    if (options.skipExisting && skippedByHeaders(run, options, hand.extension, hand.writtenAtItsSize, outcome))
      return {prepared};
    if (std::optional<PreparedFile> one = prepareOne(hand, options, prepared, stop)) return {std::move(*one)};
  }
  outcome.kind = OutcomeKind::unsupported;
  outcome.failure = FailureKind::unsupported;
  return {prepared};
}

}  // namespace

std::optional<KeptTimes> timesToKeep(const std::string& path, const ResizeOptions& options) {
  if (!options.keepDates || options.writeMode == WriteMode::dryRun) return std::nullopt;
  KeptTimes kept;
  kept.times = fileTimes(pathFromUtf8(path), kept.error);
  return kept;
}

std::optional<std::vector<PreparedFile>> preparedOrFailed(const RunInput& input, const ResizeOptions& options,
                                                          std::optional<KeptTimes> keptTimes,
                                                          const std::stop_token& stop) {
  try {
    return prepareFile(input, options, std::move(keptTimes), stop);
  } catch (const imaging::Cancelled&) {
    return std::nullopt;
  } catch (...) {
    PreparedFile failed;
    failed.outcome = failedOutcome(input.path, std::current_exception());
    return std::vector{std::move(failed)};
  }
}

}  // namespace photo_scaler
