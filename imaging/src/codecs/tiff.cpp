#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/frame_source.h"
#include "exif.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "TIFF";

// No single buffer libtiff allocates for us (a strip, a tile, a tag) may pass this.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{1} << 30;

// The bytes libtiff reads from, the first error it reported, and the first warning that means the
// pixels are damaged.
struct MemoryFile {
  Bytes bytes;
  toff_t offset = 0;
  std::string error = {};
  std::string damage = {};
};

MemoryFile& fileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
  MemoryFile& file = fileOf(handle);
  if (size <= 0 || file.offset >= file.bytes.size()) return 0;
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size), file.bytes.size() - file.offset);
  std::memcpy(buffer, file.bytes.data() + file.offset, count);
  file.offset += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = fileOf(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = file.offset;
  if (whence == SEEK_END) base = file.bytes.size();
  if (offset > ~toff_t{0} - base) return ~toff_t{0};
  file.offset = base + offset;  // past the end is allowed; reads there return nothing
  return file.offset;
}

int closeNothing(thandle_t) { return 0; }

toff_t sizeOfMemory(thandle_t handle) { return fileOf(handle).bytes.size(); }

int mapNothing(thandle_t, void**, toff_t*) { return 0; }

void unmapNothing(thandle_t, void*, toff_t) {}

int keepFirstError(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  auto& file = *static_cast<MemoryFile*>(userData);
  if (file.error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    file.error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  }
  return 1;
}

// libtiff passes libjpeg's warnings on as its own, and libjpeg carries on past lost or corrupt
// data: those make the page fail, as they make a JPEG file fail. Stray bytes before a marker and
// libtiff's own warnings (odd tags, guessed strip sizes) leave the pixels whole.
int keepDamage(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  auto& file = *static_cast<MemoryFile*>(userData);
  if (!file.damage.empty() || module == nullptr || std::strcmp(module, "JPEGLib") != 0) return 1;
  char text[512];
  std::vsnprintf(text, sizeof text, format, arguments);
  const std::string_view message = text;
  if (message.starts_with("Premature end of JPEG file") || message.starts_with("Inconsistent progression") ||
      message.starts_with("Invalid SOS parameters") ||
      (message.starts_with("Corrupt JPEG data") && message.find("extraneous bytes") == std::string_view::npos))
    file.damage = message;
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

[[noreturn]] void fail(const MemoryFile& file, const std::string& fallback) {
  throw DecodeError(std::string("invalid TIFF: ") + (file.error.empty() ? fallback : file.error));
}

// Some messages come from places that have no handle to route them through; keep them off stderr.
void silenceGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

std::unique_ptr<TIFF, TiffCloser> open(MemoryFile& file) {
  silenceGlobalHandlers();
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepFirstError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keepDamage, &file);
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("memory", "rm", &file, readMemory, writeNothing, seekMemory,
                                                           closeNothing, sizeOfMemory, mapNothing, unmapNothing,
                                                           options.get()));
  if (!tiff) fail(file, "cannot read the header");
  return tiff;
}

std::uint16_t field16(TIFF* tiff, ttag_t tag) {
  std::uint16_t value = 0;
  TIFFGetFieldDefaulted(tiff, tag, &value);
  return value;
}

// Files that leave the tag out are read as gray, black at zero, as most readers do.
std::uint16_t photometricOf(TIFF* tiff) {
  std::uint16_t value = PHOTOMETRIC_MINISBLACK;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &value);
  return value;
}

// One gray sample a pixel in a form the RGBA reader refuses or misreads: signed integers, floats,
// and unsigned depths other than 1, 2, 4, 8 and 16 (scanners and instruments write 10, 12 and 32).
bool hasPlainGraySamples(TIFF* tiff) {
  const std::uint16_t photometric = photometricOf(tiff);
  if ((photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE) ||
      field16(tiff, TIFFTAG_SAMPLESPERPIXEL) != 1)
    return false;
  const std::uint16_t bits = field16(tiff, TIFFTAG_BITSPERSAMPLE);
  switch (field16(tiff, TIFFTAG_SAMPLEFORMAT)) {
    case SAMPLEFORMAT_UINT:
      return (bits % 8 != 0 && bits != 1 && bits != 2 && bits != 4 && bits < 32) || bits == 32;
    case SAMPLEFORMAT_INT: return bits == 8 || bits == 16 || bits == 32;
    case SAMPLEFORMAT_IEEEFP: return bits == 32;
    default: return false;
  }
}

