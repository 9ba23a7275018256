#include "logic/conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <thread>

#include "imaging/convert.h"
#include "logic/header_size.h"
#include "logic/file_times.h"
#include "logic/output_file.h"
#include "text/ascii.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;

// Nearest integer, halves away from zero.
std::int64_t roundHalfAway(double value) { return static_cast<std::int64_t>(std::llround(value)); }

std::int64_t atLeastOne(std::int64_t value) { return std::max<std::int64_t>(value, 1); }

// Whether a value of 1 or more lies exactly halfway between two one-decimal texts, judged on its
// exact decimal expansion: such a double has at most 52 binary, so as many decimal, digits after
// the point.
bool isExactTie(double value) {
  std::array<char, 96> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 52);
  const std::string_view digits(text.data(), result.ptr);
  const std::string_view afterFirstDecimal = digits.substr(digits.find('.') + 2);
  return afterFirstDecimal.starts_with('5') && afterFirstDecimal.find_first_not_of('0', 1) == std::string_view::npos;
}

// A quality stored by hand beyond JPEG's scale is the nearest end of it, as libjpeg would take it.
int jpegScale(std::int64_t quality) { return static_cast<int>(std::clamp<std::int64_t>(quality, 1, 100)); }

// Without a format asked for, the encoder follows the file name, not the format the bytes turned
// out to be.
OutputFormat encoderFor(const ResizeOptions& options, const std::string& lowerExtension) {
  return options.format ? *options.format : imaging::formatOfExtension(lowerExtension);
}

std::string outputExtension(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return std::string(outputFormatRow(*options.format).extension);
  return lowerExtension.empty() ? std::string(outputFormatRow(imaging::kFormatOfOtherExtensions).extension)
                                : lowerExtension;
}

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

// "cannot open: Permission denied", in the system's words where it gave a reason.
std::string systemReason(const std::string& what, int error) {
  return error == 0 ? what : what + ": " + std::generic_category().message(error);
}

std::string notRegularFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "not a regular file (a folder)";
    case fs::file_type::fifo:
      return "not a regular file (a FIFO)";
    case fs::file_type::block:
    case fs::file_type::character:
      return "not a regular file (a device)";
    case fs::file_type::socket:
      return "not a regular file (a socket)";
    default:
      return "not a regular file";
  }
}

// An input file, read as the engine asks for it: front to back as it decodes, or whole.
class InputFile final : public imaging::ByteSource {
 public:
  explicit InputFile(const fs::path& path) : path_(path) {
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_) throw std::runtime_error(systemReason("cannot open", errno));
    size_ = fs::file_size(path);
    if (size_ > static_cast<std::uintmax_t>(kMaxInputBytes))
      throw std::runtime_error("the file is larger than " + std::to_string(kMaxInputBytes >> 30) +
                               " GiB, the most an input may have");
  }

  std::uintmax_t size() const { return size_; }

  std::size_t read(std::uint8_t* into, std::size_t count) override {
    in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (in_.bad()) throw std::runtime_error("cannot read " + utf8FromPath(path_));
    return static_cast<std::size_t>(in_.gcount());
  }

  std::vector<std::uint8_t> wholeFile() override {
    in_.clear();
    in_.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
    if (read(bytes.data(), bytes.size()) != bytes.size()) throw std::runtime_error("cannot read " + utf8FromPath(path_));
    return bytes;
  }

 private:
  fs::path path_;
  std::ifstream in_;
  std::uintmax_t size_ = 0;
};

// A target from large user values can be far beyond what fits in memory; refuse it before the
// resampler tries to allocate it.
imaging::Size checkedTarget(std::int64_t width, std::int64_t height) {
  const bool fits = width <= INT_MAX && height <= INT_MAX &&
                    static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= imaging::kMaxPixels;
  if (!fits)
    throw std::runtime_error("output size " + std::to_string(width) + "x" + std::to_string(height) +
                             " is over the limit of " + std::to_string(imaging::kMaxPixels) + " pixels");
  return {static_cast<int>(width), static_cast<int>(height)};
}

// What a run keeps track of while it names its outputs.
struct RunNames {
  // The names a dry run has handed out so far: the run it stands for would have written them.
  std::set<fs::path> planned;
  // The folders written into, whose orphaned temporary files have been removed: once a run will do.
  std::set<fs::path> tidied;
};

