/*
 * Turns a BMP held in memory into an image of one frame, or reads just its size. readHeader brings
 * the different header layouts into one Header, which the later steps use instead of the file's
 * own fields. decodeBmp then checks depth, compression and size before it allocates a frame, and
 * hands the pixel data to one of two row loops or to RunLengthDecoder. The Reader's position is
 * shared between the steps: readHeader leaves it at the palette, so readPalette has to run before
 * the seek to pixelOffset. Embedded JPEG or PNG data goes to the decoder of that format.
 */
#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "codecs/reader.h"

namespace imaging::codecs {

namespace {

constexpr const char* kFormat = "BMP";
constexpr std::uint32_t kFileHeaderSize = 14;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitfields = 6,
  kRle24 = 100,  // the OS/2 header's 4, renumbered so it cannot be taken for BI_JPEG
};

struct Header {
  std::uint32_t pixelOffset = 0;
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top first
  std::uint16_t bitCount = 0;
  std::uint32_t compression = kRgb;
  // Zero stands for a full palette of 2^bitCount entries.
  std::uint32_t coloursUsed = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  // Set only when the compression asks for bit fields; without it decodeBmp fills in default masks
  // for 16 and 32 bits.
  bool hasMasks = false;
  // 3 bytes after a 12-byte header, otherwise 4, of which readPalette ignores the last.
  std::size_t paletteEntrySize = 4;
};

bool isOs2(std::uint32_t headerSize) { return headerSize == 12 || headerSize == 16 || headerSize == 64; }

Header readHeader(Reader& reader) {
  Header header;
  reader.skip(10);
  header.pixelOffset = reader.u32le();
  header.headerSize = reader.u32le();
  const std::uint32_t size = header.headerSize;
  if (size == 12) {
    header.width = reader.u16le();
    // Width is unsigned in this header but height is signed, so a negative height means top first
    // here too.
    header.height = static_cast<std::int16_t>(reader.u16le());
    reader.skip(2);  // planes
    header.bitCount = reader.u16le();
    header.paletteEntrySize = 3;
    return header;
  }
  if (size != 16 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
    reader.fail("unknown header size " + std::to_string(size));
  header.width = static_cast<std::int32_t>(reader.u32le());
  header.height = static_cast<std::int32_t>(reader.u32le());
  reader.skip(2);  // planes
  header.bitCount = reader.u16le();
  // What this short header leaves out keeps its defaults: uncompressed, a full palette, 4-byte
  // entries.
  if (size == 16) return header;
  header.compression = reader.u32le();
  // These headers number their compressions differently, so 3 and 4 are dealt with before they can
  // be taken for bit fields or JPEG.
  if (isOs2(size)) {
    if (header.compression == 3) reader.fail("OS/2 Huffman compression is not supported");
    if (header.compression == 4) header.compression = kRle24;
  }
  reader.skip(12);  // image size, resolution
  header.coloursUsed = reader.u32le();
  reader.skip(4);  // important colours
  const bool bitfields = header.compression == kBitfields || header.compression == kAlphaBitfields;
  if (size >= 52 && !isOs2(size)) {
    // Version 3 and later headers hold the masks themselves.
    const int count = size >= 56 ? 4 : 3;
    // A 52-byte header stops after blue, which leaves the alpha mask at 0.
    for (int i = 0; i < count; ++i) header.masks[i] = reader.u32le();
    header.hasMasks = bitfields;
    // outputFormat takes a non-zero alpha mask as a sign of alpha, so one that the compression
    // does not use is cleared.
    if (!bitfields) header.masks[3] = 0;
  } else if (size == 40 && bitfields) {
    // A 40-byte header has no room for masks; they follow it, ahead of the palette.
    const int count = header.compression == kAlphaBitfields ? 4 : 3;
    for (int i = 0; i < count; ++i) header.masks[i] = reader.u32le();
    header.hasMasks = true;
  }
  // Steps over header fields that were not read and over masks behind a 40-byte header. With three
  // such masks the palette starts at 14 + 40 + 12 = 66.
  reader.seek(kFileHeaderSize + size + (size == 40 && bitfields ? (header.compression == kAlphaBitfields ? 16 : 12) : 0));
  return header;
}

std::vector<Rgba> readPalette(Reader& reader, const Header& header) {
  // Deeper files may carry a palette as well; it stays unread, and the later seek to pixelOffset
  // passes it.
  if (header.bitCount > 8) return {};
  const std::uint32_t full = 1u << header.bitCount;
  const std::uint64_t declared = header.coloursUsed == 0 ? full : header.coloursUsed;
  // More entries than the depth can index are allowed if they are really there; only the first are used.
  if (declared * header.paletteEntrySize > reader.remaining()) reader.fail("palette larger than the file");
  std::vector<Rgba> palette;
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(declared, full); ++i) {
    const Bytes entry = reader.take(header.paletteEntrySize);
    // Entries are stored blue first. A fourth byte is not taken as alpha, so the colours come out
    // opaque.
    palette.push_back({entry[2], entry[1], entry[0], 255});
  }
  return palette;
}

// The image row that the n-th stored row becomes.
int imageRow(int storedRow, int height, bool topDown) { return topDown ? storedRow : height - 1 - storedRow; }

// Bytes from one stored row to the next, rounded up to a multiple of 4. Five pixels of 24 bits are
// 120 bits: (120 + 31) / 32 = 4 units, so 16 bytes for 15 of data.
std::size_t storedStride(std::uint64_t width, int bitCount) { return static_cast<std::size_t>((width * bitCount + 31) / 32 * 4); }

// ---- uncompressed rows --------------------------------------------------------------------------

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  // The largest value the channel can hold, in 64 bits because a mask of all 32 bits needs 1 << 32
  // on the way.
  std::uint64_t maximum = 0;

