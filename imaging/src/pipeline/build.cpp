#include "pipeline/build.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "encoders/jpeg_writer.h"
#include "exif.h"
#include "pipeline/animation.h"
#include "pipeline/byte_limit.h"
#include "pipeline/output_metadata.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// The pixels of an output of `size` (upright) from a decoded picture: resampled in the orientation
// it was decoded in, then turned upright. At the source's own size, the picture as it is, moved out
// of `decoded` when `last` says no other output needs it.
Image rendered(Decoded& decoded, Size source, Size size, bool last) {
  Image image;
  if (size == source) {
    image = last ? std::move(decoded.picture) : decoded.picture;
    if (decoded.orientation != 1)
      for (Frame& frame : image.frames) frame = orientFrame(frame, decoded.orientation);
    return image;
  }
  image.loopCount = decoded.picture.loopCount;
  const Size stored = orientedSize(size, decoded.orientation);
  for (const Frame& frame : decoded.picture.frames) {
    Frame resampled =
        resizeFrame(frame, stored,
                    resampleThreads(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)));
    resampled.delayMs = frame.delayMs;
    image.frames.push_back(decoded.orientation == 1 ? std::move(resampled) : orientFrame(resampled, decoded.orientation));
  }
  return image;
}

// One output streamed: resampled as the source decodes, and where the source hands finished rows on
// and they need no turning, compressed as they come.
std::vector<std::uint8_t> streamedOutput(Source& source, SourceInput& input, int shrink, Size target,
                                         const EncodeOptions& options) {
  Image output;
  setOutputMetadata(output, source.header(), options);
  const int orientation = source.orientation();
  const Size storedTarget = orientedSize(target, orientation);
  if (source.handsRowsOn() && orientation == 1 && options.format == OutputFormat::Jpeg) {
    // On the resampling thread: a thread of its own for the compressor saved no CPU time and raised
    // the peak memory of a batch by a fifth.
    JpegWriter writer(storedTarget, options.jpgQuality, output.exif, output.icc);
    source.streamed(shrink, storedTarget, [&](const Frame& rows, int count) { writer.write(rows, 0, count); });
    return writer.finish();
  }
  Frame resampled = source.streamed(shrink, storedTarget, {});
  // Every row is in: the file's bytes go before the encoder needs its memory.
  input.release();
  output.frames.push_back(orientation == 1 ? std::move(resampled) : orientFrame(resampled, orientation));
  return encode(output, options);
}

}  // namespace

std::optional<ConvertedEach> build(Source& source, SourceInput& input, const BuildPlan& plan,
                                   const EncodeOptions& options) {
  const std::optional<Size> size = source.size();
  if (!size) return std::nullopt;
  ConvertedEach result{*size, {}};
  const std::vector<Size> targets = plan.chooseTargets(*size);
  for (const Size target : targets)
    if (target != *size && (target.width <= 0 || target.height <= 0))
      throw std::invalid_argument("resize: target size " + std::to_string(target.width) + "x" +
                                  std::to_string(target.height) + " has no pixels");
  const auto encoded = [&](Size target) { return target != *size || plan.sameSize == SameSize::encode; };
  const auto told = [&](int shrink) {
    if (plan.decoded) plan.decoded(shrink);
  };
  result.outputs.resize(targets.size());
  for (std::size_t index = 0; index < targets.size(); ++index) result.outputs[index].target = targets[index];
  const auto made = static_cast<std::size_t>(std::count_if(targets.begin(), targets.end(), encoded));
  // Kept at their size alone, the pixels must still decode: the header says nothing of the data.
  if (made == 0) {
    told(source.check());
    return result;
  }

  if (std::unique_ptr<codecs::FrameSource> firstFrames = source.frames()) {
    // Streamed into each output anew, and into each attempt at a byte limit.
    for (std::size_t index = 0; index < targets.size(); ++index) {
      if (!encoded(targets[index])) continue;
      result.outputs[index] = fitted(targets[index], options, plan.maxBytes, [&](Size at, const EncodeOptions& with) {
        told(1);
        const std::unique_ptr<codecs::FrameSource> frames =
            firstFrames ? std::exchange(firstFrames, nullptr) : source.frames();
        return encodeFrames(*frames, *size, at, with, input.bounds().stop);
      });
    }
    return result;
  }

  // Each output's shrink on load, in the order the targets first take them.
  std::vector<int> shrinks(targets.size(), 0);
  std::vector<int> order;
  for (std::size_t index = 0; index < targets.size(); ++index) {
    if (!encoded(targets[index])) continue;
    shrinks[index] = source.shrinkFor(targets[index]);
    if (std::find(order.begin(), order.end(), shrinks[index]) == order.end()) order.push_back(shrinks[index]);
  }
  if (made == 1 && plan.maxBytes == 0 && source.streams()) {
    const auto one = static_cast<std::size_t>(std::find_if(targets.begin(), targets.end(), encoded) - targets.begin());
    if (targets[one] != *size) {
      result.outputs[one].encoded = streamedOutput(source, input, shrinks[one], targets[one], options);
      told(shrinks[one]);
      return result;
    }
  }
  for (const int shrink : order) {
    Decoded decoded = source.decode(shrink);
    told(shrink);
    if (shrink == order.back()) input.release();
    Image metadata;
    metadata.exif = decoded.picture.exif;
    metadata.icc = decoded.picture.icc;
    // At one pixel size only the encoder runs again.
    std::optional<std::pair<Size, Image>> last;
    const auto lastAt = std::find(shrinks.rbegin(), shrinks.rend(), shrink);
    const auto lastIndex = static_cast<std::size_t>(shrinks.rend() - lastAt - 1);
    for (std::size_t index = 0; index < targets.size(); ++index) {
      if (shrinks[index] != shrink) continue;
      result.outputs[index] =
          fitted(targets[index], options, plan.maxBytes, [&](Size at, const EncodeOptions& with) {
            // A byte limit may need the picture again, at a smaller size.
            const bool lastUse = index == lastIndex && plan.maxBytes == 0;
            if (!last || last->first != at) last.emplace(at, rendered(decoded, *size, at, lastUse));
            setOutputMetadata(last->second, metadata, with);
            return encode(last->second, with);
          });
    }
  }
  return result;
}

}  // namespace imaging