struct Page {
  Size stored;
  int orientation = 1;
  PixelFormat format = PixelFormat::Rgb8;
};

bool isReducedImage(TIFF* tiff) {
  std::uint32_t subfileType = 0;
  return TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType) == 1 && (subfileType & FILETYPE_REDUCEDIMAGE) != 0;
}

Page describe(TIFF* tiff, const MemoryFile& file) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
    fail(file, "no image size");
  checkPixelLimit(width, height, kFormat);

  if (field16(tiff, TIFFTAG_SAMPLEFORMAT) == SAMPLEFORMAT_INT && !hasPlainGraySamples(tiff))
    fail(file, "signed samples are supported in gray images only");

  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  const std::uint16_t photometric = photometricOf(tiff);
  std::uint16_t samplesPerPixel = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
  std::uint16_t extraCount = 0;
  std::uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  bool alpha = false;
  for (int i = 0; i < extraCount && extraTypes != nullptr; ++i)
    alpha = alpha || extraTypes[i] == EXTRASAMPLE_ASSOCALPHA || extraTypes[i] == EXTRASAMPLE_UNASSALPHA;
  const bool gray = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                    samplesPerPixel - extraCount == 1;

  Page page;
  page.stored = Size{static_cast<int>(width), static_cast<int>(height)};
  page.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  page.format = hasPlainGraySamples(tiff) ? PixelFormat::Gray16
                : alpha                     ? PixelFormat::Rgba8
                : gray                      ? PixelFormat::Gray8
                                            : PixelFormat::Rgb8;
  return page;
}

// 16-bit CMYK in strips, which the RGBA reader leaves out; inks are combined the way it does for
// 8 bits.
bool isSixteenBitCmyk(TIFF* tiff) {
  return field16(tiff, TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_SEPARATED && field16(tiff, TIFFTAG_INKSET) == INKSET_CMYK &&
         field16(tiff, TIFFTAG_BITSPERSAMPLE) == 16 && field16(tiff, TIFFTAG_SAMPLESPERPIXEL) == 4 &&
         field16(tiff, TIFFTAG_PLANARCONFIG) == PLANARCONFIG_CONTIG && TIFFIsTiled(tiff) == 0;
}

Frame readSixteenBitCmyk(TIFF* tiff, const MemoryFile& file, const Page& page) {
  Frame frame = Frame::allocate(page.stored.width, page.stored.height, PixelFormat::Rgb8);
  const tmsize_t lineBytes = TIFFScanlineSize(tiff);
  if (lineBytes < static_cast<tmsize_t>(page.stored.width) * 8) fail(file, "scan line too short");
  std::vector<std::uint16_t> line(static_cast<std::size_t>(lineBytes + 1) / 2);
  for (int y = 0; y < page.stored.height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) != 1) fail(file, "cannot read the pixels");
    std::uint8_t* out = frame.row(y);
    for (int x = 0; x < page.stored.width; ++x) {
      const std::uint16_t* ink = line.data() + static_cast<std::size_t>(x) * 4;
      const std::uint32_t white = 255 - ink[3] * 255u / 65535u;
      for (int c = 0; c < 3; ++c) *out++ = static_cast<std::uint8_t>(white * (255 - ink[c] * 255u / 65535u) / 255);
    }
  }
  return frame;
}