  // Mask 0x03e0 gives shift 5, then 0x1f with a bit width of 5, so maximum is 31. A zero mask
  // leaves maximum at 0, which is why the call operator returns before dividing.
  explicit Channel(std::uint32_t channelMask) : mask(channelMask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    maximum = (std::uint64_t{1} << std::bit_width(mask >> shift)) - 1;
  }
  // Scales the channel to 0..255, rounding to nearest: 16 out of 31 becomes (4080 + 15) / 31 =
  // 132, and 31 becomes 255.
  std::uint8_t operator()(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
  }
};

// Unpacks 1, 2, 4 or 8 bits per pixel into one index byte each. The data has to hold stride ×
// height bytes, which decodeBmp ensures by taking exactly that many.
void decodeIndexedRows(Bytes data, const Header& header, bool topDown, Frame& frame) {
  const std::size_t stride = storedStride(static_cast<std::uint64_t>(frame.width), header.bitCount);
  const int bits = header.bitCount;
  const unsigned mask = (1u << bits) - 1;
  for (int stored = 0; stored < frame.height; ++stored) {
    const std::uint8_t* in = data.data() + static_cast<std::size_t>(stored) * stride;
    std::uint8_t* out = frame.row(imageRow(stored, frame.height, topDown));
    for (int x = 0; x < frame.width; ++x) {
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
      // shifted by 8 - 4 - 4 = 0, so its low half.
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      out[x] = static_cast<std::uint8_t>(in[bit / 8] >> (8 - bits - bit % 8) & mask);
    }
  }
}

