/*
 * Decodes PowerVR containers into a single Frame, from either a version 3 header or the older
 * layout that keeps its tag near the header's end. Both header readers reduce their input to the
 * same Texture, so the pixel code behind them need not know which one ran. extentPvr stops after
 * the header, while decodePvr goes on to seek to the data, unpack or decompress it, and then apply
 * the premultiplied and flipped settings. The Reader's position is the shared state: fields must
 * be read in file order before the seek to dataOffset.
 */
#include <algorithm>
#include <array>
#include <string>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/reader.h"
#include "texture/pvrtc.h"

// PowerVR textures: only the top level of the first surface is the picture.
namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "PVR";
// Version 3 adds its metadata size to these 52 bytes; a legacy header states its own size, which
// may be larger but not smaller.
constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kLegacyTagOffset = 44;

// Uncompressed pixels as up to four channels, named by letter ('r', 'g', 'b', 'a', 'l' for
// luminance, 'i' for intensity, 'x' for padding). Channels of 8 bits are bytes in memory order; packed
// ones fill a little-endian word from its most significant bit down.
struct Layout {
  std::array<char, 4> names{};
  std::array<int, 4> bits{};
  int channels = 0;

  // Entries past the channel count are left out, so "rgb" with {5, 6, 5, 0} gives 16 and a pixel
  // takes two bytes.
  int totalBits() const {
    int total = 0;
    for (int i = 0; i < channels; ++i) total += bits[static_cast<std::size_t>(i)];
    return total;
  }
  // Tells the two storage orders apart: one channel narrower than 8 bits makes the whole pixel a
  // packed word.
  bool bytewise() const { return std::all_of(bits.begin(), bits.begin() + channels, [](int b) { return b == 8; }); }
  bool has(char name) const { return std::find(names.begin(), names.begin() + channels, name) != names.begin() + channels; }
};

// The name string alone sets the channel count. The widths must follow the same order, with zeros
// as filler for the unused places.
Layout layout(const char* names, std::array<int, 4> bits) {
  Layout result;
  for (; result.channels < 4 && names[result.channels] != '\0'; ++result.channels)
    result.names[static_cast<std::size_t>(result.channels)] = names[result.channels];
  result.bits = bits;
  return result;
}

enum class Kind { Uncompressed, Pvrtc2, Pvrtc4 };

// Filled by either header reader and consumed by the two decode functions. The pixels member has
// meaning only for Uncompressed, where alpha follows from an 'a' channel instead of the alpha
// flag.
struct Texture {
  Kind kind = Kind::Uncompressed;
  Layout pixels;
  bool alpha = true;  // for PVRTC: whether the alpha the blocks carry is meant
  bool premultiplied = false;
  bool flipped = false;  // rows stored bottom first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Counted from the start of the file, as Reader::seek expects, not from the end of the header.
  std::size_t dataOffset = 0;
};

// The size test has to come first: the tag occupies bytes 44 to 47, and memcmp would otherwise
// read past a short input.
bool isLegacy(Bytes bytes) {
  return bytes.size() >= kHeaderSize && std::memcmp(bytes.data() + kLegacyTagOffset, "PVR!", 4) == 0;
}

// Serves error text only. The format number is the index, so 7 gives "DXT1", while 27 and above
// fall back to the bare number.
std::string compressedName(std::uint32_t format) {
  static constexpr std::array<const char*, 27> kNames = {
      "PVRTC 2bpp RGB", "PVRTC 2bpp RGBA", "PVRTC 4bpp RGB", "PVRTC 4bpp RGBA", "PVRTC-II 2bpp", "PVRTC-II 4bpp",
      "ETC1", "DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "BC4", "BC5", "BC6", "BC7", "UYVY", "YUY2", "BW1bpp",
      "R9G9B9E5", "RGBG8888", "GRGB8888", "ETC2 RGB", "ETC2 RGBA", "ETC2 RGB A1", "EAC R11", "EAC RG11"};
  return format < kNames.size() ? kNames[format] : "compressed format " + std::to_string(format);
}

