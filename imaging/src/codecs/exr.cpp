#include <Iex.h>
#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "pixel_convert.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "OpenEXR";

[[noreturn]] void fail(const std::string& what) { throw DecodeError(std::string("invalid OpenEXR: ") + what); }

class MemoryStream : public Imf::IStream {
 public:
  explicit MemoryStream(Bytes bytes) : Imf::IStream("memory"), bytes_(bytes) {}

  bool read(char destination[], int count) override {
    if (count < 0 || position_ > bytes_.size() || static_cast<std::uint64_t>(count) > bytes_.size() - position_)
      throw Iex::InputExc("unexpected end of file");
    std::memcpy(destination, bytes_.data() + position_, static_cast<std::size_t>(count));
    position_ += static_cast<std::uint64_t>(count);
    return position_ < bytes_.size();
  }
  std::uint64_t tellg() override { return position_; }
  void seekg(std::uint64_t position) override { position_ = position; }

 private:
  Bytes bytes_;
  std::uint64_t position_ = 0;
};

// What the library would allocate from the first header before it reads a pixel: the chunk
// offset table and the data window. Read here so that absurd values are refused first.
struct HeaderFacts {
  bool haveDataWindow = false;
  std::int64_t width = 0;
  std::int64_t height = 0;
  int compression = 0;
  bool tiled = false;
  std::uint32_t tileWidth = 0;
  std::uint32_t tileHeight = 0;
  bool attributePastEnd = false;  // the library would allocate its declared size before finding out
};

std::int32_t int32At(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<std::int32_t>(value);
}

HeaderFacts readHeaderFacts(Bytes bytes) {
  HeaderFacts facts;
  std::size_t at = 8;  // magic number and version field
  while (at < bytes.size() && bytes[at] != 0) {
    const auto nameEnd = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), std::uint8_t{0});
    const auto typeEnd = nameEnd == bytes.end() ? bytes.end() : std::find(nameEnd + 1, bytes.end(), std::uint8_t{0});
    if (typeEnd == bytes.end() || bytes.end() - typeEnd < 5) break;
    const std::string name(bytes.begin() + static_cast<std::ptrdiff_t>(at), nameEnd);
    const std::int32_t size = int32At(&*(typeEnd + 1));
    const std::size_t value = static_cast<std::size_t>(typeEnd - bytes.begin()) + 5;
    if (size < 0 || static_cast<std::size_t>(size) > bytes.size() - value) {
      facts.attributePastEnd = true;
      break;
    }
    const std::uint8_t* data = bytes.data() + value;
    if (name == "dataWindow" && size == 16) {
      facts.haveDataWindow = true;
      facts.width = std::int64_t{int32At(data + 8)} - int32At(data) + 1;
      facts.height = std::int64_t{int32At(data + 12)} - int32At(data + 4) + 1;
    } else if (name == "compression" && size == 1) {
      facts.compression = data[0];
    } else if (name == "tiles" && size == 9) {
      facts.tiled = true;
      facts.tileWidth = static_cast<std::uint32_t>(int32At(data));
      facts.tileHeight = static_cast<std::uint32_t>(int32At(data + 4));
    }
    at = value + static_cast<std::size_t>(size);
  }
  return facts;
}

// Scan lines per chunk for each compression method, by its number in the file.
std::int64_t linesPerChunk(int compression) {
  switch (compression) {
    case 3:  // ZIP
    case 5:  // PXR24
      return 16;
    case 4:  // PIZ
    case 6:  // B44
    case 7:  // B44A
    case 8:  // DWAA
      return 32;
    case 9:  // DWAB
      return 256;
    default:
      return 1;
  }
}

