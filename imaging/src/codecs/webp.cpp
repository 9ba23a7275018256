/*
 * Recognises WebP data, reports its size and frame count, and decodes stills and animations into
 * upright frames. WebpReader parses the container and serves the still path; when it finds an
 * animation, WebpFrames takes over with the profile and EXIF data the reader collected. Whole-file
 * decoding and frame streaming share WebpFrames and differ only in the budget they pass. The probe
 * works from the first bytes of a file and gives no answer when those cannot settle the upright
 * size.
 */
#include "codecs/webp.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <webp/decode.h>
#include <webp/demux.h>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/exif_payload.h"
#include "codecs/frame_source.h"
#include "exif.h"

namespace imaging::codecs {

namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// Copies the first chunk of that name (libwebp counts from 1), because the iterator only points
// into the demuxer's data. A missing chunk gives an empty vector.
std::vector<std::uint8_t> chunkPayload(WebPDemuxer* demuxer, const char* fourcc) {
  WebPChunkIterator chunk;
  std::vector<std::uint8_t> payload;
  if (WebPDemuxGetChunk(demuxer, fourcc, 1, &chunk)) payload.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return payload;
}

// Frames from libwebp's animation decoder, which composites each onto its own canvas.
class WebpFrames final : public FrameSource {
 public:
  // The orientation is taken from `header_.exif` before the body strips the tag, so header_ must
  // stay declared ahead of orientation_. Frames are turned in next(); a tag left in the header
  // would make a consumer turn them again.
  WebpFrames(Bytes bytes, Image header, FrameBudget budget)
      : data_{bytes.data(), bytes.size()}, header_(std::move(header)), orientation_(exifOrientation(header_.exif)) {
    removeExifOrientation(header_.exif);
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw DecodeError("WebP: library version mismatch");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    decoder_.reset(WebPAnimDecoderNew(&data_, &options));
    if (!decoder_) throw DecodeError("invalid WebP: damaged animation");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder_.get(), &info)) throw DecodeError("invalid WebP: damaged animation");
    width_ = static_cast<int>(info.canvas_width);
    height_ = static_cast<int>(info.canvas_height);
    // A caller keeping the whole file is charged for every frame, a streaming one for a single
    // frame: 40 frames count as 40 or as 1.
    checkDecodedBudget(budget == FrameBudget::wholeFile ? info.frame_count : 1, width_, height_, PixelFormat::Rgba8,
                       "WebP");
    header_.loopCount = static_cast<int>(info.loop_count);
  }

  // The canvas belongs to the decoder and is overwritten by later calls, hence the copy.
  // Timestamps mark when a frame ends, counted from the start of the animation, so a delay is the
  // difference from the previous one: 100 then 250 gives delays of 100 and 150 ms.
  std::optional<Frame> next() override {
    if (!WebPAnimDecoderHasMoreFrames(decoder_.get())) {
      // Running out before the first frame is an error; after it, the normal end.
      if (!started_) throw DecodeError("invalid WebP: animation without frames");
      return std::nullopt;
    }
    started_ = true;
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_.get(), &canvas, &timestamp)) throw DecodeError("invalid WebP: damaged frame");
    Frame frame = Frame::allocate(width_, height_, PixelFormat::Rgba8);
    std::copy(canvas, canvas + frame.pixels.size(), frame.pixels.begin());
    frame.delayMs = timestamp - previousTimestamp_;
    previousTimestamp_ = timestamp;
    if (orientation_ == 1) return frame;
    return orientFrame(frame, orientation_);
  }

  Image header() const override { return header_; }

 private:
  // Only a view: the decoder reads from the caller's bytes on each step, so they must outlive this
  // object.
  WebPData data_;
  Image header_;
  int orientation_;
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder_;
  int width_ = 0;
  int height_ = 0;
  int previousTimestamp_ = 0;
  bool started_ = false;
};

}  // namespace

// Bytes 4 to 7 hold the RIFF size and are not checked. The length test comes first so that
// subspan(8) stays in range.
bool sniffWebp(Bytes bytes) { return bytes.size() >= 12 && startsWith(bytes, "RIFF") && startsWith(bytes.subspan(8), "WEBP"); }

