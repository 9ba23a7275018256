#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/output_format.h"
#include "logic/option_limits.h"

namespace photo_scaler {

// In the order of the choices on screen and of the look-up of a stored name.
enum class ResizeMode { width, height, fit, percent };

inline constexpr std::array<ResizeMode, 4> kResizeModes = {ResizeMode::width, ResizeMode::height,
                                                          ResizeMode::fit, ResizeMode::percent};

// The persisted form: "width", "height", "fit" or "percent".
std::string_view resizeModeName(ResizeMode mode);

// The formats an output is written in, one row each, as the encoders know them.
using imaging::kOutputFormats;
using imaging::OutputFormat;
using imaging::OutputFormatRow;
using imaging::outputFormatRow;

// Where outputs go: beside each input when `path` is empty, otherwise into `path`, where an input
// found in the walk of a folder goes into the same sub-folder below `path`.
struct OutputFolder {
  std::string path = {};
  friend bool operator==(const OutputFolder&, const OutputFolder&) = default;
};

enum class WriteMode {
  write,
  dryRun,  // each outcome tells the size and name the file would get; nothing is written
};

// An opaque sRGB colour.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kWhite{255, 255, 255};

// "#rrggbb" with hex digits of either case, as the command line takes a colour and the settings
// store it; nothing for any other text.
std::optional<Rgb> parseRgb(std::string_view text);

// The values that give one output its size, each read by the modes that use it.
struct SizeValues {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t percent = 0;
  friend bool operator==(const SizeValues&, const SizeValues&) = default;
};

// What a run is asked to do: the desktop program's state holds it, the command-line tool parses it,
// the batch receives a copy. Numbers are taken as given; only setters and the command line limit
// them.
struct ResizeOptions {
  ResizeMode mode = ResizeMode::width;
  std::int64_t width = kWidthOption.limit.fallback;
  std::int64_t height = kHeightOption.limit.fallback;
  std::int64_t percent = kPercentOption.limit.fallback;
  std::int64_t jpgQuality = kQualityOption.limit.fallback;
  // Unset, the encoder follows the input's extension. Set, or with an output folder, a file that
  // already has its target size is written all the same (converted, or placed in the folder);
  // otherwise nothing is written for it.
  std::optional<OutputFormat> format = std::nullopt;
  OutputFolder outputFolder = {};
  WriteMode writeMode = WriteMode::write;
  // The most pixels of the frames one file decodes, judged from its headers; over it, the file fails.
  std::int64_t maxPixels = kMaxPixelsOption.limit.fallback;
  // Pass over a file whose output is there already: under the name these options give it, without
  // a counter, with their target size in its header. So a run cut short (a full disk, a kill) goes
  // on where it ended when run again.
  bool skipExisting = false;
  // What transparent parts are laid on where the output format has no alpha (JPEG).
  Rgb background = kWhite;
  // The output takes the original's modification and access times.
  bool keepDates = false;
  // Nothing is written for a file whose output would have more bytes than it (OutcomeKind::larger).
  bool skipLarger = false;
  // A file smaller than its target is kept at its size, as fit mode always does: shrink only.
  bool neverEnlarge = false;
  // No EXIF in the output (position, camera, serial number, thumbnail); the colour profile stays.
  bool stripMetadata = false;
  // The most bytes an output may have, met by lowering the quality and then the size; 0 = no limit.
  std::int64_t maxBytes = 0;
  // Outputs of each file beside the one that width, height and percent give, each what a run of
  // its values alone would write; the file is decoded once for them all. The desktop program makes
  // one output.
  std::vector<SizeValues> moreSizes = {};
  friend bool operator==(const ResizeOptions&, const ResizeOptions&) = default;
};

// The options for each output, first the one of width, height and percent, without moreSizes.
std::vector<ResizeOptions> eachSize(const ResizeOptions& options);

// What became of one input file.
enum class OutcomeKind {
  resized,      // written (or, in a dry run, to be): at its new size, or at its own when converted
                // or placed in an output folder
  unchanged,    // already at its target size; nothing written
  skipped,      // its output is there already (ResizeOptions::skipExisting); nothing written
  missing,      // no file at the path
  unsupported,  // no decoder accepts the bytes
  failed,       // anything else went wrong; the outcome's message says what
  larger,       // kept, as skipLarger asks: the output would have had newBytes, more than the file
};

// Why a file failed, set where the failure is found, so each can be worded in every language without
// reading its message. `none` for a processed file.
enum class FailureKind {
  none,
  missing,         // no file at the path, or a link to none
  unsupported,     // no decoder accepts the bytes
  damaged,         // the data does not decode
  tooLarge,        // over a pixel or size limit, refused before anything is decoded
  notRegularFile,  // a folder, FIFO, device or socket, never opened
  noPermission,    // reading the input or writing the output is not allowed
  noSpace,         // the disk or a quota is full
  nameTooLong,     // the output's name is longer than the file system takes
  overLimit,       // does not fit the byte limit, not even at the smallest size
  noMemory,        // not enough memory
  other,           // anything else; the message says what
};

// The codes under which a missing and an unsupported file are stored and printed.
inline constexpr std::string_view kErrorMissing = "missing";
inline constexpr std::string_view kErrorUnsupported = "unsupported";

// One output's result of a run: one per input file, or per size with several (moreSizes).
struct ResizeOutcome {
  std::string path;  // as it stood in the file list
  OutcomeKind kind = OutcomeKind::failed;
  std::int64_t oldBytes = 0;
  std::int64_t newBytes = 0;
  std::int64_t oldWidth = 0;
  std::int64_t oldHeight = 0;
  std::int64_t newWidth = 0;
  std::int64_t newHeight = 0;
  std::string message = {};                             // the failure's message; empty unless failed
  // Where the output was written, or with `skipped` found, when there is one.
  std::optional<std::string> outputPath = std::nullopt;
  // Why the output, written all the same, could not take the original's dates (keepDates).
  std::optional<std::string> datesNotKept = std::nullopt;
  // Under a byte limit (maxBytes), the quality a lossy output was encoded at.
  std::optional<std::int64_t> quality = std::nullopt;
  // Why it failed, beside the message; `none` when it did not.
  FailureKind failure = FailureKind::none;

  // Processed: resized, found to have its target size already or its output, or kept as larger.
  bool ok() const {
    return kind == OutcomeKind::resized || kind == OutcomeKind::unchanged || kind == OutcomeKind::skipped ||
           kind == OutcomeKind::larger;
  }
  bool resized() const { return kind == OutcomeKind::resized; }
  bool failed() const { return !ok(); }
  // "missing", "unsupported" or the failure's message; nothing for a processed file.
  std::optional<std::string> error() const;

  friend bool operator==(const ResizeOutcome&, const ResizeOutcome&) = default;
};

}  // namespace photo_scaler
