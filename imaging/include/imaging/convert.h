#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "imaging/codec.h"
#include "imaging/encode.h"

namespace imaging {

struct Converted {
  Size source;                        // the upright size of the decoded picture
  Size target;                        // what chooseTarget returned
  std::vector<std::uint8_t> encoded;  // empty when target == source and SameSize::skip
};

// Whether a picture that keeps its size is encoded all the same, to change its format.
enum class SameSize { skip, encode };

// What bounds the work on one file.
struct Bounds {
  // The most pixels that the frames a conversion decodes may have together, as the headers declare
  // them before any is decoded: every frame of an animation written as one, the first alone for a
  // format that keeps one picture. Each frame also stays within kMaxPixels.
  std::uint64_t maxPixels = std::numeric_limits<std::uint64_t>::max();
  // Seen between the frames of an animation: once it is requested, the conversion ends with Cancelled.
  std::stop_token stop = {};
};

// A file whose frames pass Bounds::maxPixels; nothing of it was decoded.
class TooLarge : public DecodeError {
 public:
  using DecodeError::DecodeError;
};

// A conversion given up on a stop request; not a fault of the file.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("stopped") {}
};

// Whether an output of this format holds every frame of an animation, or only its first.
bool keepsEveryFrame(OutputFormat format);

// Decode, resize and encode in one pass. chooseTarget is called once with the upright source
// size, as soon as the header tells it, so a decoder may shrink on load and stream rows.
// `inputRead`, when given, may be called once, before the output is encoded, when the bytes will not
// be read again: the caller may free them then.
// Nothing when no decoder accepts the bytes; throws DecodeError (TooLarge among them), EncodeError,
// Cancelled or std::bad_alloc.
std::optional<Converted> convert(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize = SameSize::skip,
                                 const std::function<void()>& inputRead = {}, const Bounds& bounds = {});

// As convert() of the bytes, which are freed as soon as they are read when held whole.
std::optional<Converted> convert(ByteSource& source, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize = SameSize::skip,
                                 const Bounds& bounds = {});

// The upright size convert() would start from, read from the headers alone, no pixel decoded, and
// the frames that an output in `format` takes held to the bounds as convert() holds them (throws
// TooLarge). Nothing when no decoder accepts the bytes; throws DecodeError for damaged headers.
std::optional<Size> measure(ByteSource& source, OutputFormat format, const Bounds& bounds = {});

// About how many bytes convert() of a ByteSource of `fileBytes` that start with `head` holds at its
// peak, the file's own bytes included where they are read whole, judged from the header alone;
// nothing when no decoder accepts the head, the format has no probe, or its header does not end
// within `head`.
std::optional<std::uint64_t> workingBytes(Bytes head, std::uint64_t fileBytes,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options);

// One output of convertEach().
struct Output {
  Size target;                        // as asked, or smaller where only that met the byte limit
  std::vector<std::uint8_t> encoded;  // empty when target == source and SameSize::skip
  int quality = 0;                    // under a byte limit, what a lossy format was encoded at; else 0
};

struct ConvertedEach {
  Size source;  // the upright size of the decoded picture
  std::vector<Output> outputs;
};

// What convertEach() makes of a file.
struct OutputPlan {
  // The targets, in order, for the upright source size.
  std::function<std::vector<Size>(Size)> chooseTargets;
  // The most bytes an output may have; 0 for no limit. Under it, a lossy format (WebP then among
  // them) takes the highest quality from options.jpgQuality down to kLowestFittingQuality that fits,
  // found by bisection; below that, every format shrinks by about a tenth a side, each step
  // resampled from the one decode, down to kSmallestFittingSide on its long side.
  std::uint64_t maxBytes = 0;
  // Told of each decode of the file's pixels and the shrink on load it took (1, 2, 4 or 8).
  std::function<void(int shrink)> decoded = {};
};

inline constexpr int kLowestFittingQuality = 40;
inline constexpr int kSmallestFittingSide = 16;

// Nothing fits the byte limit, not even the smallest size at the lowest quality.
class OverLimit : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Several outputs of one file, each byte for byte what convert() makes of its target alone (unless
// it had to fit a byte limit), while the pixels are decoded once for each shrink on load that the
// targets take: the picture is held at that scale and every target that takes it resampled from it.
// An animation streams its frames into each output: it is decoded once for each. Nothing when no
// decoder accepts the bytes; throws as convert() does, and OverLimit.
std::optional<ConvertedEach> convertEach(ByteSource& source, const OutputPlan& plan, const EncodeOptions& options,
                                         SameSize sameSize = SameSize::skip, const Bounds& bounds = {});

// What convertEach() holds at its peak, as workingBytes() judges convert().
std::optional<std::uint64_t> eachWorkingBytes(Bytes head, std::uint64_t fileBytes,
                                              const std::function<std::vector<Size>(Size)>& chooseTargets,
                                              const EncodeOptions& options);

// Process-wide, before any thread starts: the large buffers of one file (a progressive JPEG's
// coefficients, rows, frames, encoded output) are reused by the next instead of being mapped and
// faulted in anew, which made up a third of a batch's CPU time on a virtual machine. The heap then
// keeps what a batch used at its peak until releaseFreedMemory().
void reuseFreedMemory();
// Hands the heap's free pages back to the system, at the end of a batch.
void releaseFreedMemory();

}  // namespace imaging
