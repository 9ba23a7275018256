#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/exif_payload.h"
#include "exif.h"
#include "heif_library.h"

namespace imaging::codecs {

namespace {

constexpr std::size_t kBoxHeaderSize = 8;
constexpr std::size_t kFirstCompatibleBrand = 16;  // after the major brand and the minor version

using Brand = std::string_view;
constexpr std::array<Brand, 10> kHeifBrands = {"heic", "heix", "heim", "heis", "hevc",
                                               "hevx", "hevm", "hevs", "mif1", "msf1"};
constexpr std::array<Brand, 2> kAvifBrands = {"avif", "avis"};

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The major and compatible brands of the leading 'ftyp' box, as far as the bytes hold them.
std::vector<Brand> brands(Bytes bytes) {
  if (bytes.size() < kFirstCompatibleBrand || !startsWith(bytes.subspan(4), "ftyp")) return {};
  const std::size_t boxEnd = std::min<std::size_t>(bigEndian32(bytes.data()), bytes.size());
  const auto brandAt = [&](std::size_t offset) { return Brand(reinterpret_cast<const char*>(bytes.data() + offset), 4); };
  std::vector<Brand> found{brandAt(kBoxHeaderSize)};
  for (std::size_t offset = kFirstCompatibleBrand; offset + 4 <= boxEnd; offset += 4) found.push_back(brandAt(offset));
  return found;
}

template <std::size_t N>
bool hasAny(const std::vector<Brand>& found, const std::array<Brand, N>& wanted) {
  return std::any_of(found.begin(), found.end(),
                     [&](Brand brand) { return std::find(wanted.begin(), wanted.end(), brand) != wanted.end(); });
}

// libheif's memory errors come from sizes the file declares past its security limits, so they
// are the file's fault like any other.
void check(heif_error error, const char* format) {
  if (error.code == heif_error_Ok) return;
  throw DecodeError(std::string("invalid ") + format + ": " + (error.message ? error.message : "unreadable file"));
}

struct Opened {
  heif::Context context;
  heif::Handle primary;
};

// Reads the boxes and checks the primary image's sizes, before and after its transformations,
// against the pixel limit; nothing is decoded yet.
Opened open(Bytes bytes, const char* format) {
  Opened opened{heif::newContext(), nullptr};
  check(heif_context_read_from_memory_without_copy(opened.context.get(), bytes.data(), bytes.size(), nullptr), format);
  heif_image_handle* handle = nullptr;
  check(heif_context_get_primary_image_handle(opened.context.get(), &handle), format);
  opened.primary.reset(handle);
  checkPixelLimit(static_cast<std::uint64_t>(std::max(heif_image_handle_get_width(handle), 0)),
                  static_cast<std::uint64_t>(std::max(heif_image_handle_get_height(handle), 0)), format);
  const int storedWidth = heif_image_handle_get_ispe_width(handle);
  const int storedHeight = heif_image_handle_get_ispe_height(handle);
  if (storedWidth > 0 || storedHeight > 0)
    checkPixelLimit(static_cast<std::uint64_t>(std::max(storedWidth, 0)),
                    static_cast<std::uint64_t>(std::max(storedHeight, 0)), format);
  return opened;
}

// The TIFF structure of the primary image's first EXIF block. The block starts with the offset
// of the TIFF header; some writers also keep the JPEG segment's "Exif\0\0" before it.
std::vector<std::uint8_t> exifOf(const heif_image_handle* handle) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return {};
  std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
  if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
  const std::uint32_t offset = bigEndian32(block.data());
  if (offset > block.size() - 4) return {};
  block.erase(block.begin(), block.begin() + 4 + offset);
  dropExifPrefix(block);
  return block;
}

std::vector<std::uint8_t> iccOf(const heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::vector<std::uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
  if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
  return profile;
}

// Samples of more than 8 bits arrive little-endian at their own depth (0..1023 for 10 bits) and
// are widened to the full 16-bit range.
void copyWidened(const std::uint8_t* source, int bits, std::uint16_t* target, std::size_t samples) {
  const std::uint32_t maximum = (std::uint32_t{1} << bits) - 1;
  for (std::size_t i = 0; i < samples; ++i) {
    const std::uint32_t value = std::min<std::uint32_t>(source[2 * i] | std::uint32_t{source[2 * i + 1]} << 8, maximum);
    target[i] = static_cast<std::uint16_t>((value * 65535 + maximum / 2) / maximum);
  }
}

Frame decodePrimary(const heif_image_handle* handle, const char* format) {
  const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
  const bool wide = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
  // Rgba16 is the one 16-bit colour format, so deep pictures come with an opaque alpha if need be.
  const PixelFormat pixelFormat = wide ? PixelFormat::Rgba16 : alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  const heif_chroma chroma = wide    ? heif_chroma_interleaved_RRGGBBAA_LE
                             : alpha ? heif_chroma_interleaved_RGBA
                                     : heif_chroma_interleaved_RGB;
  checkDecodedBudget(1, heif_image_handle_get_width(handle), heif_image_handle_get_height(handle), pixelFormat, format);

  heif::DecodingOptions options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  heif_image* decoded = nullptr;
  check(heif_decode_image(handle, &decoded, heif_colorspace_RGB, chroma, options.get()), format);
  const heif::Picture picture(decoded);

  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  if (plane == nullptr || width <= 0 || height <= 0) throw DecodeError(std::string("invalid ") + format + ": no pixels decoded");
  Frame frame = Frame::allocate(width, height, pixelFormat);
  if (static_cast<std::size_t>(stride) < frame.stride()) throw DecodeError(std::string("invalid ") + format + ": short rows");
  const int bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    if (wide)
      copyWidened(source, std::clamp(bits, 9, 16), reinterpret_cast<std::uint16_t*>(frame.row(y)),
                  static_cast<std::size_t>(width) * 4);
    else
      std::copy(source, source + frame.stride(), frame.row(y));
  }
  return frame;
}

// The file's own transformations (crop, rotation, mirror) are applied by libheif; the EXIF
// orientation only echoes them, so it is removed rather than applied a second time.
std::optional<Image> decodeFile(Bytes bytes, const char* format) {
  const Opened opened = open(bytes, format);
  Image image;
  image.frames.push_back(decodePrimary(opened.primary.get(), format));
  image.exif = exifOf(opened.primary.get());
  removeExifOrientation(image.exif);
  image.icc = iccOf(opened.primary.get());
  return image;
}

}  // namespace

bool sniffAvif(Bytes bytes) { return hasAny(brands(bytes), kAvifBrands); }

// Files that also name an AV1 brand belong to the AVIF row.
bool sniffHeif(Bytes bytes) {
  const std::vector<Brand> found = brands(bytes);
  return hasAny(found, kHeifBrands) && !hasAny(found, kAvifBrands);
}

std::optional<Image> decodeHeif(Bytes bytes) { return decodeFile(bytes, "HEIF"); }
std::optional<Image> decodeAvif(Bytes bytes) { return decodeFile(bytes, "AVIF"); }

// libheif reads a file only when every item's data lies within the bytes, so a head shorter than
// the file gives nothing and the caller reads on.
std::optional<Size> probeHeif(Bytes head) {
  const Opened opened = open(head, "HEIF");
  return Size{heif_image_handle_get_width(opened.primary.get()), heif_image_handle_get_height(opened.primary.get())};
}

}  // namespace imaging::codecs
