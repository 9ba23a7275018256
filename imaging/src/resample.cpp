/*
 * Resizes pictures with a cubic kernel in two passes: a source row is resampled horizontally, then
 * kept in a ring of recent rows from which finished target rows are summed vertically. resize
 * takes an image frame by frame through resizeFrame, which copies nearest pixels for palette
 * frames and sends the others to resampleRows. That function splits the target rows into bands,
 * each with its own resampler and thread. A resampler has to be given the rows of sourceRows() in
 * order, horizontal() before addRow(). The SSE2 and plain loops share rows between them, so both
 * must give the same bytes.
 */
#include "imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Without this macro the plain loops do all the work, so each SSE2 member and call has to stay
// behind it.
#define IMAGING_RESAMPLE_SSE2 1
#endif

#include "exif.h"
#include "pixel_convert.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// Catmull-Rom: Keys' cubic convolution with a = -0.5, reaching two source pixels either side.
constexpr double kCubicSupport = 2.0;

// The curve is 1 at 0 and 0 at whole distances, and dips below zero between 1 and 2: cubic(0.5) is
// 0.5625 and cubic(1.5) is -0.0625. Halfway between pixels the four taps thus add up to 2 *
// (0.5625 - 0.0625) = 1. The negative part is why sums can leave the range of their inputs.
double cubic(double x) {
  constexpr double a = -0.5;
  x = std::abs(x);
  if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1.0;
  if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * a;
  return 0.0;
}

// 8-bit samples are weighed in fixed point with 22 fraction bits: a sum of 255 times weights whose
// magnitudes add up to less than 2 stays below 2^31, with room for the rounding half.
constexpr int kPrecisionBits = 22;

// Sums start at half a unit (kStart), so the shift in finish rounds to the nearest instead of
// down. Rounding the weights leaves their sum slightly off 2^22: with 5 taps by 2.5 at most, or
// about 638 for samples of 255, far below the half of 2,097,152, so a flat area keeps its value.
// The clamp catches overshoot from negative weights.
struct FixedPoint {
  using Sample = std::uint8_t;
  using Weight = std::int32_t;
  static constexpr Weight kStart = Weight{1} << (kPrecisionBits - 1);
  static Weight weight(double w) { return static_cast<Weight>(std::lround(w * (1 << kPrecisionBits))); }
  static Sample finish(Weight sum) { return static_cast<Sample>(std::clamp(sum >> kPrecisionBits, 0, 255)); }
};

// 16-bit and float samples are kept as float, which holds 16-bit values without loss, and summed
// in double, so that weights adding up to one give a flat float area back bit for bit.
struct RealValued {
  using Sample = float;
  using Weight = double;
  static constexpr Weight kStart = 0.0;
  static Weight weight(double w) { return w; }
  // Not clamped here: overshoot is dealt with, where the format needs it, in Layout::store.
  static Sample finish(Weight sum) { return static_cast<Sample>(sum); }
};

// Which source pixels make each target pixel along one axis, and with what weight. The kernel
// widens with the reduction factor so that every source pixel contributes; weights add up to one
// per target pixel, so flat areas stay exactly flat.
template <typename Weight>
struct Axis {
  // Target pixel t has its weights from t * taps on, of which the leading count[t] are in use, for
  // the source pixels from first[t] on. Windows differ in length because they are cut at the
  // picture's edges.
  int taps = 0;  // room per target pixel in `weights`
  std::vector<int> first;
  std::vector<int> count;
  std::vector<Weight> weights;
};