// libtiff's RGBA reader covers every photometric, bit depth, compression and layout it knows; it
// reduces 16-bit samples to 8 bits and hands out premultiplied alpha, which is undone here.
Frame readRgba(TIFF* tiff, const MemoryFile& file, const Page& page) {
  char message[1024] = {};
  if (TIFFRGBAImageOK(tiff, message) != 1) fail(file, message);

  const auto pixelCount = static_cast<std::size_t>(page.stored.width) * static_cast<std::size_t>(page.stored.height);
  // Left uninitialised: a damaged file that claims a large page fails before most of it is touched.
  const auto raster = std::make_unique_for_overwrite<std::uint32_t[]>(pixelCount);
  // Asking for the file's own orientation leaves the rows as stored, top first; turning them
  // upright is done below like for every other format.
  if (TIFFReadRGBAImageOriented(tiff, static_cast<std::uint32_t>(page.stored.width),
                                static_cast<std::uint32_t>(page.stored.height), raster.get(), page.orientation, 1) != 1)
    fail(file, "cannot read the pixels");

  Frame frame = Frame::allocate(page.stored.width, page.stored.height, page.format);
  const int channels = channelCount(page.format);
  std::uint8_t* out = frame.pixels.data();
  for (std::size_t i = 0; i < pixelCount; ++i) {
    const std::uint32_t abgr = raster[i];
    const std::uint32_t alpha = TIFFGetA(abgr);
    std::uint32_t rgb[3] = {TIFFGetR(abgr), TIFFGetG(abgr), TIFFGetB(abgr)};
    if (page.format == PixelFormat::Rgba8)
      for (std::uint32_t& sample : rgb)
        sample = alpha == 0 ? 0 : std::min<std::uint32_t>(255, (sample * 255 + alpha / 2) / alpha);
    for (int c = 0; c < std::min(channels, 3); ++c) out[c] = static_cast<std::uint8_t>(rgb[c]);
    if (channels == 4) out[3] = static_cast<std::uint8_t>(alpha);
    out += channels;
  }
  return frame;
}

// Sample `x` of a scan line as a 16-bit level: unsigned ones scaled from their range, signed ones
// from theirs with its minimum black, floats from 0 (black) to 1 (white), clamped.
class GrayLevels {
 public:
  explicit GrayLevels(TIFF* tiff)
      : bits_(field16(tiff, TIFFTAG_BITSPERSAMPLE)),
        format_(field16(tiff, TIFFTAG_SAMPLEFORMAT)),
        inverted_(photometricOf(tiff) == PHOTOMETRIC_MINISWHITE),
        largest_((std::uint64_t{1} << bits_) - 1) {}

  std::uint16_t at(const std::uint8_t* line, std::size_t x) const {
    const std::uint16_t level = format_ == SAMPLEFORMAT_IEEEFP ? fromFloat(line, x) : fromInteger(line, x);
    return inverted_ ? static_cast<std::uint16_t>(65535 - level) : level;
  }

 private:
  // libtiff has put samples of whole bytes in this machine's byte order; others stay packed, first
  // bit highest.
  std::uint64_t raw(const std::uint8_t* line, std::size_t x) const {
    switch (bits_) {
      case 8: return line[x];
      case 16: return loadNative<std::uint16_t>(line + 2 * x);
      case 32: return loadNative<std::uint32_t>(line + 4 * x);
      default: break;
    }
    std::uint64_t value = 0;
    for (std::size_t bit = x * bits_, end = bit + bits_; bit < end; ++bit)
      value = value << 1 | (line[bit / 8] >> (7 - bit % 8) & 1u);
    return value;
  }

  std::uint16_t fromInteger(const std::uint8_t* line, std::size_t x) const {
    std::uint64_t value = raw(line, x);
    if (format_ == SAMPLEFORMAT_INT) value ^= std::uint64_t{1} << (bits_ - 1);  // two's complement, shifted up
    return static_cast<std::uint16_t>((value * 65535 + largest_ / 2) / largest_);
  }

  std::uint16_t fromFloat(const std::uint8_t* line, std::size_t x) const {
    const float value = std::bit_cast<float>(loadNative<std::uint32_t>(line + 4 * x));
    if (!(value > 0)) return 0;  // NaN too
    return static_cast<std::uint16_t>(std::min(value, 1.0f) * 65535 + 0.5f);
  }

  template <typename T>
  static T loadNative(const std::uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  unsigned bits_;
  std::uint16_t format_;
  bool inverted_;
  std::uint64_t largest_;
};

Frame readGraySamples(TIFF* tiff, const MemoryFile& file, const Page& page) {
  const GrayLevels levels(tiff);
  const auto width = static_cast<std::size_t>(page.stored.width);
  const tmsize_t lineBytes = TIFFScanlineSize(tiff);
  if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) * 8 < width * field16(tiff, TIFFTAG_BITSPERSAMPLE))
    fail(file, "scan line too short");
  std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
  Frame frame = Frame::allocate(page.stored.width, page.stored.height, PixelFormat::Gray16);
  for (int y = 0; y < page.stored.height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), static_cast<std::uint32_t>(y), 0) != 1) fail(file, "cannot read the pixels");
    auto* out = reinterpret_cast<std::uint16_t*>(frame.row(y));
    for (std::size_t x = 0; x < width; ++x) out[x] = levels.at(line.data(), x);
  }
  return frame;
}