WebpReader::WebpReader(Bytes bytes) : bytes_(bytes) {
  const WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
  if (!demuxer) throw DecodeError("invalid WebP: damaged or truncated container");
  const std::uint32_t width = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT);
  checkPixelLimit(width, height, "WebP");
  stored_ = {static_cast<int>(width), static_cast<int>(height)};
  icc_ = chunkPayload(demuxer.get(), "ICCP");
  exif_ = chunkPayload(demuxer.get(), "EXIF");
  dropExifPrefix(exif_);
  animated_ = (WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
  if (animated_) {
    frames_ = WebPDemuxGetI(demuxer.get(), WEBP_FF_FRAME_COUNT);
    return;
  }
  // Stills only: the size now comes from the bitstream features, replacing the canvas size, so the
  // limit is checked again before anything is allocated from it.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    throw DecodeError("invalid WebP: unreadable header");
  checkPixelLimit(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height),
                  "WebP");
  stored_ = {features.width, features.height};
  hasAlpha_ = features.has_alpha;
}

int WebpReader::orientation() const { return exifOrientation(exif_); }

Frame WebpReader::decodeStill(Size size) const {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw DecodeError("WebP: library version mismatch");
  if (size != stored_) {
    config.options.use_scaling = 1;
    config.options.scaled_width = size.width;
    config.options.scaled_height = size.height;
  }
  // The decoder writes straight into the frame, so colour space, stride and buffer size must all
  // agree with the chosen pixel format. WebPFreeDecBuffer leaves external memory alone.
  Frame frame = Frame::allocate(size.width, size.height, hasAlpha_ ? PixelFormat::Rgba8 : PixelFormat::Rgb8);
  config.output.colorspace = hasAlpha_ ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = frame.pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(frame.stride());
  config.output.u.RGBA.size = frame.pixels.size();
  const VP8StatusCode status = WebPDecode(bytes_.data(), bytes_.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) throw DecodeError("invalid WebP: damaged image data");
  return frame;
}

// Still images become Rgb8 or Rgba8; animations RGBA8 frames composited on the canvas. Pictures
// come out upright, as for JPEG.
std::optional<Image> decodeWebp(Bytes bytes) {
  const WebpReader reader(bytes);
  Image image;
  image.icc = reader.icc();
  image.exif = reader.exif();
  if (!reader.isAnimated()) {
    image.frames.push_back(reader.decodeStill(reader.storedSize()));
    applyExifOrientation(image);
    return image;
  }
  // The header is fetched back from the source because it then has the loop count and no longer
  // has the orientation tag.
  WebpFrames frames(bytes, std::move(image), FrameBudget::wholeFile);
  Image animation = frames.header();
  while (std::optional<Frame> frame = frames.next()) animation.frames.push_back(std::move(*frame));
  return animation;
}

std::optional<Extent> extentWebp(Bytes bytes) {
  const WebpReader reader(bytes);
  return Extent{orientedSize(reader.storedSize(), reader.orientation()), reader.frameCount()};
}

// Returns null for a still picture. The bytes must stay alive as long as the returned source.
std::unique_ptr<FrameSource> webpFrames(Bytes bytes, FrameBudget budget) {
  const WebpReader reader(bytes);
  if (!reader.isAnimated()) return nullptr;
  Image header;
  header.icc = reader.icc();
  header.exif = reader.exif();
  return std::make_unique<WebpFrames>(bytes, std::move(header), budget);
}

// The EXIF chunk of an extended file usually trails the pixels; without it in the head, the
// orientation and so the upright size are not known.
std::optional<Size> probeWebp(Bytes head) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  const Size stored{features.width, features.height};
  // The flags byte follows the 12-byte RIFF header, the 4-byte chunk name and the 4-byte chunk
  // size: 12 + 4 + 4 = 20.
  constexpr std::size_t kExtendedFlagsOffset = 20;
  const bool hasExif = head.size() > kExtendedFlagsOffset && startsWith(head.subspan(12), "VP8X") &&
                       (head[kExtendedFlagsOffset] & EXIF_FLAG) != 0;
  if (!hasExif) return stored;
  const WebPData data{head.data(), head.size()};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemuxPartial(&data, &state));
  if (!demuxer) return std::nullopt;
  std::vector<std::uint8_t> exif = chunkPayload(demuxer.get(), "EXIF");
  // No EXIF chunk yet in an incomplete file means it may still follow, so the size stays unknown.
  // Once parsing is done, its absence is final and the empty payload goes on to exifOrientation.
  if (exif.empty() && state != WEBP_DEMUX_DONE) return std::nullopt;
  dropExifPrefix(exif);
  return orientedSize(stored, exifOrientation(exif));
}

}  // namespace imaging::codecs