// Reducing 8 pixels to 4 gives scale 2, support 4 and 9 taps. Target pixel 1 then has its centre
// at 3, so its window runs from 0 (3 - 4 + 0.5 truncated) up to 7 (3 + 4 + 0.5 truncated), which
// is 7 source pixels.
template <typename Arithmetic>
Axis<typename Arithmetic::Weight> cubicAxis(int sourceSize, int targetSize) {
  const double scale = static_cast<double>(sourceSize) / targetSize;
  // When enlarging, the kernel keeps its natural width; narrowing it with the scale would leave
  // target pixels with too few source pixels to interpolate between.
  const double filterScale = std::max(scale, 1.0);
  const double support = kCubicSupport * filterScale;
  Axis<typename Arithmetic::Weight> axis;
  axis.taps = static_cast<int>(std::ceil(support)) * 2 + 1;
  axis.first.resize(targetSize);
  axis.count.resize(targetSize);
  axis.weights.resize(static_cast<std::size_t>(targetSize) * axis.taps);
  std::vector<double> real(axis.taps);
  for (int out = 0; out < targetSize; ++out) {
    const double center = (out + 0.5) * scale;
    const int first = std::max(static_cast<int>(center - support + 0.5), 0);
    const int end = std::min(static_cast<int>(center + support + 0.5), sourceSize);
    const int count = std::clamp(end - first, 0, axis.taps);
    double total = 0.0;
    // The distance runs from the centre of the source pixel (first + i + 0.5) to the target
    // pixel's centre, in units of the widened kernel. Dividing by the total below makes up for the
    // taps cut off at the edges and for sampling the curve at discrete points; the check for zero
    // avoids dividing by nothing.
    for (int i = 0; i < count; ++i) total += real[i] = cubic((first + i - center + 0.5) / filterScale);
    for (int i = 0; i < count; ++i)
      axis.weights[static_cast<std::size_t>(out) * axis.taps + i] = Arithmetic::weight(total != 0.0 ? real[i] / total : 0.0);
    axis.first[out] = first;
    axis.count[out] = count;
  }
  return axis;
}

#if defined(IMAGING_RESAMPLE_SSE2)
// SSE2 multiplies only 16-bit numbers, in pairs. Each fixed-point weight is split as
// high * 2^11 + low, both parts fit 16 bits, and the two partial sums are exact, so the result is
// bit for bit the plain fixed-point one. Taps go two at a time: one 32-bit lane per channel.
constexpr int kLowWeightBits = 11;

// Pair p of target pixel t is at t * pairs + p in both vectors, the even tap in the lower 16 bits
// and the odd one in the upper.
struct PairedWeights {
  int pairs = 0;                    // per target pixel
  std::vector<std::int32_t> high;  // two taps' high parts, as 16-bit halves of one lane
  std::vector<std::int32_t> low;
};

PairedWeights pairWeights(const Axis<std::int32_t>& axis) {
  PairedWeights paired;
  paired.pairs = (axis.taps + 1) / 2;
  const std::size_t targetSize = axis.first.size();
  // Zeros let the halves be merged in with |=, and leave a weight of zero for the missing second
  // tap of an odd count.
  paired.high.assign(targetSize * paired.pairs, 0);
  paired.low.assign(targetSize * paired.pairs, 0);
  for (std::size_t out = 0; out < targetSize; ++out)
    for (int k = 0; k < axis.count[out]; ++k) {
      const std::int32_t weight = axis.weights[out * axis.taps + k];
      const int shift = k % 2 == 0 ? 0 : 16;
      const std::size_t at = out * paired.pairs + k / 2;
      const auto lane = [shift](std::int32_t part) {
        // Going through 16 unsigned bits drops the sign extension of a negative part, which would
        // otherwise overwrite the other tap's half of the lane.
        const auto bits = static_cast<std::uint32_t>(static_cast<std::uint16_t>(part));
        return static_cast<std::int32_t>(bits << shift);
      };
      // The right shift rounds down, so the split also holds for negative weights: -5 becomes high
      // -1 and low 2043, and -1 * 2048 + 2043 = -5.
      paired.high[at] |= lane(weight >> kLowWeightBits);
      paired.low[at] |= lane(weight & ((1 << kLowWeightBits) - 1));
    }
  return paired;
}

// Four bytes from `bytes` as the low lanes of a vector of 16-bit numbers.
__m128i loadFourWide(const std::uint8_t* bytes) {
  std::int32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(value), _mm_setzero_si128());
}

