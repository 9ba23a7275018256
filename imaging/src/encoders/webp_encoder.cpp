/*
 * Turns an image into the bytes of a WebP file with libwebp: one frame becomes a still, several
 * become an animation. Both routes check the size, take their settings from configFor, import
 * pixels through importFrame and end in withMetadata, which adds the ICC and EXIF chunks. The
 * animation route can also be fed from outside through webpAnimationSink; its frames are added in
 * display order, then finish is called once. Failures surface as exceptions, while buffers
 * allocated by libwebp are held by small owner types.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <webp/encode.h>
#include <webp/mux.h>

#include "encoders/frame_sink.h"
#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

// WebPPictureFree releases the pixel buffers but not the struct itself, so the delete has to
// follow it.
struct PictureDeleter {
  void operator()(WebPPicture* picture) const {
    WebPPictureFree(picture);
    delete picture;
  }
};
using Picture = std::unique_ptr<WebPPicture, PictureDeleter>;

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
struct AnimEncoderDeleter {
  void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// Owns what libwebp allocated for a WebPData.
struct OwnedData {
  WebPData data;
  OwnedData() { WebPDataInit(&data); }
  ~OwnedData() { WebPDataClear(&data); }
  // Copying is ruled out because two owners would free the same buffer.
  OwnedData(const OwnedData&) = delete;
  OwnedData& operator=(const OwnedData&) = delete;
};

// No quality means lossless; otherwise the value is clamped, so 130 encodes as 100.
WebPConfig configFor(std::optional<int> lossyQuality) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw EncodeError("WebP: library version mismatch");
  if (lossyQuality) {
    config.quality = static_cast<float>(std::clamp(*lossyQuality, 0, 100));
    return config;
  }
  config.lossless = 1;
  config.exact = 1;  // keep the colour of transparent pixels too: nothing is lost
  return config;
}

Picture importFrame(const Frame& source) {
  const PixelFormat format = hasAlpha(eightBitFormatFor(source)) ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  // Backs the converted pixels when asEightBit needs room for them, so it must live until the
  // import below is done. The import copies into the picture's own buffer, which lets the picture
  // outlive it.
  Frame storage;
  const Frame& frame = asEightBit(source, format, storage);
  Picture picture(new WebPPicture);
  if (!WebPPictureInit(picture.get())) throw EncodeError("WebP: library version mismatch");
  // Set before the import, which otherwise converts to YUV with subsampled chroma and would lose
  // colour even in lossless mode.
  picture->use_argb = 1;
  picture->width = frame.width;
  picture->height = frame.height;
  const int stride = static_cast<int>(frame.stride());
  const int imported = format == PixelFormat::Rgba8 ? WebPPictureImportRGBA(picture.get(), frame.pixels.data(), stride)
                                                     : WebPPictureImportRGB(picture.get(), frame.pixels.data(), stride);
  if (!imported) throw std::bad_alloc();
  return picture;
}

void encodeStill(const Frame& frame, std::optional<int> lossyQuality, WebPData& out) {
  const WebPConfig config = configFor(lossyQuality);
  Picture picture = importFrame(frame);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture->writer = WebPMemoryWrite;
  // The picture keeps a pointer to this local writer, so it is valid only until this function
  // returns.
  picture->custom_ptr = &writer;
  if (!WebPEncode(&config, picture.get())) {
    // The writer has no destructor, and nothing has been handed to `out` yet, so partial output is
    // freed by hand.
    WebPMemoryWriterClear(&writer);
    throw EncodeError("WebP: encoding failed (error " + std::to_string(picture->error_code) + ")");
  }
  // Ownership of the buffer passes to the caller, which must release it with WebPDataClear, as
  // OwnedData does.
  out.bytes = writer.mem;
  out.size = writer.size;
}

// The loop count sits in the ANIM chunk: two little-endian bytes after the background colour.
void setLoopCount(WebPData& file, int loopCount) {
  constexpr std::size_t kRiffHeader = 12;
  constexpr std::size_t kChunkHeader = 8;
  constexpr std::size_t kLoopCountAt = 4;
  auto* bytes = const_cast<std::uint8_t*>(file.bytes);
  for (std::size_t at = kRiffHeader; at + kChunkHeader <= file.size;) {
    const std::size_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | std::size_t{bytes[at + 7]} << 24;
    if (std::memcmp(bytes + at, "ANIM", 4) == 0 && size >= kLoopCountAt + 2 && at + kChunkHeader + size <= file.size) {
      // The field holds 16 bits: 300 is stored as 2C 01, and 70000 is capped at 65535 instead of
      // wrapping.
      const auto loops = static_cast<std::uint16_t>(std::clamp(loopCount, 0, 0xffff));
      bytes[at + kChunkHeader + kLoopCountAt] = static_cast<std::uint8_t>(loops);
      bytes[at + kChunkHeader + kLoopCountAt + 1] = static_cast<std::uint8_t>(loops >> 8);
      return;
    }
    // Chunks are padded to an even length that their size field leaves out: a payload of 5
    // advances by 8 + 5 + 1 = 14.
    at += kChunkHeader + size + (size & 1);
  }
}

void setChunk(WebPMux* mux, const char* fourcc, const std::vector<std::uint8_t>& payload) {
  if (payload.empty()) return;
  const WebPData data{payload.data(), payload.size()};
  // The final 1 makes the mux copy the payload, so it need not outlive this call.
  if (WebPMuxSetChunk(mux, fourcc, &data, 1) != WEBP_MUX_OK) throw EncodeError(std::string("WebP: cannot add ") + fourcc);
}

std::vector<std::uint8_t> withMetadata(const WebPData& encoded, const Image& header) {
  if (header.icc.empty() && header.exif.empty()) return {encoded.bytes, encoded.bytes + encoded.size};
  // With copying off, the mux may point into `encoded`, which therefore has to stay alive until
  // assembly is done.
  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&encoded, 0));
  if (!mux) throw EncodeError("WebP: cannot add metadata");
  setChunk(mux.get(), "ICCP", header.icc);
  setChunk(mux.get(), "EXIF", header.exif);
  OwnedData assembled;
  if (WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK) throw EncodeError("WebP: cannot add metadata");
  // The bytes are copied into the vector before `assembled` frees its buffer.
  return {assembled.data.bytes, assembled.data.bytes + assembled.data.size};
}

void checkSize(Size size) {
  if (size.width <= 0 || size.height <= 0) throw EncodeError("WebP: the image has no pixels");
  if (size.width > WEBP_MAX_DIMENSION || size.height > WEBP_MAX_DIMENSION)
    throw EncodeError("WebP: " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                      " is larger than the format allows (" + std::to_string(WEBP_MAX_DIMENSION) + " per side)");
}

// libwebp's animation encoder takes the frames one by one anyway; the loop count is set in the
// assembled file, since a GIF may state it only after its first frame.
class AnimationWriter final : public FrameSink {
 public:
  AnimationWriter(const Image& header, Size size, std::optional<int> lossyQuality = std::nullopt)
      : size_(size), config_(configFor(lossyQuality)) {
    checkSize(size);
    // Only the metadata is kept, since finish needs it after the caller's header may be gone.
    header_.icc = header.icc;
    header_.exif = header.exif;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) throw EncodeError("WebP: library version mismatch");
    encoder_.reset(WebPAnimEncoderNew(size.width, size.height, &options));
    if (!encoder_) throw EncodeError("WebP: cannot start the animation encoder");
  }

  void add(const Frame& frame) override {
    if (frame.width != size_.width || frame.height != size_.height)
      throw EncodeError("WebP: the frames of an animation differ in size");
    Picture picture = importFrame(frame);
    if (!WebPAnimEncoderAdd(encoder_.get(), picture.get(), timestamp_, &config_))
      throw EncodeError(std::string("WebP: ") + WebPAnimEncoderGetError(encoder_.get()));
    // libwebp takes each frame's start time, not its length: delays of 100 and 50 give starts of 0
    // and 100, with 150 left as the end. A negative delay counts as 0.
    timestamp_ += std::max(frame.delayMs, 0);
  }

  std::vector<std::uint8_t> finish(int loopCount) override {
    OwnedData encoded;
    // The null frame marks the end of the animation, and its timestamp is what gives the last
    // frame its duration.
    if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, timestamp_, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_.get(), &encoded.data))
      throw EncodeError(std::string("WebP: ") + WebPAnimEncoderGetError(encoder_.get()));
    // Patched before withMetadata, because that returns a copy of these bytes.
    setLoopCount(encoded.data, loopCount);
    return withMetadata(encoded.data, header_);
  }

 private:
  Size size_;
  WebPConfig config_;
  Image header_;
  std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder_;
  int timestamp_ = 0;
};

}  // namespace

std::unique_ptr<FrameSink> webpAnimationSink(const Image& header, Size size, std::optional<int> lossyQuality) {
  return std::make_unique<AnimationWriter>(header, size, lossyQuality);
}

// A single frame takes the still route, where loopCount and the frame's delay have no effect.
std::vector<std::uint8_t> encodeWebp(const Image& image, std::optional<int> lossyQuality) {
  if (image.frames.empty()) throw EncodeError("WebP: the image has no pixels");
  checkSize({image.width(), image.height()});
  if (image.frames.size() > 1) {
    AnimationWriter writer(image, {image.width(), image.height()}, lossyQuality);
    for (const Frame& frame : image.frames) writer.add(frame);
    return writer.finish(image.loopCount);
  }
  OwnedData encoded;
  encodeStill(image.frames.front(), lossyQuality, encoded.data);
  return withMetadata(encoded.data, image);
}

}  // namespace imaging
