/*
 * Estimates, from a file's first bytes alone, how much memory its conversion holds at the peak.
 * Both entry points go through heldFor, which opens a header-only source, picks the targets from
 * the declared size and adds the outputs to what the source says it holds. An empty result means
 * that no estimate can be made, not that the cost is zero.
 */
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/convert.h"
#include "pipeline/source.h"

namespace imaging {

namespace {

// A target frame, its encoded form and the encoder's own buffers.
std::uint64_t outputBytes(Size target, const EncodeOptions& options) {
  const auto bytesPerTargetPixel = static_cast<std::uint64_t>(outputFormatRow(options.format).bytesPerTargetPixel);
  constexpr std::uint64_t kEncoderBuffers = std::uint64_t{1} << 20;
  // A 1000x500 target at 4 bytes per pixel counts as 2,000,000 + 1,048,576 = 3,048,576 bytes.
  return static_cast<std::uint64_t>(target.width) * static_cast<std::uint64_t>(target.height) * bytesPerTargetPixel +
         kEncoderBuffers;
}

// What converting the file held at its peak for `targets`: its decode, streamed when `streams`, and
// every output.
std::optional<std::uint64_t> heldFor(Bytes head, std::uint64_t fileBytes, const EncodeOptions& options,
                                     const std::function<std::vector<Size>(Size)>& chooseTargets, bool streams) {
  try {
    SourceInput input = SourceInput::headerOnly(head, options.format);
    const std::unique_ptr<Source> source = openSource(input);
    if (!source) return std::nullopt;
    const std::optional<Extent> declared = source->declared();
    if (!declared) return std::nullopt;
    const std::vector<Size> targets = chooseTargets(declared->size);
    // With two or more targets the source is asked for its cost without streaming.
    const std::optional<Size> streamedTo =
        streams && targets.size() == 1 && source->streams() ? std::optional(targets.front()) : std::nullopt;
    std::optional<std::uint64_t> held = source->heldBytes(fileBytes, streamedTo);
    if (!held) return std::nullopt;
    // The outputs are added up as if all were held at the same time.
    for (const Size target : targets) *held += outputBytes(target, options);
    return held;
  } catch (const DecodeError&) {
    // Headers that cannot be decoded give no estimate; exceptions of other types still reach the
    // caller.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint64_t> workingBytes(Bytes head, std::uint64_t fileBytes,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options) {
  return heldFor(head, fileBytes, options, [&](Size size) { return std::vector{chooseTarget(size)}; }, true);
}

std::optional<std::uint64_t> eachWorkingBytes(Bytes head, std::uint64_t fileBytes,
                                              const std::function<std::vector<Size>(Size)>& chooseTargets,
                                              const EncodeOptions& options) {
  return heldFor(head, fileBytes, options, chooseTargets, false);
}

}  // namespace imaging