// One target pixel of an RGB8 row; reads one byte past the last tap's pixel.
void rgbPixel(const std::uint8_t* pixel, const std::int32_t* high, const std::int32_t* low, int pairs,
              std::uint8_t* out) {
  __m128i sumHigh = _mm_setzero_si128();
  __m128i sumLow = _mm_setzero_si128();
  for (int pair = 0; pair < pairs; ++pair, pixel += 6) {
    // Interleaving puts the same channel of two neighbouring pixels side by side, so that one madd
    // weighs both and adds them into that channel's lane. The fourth lane holds bytes of following
    // pixels and is dropped when three bytes are copied out.
    const __m128i taps = _mm_unpacklo_epi16(loadFourWide(pixel), loadFourWide(pixel + 3));
    sumHigh = _mm_add_epi32(sumHigh, _mm_madd_epi16(taps, _mm_set1_epi32(high[pair])));
    sumLow = _mm_add_epi32(sumLow, _mm_madd_epi16(taps, _mm_set1_epi32(low[pair])));
  }
  __m128i sum = _mm_add_epi32(_mm_slli_epi32(sumHigh, kLowWeightBits), sumLow);
  sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(FixedPoint::kStart)), kPrecisionBits);
  // The two saturating packs clamp to 0..255, as FixedPoint::finish does.
  const std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, sum), sum));
  std::memcpy(out, &packed, 3);
}

// The leading samples of a target row from the source rows `rows` (two per weight pair), sixteen
// at a time; returns how many were made.
std::size_t verticalSamples(const std::uint8_t* const* rows, const std::int32_t* high, const std::int32_t* low,
                            int pairs, std::size_t samples, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t done = 0;
  // A remainder of fewer than 16 samples is left to the caller: of 100 samples, 96 are made here
  // and emit sums the last 4 itself.
  for (; done + 16 <= samples; done += 16) {
    __m128i sumHigh[4] = {zero, zero, zero, zero};
    __m128i sumLow[4] = {zero, zero, zero, zero};
    for (int pair = 0; pair < pairs; ++pair) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * pair] + done));
      const __m128i second =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * pair + 1] + done));
      const __m128i weightHigh = _mm_set1_epi32(high[pair]);
      const __m128i weightLow = _mm_set1_epi32(low[pair]);
      // Bytes of the two rows alternate, so once widened to 16 bits each sample sits next to the
      // one below it and a madd applies both row weights.
      const __m128i interleaved[2] = {_mm_unpacklo_epi8(first, second), _mm_unpackhi_epi8(first, second)};
      for (int half = 0; half < 2; ++half) {
        const __m128i wide[2] = {_mm_unpacklo_epi8(interleaved[half], zero),
                                 _mm_unpackhi_epi8(interleaved[half], zero)};
        for (int quarter = 0; quarter < 2; ++quarter) {
          // half * 2 + quarter numbers the sums in sample order: 0 holds samples 0 to 3, 1 holds 4
          // to 7, and so on. The packs further down rely on this order to put the bytes back in
          // place.
          __m128i& high4 = sumHigh[2 * half + quarter];
          __m128i& low4 = sumLow[2 * half + quarter];
          high4 = _mm_add_epi32(high4, _mm_madd_epi16(wide[quarter], weightHigh));
          low4 = _mm_add_epi32(low4, _mm_madd_epi16(wide[quarter], weightLow));
        }
      }
    }
    __m128i finished[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
      const __m128i sum = _mm_add_epi32(_mm_slli_epi32(sumHigh[quarter], kLowWeightBits), sumLow[quarter]);
      finished[quarter] =
          _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(FixedPoint::kStart)), kPrecisionBits);
    }
    const __m128i bytes =
        _mm_packus_epi16(_mm_packs_epi32(finished[0], finished[1]), _mm_packs_epi32(finished[2], finished[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), bytes);
  }
  return done;
}
#endif

// Goes through memcpy because rows are plain bytes, with no promise of alignment for T.
template <typename T>
T readSample(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <typename T>
void writeSample(std::uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof value);
}