// Consumes exactly the 52 header bytes, tag included, so the skips must stay even though their
// fields go unused. Height comes before width, and the metadata is jumped over through dataOffset.
Texture readVersion3(Reader& reader) {
  Texture texture;
  reader.skip(4);
  texture.premultiplied = (reader.u32le() & 2) != 0;
  const std::uint64_t pixelFormat = reader.u64le();
  reader.skip(4);  // colour space: both sRGB and linear textures hold display-ready values in practice
  const std::uint32_t channelType = reader.u32le();
  texture.height = reader.u32le();
  texture.width = reader.u32le();
  reader.skip(4 * 4);  // depth, surfaces, faces, mip levels: the first slice of each comes first
  const std::uint32_t metadataSize = reader.u32le();
  texture.dataOffset = kHeaderSize + metadataSize;
  const auto low = static_cast<std::uint32_t>(pixelFormat);
  // A zero upper half means the lower half is a format number, not channel letters. Numbers 0 and
  // 1 are 2 bits per pixel, 2 and 3 are 4 bits, and the odd ones carry alpha, so 3 becomes Pvrtc4
  // with alpha.
  if (pixelFormat >> 32 == 0) {
    if (low > 3) reader.fail("unsupported PVR pixel format " + compressedName(low));
    texture.kind = low < 2 ? Kind::Pvrtc2 : Kind::Pvrtc4;
    texture.alpha = low % 2 == 1;
    return texture;
  }
  Layout pixels;
  for (int i = 0; i < 4; ++i) {
    // Byte i of the lower half is the letter and byte i of the upper half its width. A 5-6-5
    // texture has 'r', 'g', 'b', 0 below and 5, 6, 5, 0 above; the zero letter ends the list.
    const char name = static_cast<char>(low >> (8 * i) & 0xff);
    const int bits = static_cast<int>(pixelFormat >> (32 + 8 * i) & 0xff);
    if (name == '\0') break;
    // The cap of 8 bits per channel keeps four channels within the 32-bit word that
    // decodeUncompressed assembles. Padding 'x' is refused here and arises only from the legacy
    // table.
    if (std::string_view("rgbali").find(name) == std::string_view::npos || bits < 1 || bits > 8)
      reader.fail("unsupported PVR pixel format with channel " + std::string(1, name) + std::to_string(bits));
    pixels.names[static_cast<std::size_t>(i)] = name;
    pixels.bits[static_cast<std::size_t>(i)] = bits;
    pixels.channels = i + 1;
  }
  // Pixels are stepped over in whole bytes, so 5+5+5 = 15 bits is refused while 5+5+5+1 = 16
  // passes.
  const int total = pixels.totalBits();
  // Signed and floating-point channel types would need another reading of the same bits.
  if (pixels.channels == 0 || total % 8 != 0 || channelType % 2 != 0 || channelType > 10)
    reader.fail("unsupported PVR pixel format");
  texture.pixels = pixels;
  return texture;
}

// Stops after the flags, which leaves the reader inside the header; decodePvr has to seek to
// dataOffset before taking pixels.
Texture readLegacy(Reader& reader) {
  Texture texture;
  const std::uint32_t headerSize = reader.u32le();
  texture.height = reader.u32le();
  texture.width = reader.u32le();
  reader.skip(4);  // mip levels
  const std::uint32_t flags = reader.u32le();
  if (headerSize < kHeaderSize) reader.fail("header too short");
  texture.dataOffset = headerSize;
  texture.flipped = (flags & 0x10000) != 0;
  texture.alpha = (flags & 0x8000) != 0;
  // The format is the low byte alone, since the flip and alpha flags share the word. Flags of
  // 0x18019 mean type 0x19 (Pvrtc4) with both alpha and flipped set.
  const std::uint32_t type = flags & 0xff;
  switch (type) {
    case 0x10: texture.pixels = layout("rgba", {4, 4, 4, 4}); break;
    case 0x11: texture.pixels = layout("rgba", {5, 5, 5, 1}); break;
    case 0x12: texture.pixels = layout("rgba", {8, 8, 8, 8}); break;
    case 0x13: texture.pixels = layout("rgb", {5, 6, 5, 0}); break;
    case 0x14: texture.pixels = layout("xrgb", {1, 5, 5, 5}); break;
    case 0x15: texture.pixels = layout("rgb", {8, 8, 8, 0}); break;
    case 0x16: texture.pixels = layout("i", {8, 0, 0, 0}); break;
    case 0x17: texture.pixels = layout("ia", {8, 8, 0, 0}); break;
    case 0x1a: texture.pixels = layout("bgra", {8, 8, 8, 8}); break;
    case 0x1b: texture.pixels = layout("a", {8, 0, 0, 0}); break;
    case 0x0c:
    case 0x18: texture.kind = Kind::Pvrtc2; break;
    case 0x0d:
    case 0x19: texture.kind = Kind::Pvrtc4; break;
    default: reader.fail("unsupported PVR pixel format 0x" + [&] {
      static constexpr char kHex[] = "0123456789abcdef";
      return std::string{kHex[type >> 4], kHex[type & 15]};
    }());
  }
  return texture;
}

// Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, but 48 & 47 is 32.
// Zero needs its own test because it would pass the mask.
bool isPowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Letters decide, not widths, and padding does not count: "xrgb" gives Rgb8 and "ia" gives
// GrayAlpha8.
PixelFormat outputFormat(const Layout& pixels) {
  const bool colour = pixels.has('r') || pixels.has('g') || pixels.has('b');
  const bool gray = pixels.has('l') || pixels.has('i');
  // An alpha-only texture is a mask; as gray levels it stays visible in every output format.
  if (!colour && !gray) return PixelFormat::Gray8;
  if (!colour) return pixels.has('a') ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8;
  return pixels.has('a') ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
}

Frame decodeUncompressed(Reader& reader, const Texture& texture) {
  const Layout& pixels = texture.pixels;
  const std::size_t pixelBytes = static_cast<std::size_t>(pixels.totalBits()) / 8;
  // Taken before the frame is allocated, so truncated data fails first. The product is formed in
  // 64 bits because two 32-bit sides could overflow a narrower one.
  const Bytes data = reader.take(std::uint64_t{texture.width} * texture.height * pixelBytes);
  const PixelFormat format = outputFormat(pixels);
  Frame frame = Frame::allocate(static_cast<int>(texture.width), static_cast<int>(texture.height), format);
  const bool bytewise = pixels.bytewise();
  for (std::size_t i = 0; i < std::size_t{texture.width} * texture.height; ++i) {
    const std::uint8_t* source = data.data() + i * pixelBytes;
    std::uint32_t word = 0;
    // Starts from the last byte to build a little-endian word: stored bytes 00 f8 become 0xf800.
    for (std::size_t b = pixelBytes; b-- > 0;) word = word << 8 | source[b];
    Rgba colour{0, 0, 0, 255};
    int bitsLeft = pixels.totalBits();
    for (std::size_t c = 0; c < static_cast<std::size_t>(pixels.channels); ++c) {
      const int bits = pixels.bits[c];
      // Must run for padding channels too, and before the shift. For 5-6-5 and the word 0xf800,
      // bitsLeft drops from 16 to 11, and 0xf800 >> 11 & 31 is 31, which scales to a red of 255;
      // green then shifts by 5 and blue by 0.
      bitsLeft -= bits;
      const std::uint32_t maxValue = (1u << bits) - 1;
      const std::uint32_t raw = bytewise ? source[c] : word >> bitsLeft & maxValue;
      const std::uint8_t value = scaleTo8(raw, maxValue);
      switch (pixels.names[c]) {
        case 'r': colour[0] = value; break;
        case 'g': colour[1] = value; break;
        case 'b': colour[2] = value; break;
        case 'a': colour[3] = value; break;
        case 'l':
        case 'i': colour[0] = colour[1] = colour[2] = value; break;
        default: break;
      }
    }
    // An alpha-only pixel goes out as Gray8, which copies colour[0] alone, so the mask value has
    // to be moved there.
    if (!pixels.has('r') && !pixels.has('g') && !pixels.has('b') && !pixels.has('l') && !pixels.has('i'))
      colour[0] = colour[3];
    const std::size_t x = i % texture.width;
    const std::size_t y = i / texture.width;
    std::uint8_t* out = frame.row(static_cast<int>(y)) + x * static_cast<std::size_t>(bytesPerPixel(format));
    // Gray sits in colour[0] and alpha in colour[3], so this format cannot use the prefix copy
    // that serves the others; it would write gray twice.
    if (format == PixelFormat::GrayAlpha8) {
      out[0] = colour[0];
      out[1] = colour[3];
    } else {
      std::copy(colour.begin(), colour.begin() + bytesPerPixel(format), out);
    }
  }
  return frame;
}

