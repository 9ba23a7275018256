/*
 * Decodes the PNM family, types 1 to 7, into an image of one frame. After the signature check,
 * checkedHeader reads and checks the size, depth and maximum value; decodePnm then steps over the
 * whitespace before raw samples, compares the bytes left with the least the picture needs, and has
 * readPixels pull the samples in file order. Tokens and SampleSource refer to the same Reader, so
 * its position is shared state and the steps cannot be reordered. extentPnm stops after the
 * header.
 */
#include <cstring>
#include <string>

#include "codecs/decoders.h"
#include "codecs/reader.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "PNM";

bool isSpace(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f'; }
bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// Header and plain-text samples: whitespace-separated tokens, "#" comments up to the end of the line.
class Tokens {
 public:
  explicit Tokens(Reader& reader) : reader_(reader) {}

  void skipSpaceAndComments() {
    while (reader_.remaining() > 0) {
      const std::uint8_t next = reader_.all()[reader_.position()];
      if (next == '#') {
        // The newline is consumed along with the comment, and a comment cut short by the end of
        // the data ends both loops.
        while (reader_.remaining() > 0 && reader_.u8() != '\n') {}
      } else if (isSpace(next)) {
        reader_.skip(1);
      } else {
        return;
      }
    }
  }

  // A comment is recognised only before a word, so a "#" inside one is kept as text. The 64-byte
  // cap bounds the string when the data has no whitespace.
  std::string word() {
    skipSpaceAndComments();
    std::string text;
    while (reader_.remaining() > 0 && !isSpace(reader_.all()[reader_.position()]) && text.size() < 64)
      text.push_back(static_cast<char>(reader_.u8()));
    if (text.empty()) reader_.fail("truncated header");
    return text;
  }

  // A decimal number no larger than limit; signs and other characters are refused.
  std::uint32_t number(std::uint32_t limit, const char* what) {
    skipSpaceAndComments();
    if (reader_.remaining() == 0) reader_.fail("truncated data");
    // 64 bits are enough: the value is at most a 32-bit limit before each step, so ten times it
    // plus a digit cannot wrap. With a limit of 255, "256" goes 2, 25, 256 and is refused at the
    // third digit.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (reader_.remaining() > 0 && isDigit(reader_.all()[reader_.position()])) {
      value = value * 10 + (reader_.u8() - '0');
      if (value > limit) reader_.fail(std::string(what) + " out of range");
      ++digits;
    }
    // The loop stops at the first character that is not a digit, so "-5" arrives here with no
    // digits, while "12x" yields 12 and leaves the "x" unread.
    if (digits == 0) reader_.fail(std::string("expected a number for ") + what);
    return static_cast<std::uint32_t>(value);
  }

  // One plain bitmap sample: a single "0" or "1", with or without separating whitespace.
  std::uint32_t bit() {
    // Exactly one digit is taken, so "0110" gives four samples where number() would read it as
    // 110.
    skipSpaceAndComments();
    const std::uint8_t digit = reader_.u8();
    if (digit != '0' && digit != '1') reader_.fail("bitmap sample is not 0 or 1");
    return digit - '0';
  }

 private:
  Reader& reader_;
};

enum class Encoding { Plain, Raw };

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Stays 1 for types 1 and 4, whose header has no such field.
  std::uint32_t maxValue = 1;
  int depth = 1;  // samples per pixel
  bool hasAlpha = false;
  bool bitmap = false;  // 1 is black, the reverse of the other types
  Encoding encoding = Encoding::Raw;
};

Header readClassicHeader(Tokens& tokens, char type) {
  Header header;
  // The type is the digit character itself: '1' to '3' are plain and '4' to '6' raw. Type '7' is
  // read by readArbitraryMapHeader instead.
  header.encoding = type <= '3' ? Encoding::Plain : Encoding::Raw;
  header.bitmap = type == '1' || type == '4';
  header.depth = type == '3' || type == '6' ? 3 : 1;
  header.width = tokens.number(UINT32_MAX, "width");
  header.height = tokens.number(UINT32_MAX, "height");
  if (!header.bitmap) header.maxValue = tokens.number(65535, "maxval");
  return header;
}