// How a pixel format is stored and weighed. Colours are weighed premultiplied by alpha, so a
// transparent pixel lends no colour to its neighbours.
template <int ChannelCount, typename Stored, bool WithAlpha>
struct Layout {
  static constexpr int kChannels = ChannelCount;
  static constexpr bool kAlpha = WithAlpha;
  static constexpr bool kEightBit = std::is_same_v<Stored, std::uint8_t>;
  using Arithmetic = std::conditional_t<kEightBit, FixedPoint, RealValued>;
  using Sample = typename Arithmetic::Sample;
  // The stored value of full alpha: 16-bit samples keep their 0 to 65535 scale as floats, while
  // float samples have 1.0 as opaque.
  static constexpr float kOpaque = std::is_same_v<Stored, std::uint16_t> ? 65535.0f : 1.0f;

  // Turns stored samples into working ones, with alpha as the last channel left as it is. An 8-bit
  // colour of 200 at alpha 128 becomes 25600 / 255, rounded to 100. A colour at alpha 0 becomes 0,
  // so what it stored is lost from here on.
  static void load(const std::uint8_t* in, Sample* out, int width) {
    for (int x = 0; x < width; ++x, in += kChannels * sizeof(Stored), out += kChannels) {
      if constexpr (kEightBit) {
        const unsigned alpha = kAlpha ? in[kChannels - 1] : 255u;
        for (int c = 0; c < kChannels; ++c) out[c] = kAlpha && c < kChannels - 1 ? divideBy255(in[c] * alpha) : in[c];
      } else {
        const float alpha = kAlpha ? readSample<Stored>(in + (kChannels - 1) * sizeof(Stored)) / kOpaque : 1.0f;
        for (int c = 0; c < kChannels; ++c) {
          const float value = static_cast<float>(readSample<Stored>(in + c * sizeof(Stored)));
          out[c] = kAlpha && c < kChannels - 1 ? value * alpha : value;
        }
      }
    }
  }

  // Undoes load once both passes are done, dividing colours by the resampled alpha. In 8 bits the
  // way there and back can lose a step: 200 at alpha 128 was loaded as 100 and returns as 25500 /
  // 128 = 199.
  static void store(const Sample* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, in += kChannels, out += kChannels * sizeof(Stored)) {
      if constexpr (kEightBit) {
        const unsigned alpha = kAlpha ? in[kChannels - 1] : 255u;
        for (int c = 0; c < kChannels; ++c) {
          const bool colour = kAlpha && c < kChannels - 1 && alpha != 255;
          // Overshoot can leave a colour above its alpha, so the quotient is capped at 255; alpha
          // 0 is handled apart because it cannot be divided by.
          out[c] = !colour ? in[c] : alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, 255u * in[c] / alpha));
        }
      } else {
        // Alpha is clamped before it divides, since negative weights can push it out of range.
        // Float colours are then written unclamped and may lie outside 0 to 1, whereas 16-bit ones
        // are clamped to fit their type.
        const float alpha = kAlpha ? std::clamp(in[kChannels - 1], 0.0f, kOpaque) : kOpaque;
        for (int c = 0; c < kChannels; ++c) {
          float value = in[c];
          if (kAlpha && c < kChannels - 1) value = alpha > 0.0f ? value * (kOpaque / alpha) : 0.0f;
          if (kAlpha && c == kChannels - 1) value = alpha;
          if constexpr (std::is_same_v<Stored, std::uint16_t>)
            writeSample(out + c * sizeof(Stored), static_cast<Stored>(std::lround(std::clamp(value, 0.0f, kOpaque))));
          else
            writeSample(out + c * sizeof(Stored), value);
        }
      }
    }
  }
};

// Resamples one band of target rows. horizontal() only reads the members and writes to the
// caller's buffer, while addRow() moves the state on: received_ counts source rows in, emitted_
// counts target rows out, and ring_ holds the rows in between. An axis whose size does not change
// gets no weights and is passed through by load or store.
template <typename Format>
class CubicResampler final : public RowResampler {
  using Arithmetic = typename Format::Arithmetic;
  using Sample = typename Arithmetic::Sample;
  using Weight = typename Arithmetic::Weight;
  static constexpr int kChannels = Format::kChannels;

