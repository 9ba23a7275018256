/*
 * Decodes the flattened picture of a PSD file into an image of one frame, together with its ICC
 * profile if there is one. decodePsd walks the file front to back: the header, three
 * length-prefixed sections, then the channel data, so the order of these reads must not change.
 * readPlanes returns one uncompressed buffer for each channel the picture needs, with samples
 * still big-endian. Composite takes over those buffers and interleaves them into pixels, turning
 * CMYK and Lab into RGB. extentPsd needs only the header.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/reader.h"

// The merged composite that Photoshop stores after the layers, which is what any viewer shows.
namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "PSD";
constexpr std::uint16_t kIccResource = 1039;

// The values are those of the file's mode field, so readHeader can cast the number once its switch
// has accepted it.
enum class Mode : std::uint16_t { Bitmap = 0, Gray = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Duotone = 8, Lab = 9 };

struct Header {
  int channels = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  Mode mode = Mode::Rgb;
};

Header readHeader(Reader& reader) {
  // The number is "8BPS" read as a big-endian integer, the same signature that sniffPsd looks for.
  if (reader.u32be() != 0x38425053) reader.fail("no signature");
  const std::uint16_t version = reader.u16be();
  if (version == 2) reader.fail("large document (PSB) files are not supported");
  if (version != 1) reader.fail("unknown version " + std::to_string(version));
  reader.skip(6);
  Header header;
  header.channels = reader.u16be();
  // The file stores the height before the width.
  const std::uint32_t height = reader.u32be();
  const std::uint32_t width = reader.u32be();
  header.depth = reader.u16be();
  const std::uint16_t mode = reader.u16be();
  if (header.channels < 1 || header.channels > 56) reader.fail(std::to_string(header.channels) + " channels");
  // Runs on the unsigned values, before they are narrowed to int below.
  checkPixelLimit(width, height, kFormat);
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  if (header.depth != 1 && header.depth != 8 && header.depth != 16 && header.depth != 32)
    reader.fail("unsupported depth " + std::to_string(header.depth));
  switch (mode) {
    case 0: case 1: case 2: case 3: case 4: case 8: case 9: header.mode = static_cast<Mode>(mode); break;
    case 7: reader.fail("multichannel images are not supported");
    default: reader.fail("unknown colour mode " + std::to_string(mode));
  }
  // Refuses a mismatch either way: a Bitmap document that is not 1 bit deep, and a 1-bit document
  // in another mode.
  if ((header.depth == 1) != (header.mode == Mode::Bitmap)) reader.fail("depth does not match the colour mode");
  // toFrame copies an indexed plane as it stands, one byte per pixel, so other depths cannot pass.
  if (header.mode == Mode::Indexed && header.depth != 8) reader.fail("indexed image deeper than 8 bits");
  // 32-bit documents go through Composite::floats, which copies channels without converting
  // colour; CMYK and Lab would need a conversion there.
  if (header.mode == Mode::Cmyk && header.depth == 32) reader.fail("32-bit CMYK is not supported");
  if (header.mode == Mode::Lab && header.depth == 32) reader.fail("32-bit Lab is not supported");
  return header;
}

// A big-endian 32-bit length followed by that many bytes. The reader ends up after the whole
// section, however much of it is later used.
Bytes section(Reader& reader) { return reader.take(reader.u32be()); }

std::vector<std::uint8_t> findIcc(Bytes resources) {
  Reader reader(resources, kFormat);
  // Twelve bytes is the smallest resource: signature 4, id 2, empty padded name 2, size 4. A
  // shorter tail is ignored.
  while (reader.remaining() >= 12) {
    if (reader.u32be() != 0x3842494d) break;  // "8BIM"
    const std::uint16_t id = reader.u16be();
    const std::uint8_t nameLength = reader.u8();
    // The length byte is already read, so an odd number of bytes must follow: length 3 skips 3,
    // length 4 skips 5, length 0 skips 1.
    reader.skip(nameLength | 1u);  // the Pascal name with its length byte is padded to an even size
    const std::uint32_t size = reader.u32be();
    const Bytes data = reader.take(size);
    if (id == kIccResource) return {data.begin(), data.end()};
    // Odd-sized data is followed by a padding byte, which may be absent after the last resource
    // without that being an error.
    if (size % 2 == 1 && reader.remaining() > 0) reader.skip(1);
  }
  return {};
}

// A negative layer count is how Photoshop says the first extra channel of the composite holds its transparency;
// otherwise extra channels are saved selections and must not hide the picture.
bool compositeHasTransparency(Bytes layerAndMask) {
  Reader reader(layerAndMask, kFormat);
  // The leading 32-bit value is the length of the layer information; zero means no layer count
  // follows. Otherwise the count is read as signed: the bytes FF FE are 65534 unsigned, hence -2,
  // and the answer is true.
  if (reader.remaining() < 6 || reader.u32be() == 0) return false;
  return static_cast<std::int16_t>(reader.u16be()) < 0;
}

// Besides being a count, the result is the index of the first extra channel, which is where
// Composite looks for alpha.
int colourChannels(Mode mode) {
  switch (mode) {
    case Mode::Rgb:
    case Mode::Lab: return 3;
    case Mode::Cmyk: return 4;
    default: return 1;
  }
}

// For a width of 10 this gives 2 bytes at depth 1, 10 at depth 8 and 20 at depth 16. readPlanes
// and sample() must agree on it, or rows would be read from the wrong offset.
std::size_t rowBytes(const Header& header) {
  return header.depth == 1 ? (static_cast<std::size_t>(header.width) + 7) / 8
                           : static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.depth / 8);
}

void unpackBits(Reader& reader, std::uint8_t* row, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    // The control byte is signed. From 0 to 127 it announces that many plus one literal bytes;
    // from -1 to -127 the next byte is repeated 1 - control times; -128 does nothing. So FE 07
    // writes 07 three times, as FE is -2.
    const auto control = static_cast<std::int8_t>(reader.u8());
    if (control == -128) continue;
    if (control >= 0) {
      const Bytes literal = reader.take(static_cast<std::size_t>(control) + 1);
      if (literal.size() > size - written) reader.fail("RLE run past the end of a row");
      std::memcpy(row + written, literal.data(), literal.size());
      written += literal.size();
    } else {
      const std::size_t count = static_cast<std::size_t>(1 - control);
      // Checked before writing, since a run may be as long as 128 bytes while the row has less
      // room left. Both branches keep written <= size, so the subtraction cannot wrap.
      if (count > size - written) reader.fail("RLE run past the end of a row");
      std::memset(row + written, reader.u8(), count);
      written += count;
    }
  }
}

// The planes of the channels the picture needs, each height × rowBytes; the rest are skipped.
std::vector<std::vector<std::uint8_t>> readPlanes(Reader& reader, const Header& header, int wanted) {
  // One compression value covers all channels. Their data follows channel by channel, not
  // interleaved by pixel.
  const std::uint16_t compression = reader.u16be();
  const std::size_t stride = rowBytes(header);
  const auto height = static_cast<std::size_t>(header.height);
  const std::uint64_t planeSize = std::uint64_t{stride} * height;
  std::vector<std::vector<std::uint8_t>> planes;
  if (compression == 0) {
    // Checked before the planes are copied. Channels after the wanted ones are left unread.
    if (reader.remaining() < planeSize * static_cast<std::uint64_t>(wanted)) reader.fail("image data shorter than the image");
    for (int channel = 0; channel < wanted; ++channel) {
      const Bytes plane = reader.take(planeSize);
      planes.emplace_back(plane.begin(), plane.end());
    }
    return planes;
  }
  if (compression != 1) reader.fail("unsupported compression " + std::to_string(compression));

  // The table has an entry for each row of every channel in the file, wanted or not, and must be
  // read whole to reach the row data: 4 channels of 100 rows make 400 entries, or 800 bytes.
  const std::size_t rows = height * static_cast<std::size_t>(header.channels);
  // Bounds the row count by the bytes present before a vector of that size is allocated.
  if (reader.remaining() / 2 < rows) reader.fail("row length table past the end of the file");
  std::vector<std::uint32_t> lengths(rows);
  std::uint64_t total = 0;
  for (std::uint32_t& length : lengths) {
    length = reader.u16be();
    // Two bytes of PackBits expand to at most 128, so a shorter row cannot fill the image.
    if (std::uint64_t{length} * 64 + 64 < stride) reader.fail("RLE row too short for the image");
    total += length;
  }
  if (total > reader.remaining()) reader.fail("RLE data past the end of the file");
  for (int channel = 0; channel < wanted; ++channel) {
    std::vector<std::uint8_t>& plane = planes.emplace_back(planeSize);
    for (std::size_t y = 0; y < height; ++y) {
      // Entries run through all rows of one channel before the next: with a height of 100, row 5
      // of channel 2 is entry 205.
      const std::uint32_t length = lengths[static_cast<std::size_t>(channel) * height + y];
      // A reader of its own confines each row to its stated length. The next row then starts where
      // the table says, even if this one filled up before using all its bytes.
      Reader row(reader.take(length), kFormat);
      unpackBits(row, plane.data() + y * stride, stride);
    }
  }
  return planes;
}

// CIE L*a*b* samples (L from 0 to the maximum, a and b centred on half of it) to sRGB, taking
// D65 for the white as common readers do, with no profile; colours outside sRGB are clipped.
std::array<std::uint32_t, 4> labToSrgb(std::uint32_t l, std::uint32_t a, std::uint32_t b, std::uint32_t alpha,
                                       std::uint32_t maxValue) {
  // Brings a and b to the 0 to 255 range, where 128 is neutral. At 16 bits the scale is 1/257, so
  // neutral is 32896.
  const double scale = 255.0 / maxValue;
  // Full lightness gives (100 + 16) / 116 = 1. With neutral a and b, fx and fz equal fy, and the
  // result is a gray.
  const double fy = (l * 100.0 / maxValue + 16) / 116;
  const double fx = fy + (a * scale - 128) / 500;
  const double fz = fy - (b * scale - 128) / 200;
  // A cube above 6/29 and a straight line below; the two pieces meet at that point, so dark
  // colours show no step.
  const auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  const double x = 0.95047 * inverse(fx);
  const double y = inverse(fy);
  const double z = 1.08883 * inverse(fz);
  const double linear[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
  std::array<std::uint32_t, 4> colour{0, 0, 0, alpha};
  for (int channel = 0; channel < 3; ++channel) {
    // The clamp has to precede the power, because a negative base with a fractional exponent
    // yields NaN.
    const double v = std::clamp(linear[channel], 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    colour[static_cast<std::size_t>(channel)] = static_cast<std::uint32_t>(std::lround(encoded * maxValue));
  }
  return colour;
}

// Expects the planes in file order, colour channels first, followed by the transparency plane when
// alpha is true. The header must be the one they were read with, since offsets are worked out from
// it.
class Composite {
 public:
  Composite(const Header& header, std::vector<std::vector<std::uint8_t>> planes, bool alpha)
      : header_(header), planes_(std::move(planes)), alpha_(alpha) {}

  Frame toFrame(const std::vector<Rgba>& palette) const {
    // Must come first: sample() and rgba() handle integer samples up to 16 bits only.
    if (header_.depth == 32) return floats();
    const PixelFormat format = outputFormat();
    Frame frame = Frame::allocate(header_.width, header_.height, format);
    if (format == PixelFormat::Indexed8) {
      frame.palette = palette;
      // Relies on both buffers having the same layout, one byte per pixel with no padding between
      // rows.
      std::memcpy(frame.pixels.data(), planes_[0].data(), frame.pixels.size());
      return frame;
    }
    // Depth 1 shares the 255 maximum, because sample() already turns its bits into 0 or 255.
    const std::uint32_t maxValue = header_.depth == 16 ? 65535 : 255;
    const int channels = channelCount(format);
    for (int y = 0; y < header_.height; ++y) {
      std::uint8_t* out = frame.row(y);
      for (int x = 0; x < header_.width; ++x) {
        const std::array<std::uint32_t, 4> colour = rgba(x, y, maxValue);
        for (int channel = 0; channel < channels; ++channel) {
          // rgba() always returns four values with alpha last, so the second channel of a gray and
          // alpha pixel comes from index 3, not 1.
          const std::uint32_t value = colour[static_cast<std::size_t>(channels == 2 && channel == 1 ? 3 : channel)];
          if (header_.depth == 16) {
            const auto wide = static_cast<std::uint16_t>(value);
            // sample() has assembled the value from big-endian bytes; the copy writes it in the
            // machine's own order.
            std::memcpy(out, &wide, 2);
            out += 2;
          } else {
            *out++ = static_cast<std::uint8_t>(value);
          }
        }
      }
    }
    return frame;
  }

 private:
  bool gray() const { return colourChannels(header_.mode) == 1; }

  PixelFormat outputFormat() const {
    if (header_.mode == Mode::Indexed) return PixelFormat::Indexed8;
    // At 16 bits gray with alpha is widened to Rgba16, and so is colour without alpha, which
    // rgba() makes opaque.
    if (header_.depth == 16) return gray() && !alpha_ ? PixelFormat::Gray16 : PixelFormat::Rgba16;
    if (gray()) return alpha_ ? PixelFormat::GrayAlpha8 : PixelFormat::Gray8;
    return alpha_ ? PixelFormat::Rgba8 : PixelFormat::Rgb8;
  }

  // Returns 0 to 65535 at depth 16 and 0 to 255 otherwise. Bits are taken from the top down: at
  // depth 1, x = 9 is bit 6 of the row's second byte.
  std::uint32_t sample(int channel, int x, int y) const {
    const std::uint8_t* row = planes_[static_cast<std::size_t>(channel)].data() + static_cast<std::size_t>(y) * rowBytes(header_);
    switch (header_.depth) {
      case 1: return (row[x / 8] >> (7 - x % 8) & 1u) ? 0 : 255;  // a set bit is black
      case 16: return static_cast<std::uint32_t>(row[2 * x] << 8 | row[2 * x + 1]);
      default: return row[x];
    }
  }

  std::array<std::uint32_t, 4> rgba(int x, int y, std::uint32_t maxValue) const {
    const std::uint32_t alpha = alpha_ ? sample(colourChannels(header_.mode), x, y) : maxValue;
    if (gray()) {
      const std::uint32_t level = sample(0, x, y);
      return {level, level, level, alpha};
    }
    if (header_.mode == Mode::Rgb) return {sample(0, x, y), sample(1, x, y), sample(2, x, y), alpha};
    if (header_.mode == Mode::Lab) return labToSrgb(sample(0, x, y), sample(1, x, y), sample(2, x, y), alpha, maxValue);
    // Photoshop stores CMYK inverted (the maximum is no ink); a plain multiply is enough without a colour profile.
    const std::uint32_t black = sample(3, x, y);
    // Each ink is multiplied by black and rounded: cyan 200 and black 128 at 8 bits give (25600 +
    // 127) / 255 = 100 for red.
    std::array<std::uint32_t, 4> colour{};
    for (int channel = 0; channel < 3; ++channel)
      colour[static_cast<std::size_t>(channel)] =
          static_cast<std::uint32_t>((std::uint64_t{sample(channel, x, y)} * black + maxValue / 2) / maxValue);
    colour[3] = alpha;
    return colour;
  }

  float floatSample(int channel, int x, int y) const {
    const std::uint8_t* bytes = planes_[static_cast<std::size_t>(channel)].data() +
                                (static_cast<std::size_t>(y) * static_cast<std::size_t>(header_.width) + static_cast<std::size_t>(x)) * 4;
    // The shifts put the big-endian bytes in order by value, so the result does not depend on the
    // machine's byte order.
    return std::bit_cast<float>(static_cast<std::uint32_t>(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]));
  }

  // 32-bit documents hold linear light, which is what the float format carries.
  Frame floats() const {
    Frame frame = Frame::allocate(header_.width, header_.height, PixelFormat::RgbaF32);
    const int colours = colourChannels(header_.mode);
    for (int y = 0; y < header_.height; ++y) {
      auto* out = reinterpret_cast<float*>(frame.row(y));
      for (int x = 0; x < header_.width; ++x, out += 4) {
        // With a single colour channel, plane 0 is repeated into red, green and blue.
        for (int channel = 0; channel < 3; ++channel) out[channel] = floatSample(colours == 1 ? 0 : channel, x, y);
        out[3] = alpha_ ? floatSample(colours, x, y) : 1.0f;
      }
    }
    return frame;
  }

  Header header_;
  std::vector<std::vector<std::uint8_t>> planes_;
  bool alpha_;
};

// The table is stored by component, 256 reds, then 256 greens, then 256 blues: entry 5 is made of
// bytes 5, 261 and 517. Bytes after the first 768 are ignored.
std::vector<Rgba> readPalette(Reader& reader, Bytes colourModeData) {
  if (colourModeData.size() < 768) reader.fail("indexed image without a 256-colour table");
  std::vector<Rgba> palette(256);
  for (std::size_t i = 0; i < 256; ++i)
    palette[i] = {colourModeData[i], colourModeData[256 + i], colourModeData[512 + i], 255};
  return palette;
}

}  // namespace

bool sniffPsd(Bytes bytes) { return startsWith(bytes, "8BPS"); }

// The composite is the one picture decoded.
std::optional<Extent> extentPsd(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Header header = readHeader(reader);
  return Extent{{header.width, header.height}, 1};
}

std::optional<Image> decodePsd(Bytes bytes) {
  Reader reader(bytes, kFormat);
  const Header header = readHeader(reader);
  // These three calls have to stay in file order. The last one leaves the reader at the
  // compression field that readPlanes reads first.
  const Bytes colourModeData = section(reader);
  const Bytes resources = section(reader);
  const Bytes layerAndMask = section(reader);

  const int colours = colourChannels(header.mode);
  // Together with the test for an extra channel below, this keeps the number of planes asked for
  // within the file's channel count, as readPlanes needs when it indexes its length table.
  if (header.channels < colours) reader.fail("fewer channels than the colour mode needs");
  // An RGB file with four channels and a layer count of 2 is read as three planes and comes out
  // opaque; with a count of -2 the fourth plane becomes alpha.
  const bool alpha = header.channels > colours && header.mode != Mode::Indexed && header.mode != Mode::Bitmap &&
                     compositeHasTransparency(layerAndMask);
  const std::vector<Rgba> palette = header.mode == Mode::Indexed ? readPalette(reader, colourModeData) : std::vector<Rgba>{};
  const Composite composite(header, readPlanes(reader, header, colours + (alpha ? 1 : 0)), alpha);

  Image image;
  image.frames.push_back(composite.toFrame(palette));
  image.icc = findIcc(resources);
  return image;
}

}  // namespace imaging::codecs
