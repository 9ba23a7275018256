#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/exif_payload.h"
#include "codecs/heif.h"
#include "exif.h"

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

// Samples of more than 8 bits arrive big-endian at their own depth (0..1023 for 10 bits) and are
// widened to the full 16-bit range; a picture without alpha gets an opaque one here. libheif's
// little-endian layout and its alpha filling each cost it another copy of the picture at its peak:
// a 10-bit photo rose from 12 to 22 bytes a pixel.
void copyWidened(const std::uint8_t* source, int bits, int channels, std::uint16_t* target, std::size_t pixels) {
  const std::uint32_t maximum = (std::uint32_t{1} << bits) - 1;
  for (std::size_t pixel = 0; pixel < pixels; ++pixel, target += 4) {
    for (int channel = 0; channel < channels; ++channel, source += 2) {
      const std::uint32_t value = std::min<std::uint32_t>(std::uint32_t{source[0]} << 8 | source[1], maximum);
      target[channel] = static_cast<std::uint16_t>((value * 65535 + maximum / 2) / maximum);
    }
    if (channels == 3) target[3] = 65535;
  }
}

std::optional<Image> decodeFile(Bytes bytes, const char* format) {
  const HeifReader reader(bytes, format);
  Image image;
  image.frames.push_back(reader.decodeFrame());
  image.exif = reader.exif();
  image.icc = reader.icc();
  return image;
}

}  // namespace

HeifPlane::HeifPlane(heif::Picture picture, int pixelBytes, const char* format)
    : picture_(std::move(picture)), pixelBytes_(pixelBytes) {
  const heif_image* image = picture_.get();
  size_ = {heif_image_get_width(image, heif_channel_interleaved), heif_image_get_height(image, heif_channel_interleaved)};
  int stride = 0;
  pixels_ = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
  if (pixels_ == nullptr || size_.width <= 0 || size_.height <= 0 || stride <= 0)
    throw DecodeError(std::string("invalid ") + format + ": no pixels decoded");
  stride_ = static_cast<std::size_t>(stride);
  if (stride_ < static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(pixelBytes))
    throw DecodeError(std::string("invalid ") + format + ": short rows");
  bits_ = heif_image_get_bits_per_pixel_range(image, heif_channel_interleaved);
}

// Reads the boxes and checks the primary image's sizes, before and after its transformations,
// against the pixel limit; nothing is decoded yet.
HeifReader::HeifReader(Bytes bytes, const char* format) : context_(heif::newContext()), format_(format) {
  check(heif_context_read_from_memory_without_copy(context_.get(), bytes.data(), bytes.size(), nullptr), format);
  heif_image_handle* handle = nullptr;
  check(heif_context_get_primary_image_handle(context_.get(), &handle), format);
  primary_.reset(handle);
  checkPixelLimit(static_cast<std::uint64_t>(std::max(heif_image_handle_get_width(handle), 0)),
                  static_cast<std::uint64_t>(std::max(heif_image_handle_get_height(handle), 0)), format);
  const int storedWidth = heif_image_handle_get_ispe_width(handle);
  const int storedHeight = heif_image_handle_get_ispe_height(handle);
  if (storedWidth > 0 || storedHeight > 0)
    checkPixelLimit(static_cast<std::uint64_t>(std::max(storedWidth, 0)),
                    static_cast<std::uint64_t>(std::max(storedHeight, 0)), format);
}

Size HeifReader::size() const {
  return {heif_image_handle_get_width(primary_.get()), heif_image_handle_get_height(primary_.get())};
}

PixelFormat HeifReader::format() const {
  if (heif_image_handle_get_luma_bits_per_pixel(primary_.get()) > 8) return PixelFormat::Rgba16;
  return heif_image_handle_has_alpha_channel(primary_.get()) != 0 ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
}

std::vector<std::uint8_t> HeifReader::exif() const {
  std::vector<std::uint8_t> exif = exifOf(primary_.get());
  removeExifOrientation(exif);
  return exif;
}

std::vector<std::uint8_t> HeifReader::icc() const { return iccOf(primary_.get()); }

HeifPlane HeifReader::decode() const {
  const PixelFormat pixelFormat = format();
  const bool alpha = heif_image_handle_has_alpha_channel(primary_.get()) != 0;
  const bool deep = pixelFormat == PixelFormat::Rgba16;
  const heif_chroma chroma = deep    ? alpha ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RRGGBB_BE
                             : alpha ? heif_chroma_interleaved_RGBA
                                     : heif_chroma_interleaved_RGB;
  const int pixelBytes = (alpha ? 4 : 3) * (deep ? 2 : 1);
  const Size upright = size();
  checkDecodedBudget(1, upright.width, upright.height, pixelFormat, format_);

  heif::DecodingOptions options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  heif_image* decoded = nullptr;
  check(heif_decode_image(primary_.get(), &decoded, heif_colorspace_RGB, chroma, options.get()), format_);
  return HeifPlane(heif::Picture(decoded), pixelBytes, format_);
}

Frame HeifReader::decodeFrame() const {
  const HeifPlane plane = decode();
  const PixelFormat pixelFormat = format();
  Frame frame = Frame::allocate(plane.size().width, plane.size().height, pixelFormat);
  for (int y = 0; y < frame.height; ++y) {
    if (pixelFormat == PixelFormat::Rgba16)
      widenRow(plane, y, reinterpret_cast<std::uint16_t*>(frame.row(y)));
    else
      std::copy(plane.row(y), plane.row(y) + frame.stride(), frame.row(y));
  }
  return frame;
}

void widenRow(const HeifPlane& plane, int y, std::uint16_t* target) {
  copyWidened(plane.row(y), std::clamp(plane.bits(), 9, 16), plane.pixelBytes() / 2, target,
              static_cast<std::size_t>(plane.size().width));
}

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
std::optional<Size> probeHeif(Bytes head) { return HeifReader(head, "HEIF").size(); }

}  // namespace imaging::codecs