Header readArbitraryMapHeader(Tokens& tokens, Reader& reader) {
  Header header;
  // Fields may come in any order up to ENDHDR, and a repeated one replaces the earlier value.
  // Encoding keeps its default, Raw. The limit of 4 on DEPTH matters beyond this function, as
  // readPixels holds a pixel's samples in an array of four.
  std::string tupleType;
  for (;;) {
    const std::string key = tokens.word();
    if (key == "ENDHDR") break;
    if (key == "WIDTH") header.width = tokens.number(UINT32_MAX, "width");
    else if (key == "HEIGHT") header.height = tokens.number(UINT32_MAX, "height");
    else if (key == "DEPTH") header.depth = static_cast<int>(tokens.number(4, "depth"));
    else if (key == "MAXVAL") header.maxValue = tokens.number(65535, "maxval");
    else if (key == "TUPLTYPE") tupleType = tokens.word();
    else reader.fail("unknown header field " + key);
  }
  if (header.depth == 0) reader.fail("depth 0");
  // Alpha follows from the depth alone: with two or four samples the last one is alpha, whatever
  // the tuple type says.
  header.hasAlpha = header.depth == 2 || header.depth == 4;
  header.bitmap = tupleType.starts_with("BLACKANDWHITE");
  // A black-and-white map stores 0 for black, unlike P1/P4.
  if (header.bitmap && header.maxValue != 1) reader.fail("black-and-white map with maxval above 1");
  return header;
}

// A maximum of 255 still fits 8-bit output; from 256 on the output is 16-bit. There, anything but
// plain gray becomes Rgba16, even three-sample colour, whose alpha readPixels fills in.
PixelFormat outputFormat(const Header& header) {
  const bool wide = header.maxValue > 255;
  if (header.depth <= 2 && !header.hasAlpha) return wide ? PixelFormat::Gray16 : PixelFormat::Gray8;
  if (wide) return PixelFormat::Rgba16;
  switch (header.depth) {
    case 2: return PixelFormat::GrayAlpha8;
    case 3: return PixelFormat::Rgb8;
    default: return PixelFormat::Rgba8;
  }
}

// Fewest bytes the pixel data can take, so that a short file is refused before anything is allocated.
std::uint64_t minimumDataBytes(const Header& header, char type) {
  const std::uint64_t samples = std::uint64_t{header.width} * header.height * static_cast<std::uint64_t>(header.depth);
  // Rows are rounded up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
  if (type == '4') return (header.width + std::uint64_t{7}) / 8 * header.height;
  if (type == '1') return samples;                // digits may run together
  // The last sample needs no separator, so three samples such as "1 2 3" take 5 bytes.
  if (header.encoding == Encoding::Plain) return samples * 2 - 1;  // a digit and a separator each
  return samples * (header.maxValue > 255 ? 2 : 1);
}

class SampleSource {
 public:
  SampleSource(Reader& reader, Tokens& tokens, const Header& header, char type)
      : reader_(reader), tokens_(tokens), header_(header), type_(type) {}

  std::uint32_t next() {
    std::uint32_t value = 0;
    if (type_ == '1') {
      value = tokens_.bit();
    } else if (header_.encoding == Encoding::Plain) {
      value = tokens_.number(header_.maxValue, "sample");
    } else if (header_.maxValue > 255) {
      value = reader_.u16be();
    } else {
      value = reader_.u8();
    }
    // Raw samples can exceed the maximum, such as a byte of 200 under a maximum of 100. The
    // scaling in storeSample needs value <= maxValue to stay in range.
    if (value > header_.maxValue) reader_.fail("sample above maxval");
    return value;
  }

  // Raw bitmaps pack eight pixels a byte, each row starting on a new byte.
  std::uint32_t nextBit(std::uint32_t x) {
    // Call with x rising from 0 in each row, as a byte is fetched only when x is a multiple of 8
    // and then kept in packed_. A row of width 10 fetches at x = 0 and x = 8, and the low six bits
    // of the second byte go unused.
    if (x % 8 == 0) packed_ = reader_.u8();
    return (packed_ >> (7 - x % 8)) & 1u;
  }

 private:
  Reader& reader_;
  Tokens& tokens_;
  const Header& header_;
  char type_;
  std::uint8_t packed_ = 0;
};