// The original's times as its output is to take them, and why they could not be read.
struct KeptTimes {
  FileTimes times;
  std::error_code error;
};

// Read before anything of the run reads the file, since a read may move its access time on.
std::optional<KeptTimes> timesToKeep(const std::string& path, const ResizeOptions& options) {
  if (!options.keepDates || options.writeMode == WriteMode::dryRun) return std::nullopt;
  KeptTimes kept;
  kept.times = fileTimes(pathFromUtf8(path), kept.error);
  return kept;
}

// A file taken as far as it goes without knowing the names the files before it get.
struct PreparedFile {
  ResizeOutcome outcome;
  std::function<fs::path(int)> nameFor;  // set when the file gets an output name
  fs::path folder;                       // where it goes
  std::optional<std::vector<std::uint8_t>> output;  // what is written there; nothing in a dry run
  bool skipExisting = false;                        // passed over when its output is there already
  std::optional<KeptTimes> keptTimes;               // what the output takes of the original (keepDates)
};

// The names of an input's outputs at `target`: b_WxH.e in its output folder, then b_WxH (n).e.
std::function<fs::path(int)> outputNames(const RunInput& run, const ResizeOptions& options,
                                         const std::string& lowerExtension, imaging::Size target) {
  return [folder = outputFolderFor(run, options.outputFolder), path = run.path, target,
          extension = outputExtension(options, lowerExtension)](int number) {
    return folder / outputName(path, target.width, target.height, extension, number).filename();
  };
}

// The bytes of `name` when it is a file whose header gives `size`: an output of the same options
// written before, as far as can be told without decoding it.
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

std::function<imaging::Size(imaging::Size)> targetChooser(const ResizeOptions& options, imaging::Size& target) {
  return [&options, &target](imaging::Size source) {
    const auto [targetWidth, targetHeight] = targetOf(source.width, source.height, options);
    target = targetWidth == source.width && targetHeight == source.height ? source
                                                                          : checkedTarget(targetWidth, targetHeight);
    return target;
  };
}

// Of `sizes`, each that gives a source a target of its own, by its index: sizes that come to one
// pixel size (a box larger than a small photo, say) make one output, not copies of it under counters.
std::vector<std::pair<std::size_t, imaging::Size>> distinctTargets(const std::vector<ResizeOptions>& sizes,
                                                                   imaging::Size source) {
  std::vector<std::pair<std::size_t, imaging::Size>> distinct;
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    imaging::Size target;
    targetChooser(sizes[index], target)(source);
    if (std::none_of(distinct.begin(), distinct.end(), [&](const auto& taken) { return taken.second == target; }))
      distinct.emplace_back(index, target);
  }
  return distinct;
}

// The targets of several outputs, one for each of `sizes` that has one of its own.
std::function<std::vector<imaging::Size>(imaging::Size)> targetsChooser(std::vector<ResizeOptions> sizes) {
  return [sizes = std::move(sizes)](imaging::Size source) {
    std::vector<imaging::Size> targets;
    for (const auto& [index, target] : distinctTargets(sizes, source)) targets.push_back(target);
    return targets;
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

imaging::EncodeOptions encodingFor(const ResizeOptions& options, const std::string& extension) {
  imaging::EncodeOptions encoding{encoderFor(options, extension),
                                  jpegScale(options.jpgQuality),
                                  {options.background.red, options.background.green, options.background.blue}};
  encoding.stripMetadata = options.stripMetadata;
  return encoding;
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
    if (fs::is_symlink(fs::symlink_status(input, error))) throw std::runtime_error("a link to a missing file");
    outcome.kind = OutcomeKind::missing;
    return {prepared};
  }
  if (error) throw fs::filesystem_error("cannot test", input, error);
  // Opening a FIFO for reading could wait for a writer forever.
  if (!fs::is_regular_file(status)) throw std::runtime_error(notRegularFile(status.type()));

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
  return {prepared};
}

ResizeOutcome failedOutcome(const std::string& path, const std::exception_ptr& failure) {
  ResizeOutcome outcome;
  outcome.path = path;
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    outcome.message = "not enough memory";
  } catch (const imaging::TooLarge& error) {
    outcome.message = std::string(error.what()) + "; --max-pixels raises it";
  } catch (const std::exception& error) {
    outcome.message = error.what();
  } catch (...) {
    outcome.message = "unknown failure";
  }
  return outcome;
}