void decodeTrueColourRows(Bytes data, const Header& header, bool topDown, Frame& frame) {
  const std::size_t stride = storedStride(static_cast<std::uint64_t>(frame.width), header.bitCount);
  const int pixelBytes = header.bitCount / 8;
  const Channel red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]), alpha(header.masks[3]);
  const int channels = channelCount(frame.format);
  for (int stored = 0; stored < frame.height; ++stored) {
    const std::uint8_t* in = data.data() + static_cast<std::size_t>(stored) * stride;
    std::uint8_t* out = frame.row(imageRow(stored, frame.height, topDown));
    for (int x = 0; x < frame.width; ++x, in += pixelBytes, out += channels) {
      // 24-bit pixels have a fixed blue, green, red order and no masks; their frame is Rgb8, so
      // three bytes are the whole pixel.
      if (header.bitCount == 24) {
        out[0] = in[2], out[1] = in[1], out[2] = in[0];
        continue;
      }
      std::uint32_t pixel = 0;
      // Puts the little-endian bytes together from the last down: 1f 7c becomes 0x7c1f, which the
      // default 16-bit masks split into red 31, green 0, blue 31.
      for (int i = pixelBytes - 1; i >= 0; --i) pixel = pixel << 8 | in[i];
      out[0] = red(pixel), out[1] = green(pixel), out[2] = blue(pixel);
      if (channels == 4) out[3] = alpha(pixel);
    }
  }
}

// ---- run-length encoded rows --------------------------------------------------------------------

// Pixels the runs skip (by delta, end of line or an early end) are left transparent.
class RunLengthDecoder {
 public:
  // Prefills an indexed frame with skippedIndex, so that completePalette can find the pixels no
  // run wrote. The reader, header and frame are kept by reference and have to outlive the decoder.
  RunLengthDecoder(Reader& reader, const Header& header, bool topDown, Frame& frame, std::uint8_t skippedIndex)
      : reader_(reader), header_(header), topDown_(topDown), frame_(frame) {
    if (frame.format == PixelFormat::Indexed8) std::fill(frame.pixels.begin(), frame.pixels.end(), skippedIndex);
  }

  // Reads byte pairs. A non-zero count repeats the value; after a zero count the value is a
  // command: 0 ends the row, 1 ends the image, 2 moves the position, and 3 or more announces that
  // many literal pixels. Data that stops without an end mark is accepted.
  void run() {
    while (reader_.remaining() >= 2) {
      const std::uint8_t count = reader_.u8();
      const std::uint8_t value = reader_.u8();
      if (count > 0) {
        repeat(count, value);
      } else if (value == 0) {
        x_ = 0;
        ++row_;
      } else if (value == 1) {
        return;
      } else if (value == 2) {
        // A move is not checked here: it may leave the image, and fails in pixelAt only if a pixel
        // is then written there.
        x_ += reader_.u8();
        row_ += reader_.u8();
      } else {
        literal(value);
      }
    }
  }

 private:
  // Returns the current pixel's address and steps one to the right. Runs do not wrap: x_ may rest
  // at the width after a full row, but another pixel there fails until an end of row or a move
  // changes the position.
  std::uint8_t* pixelAt() {
    if (row_ >= static_cast<std::uint64_t>(frame_.height)) reader_.fail("RLE data past the last row");
    if (x_ >= static_cast<std::uint64_t>(frame_.width)) reader_.fail("RLE run past end of row");
    const int y = imageRow(static_cast<int>(row_), frame_.height, topDown_);
    return frame_.row(y) + x_++ * static_cast<std::size_t>(bytesPerPixel(frame_.format));
  }

  void putIndex(std::uint8_t index) { *pixelAt() = index; }