void storeSample(std::uint8_t* pixel, int channel, std::uint32_t value, const Header& header, PixelFormat format) {
  if (format == PixelFormat::Gray16 || format == PixelFormat::Rgba16) {
    // Rounds to nearest: 512 of 1023 gives (33553920 + 511) / 1023 = 32800. With a maximum of
    // 65535 the value is unchanged. The result is stored in the machine's own byte order.
    const auto wide = static_cast<std::uint16_t>((value * 65535ull + header.maxValue / 2) / header.maxValue);
    std::memcpy(pixel + channel * 2, &wide, 2);
  } else {
    pixel[channel] = scaleTo8(value, header.maxValue);
  }
}

Frame readPixels(Reader& reader, Tokens& tokens, const Header& header, char type) {
  const PixelFormat format = outputFormat(header);
  Frame frame = Frame::allocate(static_cast<int>(header.width), static_cast<int>(header.height), format);
  SampleSource samples(reader, tokens, header, type);
  const int outputChannels = channelCount(format);
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* pixel = frame.row(y);
    for (std::uint32_t x = 0; x < header.width; ++x, pixel += bytesPerPixel(format)) {
      if (header.bitmap) {
        // Only type 4 packs its bits; types 1 and 7 spend a separate sample on each pixel.
        const std::uint32_t bit = type == '4' ? samples.nextBit(x) : samples.next();
        const bool black = type == '7' ? bit == 0 : bit == 1;
        pixel[0] = black ? 0 : 255;
        if (header.hasAlpha) pixel[1] = scaleTo8(samples.next(), 1);
        continue;
      }
      // The fourth value starts at the maximum, so three-sample colour written as Rgba16 comes out
      // opaque.
      std::uint32_t values[4] = {0, 0, 0, header.maxValue};
      for (int channel = 0; channel < header.depth; ++channel) values[channel] = samples.next();
      if (header.depth <= 2 && outputChannels == 4) {
        // Gray with alpha at 16 bits has no format of its own: spread the gray over red, green and blue.
        values[3] = header.hasAlpha ? values[1] : header.maxValue;
        // Must come after values[3] is set, because it overwrites the alpha held in values[1].
        // Gray 300 with alpha 65535 becomes 300, 300, 300, 65535.
        values[1] = values[2] = values[0];
      }
      for (int channel = 0; channel < outputChannels; ++channel) storeSample(pixel, channel, values[channel], header, format);
    }
  }
  return frame;
}

Header checkedHeader(Reader& reader, Tokens& tokens, char type) {
  reader.skip(2);
  const Header header = type == '7' ? readArbitraryMapHeader(tokens, reader) : readClassicHeader(tokens, type);
  // The maximum is the divisor when samples are scaled, so zero has to be refused before any pixel
  // is read.
  if (header.maxValue == 0) reader.fail("maxval 0");
  checkPixelLimit(header.width, header.height, kFormat);
  return header;
}

}  // namespace

// The whitespace after the digit is part of the test, which keeps out text that merely begins with
// "P" and a digit.
bool sniffPnm(Bytes bytes) {
  return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' && isSpace(bytes[2]);
}

std::optional<Extent> extentPnm(Bytes bytes) {
  if (!sniffPnm(bytes)) throw DecodeError("invalid PNM: no signature");
  Reader reader(bytes, kFormat);
  Tokens tokens(reader);
  const Header header = checkedHeader(reader, tokens, static_cast<char>(bytes[1]));
  return Extent{{static_cast<int>(header.width), static_cast<int>(header.height)}, 1};
}

std::optional<Image> decodePnm(Bytes bytes) {
  if (!sniffPnm(bytes)) throw DecodeError("invalid PNM: no signature");
  Reader reader(bytes, kFormat);
  Tokens tokens(reader);
  const char type = static_cast<char>(bytes[1]);
  const Header header = checkedHeader(reader, tokens, type);
  // Exactly one whitespace byte separates the header from raw samples; plain samples skip their own.
  if (header.encoding == Encoding::Raw && type != '7') {
    // Skipping more than one byte would eat pixels, since a raw sample may itself have the value
    // of a space or newline.
    if (!isSpace(reader.u8())) reader.fail("no whitespace after the header");
  } else if (type == '7') {
    while (reader.remaining() > 0 && reader.all()[reader.position()] != '\n') reader.skip(1);
    // Steps over the newline that ended the loop, so that the first sample is the byte after the
    // ENDHDR line.
    reader.skip(1);
  }
  if (reader.remaining() < minimumDataBytes(header, type)) reader.fail("pixel data shorter than the image");
  Image image;
  image.frames.push_back(readPixels(reader, tokens, header, type));
  return image;
}

}  // namespace imaging::codecs