 public:
  CubicResampler(Size source, Size target, RowRange targetRows)
      : source_(source), target_(target), band_(targetRows), sourceRows_(targetRows) {
    if (source.width != target.width) horizontal_ = cubicAxis<Arithmetic>(source.width, target.width);
#if defined(IMAGING_RESAMPLE_SSE2)
    if constexpr (kPairedRgb)
      if (source.width != target.width) paired_ = pairWeights(horizontal_);
#endif
    if (source.height != target.height) {
      vertical_ = cubicAxis<Arithmetic>(source.height, target.height);
      ring_.resize(static_cast<std::size_t>(vertical_.taps) * rowSamples());
      sums_.resize(rowSamples());
#if defined(IMAGING_RESAMPLE_SSE2)
      if constexpr (Format::kEightBit) {
        pairedVertical_ = pairWeights(vertical_);
        tapRows_.resize(static_cast<std::size_t>(vertical_.taps) + 1);
      }
#endif
      // The band must hold at least one row. Windows move down with the target row, so the first
      // row's start and the last row's end cover the whole band: for 8 rows reduced to 4, target
      // rows 2 and 3 need source rows 1 to 7.
      const int last = band_.end - 1;
      sourceRows_ = {vertical_.first[band_.first], vertical_.first[last] + vertical_.count[last]};
    }
    unpremultiplied_.resize(rowSamples());
    // Both counters hold absolute row numbers, not offsets into the band, so they can index the
    // vertical axis directly.
    received_ = sourceRows_.first;
    emitted_ = band_.first;
  }

  RowRange sourceRows() const override { return sourceRows_; }

  std::size_t intermediateRowBytes() const override { return rowSamples() * sizeof(Sample); }

  void horizontal(const std::uint8_t* sourceRow, std::uint8_t* intermediate) const override {
    auto* out = reinterpret_cast<Sample*>(intermediate);
    if (source_.width == target_.width) {
      Format::load(sourceRow, out, source_.width);
      return;
    }
    // One buffer per thread saves an allocation per row and lets several threads call this const
    // method at once.
    thread_local std::vector<Sample> loaded;
    const Sample* in = reinterpret_cast<const Sample*>(sourceRow);
    // Opaque 8-bit rows are already in working form and are read in place; the others have to be
    // premultiplied or widened to float first, so the cast pointer above is not used for them.
    if (Format::kAlpha || !Format::kEightBit) {
      loaded.resize(static_cast<std::size_t>(source_.width) * kChannels);
      Format::load(sourceRow, loaded.data(), source_.width);
      in = loaded.data();
    }
    for (int x = 0; x < target_.width; ++x, out += kChannels) {
#if defined(IMAGING_RESAMPLE_SSE2)
      if constexpr (kPairedRgb) {
        const int pairs = (horizontal_.count[x] + 1) / 2;
        // rgbPixel reads whole pairs and one byte more, so a further pixel must follow in the row.
        // With width 8, first 1 and count 7, the 4 pairs would reach 1 + 8 = 9, and the plain loop
        // takes over; with width 100 and first 40, 48 is below 100 and the fast path runs.
        if (horizontal_.first[x] + 2 * pairs < source_.width) {
          const std::size_t at = static_cast<std::size_t>(x) * paired_.pairs;
          rgbPixel(in + static_cast<std::size_t>(horizontal_.first[x]) * kChannels, &paired_.high[at],
                   &paired_.low[at], pairs, out);
          continue;
        }
      }
#endif
      horizontalPixel(in, x, out);
    }
  }

  // Takes the next source row and writes the target rows it completes, which may be none or
  // several. The target may be just a window of the full height: row r goes to its row r -
  // targetOrigin.
  void addRow(const std::uint8_t* intermediate, Frame& target, int targetOrigin) override {
    const auto* in = reinterpret_cast<const Sample*>(intermediate);
    const int row = received_++;
    if (source_.height == target_.height) {
      Format::store(in, keptRow(target, row - targetOrigin), target_.width);
      return;
    }
    // This overwrites the row that came `taps` rows earlier. No pending target row still needs it,
    // since a window spans at most `taps` rows and is emitted as soon as its last row is in.
    std::copy_n(in, rowSamples(), ringRow(row));
    // A loop, because enlarging finishes several rows at once: from 4 rows to 8, the third source
    // row completes target rows 1 and 2, and the fourth completes 3 to 7.
    while (emitted_ < band_.end && vertical_.first[emitted_] + vertical_.count[emitted_] <= received_)
      emit(target, targetOrigin);
  }