  void putColour(Bytes bgr) {
    std::uint8_t* out = pixelAt();
    out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0], out[3] = 255;
  }

  void repeat(unsigned count, std::uint8_t value) {
    if (header_.compression == kRle24) {
      // The value byte is blue; a brace list is evaluated left to right, so green is read before
      // red.
      const std::uint8_t bgr[3] = {value, reader_.u8(), reader_.u8()};
      for (unsigned i = 0; i < count; ++i) putColour(bgr);
    } else if (header_.compression == kRle4) {
      // The two halves of the byte alternate, high half first: count 5 with 0x12 gives 1, 2, 1, 2,
      // 1.
      for (unsigned i = 0; i < count; ++i) putIndex(i % 2 == 0 ? value >> 4 : value & 15);
    } else {
      for (unsigned i = 0; i < count; ++i) putIndex(value);
    }
  }

  // Copies count pixels stored one by one. Five pixels take 3 bytes in RLE4, 5 in RLE8 and 15 in
  // RLE24, each followed by one padding byte, which may be absent at the very end of the data.
  void literal(unsigned count) {
    std::size_t bytes = 0;
    if (header_.compression == kRle24) {
      bytes = count * 3;
      const Bytes data = reader_.take(bytes);
      for (unsigned i = 0; i < count; ++i) putColour(data.subspan(i * 3, 3));
    } else if (header_.compression == kRle4) {
      bytes = (count + 1) / 2;
      const Bytes data = reader_.take(bytes);
      for (unsigned i = 0; i < count; ++i) putIndex(i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 15);
    } else {
      bytes = count;
      const Bytes data = reader_.take(bytes);
      for (unsigned i = 0; i < count; ++i) putIndex(data[i]);
    }
    if (bytes % 2 != 0 && reader_.remaining() > 0) reader_.skip(1);  // runs end on a 16-bit boundary
  }

  Reader& reader_;
  const Header& header_;
  bool topDown_;
  Frame& frame_;
  std::uint64_t x_ = 0;
  std::uint64_t row_ = 0;
};

// Ties each compression to the depths its decoder can unpack, which also bounds the shifts in
// readPalette and decodeIndexedRows. Embedded JPEG and PNG have to be handed on before this, as
// the default case refuses them.
void checkSupported(Reader& reader, const Header& header) {
  const std::uint16_t bits = header.bitCount;
  switch (header.compression) {
    case kRgb:
      if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        reader.fail("unsupported bit count " + std::to_string(bits));
      return;
    case kRle8:
      if (bits != 8) reader.fail("RLE8 needs 8 bits per pixel");
      return;
    case kRle4:
      if (bits != 4) reader.fail("RLE4 needs 4 bits per pixel");
      return;
    case kRle24:
      if (bits != 24) reader.fail("RLE24 needs 24 bits per pixel");
      return;
    case kBitfields:
    case kAlphaBitfields:
      if (bits != 16 && bits != 32) reader.fail("bit fields need 16 or 32 bits per pixel");
      if ((header.masks[0] | header.masks[1] | header.masks[2]) == 0) reader.fail("bit fields without masks");
      return;
    default:
      reader.fail("unsupported compression " + std::to_string(header.compression));
  }
}

// Needs the final masks. RLE24 gets an alpha channel although its pixels are opaque, so that
// skipped ones can be told apart.
PixelFormat outputFormat(const Header& header) {
  if (header.bitCount <= 8) return PixelFormat::Indexed8;
  if (header.compression == kRle24 || header.masks[3] != 0) return PixelFormat::Rgba8;
  return PixelFormat::Rgb8;
}

// Indices past the palette show black, as most readers do; pixels runs skipped are transparent.
void completePalette(Frame& frame, std::size_t transparentIndex) {
  // The frame must have pixels, since the maximum is dereferenced; decodeBmp has refused empty
  // sizes by then.
  const std::uint8_t highest = *std::max_element(frame.pixels.begin(), frame.pixels.end());
  // The transparent entry is added only if its index is the next free one and is in use. With 16
  // colours that is index 16, and the palette grows to 17.
  if (transparentIndex == frame.palette.size() && transparentIndex < 256 &&
      std::find(frame.pixels.begin(), frame.pixels.end(), transparentIndex) != frame.pixels.end())
    frame.palette.push_back({0, 0, 0, 0});
  while (frame.palette.size() <= highest) frame.palette.push_back({0, 0, 0, 255});
}

}  // namespace

bool sniffBmp(Bytes bytes) { return startsWith(bytes, "BM"); }

