#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "codecs/decoders.h"
#include "codecs/frame_source.h"
#include "codecs/heif.h"
#include "codecs/jpeg.h"
#include "codecs/png.h"
#include "codecs/webp.h"
#include "convert_heif.h"
#include "convert_png.h"
#include "convert_steps.h"
#include "exif.h"
#include "imaging/convert.h"
#include "imaging/resample.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// A picture decoded once for the outputs that take its shrink on load.
struct Held {
  // At that scale, in the orientation it is resampled in; its metadata as an output at the source
  // size takes them.
  Image picture;
  // Resampled outputs lose the EXIF orientation tag, but where convert() keeps it (HEIF, whose
  // rotation libheif applies).
  bool keepsOrientationTag = false;
  // A JPEG is turned upright after resampling, as convert() does it.
  int orientation = 1;
};

// How one format is decoded for convertEach(): at the shrink on load a target takes.
struct Decoding {
  Size source;                                // upright
  std::function<int(Size target)> shrinkFor;  // 1 for the formats that have none
  std::function<Held(int shrink)> decode;
  int checkShrink = 1;  // the cheapest decode that still reads all the data
};

Decoding jpegDecoding(Bytes bytes) {
  codecs::JpegReader header(bytes);
  const Size stored = header.storedSize();
  const int orientation = header.orientation();
  Decoding decoding;
  decoding.source = orientedSize(stored, orientation);
  decoding.shrinkFor = [stored, orientation, source = decoding.source](Size target) {
    return target == source ? 1 : shrinkOnLoad(stored, orientedSize(target, orientation));
  };
  decoding.decode = [bytes, orientation](int shrink) {
    codecs::JpegReader reader(bytes);
    Held held;
    held.orientation = orientation;
    held.picture.exif = reader.exif();
    removeExifOrientation(held.picture.exif);
    held.picture.icc = reader.icc();
    reader.start(shrink);
    const Size size = reader.outputSize();
    Frame frame = Frame::allocate(size.width, size.height, reader.outputFormat());
    if (reader.readRows(frame.pixels.data(), size.height) != size.height)
      throw DecodeError("damaged JPEG: the data ends before the image is complete");
    reader.finish();
    held.picture.frames.push_back(std::move(frame));
    return held;
  };
  decoding.checkShrink = 8;
  return decoding;
}

Decoding webpDecoding(Bytes bytes) {
  const auto header = std::make_shared<codecs::WebpReader>(bytes);
  const Size stored = header->storedSize();
  const int orientation = header->orientation();
  Decoding decoding;
  decoding.source = orientedSize(stored, orientation);
  decoding.shrinkFor = [stored, orientation, source = decoding.source](Size target) {
    return target == source ? 1 : webpShrinkOnLoad(stored, orientedSize(target, orientation));
  };
  decoding.decode = [header, stored](int shrink) {
    const auto scaled = [&](int side) { return (side + shrink - 1) / shrink; };
    Held held;
    held.picture.exif = header->exif();
    held.picture.icc = header->icc();
    held.picture.frames.push_back(header->decodeStill({scaled(stored.width), scaled(stored.height)}));
    applyExifOrientation(held.picture);
    return held;
  };
  return decoding;
}

// The picture and its size come from one decode that is already made (PNG, HEIF and the rest).
Decoding wholeDecoding(std::function<Held()> decode, Size source) {
  return {source, [](Size) { return 1; }, [decode = std::move(decode)](int) { return decode(); }};
}

std::optional<Decoding> stillDecoding(Bytes bytes, const Bounds& bounds, OutputFormat format,
                                      const std::optional<Extent>& extent) {
  if (codecs::sniffWebp(bytes) && !codecs::WebpReader(bytes).isAnimated()) return webpDecoding(bytes);
  if (codecs::sniffPng(bytes)) {
    const auto reader = std::make_shared<codecs::PngReader>(bytes);
    if (std::optional<Image> picture = streamedPngPicture(*reader))
      return wholeDecoding([picture = std::make_shared<Image>(std::move(*picture))] { return Held{std::move(*picture)}; },
                           reader->size());
  }
  if (const char* heif = heifFormat(bytes)) {
    const auto reader = std::make_shared<codecs::HeifReader>(bytes, heif);
    return wholeDecoding(
        [reader] {
          Held held;
          held.keepsOrientationTag = true;
          held.picture.exif = reader->exif();
          held.picture.icc = reader->icc();
          held.picture.frames.push_back(reader->decodeFrame());
          return held;
        },
        reader->size());
  }
  std::optional<Image> image = decodeAny(bytes);
  if (!image) return std::nullopt;
  if (!extent) checkBounds({{image->width(), image->height()}, image->frames.size()}, format, bounds);
  const Size source{image->width(), image->height()};
  return wholeDecoding([image = std::make_shared<Image>(std::move(*image))] { return Held{std::move(*image)}; },
                       source);
}