// Never throws: a failure is the file's outcome. Nothing for a file given up on a stop request.
std::optional<std::vector<PreparedFile>> preparedOrFailed(const RunInput& input, const ResizeOptions& options,
                                                          std::optional<KeptTimes> keptTimes,
                                                          const std::stop_token& stop = {}) {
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

// Writes the output under the first free name after those handed out before it. Never throws: a
// failure is the file's outcome.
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

// What converting a file holds, its bytes included where they are read whole, judged from its first
// bytes, so the files in flight can be kept within a budget. A file that cannot be read costs nothing
// (it fails at once); one whose header says nothing costs the whole budget, so it runs alone.
std::uint64_t memoryCostOf(const std::string& path, const ResizeOptions& options, std::uint64_t wholeBudget) {
  // Most headers end within the first MiB. Some photos carry megabytes of metadata first, and
  // libheif reads a file only when all of it is there: those are read further, up to a point.
  constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
  constexpr std::size_t kLongestHeadBytes = std::size_t{16} << 20;
  std::uintmax_t fileBytes = 0;
  std::ifstream in;
  try {
    const fs::path input = pathFromUtf8(path);
    fileBytes = fs::file_size(input);
    in.open(input, std::ios::binary);
  } catch (...) {
    return 0;
  }
  // A dry run reads headers, and holds no more than the file's bytes.
  if (options.writeMode == WriteMode::dryRun) return fileBytes;
  imaging::Size target;
  const auto chooseTarget = targetChooser(options, target);
  // Several outputs, or one made to fit a byte limit, hold the decoded picture whole.
  const bool several = !options.moreSizes.empty() || options.maxBytes > 0;
  const auto chooseTargets = targetsChooser(eachSize(options));
  const imaging::EncodeOptions encoding{encoderFor(options, mornel::asciiLower(extensionOf(path))), 90};
  std::vector<std::uint8_t> head;
  for (std::size_t headBytes = kHeadBytes; headBytes <= kLongestHeadBytes; headBytes *= 4) {
    const std::size_t read = head.size();
    head.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(fileBytes, headBytes)));
    in.read(reinterpret_cast<char*>(head.data() + read), static_cast<std::streamsize>(head.size() - read));
    if (static_cast<std::size_t>(in.gcount()) != head.size() - read) return 0;
    try {
      const std::optional<std::uint64_t> working =
          several ? imaging::eachWorkingBytes(head, fileBytes, chooseTargets, encoding)
                  : imaging::workingBytes(head, fileBytes, chooseTarget, encoding);
      if (working) return *working;
    } catch (...) {
      break;
    }
    if (head.size() == fileBytes) break;
  }
  return wholeBudget;
}

// Files convert on several threads at once, each started once the memory of the files in flight
// leaves room for it. Their outputs are written, flushed and named on the run's own thread strictly
// in input order: outcomes, their order and every name and counter are those of a run one file after
// another, while the converting threads never wait for the disk. Inputs are taken from their source
// only a little ahead of the naming, so a list of any length holds no more than that.
class Pipeline {
 public:
  // Two files in flight fill two cores; more cores take more. The files converting at once hold at
  // most this much between them (as judged from their headers), unless a file alone needs more, in
  // which case it converts by itself: a batch of large photos stays far below what a machine has.
  static constexpr std::size_t kMostFilesInFlight = 4;
  static constexpr std::uint64_t kMemoryBudget = std::uint64_t{80} << 20;
  // Inputs taken but not yet named; enough for small files to go ahead of a large one.
  static constexpr std::size_t kMostTakenAhead = 64;

