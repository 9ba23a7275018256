#include "logic/conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <system_error>
#include <string_view>
#include <thread>

#include "imaging/convert.h"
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

imaging::OutputFormat encoderFor(OutputFormat format) {
  switch (format) {
    case OutputFormat::jpeg:
      return imaging::OutputFormat::Jpeg;
    case OutputFormat::webp:
      return imaging::OutputFormat::WebP;
    case OutputFormat::bmp:
      return imaging::OutputFormat::Bmp;
    case OutputFormat::heic:
      return imaging::OutputFormat::Heic;
    case OutputFormat::avif:
      return imaging::OutputFormat::Avif;
    case OutputFormat::png:
      break;
  }
  return imaging::OutputFormat::Png;
}

// Without a format asked for, the encoder follows the file name, not the format the bytes turned
// out to be.
imaging::OutputFormat encoderFor(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return encoderFor(*options.format);
  if (lowerExtension == ".jpg" || lowerExtension == ".jpeg" || lowerExtension == ".jpe")
    return imaging::OutputFormat::Jpeg;
  if (lowerExtension == ".webp") return imaging::OutputFormat::WebP;
  if (lowerExtension == ".bmp") return imaging::OutputFormat::Bmp;
  if (lowerExtension == ".heic" || lowerExtension == ".heif") return imaging::OutputFormat::Heic;
  if (lowerExtension == ".avif") return imaging::OutputFormat::Avif;
  return imaging::OutputFormat::Png;
}

std::string outputExtension(const ResizeOptions& options, const std::string& lowerExtension) {
  if (options.format) return std::string(outputFormatName(*options.format).extension);
  return lowerExtension.empty() ? ".png" : lowerExtension;
}

// Beside the input, or in the output folder at the input's place below a mirrored folder.
fs::path outputFolderFor(const std::string& path, const OutputFolder& folder) {
  const fs::path input = pathFromUtf8(path);
  if (folder.path.empty()) return input.parent_path();
  const fs::path into = pathFromUtf8(folder.path);
  const fs::path inputFolder = input.parent_path().lexically_normal();
  for (const std::string& mirrored : folder.mirroredFolders) {
    const fs::path below = inputFolder.lexically_relative(pathFromUtf8(mirrored).lexically_normal());
    if (below.empty() || *below.begin() == "..") continue;
    return below == "." ? into : into / below;
  }
  return into;
}

std::vector<std::uint8_t> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + utf8FromPath(path));
  const std::uintmax_t size = fs::file_size(path);
  if (size > static_cast<std::uintmax_t>(kMaxInputBytes))
    throw std::runtime_error("the file is larger than " + std::to_string(kMaxInputBytes >> 30) +
                             " GiB, the most an input may have");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) throw std::runtime_error("cannot read " + utf8FromPath(path));
  return bytes;
}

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

// The names a dry run has handed out so far: the run it stands for would have written them.
using PlannedNames = std::set<fs::path>;

