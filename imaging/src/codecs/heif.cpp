#include <algorithm>
#include <array>
#include <cstring>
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

// Samples of more than 8 bits come at their own depth (0..1023 for 10 bits) and are widened to the
// full 16-bit range.
std::uint16_t widened(std::uint32_t value, std::uint32_t maximum) {
  return static_cast<std::uint16_t>((std::min(value, maximum) * 65535 + maximum / 2) / maximum);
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

DecodedHeif::DecodedHeif(heif::Picture picture, PixelFormat pixelFormat, const char* format)
    : picture_(std::move(picture)), pixelFormat_(pixelFormat) {
  const heif_image* image = picture_.get();
  const bool interleaved = heif_image_get_chroma_format(image) != heif_chroma_444;
  const std::vector<heif_channel> channels =
      interleaved ? std::vector{heif_channel_interleaved} : std::vector{heif_channel_R, heif_channel_G, heif_channel_B};
  size_ = {heif_image_get_width(image, channels.front()), heif_image_get_height(image, channels.front())};
  bits_ = heif_image_get_bits_per_pixel_range(image, channels.front());
  const std::size_t sampleBytes = pixelFormat == PixelFormat::Rgba16 ? 2 : 1;
  const std::size_t rowBytes =
      static_cast<std::size_t>(std::max(size_.width, 0)) * sampleBytes * (interleaved ? 4 : 1);
  for (const heif_channel channel : channels) {
    int stride = 0;
    const std::uint8_t* pixels = heif_image_get_plane_readonly(image, channel, &stride);
    if (pixels == nullptr || size_.width <= 0 || size_.height <= 0 || stride <= 0)
      throw DecodeError(std::string("invalid ") + format + ": no pixels decoded");
    if (static_cast<std::size_t>(stride) < rowBytes || heif_image_get_width(image, channel) < size_.width ||
        heif_image_get_height(image, channel) < size_.height)
      throw DecodeError(std::string("invalid ") + format + ": short rows");
    planes_.push_back({pixels, static_cast<std::size_t>(stride)});
  }
}

void DecodedHeif::readRow(int y, std::uint8_t* row) const {
  const auto offset = static_cast<std::size_t>(y);
  const auto width = static_cast<std::size_t>(size_.width);
  if (pixelFormat_ != PixelFormat::Rgba16) {
    if (planes_.size() == 1) {
      std::copy_n(planes_[0].pixels + offset * planes_[0].stride, width * 4, row);
      return;
    }
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const std::uint8_t* source = planes_[channel].pixels + offset * planes_[channel].stride;
      for (std::size_t x = 0; x < width; ++x) row[x * 3 + channel] = source[x];
    }
    return;
  }
  // Interleaved deep samples are asked for big-endian, planar ones come in the machine's order.
  const std::uint32_t maximum = (std::uint32_t{1} << std::clamp(bits_, 9, 16)) - 1;
  auto* target = reinterpret_cast<std::uint16_t*>(row);
  if (planes_.size() == 1) {
    const std::uint8_t* source = planes_[0].pixels + offset * planes_[0].stride;
    for (std::size_t sample = 0; sample < width * 4; ++sample)
      target[sample] = widened(std::uint32_t{source[2 * sample]} << 8 | source[2 * sample + 1], maximum);
    return;
  }
  for (std::size_t channel = 0; channel < 3; ++channel) {
    const std::uint8_t* source = planes_[channel].pixels + offset * planes_[channel].stride;
    for (std::size_t x = 0; x < width; ++x) {
      std::uint16_t value = 0;
      std::memcpy(&value, source + 2 * x, sizeof value);
      target[x * 4 + channel] = widened(value, maximum);
    }
  }
  for (std::size_t x = 0; x < width; ++x) target[x * 4 + 3] = 65535;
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

// Without alpha the picture is asked for as R, G and B planes: libheif makes those at no cost above
// its decoder's own peak, while an interleaved picture took one more copy of it (a 9-megapixel
// photo peaked at 64 MB instead of 52, in 10 bits at 119 MB instead of 93). The few files with
// alpha stay interleaved: the alpha plane may come at another depth than the colours.
DecodedHeif HeifReader::decode() const {
  const PixelFormat pixelFormat = format();
  const heif_chroma chroma = !heif_image_handle_has_alpha_channel(primary_.get()) ? heif_chroma_444
                             : pixelFormat == PixelFormat::Rgba16                 ? heif_chroma_interleaved_RRGGBBAA_BE
                                                                                  : heif_chroma_interleaved_RGBA;
  const Size upright = size();
  checkDecodedBudget(1, upright.width, upright.height, pixelFormat, format_);

  heif::DecodingOptions options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  heif_image* decoded = nullptr;
  check(heif_decode_image(primary_.get(), &decoded, heif_colorspace_RGB, chroma, options.get()), format_);
  return DecodedHeif(heif::Picture(decoded), pixelFormat, format_);
}

Frame HeifReader::decodeFrame() const {
  const DecodedHeif decoded = decode();
  Frame frame = Frame::allocate(decoded.size().width, decoded.size().height, format());
  for (int y = 0; y < frame.height; ++y) decoded.readRow(y, frame.row(y));
  return frame;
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
