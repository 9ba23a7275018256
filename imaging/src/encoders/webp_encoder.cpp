#include <memory>
#include <string>

#include <webp/encode.h>
#include <webp/mux.h>

#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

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
  OwnedData(const OwnedData&) = delete;
  OwnedData& operator=(const OwnedData&) = delete;
};

WebPConfig losslessConfig() {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw EncodeError("WebP: library version mismatch");
  config.lossless = 1;
  config.exact = 1;  // keep the colour of transparent pixels too: nothing is lost
  return config;
}

Picture importFrame(const Frame& source) {
  const PixelFormat format = hasAlpha(eightBitFormatFor(source)) ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  Frame storage;
  const Frame& frame = asEightBit(source, format, storage);
  Picture picture(new WebPPicture);
  if (!WebPPictureInit(picture.get())) throw EncodeError("WebP: library version mismatch");
  picture->use_argb = 1;
  picture->width = frame.width;
  picture->height = frame.height;
  const int stride = static_cast<int>(frame.stride());
  const int imported = format == PixelFormat::Rgba8 ? WebPPictureImportRGBA(picture.get(), frame.pixels.data(), stride)
                                                     : WebPPictureImportRGB(picture.get(), frame.pixels.data(), stride);
  if (!imported) throw std::bad_alloc();
  return picture;
}

void encodeStill(const Frame& frame, WebPData& out) {
  const WebPConfig config = losslessConfig();
  Picture picture = importFrame(frame);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture->writer = WebPMemoryWrite;
  picture->custom_ptr = &writer;
  if (!WebPEncode(&config, picture.get())) {
    WebPMemoryWriterClear(&writer);
    throw EncodeError("WebP: encoding failed (error " + std::to_string(picture->error_code) + ")");
  }
  out.bytes = writer.mem;
  out.size = writer.size;
}

void encodeAnimation(const Image& image, WebPData& out) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) throw EncodeError("WebP: library version mismatch");
  options.anim_params.loop_count = image.loopCount;
  std::unique_ptr<WebPAnimEncoder, AnimEncoderDeleter> encoder(
      WebPAnimEncoderNew(image.width(), image.height(), &options));
  if (!encoder) throw EncodeError("WebP: cannot start the animation encoder");
  const WebPConfig config = losslessConfig();
  int timestamp = 0;
  for (const Frame& frame : image.frames) {
    if (frame.width != image.width() || frame.height != image.height())
      throw EncodeError("WebP: the frames of an animation differ in size");
    Picture picture = importFrame(frame);
    if (!WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
      throw EncodeError(std::string("WebP: ") + WebPAnimEncoderGetError(encoder.get()));
    timestamp += std::max(frame.delayMs, 0);
  }
  if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr) ||
      !WebPAnimEncoderAssemble(encoder.get(), &out))
    throw EncodeError(std::string("WebP: ") + WebPAnimEncoderGetError(encoder.get()));
}

void setChunk(WebPMux* mux, const char* fourcc, const std::vector<std::uint8_t>& payload) {
  if (payload.empty()) return;
  const WebPData data{payload.data(), payload.size()};
  if (WebPMuxSetChunk(mux, fourcc, &data, 1) != WEBP_MUX_OK) throw EncodeError(std::string("WebP: cannot add ") + fourcc);
}

}  // namespace

std::vector<std::uint8_t> encodeWebp(const Image& image) {
  if (image.frames.empty() || image.width() <= 0 || image.height() <= 0) throw EncodeError("WebP: the image has no pixels");
  if (image.width() > WEBP_MAX_DIMENSION || image.height() > WEBP_MAX_DIMENSION)
    throw EncodeError("WebP: " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                      " is larger than the format allows (" + std::to_string(WEBP_MAX_DIMENSION) + " per side)");
  OwnedData encoded;
  if (image.frames.size() > 1)
    encodeAnimation(image, encoded.data);
  else
    encodeStill(image.frames.front(), encoded.data);
  if (image.icc.empty() && image.exif.empty()) return {encoded.data.bytes, encoded.data.bytes + encoded.data.size};

  std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&encoded.data, 0));
  if (!mux) throw EncodeError("WebP: cannot add metadata");
  setChunk(mux.get(), "ICCP", image.icc);
  setChunk(mux.get(), "EXIF", image.exif);
  OwnedData assembled;
  if (WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK) throw EncodeError("WebP: cannot add metadata");
  return {assembled.data.bytes, assembled.data.bytes + assembled.data.size};
}

}  // namespace imaging