void checkHeader(Bytes bytes) {
  const HeaderFacts facts = readHeaderFacts(bytes);
  if (facts.attributePastEnd) fail("header attribute larger than the file");
  if (!facts.haveDataWindow) return;  // the library reports what is missing
  if (facts.width <= 0 || facts.height <= 0) fail("empty data window");
  checkPixelLimit(static_cast<std::uint64_t>(facts.width), static_cast<std::uint64_t>(facts.height), kFormat);
  std::int64_t chunks = 0;
  if (facts.tiled) {
    if (facts.tileWidth == 0 || facts.tileHeight == 0) fail("empty tiles");
    checkPixelLimit(facts.tileWidth, facts.tileHeight, kFormat);
    chunks = (facts.width + facts.tileWidth - 1) / facts.tileWidth * ((facts.height + facts.tileHeight - 1) / facts.tileHeight);
  } else {
    const std::int64_t lines = linesPerChunk(facts.compression);
    chunks = (facts.height + lines - 1) / lines;
  }
  // Every chunk has an 8-byte entry in the offset table, so a short file cannot have many.
  if (chunks > static_cast<std::int64_t>(bytes.size() / 8)) fail("the file is too short for its data window");
}

// Every half value has one 8-bit encoding; looking it up saves a power function per sample.
const std::array<std::uint8_t, 65536>& srgbOfHalf() {
  static const auto table = [] {
    std::array<std::uint8_t, 65536> encoded{};
    for (unsigned bits = 0; bits < encoded.size(); ++bits) {
      half value;
      value.setBits(static_cast<unsigned short>(bits));
      encoded[bits] = linearToSrgb8(value);
    }
    return encoded;
  }();
  return table;
}

// Colour is stored premultiplied by alpha in linear light; divided out before the sRGB encoding.
void toBytes(const Imf::Rgba* pixels, int count, bool withAlpha, std::uint8_t* out) {
  const auto& table = srgbOfHalf();
  for (int x = 0; x < count; ++x) {
    const Imf::Rgba& pixel = pixels[x];
    const float alpha = pixel.a;
    const bool divide = withAlpha && alpha > 0.0f && alpha < 1.0f;
    for (const half& linear : {pixel.r, pixel.g, pixel.b})
      *out++ = divide ? linearToSrgb8(linear / alpha) : table[linear.bits()];
    if (withAlpha) *out++ = alphaFromFloat(alpha);
  }
}

Image decodeFile(Bytes bytes) {
  MemoryStream stream(bytes);
  Imf::RgbaInputFile file(stream);
  const Imath::Box2i window = file.dataWindow();
  const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
  const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
  if (width <= 0 || height <= 0) fail("empty data window");
  checkPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), kFormat);
  const bool withAlpha = (file.channels() & Imf::WRITE_A) != 0;
  const PixelFormat format = withAlpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  Frame frame = Frame::allocate(static_cast<int>(width), static_cast<int>(height), format);
  // A band of rows at a time keeps the half-float copy small next to the 8-bit frame.
  constexpr std::int64_t kBandPixels = std::int64_t{1} << 20;
  const std::int64_t bandRows = std::clamp<std::int64_t>(kBandPixels / width, 1, 64);
  Imf::Array2D<Imf::Rgba> band(bandRows, width);
  for (std::int64_t top = window.min.y; top <= window.max.y; top += bandRows) {
    const std::int64_t bottom = std::min<std::int64_t>(window.max.y, top + bandRows - 1);
    file.setFrameBuffer(&band[0][0] - window.min.x - static_cast<std::ptrdiff_t>(top * width), 1,
                        static_cast<std::size_t>(width));
    file.readPixels(static_cast<int>(top), static_cast<int>(bottom));
    for (std::int64_t y = top; y <= bottom; ++y)
      toBytes(band[y - top], static_cast<int>(width), withAlpha, frame.row(static_cast<int>(y - window.min.y)));
  }
  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

}  // namespace

bool sniffExr(Bytes bytes) { return startsWith(bytes, "\x76\x2f\x31\x01"); }

// The image is the data window: the pixels the file has. The display window only says where
// they would sit on a larger canvas.
// The data window of the first part, which the decode reads.
std::optional<Extent> extentExr(Bytes bytes) {
  checkHeader(bytes);
  const HeaderFacts facts = readHeaderFacts(bytes);
  if (!facts.haveDataWindow) return std::nullopt;
  return Extent{{static_cast<int>(facts.width), static_cast<int>(facts.height)}, 1};
}

std::optional<Image> decodeExr(Bytes bytes) {
  checkHeader(bytes);
  try {
    return decodeFile(bytes);
  } catch (const DecodeError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

}  // namespace imaging::codecs
