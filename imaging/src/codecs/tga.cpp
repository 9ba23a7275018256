/*
 * Decodes Targa images, plain or run-length coded, into one Frame that is indexed, gray, RGB or
 * RGBA. With no signature to rely on, sniffTga, extentTga and decodeTga all put the header through
 * plausible, and the later code depends on the limits it sets. decodeTga then follows the file
 * order of id field, colour map and pixels, settles whether alpha is meant, picks the output
 * format from that, and finally places each stored pixel according to the descriptor's direction
 * bits.
 */
#include <algorithm>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/reader.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "TGA";
constexpr std::size_t kHeaderSize = 18;

enum class Kind { ColourMapped, TrueColour, Gray };

struct Header {
  std::uint8_t idLength = 0;
  std::uint8_t colourMapType = 0;
  std::uint8_t imageType = 0;
  std::uint16_t mapFirst = 0;
  std::uint16_t mapLength = 0;
  std::uint8_t mapEntryBits = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixelBits = 0;
  std::uint8_t descriptor = 0;

  Kind kind() const {
    // The run-length types are the plain ones plus 8, so the mask folds 9, 10 and 11 onto 1, 2 and
    // 3. Gray as the default relies on plausible having refused other types.
    switch (imageType & 7) {
      case 1: return Kind::ColourMapped;
      case 2: return Kind::TrueColour;
      default: return Kind::Gray;
    }
  }
  bool runLength() const { return imageType >= 9; }
  int alphaBits() const { return descriptor & 0x0f; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  bool topToBottom() const { return (descriptor & 0x20) != 0; }
};

// Reads exactly kHeaderSize bytes in file order and judges nothing; callers pass the result to
// plausible.
Header readHeader(Reader& reader) {
  Header header;
  header.idLength = reader.u8();
  header.colourMapType = reader.u8();
  header.imageType = reader.u8();
  header.mapFirst = reader.u16le();
  header.mapLength = reader.u16le();
  header.mapEntryBits = reader.u8();
  reader.skip(4);  // the origin on screen, meaningless for a file
  header.width = reader.u16le();
  header.height = reader.u16le();
  header.pixelBits = reader.u8();
  header.descriptor = reader.u8();
  return header;
}

bool isMapEntrySize(std::uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// TGA has no signature, so every header field has to hold a value a writer could have put there.
bool plausible(const Header& header) {
  const std::uint8_t type = header.imageType;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  if (header.colourMapType > 1) return false;
  if (header.colourMapType == 1 && !isMapEntrySize(header.mapEntryBits)) return false;
  // A file that declares no map must also leave the map fields at zero, which turns away much
  // unrelated data.
  if (header.colourMapType == 0 && (header.mapFirst != 0 || header.mapLength != 0 || header.mapEntryBits != 0))
    return false;
  if (header.width == 0 || header.height == 0) return false;
  // The top two descriptor bits must be clear, and no more than 8 alpha bits may be declared.
  if ((header.descriptor & 0xc0) != 0 || header.alphaBits() > 8) return false;
  switch (header.kind()) {
    case Kind::ColourMapped:
      // An indexed image needs a map with at least one entry, and indexes of one or two whole
      // bytes.
      return header.colourMapType == 1 && header.mapLength > 0 && (header.pixelBits == 8 || header.pixelBits == 16);
    case Kind::TrueColour:
      return header.pixelBits == 15 || header.pixelBits == 16 || header.pixelBits == 24 || header.pixelBits == 32;
    case Kind::Gray:
      return header.pixelBits == 8 || header.pixelBits == 16;
  }
  return false;
}

Rgba fromPacked16(std::uint16_t value, bool alphaBit) {
  // Repeats the top bits in the low ones so that the range is filled: 31 becomes 248 | 7 = 255,
  // and 16 becomes 128 | 4 = 132.
  const auto expand = [](unsigned five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
  return {expand(value >> 10 & 31u), expand(value >> 5 & 31u), expand(value & 31u),
          static_cast<std::uint8_t>(alphaBit ? (value & 0x8000 ? 255 : 0) : 255)};
}

// One stored colour (a pixel or a map entry): BGR order, 16-bit ones as A1R5G5B5.
Rgba readColour(const std::uint8_t* bytes, int bits, bool alphaBit) {
  // The default case reads a fourth byte, so bits must be 15, 16, 24 or 32, which plausible
  // ensures for true-colour pixels and map entries. alphaBit matters only to the packed sizes.
  switch (bits) {
    case 15:
    case 16: return fromPacked16(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8), alphaBit);
    case 24: return {bytes[2], bytes[1], bytes[0], 255};
    default: return {bytes[2], bytes[1], bytes[0], bytes[3]};
  }
}

std::vector<Rgba> readColourMap(Reader& reader, const Header& header) {
  // Taken even when the image is not indexed, since a true-colour file may still carry a map and
  // the pixels begin after it. Without a map the length is 0 and nothing is consumed. Rounding up
  // gives 15-bit entries two bytes.
  const Bytes entries = reader.take(std::uint64_t{header.mapLength} * ((header.mapEntryBits + 7u) / 8));
  std::vector<Rgba> map;
  if (header.kind() != Kind::ColourMapped) return map;
  const int entryBytes = (header.mapEntryBits + 7) / 8;
  for (std::size_t i = 0; i < header.mapLength; ++i)
    map.push_back(readColour(entries.data() + i * static_cast<std::size_t>(entryBytes), header.mapEntryBits,
                             header.mapEntryBits == 16 && header.alphaBits() == 1));
  return map;
}

// The stored pixels in file order, each pixelBytes wide, RLE packets unrolled. Packets may cross rows.
std::vector<std::uint8_t> readStoredPixels(Reader& reader, const Header& header, std::size_t pixelBytes) {
  const std::uint64_t pixelCount = std::uint64_t{header.width} * header.height;
  if (!header.runLength()) {
    const Bytes raw = reader.take(pixelCount * pixelBytes);
    return {raw.begin(), raw.end()};
  }
  // A packet of one header byte and one pixel stands for at most 128 pixels.
  if (reader.remaining() * 128 < pixelCount) reader.fail("run-length data too short for the image");
  std::vector<std::uint8_t> pixels(pixelCount * pixelBytes);
  std::size_t written = 0;
  while (written < pixels.size()) {
    const std::uint8_t packet = reader.u8();
    // The low seven bits hold the count minus one. A packet byte of 0x82 repeats the next pixel
    // three times, while 0x02 is followed by three separate pixels.
    const std::size_t count = (packet & 0x7fu) + 1;
    // Keeps both copies below inside the buffer. As written moves in whole pixels, the loop ends
    // exactly at the buffer's end.
    if (count * pixelBytes > pixels.size() - written) reader.fail("run-length packet past the end of the image");
    if (packet & 0x80) {
      const Bytes pixel = reader.take(pixelBytes);
      for (std::size_t i = 0; i < count; ++i, written += pixelBytes) std::copy(pixel.begin(), pixel.end(), pixels.begin() + static_cast<std::ptrdiff_t>(written));
    } else {
      const Bytes run = reader.take(count * pixelBytes);
      std::copy(run.begin(), run.end(), pixels.begin() + static_cast<std::ptrdiff_t>(written));
      written += run.size();
    }
  }
  return pixels;
}

PixelFormat outputFormat(const Header& header, bool alpha) {
  switch (header.kind()) {
    case Kind::ColourMapped:
      // Indexed output needs one-byte indexes and a palette of at most 256 entries, counting the
      // unused places before mapFirst. A map of 200 entries starting at 100 is therefore expanded
      // to full colours. The sum is done in int, so the 16-bit fields do not wrap.
      if (header.pixelBits == 8 && header.mapFirst + header.mapLength <= 256) return PixelFormat::Indexed8;
      break;
    case Kind::Gray: return header.pixelBits == 16 ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8;
    case Kind::TrueColour: break;
  }
  return alpha ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
}

}  // namespace

bool sniffTga(Bytes bytes) {
  // ICO and PVR come later in the table, and their leading bytes can pass for a TGA header.
  if (sniffIco(bytes) || sniffPvr(bytes)) return false;
  // Answers false for short input, where readHeader would throw.
  if (bytes.size() < kHeaderSize) return false;
  Reader reader(bytes, kFormat);
  return plausible(readHeader(reader));
}

std::optional<Extent> extentTga(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Header header = readHeader(reader);
  if (!plausible(header)) reader.fail("unsupported header");
  checkPixelLimit(header.width, header.height, kFormat);
  return Extent{{header.width, header.height}, 1};
}

std::optional<Image> decodeTga(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Header header = readHeader(reader);
  // Repeated here because the function can be called without sniffTga, and the code below relies
  // on nonzero sides and known pixel sizes.
  if (!plausible(header)) reader.fail("unsupported header");
  checkPixelLimit(header.width, header.height, kFormat);
  reader.skip(header.idLength);
  const std::vector<Rgba> map = readColourMap(reader, header);
  // Rounds up to whole bytes, so 15-bit pixels take two.
  const std::size_t pixelBytes = (header.pixelBits + 7u) / 8;
  const std::vector<std::uint8_t> stored = readStoredPixels(reader, header, pixelBytes);

  bool alpha = false;
  if (header.kind() == Kind::TrueColour && header.pixelBits == 32) {
    // Many writers leave the alpha bits at 0 in the descriptor and the byte at 0 in every pixel:
    // such an image is opaque, not invisible.
    alpha = header.alphaBits() > 0;
    // Looks at every fourth byte, the alpha of each BGRA pixel, and stops at the first that is not
    // zero.
    for (std::size_t i = 3; !alpha && i < stored.size(); i += 4) alpha = stored[i] != 0;
  } else if (header.kind() == Kind::TrueColour && header.pixelBits == 16) {
    // The top bit counts as alpha only when the descriptor declares exactly one alpha bit; 15-bit
    // pixels stay opaque.
    alpha = header.alphaBits() == 1;
  } else if (header.kind() == Kind::ColourMapped) {
    // One map entry that is not fully opaque is enough to choose RGBA for an expanded image.
    // Indexed output ignores this flag, as its palette carries alpha itself.
    alpha = std::any_of(map.begin(), map.end(), [](const Rgba& colour) { return colour[3] != 255; });
  }

  const PixelFormat format = outputFormat(header, alpha);
  Frame frame = Frame::allocate(header.width, header.height, format);
  if (format == PixelFormat::Indexed8) {
    // Fills the places before mapFirst with opaque black so that stored indexes can be kept
    // unchanged: with mapFirst 16, index 20 finds map entry 4 at palette place 20.
    frame.palette.assign(header.mapFirst, Rgba{0, 0, 0, 255});
    frame.palette.insert(frame.palette.end(), map.begin(), map.end());
  }
  const std::size_t outBytes = static_cast<std::size_t>(bytesPerPixel(format));
  for (std::size_t i = 0; i < std::size_t{header.width} * header.height; ++i) {
    const std::size_t storedX = i % header.width;
    const std::size_t storedY = i / header.width;
    const std::size_t x = header.rightToLeft() ? header.width - 1 - storedX : storedX;
    // Rows run bottom to top unless the descriptor says otherwise, so in an image 4 rows high the
    // first stored row lands at y = 3.
    const int y = static_cast<int>(header.topToBottom() ? storedY : header.height - 1 - storedY);
    const std::uint8_t* source = stored.data() + i * pixelBytes;
    std::uint8_t* target = frame.row(y) + x * outBytes;
    if (header.kind() == Kind::Gray) {
      // The stored bytes already match the output, one for Gray8 or a gray and alpha pair for
      // GrayAlpha8.
      std::copy(source, source + pixelBytes, target);
      continue;
    }
    Rgba colour{};
    if (header.kind() == Kind::ColourMapped) {
      const std::size_t index = pixelBytes == 1 ? source[0] : static_cast<std::size_t>(source[0] | source[1] << 8);
      // Must precede both uses of the index below. Testing against mapFirst first keeps the
      // unsigned subtraction from wrapping.
      if (index < header.mapFirst || index - header.mapFirst >= map.size()) reader.fail("colour index outside the map");
      if (format == PixelFormat::Indexed8) {
        // The narrowing loses nothing, because Indexed8 is chosen only for 8-bit indexes.
        target[0] = static_cast<std::uint8_t>(index);
        continue;
      }
      colour = map[index - header.mapFirst];
    } else {
      colour = readColour(source, header.pixelBits, alpha);
      if (!alpha) colour[3] = 255;
    }
    // Copies three or four bytes by output format, so Rgb8 leaves the alpha behind.
    std::copy(colour.begin(), colour.begin() + static_cast<std::ptrdiff_t>(outBytes), target);
  }
  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

}  // namespace imaging::codecs