// What convert() encodes for `size` (upright) from the held picture, resampled as it resamples.
Image rendered(const Held& held, Size source, Size size) {
  if (size == source) {
    Image image = held.picture;
    if (held.orientation != 1)
      for (Frame& frame : image.frames) frame = orientFrame(frame, held.orientation);
    return image;
  }
  Image image;
  image.exif = held.picture.exif;
  if (!held.keepsOrientationTag) removeExifOrientation(image.exif);
  image.icc = held.picture.icc;
  image.loopCount = held.picture.loopCount;
  const Size stored = orientedSize(size, held.orientation);
  for (const Frame& frame : held.picture.frames) {
    Frame resampled =
        resizeFrame(frame, stored,
                    resampleThreads(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)));
    resampled.delayMs = frame.delayMs;
    image.frames.push_back(held.orientation == 1 ? std::move(resampled) : orientFrame(resampled, held.orientation));
  }
  return image;
}

bool isLossy(OutputFormat format) { return outputFormatRow(format).loss != Loss::none; }

// About a tenth off each side, at least a pixel off the long one, down to kSmallestFittingSide.
Size nextSmaller(Size size, Size target) {
  const int longSide = std::max(size.width, size.height);
  const int next = std::max(kSmallestFittingSide,
                            std::min(longSide - 1, static_cast<int>(std::lround(longSide * 0.9))));
  const double scale = static_cast<double>(next) / std::max(target.width, target.height);
  const auto side = [&](int of) { return std::max(1, static_cast<int>(std::lround(of * scale))); };
  return target.width >= target.height ? Size{next, side(target.height)} : Size{side(target.width), next};
}

using EncodeAt = std::function<std::vector<std::uint8_t>(Size size, const EncodeOptions& options)>;

// `target` encoded as asked; under a byte limit, at the highest quality that fits, or smaller.
Output fitted(Size target, const EncodeOptions& options, std::uint64_t maxBytes, const EncodeAt& encodeAt) {
  if (maxBytes == 0) return {target, encodeAt(target, options), 0};
  EncodeOptions at = options;
  at.lossyWebp = true;
  const int chosen = options.jpgQuality;
  const int lowest = std::min(chosen, kLowestFittingQuality);
  const bool lossy = isLossy(options.format);
  std::optional<Output> best;
  for (Size size = target;; size = nextSmaller(size, target)) {
    const auto fits = [&](int quality) {
      at.jpgQuality = quality;
      std::vector<std::uint8_t> encoded = encodeAt(size, at);
      if (encoded.size() > maxBytes) return false;
      best = Output{size, std::move(encoded), lossy ? quality : 0};
      return true;
    };
    if (!lossy) {
      if (fits(chosen)) return std::move(*best);
    } else {
      // The quality asked for is tried first at the size asked for: most files fit at once.
      const bool asked = size == target;
      if (asked && fits(chosen)) return std::move(*best);
      if (!(asked && lowest == chosen) && fits(lowest)) {
        int low = lowest;
        int high = asked ? chosen - 1 : chosen;
        while (low < high) {
          const int middle = low + (high - low + 1) / 2;
          if (fits(middle))
            low = middle;
          else
            high = middle - 1;
        }
        return std::move(*best);
      }
    }
    if (std::max(size.width, size.height) <= kSmallestFittingSide) {
      std::string why = "does not fit in " + std::to_string(maxBytes) + " bytes, not even at " +
                        std::to_string(size.width) + "x" + std::to_string(size.height) +
                        (lossy ? " and quality " + std::to_string(lowest) : "");
      // The metadata counts against the limit; said when it alone is what does not fit.
      if (!options.stripMetadata) {
        at.jpgQuality = lossy ? lowest : chosen;
        at.stripMetadata = true;
        if (encodeAt(size, at).size() <= maxBytes) why += ", unless its EXIF data is left out";
      }
      throw OverLimit(why);
    }
  }
}