Frame readPage(TIFF* tiff, const MemoryFile& file, const Page& page) {
  const Frame frame = page.format == PixelFormat::Gray16 ? readGraySamples(tiff, file, page)
                      : isSixteenBitCmyk(tiff)           ? readSixteenBitCmyk(tiff, file, page)
                                                         : readRgba(tiff, file, page);
  return page.orientation == 1 ? frame : orientFrame(frame, page.orientation);
}

std::vector<std::uint8_t> iccProfile(TIFF* tiff) {
  std::uint32_t length = 0;
  const std::uint8_t* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &profile) != 1 || profile == nullptr) return {};
  return std::vector<std::uint8_t>(profile, profile + length);
}

// The pages of the first page's upright size and pixel layout, one at a time.
class TiffPages final : public FrameSource {
 public:
  TiffPages(Bytes bytes, FrameBudget budget) : file_{bytes}, tiff_(open(file_)), budget_(budget) {}

  std::optional<Frame> next() override {
    while (more_) {
      std::optional<Frame> frame;
      const bool first = pages_ == 0;
      if (first || !isReducedImage(tiff_.get())) {
        const Page page = describe(tiff_.get(), file_);
        const Size upright = orientedSize(page.stored, page.orientation);
        if (first) {
          size_ = upright;
          format_ = page.format;
          header_.icc = iccProfile(tiff_.get());
        }
        if (upright == size_ && page.format == format_) {
          const std::uint64_t held = budget_ == FrameBudget::wholeFile ? pages_ : 0;
          checkDecodedBudget(held + 1, page.stored.width, page.stored.height, page.format, kFormat);
          frame = readPage(tiff_.get(), file_, page);
          if (!file_.damage.empty()) throw DecodeError("damaged TIFF: " + file_.damage);
          ++pages_;
        }
      }
      more_ = TIFFReadDirectory(tiff_.get()) == 1;
      if (frame) return frame;
    }
    return std::nullopt;
  }

  Image header() const override { return header_; }

 private:
  MemoryFile file_;
  std::unique_ptr<TIFF, TiffCloser> tiff_;
  FrameBudget budget_;
  Image header_;
  Size size_;
  PixelFormat format_ = PixelFormat::Rgb8;
  std::uint64_t pages_ = 0;
  bool more_ = true;
};

}  // namespace

bool sniffTiff(Bytes bytes) {
  return startsWith(bytes, "II*\0") || startsWith(bytes, "MM\0*") || startsWith(bytes, "II+\0") ||
         startsWith(bytes, "MM\0+");
}

// Every page of the first page's upright size and pixel layout is a frame; other pages
// (thumbnails, previews, unrelated scans) are left out, since the frames of an image share both.
std::optional<Image> decodeTiff(Bytes bytes) {
  TiffPages pages(bytes, FrameBudget::wholeFile);
  Image image = pages.header();
  while (std::optional<Frame> page = pages.next()) image.frames.push_back(std::move(*page));
  return image;
}

std::unique_ptr<FrameSource> tiffPages(Bytes bytes) {
  return std::make_unique<TiffPages>(bytes, FrameBudget::oneFrame);
}

// The directories alone are read: each page's tags, none of its strips or tiles.
std::optional<Extent> extentTiff(Bytes bytes) {
  MemoryFile file{bytes};
  const auto tiff = open(file);
  const Page first = describe(tiff.get(), file);
  Extent extent{orientedSize(first.stored, first.orientation), 1};
  while (TIFFReadDirectory(tiff.get()) == 1) {
    if (isReducedImage(tiff.get())) continue;
    const Page page = describe(tiff.get(), file);
    if (orientedSize(page.stored, page.orientation) == extent.size && page.format == first.format) ++extent.frames;
  }
  return extent;
}

}  // namespace imaging::codecs