  // Target rows before this one are final and will not be written again.
  int targetRowsEnd() const override { return source_.height == target_.height ? received_ : emitted_; }

 private:
#if defined(IMAGING_RESAMPLE_SSE2)
  static constexpr bool kPairedRgb = Format::kEightBit && kChannels == 3;
#endif

  void horizontalPixel(const Sample* in, int x, Sample* out) const {
    const Weight* weights = &horizontal_.weights[static_cast<std::size_t>(x) * horizontal_.taps];
    const Sample* pixel = in + static_cast<std::size_t>(horizontal_.first[x]) * kChannels;
    Weight sums[kChannels];
    // The sums start with the rounding half in fixed point, the same one that rgbPixel adds at its
    // end, so both paths round alike.
    std::fill_n(sums, kChannels, Arithmetic::kStart);
    for (int k = 0, count = horizontal_.count[x]; k < count; ++k, pixel += kChannels)
      for (int c = 0; c < kChannels; ++c) sums[c] += pixel[c] * weights[k];
    for (int c = 0; c < kChannels; ++c) out[c] = Arithmetic::finish(sums[c]);
  }

  // A window too small for the rows a source row completes would be written past.
  static std::uint8_t* keptRow(Frame& target, int row) {
    if (row < 0 || row >= target.height) throw std::logic_error("resampler: target row outside the rows kept");
    return target.row(row);
  }

  std::size_t rowSamples() const { return static_cast<std::size_t>(target_.width) * kChannels; }
  // Source row r lives in slot r % taps: with 9 taps, row 9 replaces row 0.
  Sample* ringRow(int row) { return ring_.data() + static_cast<std::size_t>(row % vertical_.taps) * rowSamples(); }

  // Weighs the ring rows of the next target row. SSE2 finishes the leading samples of 8-bit
  // formats and sets start past them; the plain loops below do the rest, or all samples when start
  // is 0.
  void emit(Frame& target, int targetOrigin) {
    const int out = emitted_++;
    const std::size_t samples = rowSamples();
    std::size_t start = 0;
#if defined(IMAGING_RESAMPLE_SSE2)
    if constexpr (Format::kEightBit) {
      const int count = vertical_.count[out];
      for (int k = 0; k < count; ++k) tapRows_[k] = ringRow(vertical_.first[out] + k);
      tapRows_[count] = tapRows_[0];  // an odd count's last pair weighs a row by zero
      const std::size_t at = static_cast<std::size_t>(out) * pairedVertical_.pairs;
      start = verticalSamples(tapRows_.data(), &pairedVertical_.high[at], &pairedVertical_.low[at],
                              (count + 1) / 2, samples, unpremultiplied_.data());
    }
#endif
    std::fill(sums_.begin() + start, sums_.end(), Arithmetic::kStart);
    const Weight* weights = &vertical_.weights[static_cast<std::size_t>(out) * vertical_.taps];
    for (int k = 0; k < vertical_.count[out]; ++k) {
      const Sample* in = ringRow(vertical_.first[out] + k);
      const Weight weight = weights[k];
      Weight* sums = sums_.data();
      for (std::size_t i = start; i < samples; ++i) sums[i] += in[i] * weight;
    }
    for (std::size_t i = start; i < samples; ++i) unpremultiplied_[i] = Arithmetic::finish(sums_[i]);
    // Dividing by alpha has to wait until here, after both passes: done earlier, transparent
    // pixels would count in full in the vertical sums.
    Format::store(unpremultiplied_.data(), keptRow(target, out - targetOrigin), target_.width);
  }

  Size source_;
  Size target_;
  RowRange band_;
  RowRange sourceRows_;
  Axis<Weight> horizontal_;
  Axis<Weight> vertical_;
#if defined(IMAGING_RESAMPLE_SSE2)
  PairedWeights paired_;  // the horizontal weights for the SSE2 path
  PairedWeights pairedVertical_;
  std::vector<const Sample*> tapRows_;  // the ring rows one target row weighs
#endif
  std::vector<Sample> ring_;  // the last rows the vertical kernel may still need
  std::vector<Weight> sums_;
  std::vector<Sample> unpremultiplied_;
  // The number of the source row that addRow() expects next.
  int received_;
  // The next target row to be written.
  int emitted_;
};

