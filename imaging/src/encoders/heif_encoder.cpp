/*
 * Encodes the first frame of an image as HEIC or AVIF through libheif; the two differ only in the
 * Codec passed down and the encoder parameters it selects. The pixels are copied into a libheif
 * picture, which gets the ICC profile before it is encoded into a context. EXIF is attached
 * afterwards, because it needs the handle of the encoded image. Finally the context is serialised
 * into a byte vector through a callback.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "heif_library.h"
#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

// Speed settings, so that a 12-megapixel picture encodes in about two seconds on two cores. x265
// needs 3.3 CPU seconds for one at "ultrafast" and 10 at "superfast", whose files are 0.3 % smaller;
// aom needs 2.2 at speed 8 in its good-quality mode, spread over its threads.
constexpr const char* kX265Preset = "ultrafast";
constexpr int kAomSpeed = 8;

struct Codec {
  heif_compression_format compression;
  const char* name;
};

// Turns libheif's error codes into exceptions. Running out of memory becomes std::bad_alloc, so
// callers can tell it from an encoding failure; the rest carry the codec's name and libheif's
// message.
void check(heif_error error, const Codec& codec) {
  if (error.code == heif_error_Ok) return;
  if (error.code == heif_error_Memory_allocation_error) throw std::bad_alloc();
  throw EncodeError(std::string(codec.name) + ": " + (error.message ? error.message : "encoding failed"));
}

// Write callback for heif_context_write: `output` is the vector that encodeFile passes there. It
// appends, so the file may arrive in one piece or several.
heif_error appendTo(heif_context*, const void* data, std::size_t size, void* output) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(output);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif::Picture importFrame(const Frame& source, const Codec& codec) {
  const bool alpha = hasAlpha(eightBitFormatFor(source));
  Frame storage;
  const Frame& frame = asEightBit(source, alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8, storage);
  heif_image* created = nullptr;
  check(heif_image_create(frame.width, frame.height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &created),
        codec);
  // Wrapped before the next check, which can throw.
  heif::Picture picture(created);
  check(heif_image_add_plane(created, heif_channel_interleaved, frame.width, frame.height, 8), codec);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(created, heif_channel_interleaved, &stride);
  if (plane == nullptr) throw std::bad_alloc();
  // Copied row by row because libheif chooses the plane's stride, which may be wider than the
  // frame's tightly packed rows.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), frame.row(y), frame.stride());
  return picture;
}

heif::Encoder makeEncoder(heif_context* context, const Codec& codec, int quality) {
  heif_encoder* created = nullptr;
  check(heif_context_get_encoder_for_format(context, codec.compression, &created), codec);
  heif::Encoder encoder(created);
  check(heif_encoder_set_lossy_quality(created, std::clamp(quality, 0, 100)), codec);
  // What phones and browsers all read, whatever a library's default.
  check(heif_encoder_set_parameter_string(created, "chroma", "420"), codec);
  // The two codecs' encoders name their settings differently, so each branch sets only its own.
  if (codec.compression == heif_compression_HEVC) {
    check(heif_encoder_set_parameter_string(created, "preset", kX265Preset), codec);
  } else {
    check(heif_encoder_set_parameter_integer(created, "speed", kAomSpeed), codec);
    // hardware_concurrency() may return 0 when the count is unknown; the clamp then gives one
    // thread, and 64 cores give 16.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    check(heif_encoder_set_parameter_integer(created, "threads", std::clamp(cores, 1, 16)), codec);
  }
  return encoder;
}

std::vector<std::uint8_t> encodeFile(const Image& image, int quality, const Codec& codec) {
  if (image.frames.empty() || image.width() <= 0 || image.height() <= 0)
    throw EncodeError(std::string(codec.name) + ": the image has no pixels");
  heif::Picture picture = importFrame(image.frames.front(), codec);
  // The profile belongs to the picture, so it has to be set before the encode call reads it.
  // "prof" is the colour box type for an unrestricted ICC profile.
  if (!image.icc.empty())
    check(heif_image_set_raw_color_profile(picture.get(), "prof", image.icc.data(), image.icc.size()), codec);

  heif::Context context = heif::newContext();
  const heif::Encoder encoder = makeEncoder(context.get(), codec, quality);
  heif::EncodingOptions options(heif_encoding_options_alloc());
  if (!options) throw std::bad_alloc();
  heif_image_handle* encoded = nullptr;
  check(heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), &encoded), codec);
  const heif::Handle handle(encoded);
  // libheif refuses a payload without a TIFF header; such EXIF is left out rather than the picture.
  if (!image.exif.empty()) {
    const heif_error added = heif_context_add_exif_metadata(context.get(), encoded, image.exif.data(),
                                                            static_cast<int>(image.exif.size()));
    // Only a usage error is let through; any other failure to add the EXIF, such as lack of
    // memory, still fails the encode.
    if (added.code != heif_error_Usage_error) check(added, codec);
  }

  std::vector<std::uint8_t> bytes;
  // The 1 is the version of libheif's writer structure, whose single callback is appendTo.
  heif_writer writer{1, appendTo};
  check(heif_context_write(context.get(), &writer, &bytes), codec);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> encodeHeic(const Image& image, int quality) {
  return encodeFile(image, quality, {heif_compression_HEVC, "HEIC"});
}

std::vector<std::uint8_t> encodeAvif(const Image& image, int quality) {
  return encodeFile(image, quality, {heif_compression_AV1, "AVIF"});
}

}  // namespace imaging
