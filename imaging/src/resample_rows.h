#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/image.h"

namespace imaging {

// A band of rows, first included, end excluded.
struct RowRange {
  int first = 0;
  int end = 0;
};

// Cubic resampling of a frame streamed row by row, so a decoder can hand rows over as it produces
// them and no whole source picture is ever held. Each source row goes through two steps:
// `horizontal` (pure, callable from any thread) and then `addRow` (in source order, on one
// thread), which fills the target's rows as soon as their inputs are in. A resampler may make only
// a band of the target; it then takes only the source rows that band needs. Not for Indexed8.
class RowResampler {
 public:
  virtual ~RowResampler() = default;

  // The source rows to hand in, in order.
  virtual RowRange sourceRows() const = 0;

  // Bytes of one row between the two steps.
  virtual std::size_t intermediateRowBytes() const = 0;
  // A source row in the frame's layout to an intermediate row of the target's width.
  virtual void horizontal(const std::uint8_t* sourceRow, std::uint8_t* intermediate) const = 0;
  // The next intermediate row, top to bottom. `target` has the target's width and the source format
  // and holds the target's rows from `targetOrigin` on: all of them, or a window that the caller
  // empties as rows are finished.
  virtual void addRow(const std::uint8_t* intermediate, Frame& target, int targetOrigin) = 0;
  // The target rows filled so far end here; they begin at the band's first.
  virtual int targetRowsEnd() const = 0;
};

std::unique_ptr<RowResampler> makeRowResampler(Size source, Size target, PixelFormat format, RowRange targetRows);

// One frame resampled to exactly `size`: cubic, or nearest neighbour for Indexed8. The target's
// rows are shared out in bands among `threads` threads.
Frame resizeFrame(const Frame& frame, Size size, int threads);

// Only the rows `rows` of `target` made again from `frame`, cubic, as resizeFrame makes them.
void resampleRows(const Frame& frame, Frame& target, RowRange rows, int threads);

// Source row y in the target's format: a pointer into the decoder's own picture, or `scratch`, room
// for one row, once the row is made there.
using SourceRow = std::function<const std::uint8_t*(int y, std::uint8_t* scratch)>;

// As above, from a source held by someone else, row by row; called on several threads at once.
void resampleRows(Size source, const SourceRow& sourceRow, Frame& target, RowRange rows, int threads);

// The target rows that read any of the source rows `changed`: all that changes in the target
// when only those rows change in the source. Empty when none do.
RowRange targetRowsReading(int sourceHeight, int targetHeight, RowRange changed);

// How many threads resampling this many source pixels is worth.
int resampleThreads(std::size_t sourcePixels);

}  // namespace imaging