// An animation streams its frames through the resampler into the encoder: it is converted anew
// for each output, and for each attempt at a byte limit.
ConvertedEach eachAnimated(Bytes bytes, const OutputPlan& plan, const EncodeOptions& options, SameSize sameSize,
                           const Bounds& bounds) {
  const auto convertAt = [&](Size size, const EncodeOptions& at) {
    if (plan.decoded) plan.decoded(1);
    std::optional<Converted> converted = convert(bytes, [size](Size) { return size; }, at, sameSize, {}, bounds);
    if (!converted) throw DecodeError("the file no longer decodes");
    return std::move(converted->encoded);
  };
  // The headers tell the source size, which the targets depend on, or else a first decode.
  Size source;
  if (const std::optional<Extent> extent = extentOf(bytes)) {
    source = extent->size;
  } else {
    if (!convert(bytes, [&source](Size upright) { return source = upright; }, options, SameSize::skip, {}, bounds))
      throw DecodeError("the file no longer decodes");
    if (plan.decoded) plan.decoded(1);
  }
  ConvertedEach result{source, {}};
  for (const Size target : plan.chooseTargets(source)) {
    if (target == source && sameSize == SameSize::skip)
      result.outputs.push_back({target, {}, 0});
    else
      result.outputs.push_back(fitted(target, options, plan.maxBytes, convertAt));
  }
  return result;
}

}  // namespace

std::optional<ConvertedEach> convertEach(ByteSource& source, const OutputPlan& plan, const EncodeOptions& options,
                                         SameSize sameSize, const Bounds& bounds) {
  const std::vector<std::uint8_t> bytes = source.wholeFile();
  std::optional<Decoding> decoding;
  if (codecs::sniffJpeg(bytes)) {
    decoding = jpegDecoding(bytes);
    checkBounds({codecs::JpegReader(bytes).storedSize(), 1}, options.format, bounds);
  } else {
    const std::optional<Extent> extent = extentOf(bytes);
    if (extent) checkBounds(*extent, options.format, bounds);
    const bool pages = codecs::sniffTiff(bytes) && extent && extent->frames > 1 && !keepsEveryFrame(options.format);
    if (pages || codecs::animationFrames(bytes)) return eachAnimated(bytes, plan, options, sameSize, bounds);
    decoding = stillDecoding(bytes, bounds, options.format, extent);
  }
  if (!decoding) return std::nullopt;

  ConvertedEach result{decoding->source, {}};
  const std::vector<Size> targets = plan.chooseTargets(result.source);
  for (const Size target : targets)
    if (target != result.source && (target.width <= 0 || target.height <= 0))
      throw std::invalid_argument("resize: target size has no pixels");
  result.outputs.resize(targets.size());
  // Each output's shrink on load, when it needs pixels; in the order the targets first take them.
  std::vector<std::optional<int>> shrinks;
  std::vector<int> order;
  for (const Size target : targets) {
    const bool encoded = target != result.source || sameSize == SameSize::encode;
    shrinks.push_back(encoded ? std::optional(decoding->shrinkFor(target)) : std::nullopt);
    if (shrinks.back() && std::find(order.begin(), order.end(), *shrinks.back()) == order.end())
      order.push_back(*shrinks.back());
  }
  // Kept at their size alone, the pixels must still decode: the header says nothing of the data.
  if (order.empty()) {
    decoding->decode(decoding->checkShrink);
    if (plan.decoded) plan.decoded(decoding->checkShrink);
  }
  for (std::size_t index = 0; index < targets.size(); ++index)
    if (!shrinks[index]) result.outputs[index] = {targets[index], {}, 0};
  for (const int shrink : order) {
    Held held = decoding->decode(shrink);
    if (plan.decoded) plan.decoded(shrink);
    // Gone once here rather than from a copy at each encode.
    if (options.stripMetadata) held.picture.exif.clear();
    // At one pixel size only the encoder runs again.
    std::optional<std::pair<Size, Image>> last;
    const EncodeAt encodeAt = [&](Size size, const EncodeOptions& at) {
      if (!last || last->first != size) last.emplace(size, rendered(held, result.source, size));
      return encode(last->second, at);
    };
    for (std::size_t index = 0; index < targets.size(); ++index)
      if (shrinks[index] == shrink) result.outputs[index] = fitted(targets[index], options, plan.maxBytes, encodeAt);
  }
  return result;
}

}  // namespace imaging