  Pipeline(const InputSource& inputs, std::size_t count, const ResizeOptions& options, const RunControl& control,
           const OutcomeSink& onOutcome)
      : inputs_(inputs),
        count_(count),
        options_(options),
        control_(control),
        onOutcome_(onOutcome),
        convertingAtOnce_(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostFilesInFlight)) {}

  // The number of outcomes given to the sink: one for each output.
  std::size_t run() {
    // One thread more than convert at once: it takes a later file while a large one waits for room.
    std::size_t threads = convertingAtOnce_ + 1;
    if (count_ > 0) threads = std::min(threads, count_);
    std::vector<std::jthread> workers;
    std::size_t named = 0;
    try {
      for (std::size_t worker = 0; worker < threads; ++worker) workers.emplace_back([this] { work(); });
      named = nameInOrder();
    } catch (...) {
      giveUp(std::current_exception());
    }
    {
      std::lock_guard lock(mutex_);
      named_ = true;
      changed_.notify_all();
    }
    workers.clear();  // joins: every file started is finished
    if (failure_) std::rethrow_exception(failure_);
    return named;
  }

 private:
  // An input from the moment it is taken until it is named.
  struct Slot {
    RunInput input;
    bool started = false;
    std::optional<std::uint64_t> cost = std::nullopt;  // once its thread has judged it
    std::optional<std::vector<PreparedFile>> prepared = std::nullopt;  // one for each output
    std::uint64_t held = 0;  // of its cost, what its outputs hold until they are written
    bool abandoned = false;  // an animation given up between its frames at a stop request
  };

  Slot& slot(std::size_t index) { return taken_[index - firstTaken_]; }
  const Slot& slot(std::size_t index) const { return taken_[index - firstTaken_]; }

  void work() {
    // A thread that leaves may be what the naming waits on: the stop token wakes nobody.
    struct WakeOnExit {
      std::condition_variable& changed;
      ~WakeOnExit() { changed.notify_all(); }
    } wakeOnExit{changed_};
    try {
      for (;;) {
        const std::optional<std::size_t> index = take();
        if (!index) return;
        std::unique_lock lock(mutex_);
        Slot& taken = slot(*index);
        if (taken.input.known) {
          markStarted(*index);
          PreparedFile known;
          known.outcome = std::move(*taken.input.known);
          taken.prepared = std::vector{std::move(known)};
          changed_.notify_all();
          continue;
        }
        lock.unlock();
        std::optional<KeptTimes> keptTimes = timesToKeep(taken.input.path, options_);
        // The slot stays where it is until it is named, which waits for what is done here.
        const std::uint64_t cost = memoryCostOf(taken.input.path, options_, kMemoryBudget);
        lock.lock();
        taken.cost = cost;
        changed_.notify_all();  // a later file may wait to learn whether this one fits
        changed_.wait(lock, [&] { return closed() || mayStart(*index); });
        if (closed()) return;
        markStarted(*index);
        converting_.insert(*index);
        inFlight_ += cost;
        if (control_.onFileStart) control_.onFileStart(*index, count_, taken.input.path);
        changed_.notify_all();
        lock.unlock();
        std::optional<std::vector<PreparedFile>> prepared =
            preparedOrFailed(taken.input, options_, std::move(keptTimes), control_.stop);
        lock.lock();
        converting_.erase(*index);
        if (!prepared) {
          // Given up at the stop: named as a file that never started, so the naming ends before it.
          inFlight_ -= cost;
          taken.abandoned = true;
          changed_.notify_all();
          continue;
        }
        // The outputs stay until they are written, on the naming thread.
        std::uint64_t outputBytes = 0;
        for (const PreparedFile& output : *prepared) outputBytes += output.output ? output.output->size() : 0;
        taken.held = std::min<std::uint64_t>(cost, outputBytes);
        inFlight_ -= cost - taken.held;
        taken.prepared = std::move(prepared);
        changed_.notify_all();
      }
    } catch (...) {
      giveUp(std::current_exception());
    }
  }

  // The next input from the source, one thread at a time so that indices follow its order; nothing
  // once the inputs are over or the run is closed.
  std::optional<std::size_t> take() {
    std::lock_guard taking(takeMutex_);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return closed() || inputsOver_ || taken_.size() < kMostTakenAhead; });
      if (closed() || inputsOver_) return std::nullopt;
    }
    std::optional<RunInput> input = inputs_();
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    if (!input) {
      inputsOver_ = true;
      return std::nullopt;
    }
    taken_.push_back(Slot{.input = std::move(*input)});
    return firstTaken_ + taken_.size() - 1;
  }

  void markStarted(std::size_t index) {
    slot(index).started = true;
    while (firstUnstarted_ < firstTaken_ + taken_.size() && slot(firstUnstarted_).started) ++firstUnstarted_;
  }

  std::size_t nameInOrder() {
    RunNames names;
    std::size_t named = 0;
    std::size_t files = 0;
    for (;;) {
      std::vector<PreparedFile> prepared;
      std::uint64_t held = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          if (taken_.empty()) return inputsOver_ || closed();
          return taken_.front().prepared.has_value() || taken_.front().abandoned ||
                 (closed() && !taken_.front().started);
        });
        if (taken_.empty() || !taken_.front().prepared) break;
        prepared = std::move(*taken_.front().prepared);
        held = taken_.front().held;
      }
      std::vector<ResizeOutcome> outcomes;
      for (PreparedFile& output : prepared) outcomes.push_back(finishFile(std::move(output), names));
      std::lock_guard lock(mutex_);
      taken_.pop_front();
      ++firstTaken_;
      inFlight_ -= held;
      named += outcomes.size();
      if (onOutcome_)
        for (const ResizeOutcome& outcome : outcomes) onOutcome_(outcome);
      if (control_.onFileDone) control_.onFileDone(++files, count_);
      changed_.notify_all();
    }
    return named;
  }

  // Files start in input order while they fit. The first file not started may start alone once
  // nothing converts. A later file that fits starts before it only while it does not fit and a file
  // before it still converts, so a core is not left idle behind a large file; once only later files
  // are in its way, none more start, and it waits no longer than they take.
  bool mayStart(std::size_t index) const {
    if (converting_.size() >= convertingAtOnce_) return false;
    const auto fits = [&](std::size_t file) { return inFlight_ + *slot(file).cost <= kMemoryBudget; };
    if (index == firstUnstarted_) return fits(index) || converting_.empty();
    return fits(index) && slot(firstUnstarted_).cost && !fits(firstUnstarted_) && !converting_.empty() &&
           *converting_.begin() < firstUnstarted_;
  }

  // Nothing more starts once a stop is asked for, something beyond one file failed or the naming
  // is over. A stop asked for while the threads wait wakes none of them; the file in flight that
  // they wait for does, when it ends, and a source returns soon after it.
  bool closed() const { return named_ || failure_ != nullptr || control_.stop.stop_requested(); }

  void giveUp(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    changed_.notify_all();
  }

  const InputSource& inputs_;
  const std::size_t count_;
  const ResizeOptions& options_;
  const RunControl& control_;
  const OutcomeSink& onOutcome_;
  const std::size_t convertingAtOnce_;

  std::mutex takeMutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::exception_ptr failure_;
  bool named_ = false;
  bool inputsOver_ = false;
  std::deque<Slot> taken_;      // from the first input not yet named on; references stay valid
  std::size_t firstTaken_ = 0;  // the index of taken_.front()
  std::size_t firstUnstarted_ = 0;
  std::set<std::size_t> converting_;
  std::uint64_t inFlight_ = 0;
};

}  // namespace