// Palette indices cannot be blended: each target pixel takes the source pixel under its centre.
Frame nearestFrame(const Frame& frame, Size size) {
  Frame result = Frame::allocate(size.width, size.height, frame.format);
  result.palette = frame.palette;
  const auto sourceIndex = [](int out, int sourceSize, int targetSize) {
    // Going from 10 pixels to 4, target 0 takes source 1 (0.5 * 10 / 4 = 1.25) and target 3 takes
    // source 8 (8.75). The min keeps the index inside the source.
    return std::min(static_cast<int>((out + 0.5) * sourceSize / targetSize), sourceSize - 1);
  };
  std::vector<int> columns(size.width);
  // Worked out once, because the columns are the same for every row.
  for (int x = 0; x < size.width; ++x) columns[x] = sourceIndex(x, frame.width, size.width);
  const int pixelBytes = bytesPerPixel(frame.format);
  for (int y = 0; y < size.height; ++y) {
    const std::uint8_t* in = frame.row(sourceIndex(y, frame.height, size.height));
    std::uint8_t* out = result.row(y);
    for (int x = 0; x < size.width; ++x)
      std::memcpy(out + x * pixelBytes, in + columns[x] * pixelBytes, pixelBytes);
  }
  return result;
}

}  // namespace

// Large pictures use both cores of a small machine; small ones are not worth a thread.
int resampleThreads(std::size_t sourcePixels) {
  // 1024x1024 pixels reach this bound and get two threads; 1000x1000 stay on one.
  constexpr std::size_t kPixelsWorthAThread = std::size_t{1} << 20;
  return sourcePixels >= kPixelsWorthAThread ? 2 : 1;
}

// Finds which target rows must be redone when some source rows change, using the same axis as the
// resampler so that the windows agree. For 8 rows reduced to 4 with rows 6 and 7 changed, the
// windows end at 5, 7, 8 and 8, so target rows 1 to 3 are returned as {1, 4}. No change gives {0,
// 0}.
RowRange targetRowsReading(int sourceHeight, int targetHeight, RowRange changed) {
  if (changed.first >= changed.end) return {0, 0};
  if (sourceHeight == targetHeight) return changed;
  const Axis<FixedPoint::Weight> axis = cubicAxis<FixedPoint>(sourceHeight, targetHeight);
  // Starts out inverted, so that min works from the first hit and a search without hits can be
  // told at the end.
  RowRange rows{targetHeight, 0};
  for (int row = 0; row < targetHeight; ++row) {
    if (axis.count[row] == 0 || axis.first[row] >= changed.end || axis.first[row] + axis.count[row] <= changed.first)
      continue;
    rows.first = std::min(rows.first, row);
    rows.end = row + 1;
  }
  return rows.first < rows.end ? rows : RowRange{0, 0};
}

std::unique_ptr<RowResampler> makeRowResampler(Size source, Size target, PixelFormat format, RowRange targetRows) {
  // Choosing the layout once here keeps format checks out of the pixel loops, which are compiled
  // separately for each layout.
  switch (format) {
    case PixelFormat::Gray8: return std::make_unique<CubicResampler<Layout<1, std::uint8_t, false>>>(source, target, targetRows);
    case PixelFormat::GrayAlpha8: return std::make_unique<CubicResampler<Layout<2, std::uint8_t, true>>>(source, target, targetRows);
    case PixelFormat::Rgb8: return std::make_unique<CubicResampler<Layout<3, std::uint8_t, false>>>(source, target, targetRows);
    case PixelFormat::Rgba8: return std::make_unique<CubicResampler<Layout<4, std::uint8_t, true>>>(source, target, targetRows);
    case PixelFormat::Gray16: return std::make_unique<CubicResampler<Layout<1, std::uint16_t, false>>>(source, target, targetRows);
    case PixelFormat::Rgba16: return std::make_unique<CubicResampler<Layout<4, std::uint16_t, true>>>(source, target, targetRows);
    case PixelFormat::RgbaF32: return std::make_unique<CubicResampler<Layout<4, float, true>>>(source, target, targetRows);
    case PixelFormat::Indexed8: break;
  }
  throw std::invalid_argument("palette images are not resampled by rows");
}