ResizeOutcome processFile(const std::string& path, const ResizeOptions& options, PlannedNames& planned) {
  ResizeOutcome outcome;
  outcome.path = path;
  const fs::path input = pathFromUtf8(path);
  std::error_code error;
  const fs::file_status status = fs::status(input, error);
  if (status.type() == fs::file_type::not_found || (!error && !fs::is_regular_file(status))) {
    outcome.kind = OutcomeKind::missing;
    return outcome;
  }
  if (error) throw fs::filesystem_error("cannot test", input, error);

  const std::vector<std::uint8_t> bytes = readWholeFile(input);
  const auto oldBytes = static_cast<std::int64_t>(bytes.size());
  const std::string extension = mornel::asciiLower(extensionOf(path));
  const bool dryRun = options.writeMode == WriteMode::dryRun;
  const bool writtenAtItsSize = options.format || !options.outputFolder.path.empty();
  // A file kept at its size is copied as it is, unless a format is asked for or its name gives
  // none to keep.
  const bool encodedAtItsSize = !dryRun && writtenAtItsSize && (options.format || extension.empty());
  // A dry run needs the sizes only: it plans the target and lets nothing be resampled or encoded.
  imaging::Size target;
  const auto chooseTarget = [&](imaging::Size source) {
    const auto [targetWidth, targetHeight] =
        targetDims(source.width, source.height, options.mode, options.width, options.height, options.percent);
    target = targetWidth == source.width && targetHeight == source.height ? source
                                                                          : checkedTarget(targetWidth, targetHeight);
    return dryRun ? source : target;
  };
  const std::optional<imaging::Converted> converted =
      imaging::convert(bytes, chooseTarget, {encoderFor(options, extension), jpegScale(options.jpgQuality)},
                       encodedAtItsSize ? imaging::SameSize::encode : imaging::SameSize::skip);
  outcome.oldBytes = oldBytes;
  if (!converted) {
    outcome.kind = OutcomeKind::unsupported;
    return outcome;
  }

  const imaging::Size source = converted->source;
  outcome.oldWidth = source.width;
  outcome.oldHeight = source.height;
  outcome.newWidth = target.width;
  outcome.newHeight = target.height;
  if (target == source && !writtenAtItsSize) {
    outcome.newBytes = oldBytes;
    outcome.kind = OutcomeKind::unchanged;
    return outcome;
  }

  const fs::path folder = outputFolderFor(path, options.outputFolder);
  const std::string writtenExtension = outputExtension(options, extension);
  const auto nameFor = [&](int number) {
    return folder / outputName(path, target.width, target.height, writtenExtension, number).filename();
  };
  outcome.kind = OutcomeKind::resized;
  if (dryRun) {
    int number = firstFreeNumber(nameFor);
    while (planned.contains(nameFor(number))) number = firstFreeNumber(nameFor, number + 1);
    outcome.outputPath = utf8FromPath(*planned.insert(nameFor(number)).first);
    return outcome;
  }
  const bool copied = target == source && !encodedAtItsSize;
  const std::span<const std::uint8_t> output = copied ? std::span<const std::uint8_t>(bytes) : converted->encoded;
  if (!options.outputFolder.path.empty()) fs::create_directories(folder);
  outcome.outputPath = utf8FromPath(writeUnderFreeName(output, nameFor, firstFreeNumber(nameFor)));
  outcome.newBytes = static_cast<std::int64_t>(output.size());
  return outcome;
}

ResizeOutcome outcomeOf(const std::string& path, const ResizeOptions& options, PlannedNames& planned) {
  std::string failure;
  try {
    return processFile(path, options, planned);
  } catch (const std::bad_alloc&) {
    failure = "not enough memory";
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  ResizeOutcome outcome;
  outcome.path = path;
  outcome.message = std::move(failure);
  return outcome;
}

std::vector<ResizeOutcome> runBatch(const std::vector<std::string>& files, const ResizeOptions& options,
                                    const RunControl& control) {
  PlannedNames planned;
  std::vector<ResizeOutcome> outcomes;
  outcomes.reserve(files.size());
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (control.stop.stop_requested()) break;
    if (control.onFileStart) control.onFileStart(index, files.size(), files[index]);
    outcomes.push_back(outcomeOf(files[index], options, planned));
    if (control.onFileDone) control.onFileDone(outcomes.size(), files.size());
  }
  return outcomes;
}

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

mornel::Future<std::vector<ResizeOutcome>> ResizeOps::resize(std::vector<std::string> files,
                                                             ResizeOptions options, RunControl control) {
  auto promise = std::make_shared<mornel::Promise<std::vector<ResizeOutcome>>>();
  auto future = promise->future();
  auto work = [promise, files = std::move(files), options, control = std::move(control)]() mutable {
    try {
      std::vector<ResizeOutcome> outcomes = runBatch(files, options, control);
      // Whatever the caller's callback holds is released before the caller learns the run is over.
      control = {};
      promise->setValue(std::move(outcomes));
    } catch (...) {
      control = {};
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

ResizeOutcome ResizeOps::_resizeOne(const std::string& path, const ResizeOptions& options) {
  PlannedNames planned;
  return outcomeOf(path, options, planned);
}

std::string ResizeOps::_outputPath(const std::string& path, std::int64_t width, std::int64_t height,
                                   const std::string& extension) {
  const auto nameFor = [&](int number) { return outputName(path, width, height, extension, number); };
  return utf8FromPath(nameFor(firstFreeNumber(nameFor)));
}

}  // namespace photo_scaler