std::pair<std::int64_t, std::int64_t> targetDims(std::int64_t sw, std::int64_t sh, ResizeMode mode,
                                                 std::int64_t tw, std::int64_t th, std::int64_t percent) {
  switch (mode) {
    case ResizeMode::width:
      if (tw > 0 && sw > 0) return {tw, atLeastOne(roundHalfAway(static_cast<double>(sh * tw) / static_cast<double>(sw)))};
      break;
    case ResizeMode::height:
      if (th > 0 && sh > 0) return {atLeastOne(roundHalfAway(static_cast<double>(sw * th) / static_cast<double>(sh))), th};
      break;
    case ResizeMode::fit:
      if (tw > 0 && th > 0 && (sw > tw || sh > th)) {
        const double ratio = std::min(static_cast<double>(tw) / static_cast<double>(sw),
                                      static_cast<double>(th) / static_cast<double>(sh));
        return {atLeastOne(roundHalfAway(static_cast<double>(sw) * ratio)),
                atLeastOne(roundHalfAway(static_cast<double>(sh) * ratio))};
      }
      break;
    case ResizeMode::percent: {
      const double factor = static_cast<double>(std::clamp(percent, kPercentOption.limit.lowest,
                                                           kPercentOption.limit.highest)) /
                            100.0;
      return {atLeastOne(roundHalfAway(static_cast<double>(sw) * factor)),
              atLeastOne(roundHalfAway(static_cast<double>(sh) * factor))};
    }
  }
  return {sw, sh};
}