Frame decodeCompressed(Reader& reader, const Texture& texture) {
  if (!isPowerOfTwo(texture.width) || !isPowerOfTwo(texture.height)) reader.fail("PVRTC texture sides are not powers of two");
  const auto width = static_cast<int>(texture.width);
  const auto height = static_cast<int>(texture.height);
  const auto bitsPerPixel = texture.kind == Kind::Pvrtc2 ? pvrtc::BitsPerPixel::Two : pvrtc::BitsPerPixel::Four;
  const Bytes data = reader.take(pvrtc::dataSize(width, height, bitsPerPixel));
  const std::vector<std::uint8_t> rgba = pvrtc::decompress(data, width, height, bitsPerPixel);
  Frame frame = Frame::allocate(width, height, texture.alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8);
  // The decompressed buffer has four bytes per pixel either way. Without alpha every fourth byte
  // is dropped, so pixel 2 moves from offset 8 to offset 6. Both branches treat frame.pixels as
  // one run with no padding between rows.
  if (texture.alpha) {
    frame.pixels = rgba;
  } else {
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 3, frame.pixels.begin() + static_cast<std::ptrdiff_t>(i * 3));
  }
  return frame;
}

// Divides colour by alpha with rounding: 64 at alpha 128 becomes (16320 + 64) / 128 = 128. A
// colour larger than its alpha would exceed the range, as 200 at alpha 100 gives 510, hence the
// clamp to 255.
void unpremultiply(Frame& frame) {
  if (frame.format != PixelFormat::Rgba8) return;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
    const unsigned alpha = frame.pixels[i + 3];
    // Fully transparent pixels keep their stored colour, as there is nothing to divide by.
    if (alpha == 0) continue;
    for (std::size_t c = 0; c < 3; ++c)
      frame.pixels[i + c] = static_cast<std::uint8_t>(std::min(255u, (frame.pixels[i + c] * 255u + alpha / 2) / alpha));
  }
}

// Swaps from the outside in, so an odd middle row stays put and a frame of one row is left alone.
void flipRows(Frame& frame) {
  for (int top = 0, bottom = frame.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(frame.row(top), frame.row(top) + frame.stride(), frame.row(bottom));
}

}  // namespace

bool sniffPvr(Bytes bytes) { return startsWith(bytes, "PVR\x03") || isLegacy(bytes); }

// Needs the header only, so it can succeed on a file whose pixel data is cut short.
std::optional<Extent> extentPvr(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Texture texture = startsWith(bytes, "PVR\x03") ? readVersion3(reader) : readLegacy(reader);
  checkPixelLimit(texture.width, texture.height, kFormat);
  return Extent{{static_cast<int>(texture.width), static_cast<int>(texture.height)}, 1};
}

std::optional<Image> decodePvr(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Texture texture = startsWith(bytes, "PVR\x03") ? readVersion3(reader) : readLegacy(reader);
  // Has to precede the decoding below, which allocates from the header's width and height.
  checkPixelLimit(texture.width, texture.height, kFormat);
  reader.seek(texture.dataOffset);
  Frame frame = texture.kind == Kind::Uncompressed ? decodeUncompressed(reader, texture) : decodeCompressed(reader, texture);
  // Version 3 headers set only premultiplied and legacy ones only flipped, so at most one of these
  // two steps runs.
  if (texture.premultiplied) unpremultiply(frame);
  if (texture.flipped) flipRows(frame);
  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

}  // namespace imaging::codecs