// Checks neither depth, compression nor pixel limit, so a size from here does not promise that
// decodeBmp succeeds.
std::optional<Size> probeBmp(Bytes head) {
  Reader reader(head, kFormat);
  const Header header = readHeader(reader);
  if (header.compression == kJpeg || header.compression == kPng) {
    // The size comes from the embedded image, not from this header. Clamping the offset keeps
    // subspan within bounds and yields empty data for an offset past the end.
    const Bytes embedded = head.subspan(std::min<std::size_t>(header.pixelOffset, head.size()));
    return header.compression == kPng ? probePng(embedded) : probeJpeg(embedded);
  }
  if (header.width <= 0 || header.width > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  // The lowest 32-bit height is refused because its negation, 2147483648, does not fit an int.
  if (header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  return Size{static_cast<int>(header.width), static_cast<int>(header.height < 0 ? -header.height : header.height)};
}

// Palette files (1 to 8 bits, also RLE) stay palette-indexed; others become Rgb8, or Rgba8 when
// an alpha mask is declared. A 32-bit file without masks has no alpha, as in most readers.
std::optional<Image> decodeBmp(Bytes bytes) {
  Reader reader(bytes, kFormat);
  Header header = readHeader(reader);
  if (header.width <= 0) reader.fail("width " + std::to_string(header.width) + " is not positive");
  if (header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min()) reader.fail("invalid height");
  const bool topDown = header.height < 0;
  const std::int64_t height = topDown ? -header.height : header.height;
  if (header.compression == kJpeg || header.compression == kPng) {
    const Bytes embedded = bytes.subspan(std::min<std::size_t>(header.pixelOffset, bytes.size()));
    return header.compression == kPng ? decodePng(embedded) : decodeJpeg(embedded);
  }
  checkSupported(reader, header);
  checkPixelLimit(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(height), kFormat);
  // Default layouts: five bits per colour at 16 bits, with the top bit unused, and eight bits per
  // colour at 32.
  if (!header.hasMasks && (header.bitCount == 16 || header.bitCount == 32)) {
    const bool sixteen = header.bitCount == 16;
    header.masks[0] = sixteen ? 0x7c00 : 0xff0000;
    header.masks[1] = sixteen ? 0x03e0 : 0x00ff00;
    header.masks[2] = sixteen ? 0x001f : 0x0000ff;
    header.masks[3] = 0;
  }
  const std::vector<Rgba> palette = readPalette(reader, header);
  if (header.bitCount <= 8 && palette.empty()) reader.fail("palette without entries");

  const int width = static_cast<int>(header.width);
  const int rows = static_cast<int>(height);
  const bool runLength = header.compression == kRle4 || header.compression == kRle8 || header.compression == kRle24;
  const std::uint64_t dataSize =
      runLength ? 0 : static_cast<std::uint64_t>(storedStride(static_cast<std::uint64_t>(width), header.bitCount)) * rows;
  // The offset is tested first so that the unsigned subtraction cannot wrap. Run-length data has
  // no size known in advance, so only its start is checked.
  if (header.pixelOffset > bytes.size() || dataSize > bytes.size() - header.pixelOffset)
    reader.fail("pixel data past the end of the file");

  Frame frame = Frame::allocate(width, rows, outputFormat(header));
  frame.palette = palette;
  reader.seek(header.pixelOffset);
  // The first index past the palette marks skipped pixels. A palette of 256 entries leaves none
  // free, so they then take index 255 and its colour.
  const std::size_t transparentIndex = std::min<std::size_t>(palette.size(), 255);
  if (runLength)
    RunLengthDecoder(reader, header, topDown, frame, static_cast<std::uint8_t>(transparentIndex)).run();
  else if (header.bitCount <= 8)
    decodeIndexedRows(reader.take(dataSize), header, topDown, frame);
  else
    decodeTrueColourRows(reader.take(dataSize), header, topDown, frame);
  // No index byte can be 256, so passing it turns the transparent entry off for uncompressed
  // files.
  if (frame.format == PixelFormat::Indexed8) completePalette(frame, runLength ? transparentIndex : 256);

  Image image;
  image.frames.push_back(std::move(frame));
  return image;
}

}  // namespace imaging::codecs