std::pair<std::int64_t, std::int64_t> targetOf(std::int64_t sw, std::int64_t sh, const ResizeOptions& options) {
  const auto target = targetDims(sw, sh, options.mode, options.width, options.height, options.percent);
  if (options.neverEnlarge && (target.first > sw || target.second > sh)) return {sw, sh};
  return target;
}

std::string percentChange(std::int64_t oldBytes, std::int64_t newBytes) {
  if (oldBytes < 1) return "";
  const double change = (1.0 - static_cast<double>(newBytes) / static_cast<double>(oldBytes)) * 100.0;
  // Appended, not `"sign" + text`: g++ 12 at -O3 reports a false overlapping copy for that form.
  const auto signedPercent = [](const char* sign, double size) {
    return std::string(sign).append(std::to_string(roundHalfAway(size))).append("%");
  };
  if (change >= 0.5) return signedPercent("\u2212", change);
  if (change > -0.5) return "0%";
  return signedPercent("+", -change);
}

std::string formatBytes(std::int64_t bytes) {
  static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
  auto value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1000 && unit < kUnits.size() - 1) {
    value /= 1000;
    ++unit;
  }
  // to_chars, unlike printf, ignores the process locale: the point is always ".". It rounds an exact
  // tie to even (1.25 to "1.2"); ties go up here, so a tie is nudged above the half first.
  const int decimals = unit == 0 ? 0 : 1;
  if (decimals == 1 && isExactTie(value)) value = std::nextafter(value, HUGE_VAL);
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
  return std::string(text.data(), result.ptr) + " " + kUnits[unit];
}

namespace {

// Runs `run` on a thread of its own. Whatever the caller's callbacks hold is released before the
// caller learns the run is over.
template <typename Result>
mornel::Future<Result> inBackground(RunControl control, std::function<Result(const RunControl&)> run) {
  auto promise = std::make_shared<mornel::Promise<Result>>();
  auto future = promise->future();
  // Before the run's threads take their first bytes: see reuseFreedMemory.
  imaging::reuseFreedMemory();
  auto work = [promise, control = std::move(control), run = std::move(run)]() mutable {
    try {
      Result result = run(control);
      imaging::releaseFreedMemory();
      control = {};
      run = {};
      promise->setValue(std::move(result));
    } catch (...) {
      control = {};
      run = {};
      promise->setError(std::current_exception());
    }
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (...) {
    promise->setError(std::current_exception());
  }
  return future;
}

}  // namespace

mornel::Future<std::vector<ResizeOutcome>> ResizeOps::resize(std::vector<std::string> files,
                                                             ResizeOptions options, RunControl control) {
  return inBackground<std::vector<ResizeOutcome>>(
      std::move(control),
      [files = std::move(files), options = std::move(options)](const RunControl& control) {
        std::size_t next = 0;
        const InputSource inputs = [&]() -> std::optional<RunInput> {
          if (next == files.size()) return std::nullopt;
          return RunInput{.path = files[next++]};
        };
        std::vector<ResizeOutcome> outcomes;
        outcomes.reserve(files.size());
        const OutcomeSink collect = [&](const ResizeOutcome& outcome) { outcomes.push_back(outcome); };
        Pipeline(inputs, files.size(), options, control, collect).run();
        return outcomes;
      });
}

mornel::Future<std::size_t> ResizeOps::resizeStream(InputSource inputs, ResizeOptions options, RunControl control,
                                                    OutcomeSink onOutcome) {
  return inBackground<std::size_t>(
      std::move(control), [inputs = std::move(inputs), options = std::move(options),
                           onOutcome = std::move(onOutcome)](const RunControl& control) {
        return Pipeline(inputs, 0, options, control, onOutcome).run();
      });
}

ResizeOutcome ResizeOps::_resizeOne(const std::string& path, const ResizeOptions& options) {
  RunNames names;
  return finishFile(std::move(preparedOrFailed(RunInput{.path = path}, options, timesToKeep(path, options))->front()),
                    names);
}

std::string ResizeOps::_outputPath(const std::string& path, std::int64_t width, std::int64_t height,
                                   const std::string& extension) {
  const auto nameFor = [&](int number) { return outputName(path, width, height, extension, number); };
  return utf8FromPath(nameFor(firstFreeNumber(nameFor)));
}

}  // namespace photo_scaler
