#include "texture/pvrtc.h"

#include <algorithm>
#include <array>

namespace imaging::pvrtc {

namespace {

// Colours are kept at 5 bits per channel and 4 bits of alpha until after the bilinear upscale.
struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;
};

int widen(int value, int bits) {  // repeat the top bits to reach 5 bits
  return value << (5 - bits) | value >> (2 * bits - 5);
}

// Colour B sits in the top 16 bits of the colour word: opaque RGB555 or translucent ARGB3444.
Colour colourB(std::uint32_t word) {
  if (word & 0x80000000u)
    return {static_cast<int>(word >> 26 & 31), static_cast<int>(word >> 21 & 31), static_cast<int>(word >> 16 & 31), 15};
  return {widen(word >> 24 & 15, 4), widen(word >> 20 & 15, 4), widen(word >> 16 & 15, 4),
          static_cast<int>(word >> 28 & 7) << 1};
}

// Colour A sits in bits 1-15: opaque RGB554 or translucent ARGB3443.
Colour colourA(std::uint32_t word) {
  if (word & 0x8000u)
    return {static_cast<int>(word >> 10 & 31), static_cast<int>(word >> 5 & 31), widen(word >> 1 & 15, 4), 15};
  return {widen(word >> 8 & 15, 4), widen(word >> 4 & 15, 4), widen(word >> 1 & 7, 3), static_cast<int>(word >> 12 & 7) << 1};
}

// Blocks are stored in Morton order, y in the lower bit; the longer side's extra bits come last.
std::size_t twiddle(std::size_t x, std::size_t y, std::size_t blocksX, std::size_t blocksY) {
  const std::size_t shorter = std::min(blocksX, blocksY);
  std::size_t index = 0;
  int shift = 0;
  for (std::size_t bit = 1; bit < shorter; bit <<= 1, ++shift) {
    if (y & bit) index |= std::size_t{1} << (2 * shift);
    if (x & bit) index |= std::size_t{1} << (2 * shift + 1);
  }
  const std::size_t rest = (blocksY < blocksX ? x : y) >> shift;
  return index | rest << (2 * shift);
}

struct Geometry {
  int blockWidth;
  int blockHeight;
  int blocksX;
  int blocksY;
  int width() const { return blockWidth * blocksX; }
  int height() const { return blockHeight * blocksY; }
};

Geometry geometry(int width, int height, BitsPerPixel bitsPerPixel) {
  const int blockWidth = bitsPerPixel == BitsPerPixel::Two ? 8 : 4;
  // Fewer than two blocks a side cannot be upscaled between neighbours, so the format pads to two.
  return {blockWidth, 4, std::max(width / blockWidth, 2), std::max(height / 4, 2)};
}

constexpr std::array<int, 4> kWeights = {0, 3, 5, 8};  // modulation codes in eighths of colour B
constexpr int kPunchThrough = 16;                      // flags a weight whose pixel is transparent

// Per pixel of the padded image, the weight of colour B in eighths (plus kPunchThrough for a transparent pixel).
class Modulation {
 public:
  Modulation(const Geometry& geometry, const std::vector<std::array<std::uint32_t, 2>>& blocks, BitsPerPixel bitsPerPixel)
      : geometry_(geometry), twoBits_(bitsPerPixel == BitsPerPixel::Two), values_(size()), modes_(size()) {
    for (int by = 0; by < geometry.blocksY; ++by)
      for (int bx = 0; bx < geometry.blocksX; ++bx) {
        const auto& block = blocks[static_cast<std::size_t>(by * geometry.blocksX + bx)];
        if (twoBits_) unpackTwo(bx, by, block[0], block[1] & 1);
        else unpackFour(bx, by, block[0], block[1] & 1);
      }
  }

  int weight(int x, int y) const {
    const std::size_t at = index(x, y);
    switch (modes_[at]) {
      case Mode::Stored: return twoBits_ ? codeWeight(x, y) : values_[at];
      case Mode::Both:
        return (codeWeight(x, y - 1) + codeWeight(x, y + 1) + codeWeight(x - 1, y) + codeWeight(x + 1, y) + 2) / 4;
      case Mode::Horizontal: return (codeWeight(x - 1, y) + codeWeight(x + 1, y) + 1) / 2;
      case Mode::Vertical: return (codeWeight(x, y - 1) + codeWeight(x, y + 1) + 1) / 2;
    }
    return 0;
  }

 private:
  // How a pixel that the 2 bpp interpolated mode leaves out takes its weight from its neighbours.
  enum class Mode : std::uint8_t { Stored, Both, Horizontal, Vertical };

  std::size_t size() const { return static_cast<std::size_t>(geometry_.width()) * static_cast<std::size_t>(geometry_.height()); }
  std::size_t index(int x, int y) const {
    const int w = geometry_.width();
    const int h = geometry_.height();
    x = (x % w + w) % w;  // the texture wraps
    y = (y % h + h) % h;
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
  }
  // At 2 bpp values hold codes into kWeights, so that neighbours can average them.
  int codeWeight(int x, int y) const { return kWeights[values_[index(x, y)] & 3u]; }

  void store(int x, int y, int value, Mode mode) {
    values_[index(x, y)] = static_cast<std::uint8_t>(value);
    modes_[index(x, y)] = mode;
  }

  // Two bits a pixel. With the punch-through flag the middle codes both mean half, one of them transparent.
  void unpackFour(int bx, int by, std::uint32_t bits, bool punchThrough) {
    constexpr std::array<int, 4> kPunchWeights = {0, 4, 4 + kPunchThrough, 8};
    const std::array<int, 4>& weights = punchThrough ? kPunchWeights : kWeights;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x, bits >>= 2) store(bx * 4 + x, by * 4 + y, weights[bits & 3u], Mode::Stored);
  }