// The frame's delay is not copied here; resize sets it afterwards.
Frame resizeFrame(const Frame& frame, Size size, int threads) {
  if (size.width <= 0 || size.height <= 0)
    throw std::invalid_argument("resize: target size " + std::to_string(size.width) + "x" +
                                std::to_string(size.height) + " has no pixels");
  if (frame.format == PixelFormat::Indexed8) return nearestFrame(frame, size);
  Frame result = Frame::allocate(size.width, size.height, frame.format);
  result.palette = frame.palette;
  resampleRows(frame, result, {0, size.height}, threads);
  return result;
}

void resampleRows(const Frame& frame, Frame& target, RowRange rows, int threads) {
  // The frame's rows are in memory already, so the scratch buffer offered for a decoded row is
  // ignored.
  resampleRows({frame.width, frame.height}, [&](int y, std::uint8_t*) { return frame.row(y); }, target, rows, threads);
}

// With more than one thread, sourceRow is called from several at once, and rows near a band's edge
// are asked for by both neighbours, so it has to allow both. It may fill the scratch buffer, which
// belongs to one band and is reused for the next row. Source rows must be in the target's pixel
// format, by which that buffer is sized.
void resampleRows(Size source, const SourceRow& sourceRow, Frame& target, RowRange rows, int threads) {
  const Size size{target.width, target.height};
  const auto resampleBand = [&](RowRange band) {
    const auto resampler = makeRowResampler(source, size, target.format, band);
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(source.width) * bytesPerPixel(target.format));
    std::vector<std::uint8_t> intermediate(resampler->intermediateRowBytes());
    for (int y = resampler->sourceRows().first; y < resampler->sourceRows().end; ++y) {
      resampler->horizontal(sourceRow(y, scratch.data()), intermediate.data());
      // Bands write separate target rows, so the shared target needs no lock.
      resampler->addRow(intermediate.data(), target, 0);
    }
  };
  const int height = rows.end - rows.first;
  if (height <= 0) return;
  // Never more bands than rows, since a resampler cannot take an empty band.
  const int bands = std::clamp(threads, 1, height);
  // Multiplying before dividing spreads the remainder and leaves no gaps: 10 rows in 3 bands are 0
  // to 3, 3 to 6 and 6 to 10, ends excluded.
  const auto bandOf = [&](int band) { return RowRange{rows.first + height * band / bands, rows.first + height * (band + 1) / bands}; };
  std::exception_ptr failure;
  std::mutex failureMutex;
  std::vector<std::jthread> helpers;  // declared last: joined before anything they use goes away
  for (int band = 1; band < bands; ++band)
    helpers.emplace_back([&, band] {
      // An exception that left a thread's function would end the program, so it is kept for the
      // calling thread; if several bands fail, the last one stored is reported.
      try {
        resampleBand(bandOf(band));
      } catch (...) {
        std::lock_guard lock(failureMutex);
        failure = std::current_exception();
      }
    });
  // The calling thread does the first band itself. If that throws, the helpers are still joined as
  // the vector is destroyed.
  resampleBand(bandOf(0));
  // Clearing joins the threads, after which failure can be read without the lock.
  helpers.clear();
  if (failure) std::rethrow_exception(failure);
}

Image resize(const Image& source, int width, int height) {
  Image result;
  result.exif = source.exif;
  // The tag goes but no pixel is turned, so the frames have to be upright on entry or their
  // orientation is lost.
  removeExifOrientation(result.exif);
  result.icc = source.icc;
  result.loopCount = source.loopCount;
  result.frames.reserve(source.frames.size());
  for (const Frame& frame : source.frames) {
    result.frames.push_back(resizeFrame(frame, {width, height}, resampleThreads(static_cast<std::size_t>(frame.width) *
                                                                                static_cast<std::size_t>(frame.height))));
    result.frames.back().delayMs = frame.delayMs;
  }
  return result;
}

}  // namespace imaging