  // Either one bit a pixel, or two bits for every other pixel in a checkerboard with the rest interpolated.
  void unpackTwo(int bx, int by, std::uint32_t bits, bool interpolated) {
    const int left = bx * 8;
    const int top = by * 4;
    if (!interpolated) {
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x, bits >>= 1) store(left + x, top + y, (bits & 1) ? 3 : 0, Mode::Stored);
      return;
    }
    Mode mode = Mode::Both;
    if (bits & 1) {
      // The first code's low bit says the neighbours lie on one axis, the centre pixel's low bit which
      // one; that pixel's high bit then stands for both of its bits, as the first pixel's does.
      mode = (bits & 1u << 20) ? Mode::Vertical : Mode::Horizontal;
      bits = (bits & 1u << 21) ? bits | 1u << 20 : bits & ~(1u << 20);
    }
    bits = (bits & 2) ? bits | 1u : bits & ~1u;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        if (((x ^ y) & 1) == 0) {
          store(left + x, top + y, static_cast<int>(bits & 3), Mode::Stored);
          bits >>= 2;
        } else {
          store(left + x, top + y, 0, mode);
        }
      }
  }

  Geometry geometry_;
  bool twoBits_;
  std::vector<std::uint8_t> values_;
  std::vector<Mode> modes_;
};

}  // namespace

std::size_t dataSize(int width, int height, BitsPerPixel bitsPerPixel) {
  const Geometry shape = geometry(width, height, bitsPerPixel);
  return static_cast<std::size_t>(shape.blocksX) * static_cast<std::size_t>(shape.blocksY) * 8;
}

std::vector<std::uint8_t> decompress(Bytes data, int width, int height, BitsPerPixel bitsPerPixel) {
  const Geometry shape = geometry(width, height, bitsPerPixel);
  const auto blocksX = static_cast<std::size_t>(shape.blocksX);
  const auto blocksY = static_cast<std::size_t>(shape.blocksY);
  std::vector<std::array<std::uint32_t, 2>> blocks(blocksX * blocksY);
  std::vector<std::array<Colour, 2>> colours(blocks.size());
  for (std::size_t by = 0; by < blocksY; ++by)
    for (std::size_t bx = 0; bx < blocksX; ++bx) {
      const std::uint8_t* word = data.data() + twiddle(bx, by, blocksX, blocksY) * 8;
      const auto read = [](const std::uint8_t* bytes) {
        return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | std::uint32_t{bytes[3]} << 24;
      };
      blocks[by * blocksX + bx] = {read(word), read(word + 4)};
      colours[by * blocksX + bx] = {colourA(read(word + 4)), colourB(read(word + 4))};
    }
  const Modulation modulation(shape, blocks, bitsPerPixel);

  // Weights of the four nearest block centres sum to the block area; shifts turn that sum into 8 bits
  // exactly as repeating the top bits of a 5-bit (or 4-bit alpha) value would.
  const int area = shape.blockWidth * shape.blockHeight;
  const int colourShift = area == 16 ? 1 : 2;
  const auto to8 = [&](int sum, std::size_t channel) {
    return channel == 3 ? (sum >> (colourShift - 1)) + (sum >> (colourShift + 3)) : (sum >> colourShift) + (sum >> (colourShift + 5));
  };

  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    const int shiftedY = (y - shape.blockHeight / 2 + shape.height()) % shape.height();
    const int by0 = shiftedY / shape.blockHeight;
    const int by1 = (by0 + 1) % shape.blocksY;
    const int fy = shiftedY % shape.blockHeight;
    for (int x = 0; x < width; ++x) {
      const int shiftedX = (x - shape.blockWidth / 2 + shape.width()) % shape.width();
      const int bx0 = shiftedX / shape.blockWidth;
      const int bx1 = (bx0 + 1) % shape.blocksX;
      const int fx = shiftedX % shape.blockWidth;
      const std::array<std::pair<int, int>, 4> corners = {
          std::pair{by0 * shape.blocksX + bx0, (shape.blockWidth - fx) * (shape.blockHeight - fy)},
          std::pair{by0 * shape.blocksX + bx1, fx * (shape.blockHeight - fy)},
          std::pair{by1 * shape.blocksX + bx0, (shape.blockWidth - fx) * fy},
          std::pair{by1 * shape.blocksX + bx1, fx * fy}};
      std::array<std::array<int, 4>, 2> upscaled{};
      for (const auto& [block, weight] : corners)
        for (std::size_t which = 0; which < 2; ++which) {
          const Colour& colour = colours[static_cast<std::size_t>(block)][which];
          upscaled[which][0] += colour.red * weight;
          upscaled[which][1] += colour.green * weight;
          upscaled[which][2] += colour.blue * weight;
          upscaled[which][3] += colour.alpha * weight;
        }
      int weight = modulation.weight(x, y);
      const bool transparent = weight >= kPunchThrough;
      if (transparent) weight -= kPunchThrough;
      std::uint8_t* out = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
      for (std::size_t channel = 0; channel < 4; ++channel) {
        const int a = to8(upscaled[0][channel], channel);
        const int b = to8(upscaled[1][channel], channel);
        out[channel] = static_cast<std::uint8_t>((a * (8 - weight) + b * weight) / 8);
      }
      if (transparent) out[3] = 0;
    }
  }
  return pixels;
}

}  // namespace imaging::pvrtc
