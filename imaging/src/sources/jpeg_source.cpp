#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "codecs/jpeg.h"
#include "exif.h"
#include "pipeline/shrink.h"
#include "pipeline/source.h"
#include "resample_rows.h"

namespace imaging::sources {

namespace {

// Rows handed from the decoding thread to the resampling one in batches, so the hand-over costs
// little next to the work; a few batches in flight keep both threads busy and memory small.
constexpr int kBatchRows = 16;
constexpr std::size_t kBatchesInFlight = 4;

struct Batch {
  std::vector<std::uint8_t> rows;
  std::vector<std::uint8_t> narrowed;  // the rows after the horizontal pass, when `isNarrowed`
  int count = 0;
  bool isNarrowed = false;
};

// A bounded hand-over between one producer and one consumer; an empty batch ends the stream.
// Used batches come back for reuse, so rows are not allocated afresh all the time.
class BatchQueue {
 public:
  Batch spare(std::size_t bytes, std::size_t narrowedBytes) {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {std::vector<std::uint8_t>(bytes), std::vector<std::uint8_t>(narrowedBytes)};
    Batch batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }

  void giveBack(Batch batch) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(batch));
  }

  void push(Batch batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return full_.size() < kBatchesInFlight || closed_; });
    full_.push_back(std::move(batch));
    changed_.notify_all();
  }

  Batch pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_.empty(); });
    Batch batch = std::move(full_.front());
    full_.pop_front();
    changed_.notify_all();
    return batch;
  }

  // Batches waiting for the consumer.
  std::size_t backlog() {
    std::lock_guard lock(mutex_);
    return full_.size();
  }

  // The consumer gives up early: the producer must not wait for room any more.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> full_;
  std::vector<Batch> spare_;
  bool closed_ = false;
};

// Decodes on a second thread while this one resamples, so a large photo keeps both cores busy
// and only a few rows of it exist at any time. Whichever side is ahead takes on the horizontal
// pass: the decoder does it while the resampler has a backlog, the resampler otherwise. That
// balances cheap baseline files (resampling dominates) and progressive ones (decoding dominates).
// Finished target rows are handed to `rowsFinished` on this thread as each batch completes them;
// only a window of the target is then kept, and the frame returned holds nothing else.
Frame decodeResampled(codecs::JpegReader& reader, Size target, const RowsFinished& rowsFinished = {}) {
  const Size decoded = reader.outputSize();
  const PixelFormat format = reader.outputFormat();
  const std::size_t stride = static_cast<std::size_t>(decoded.width) * bytesPerPixel(format);
  // The window is emptied after each batch. A batch completes about as many target rows as its
  // rows scale to, and the last one also those whose kernel reaches past the bottom edge, up to
  // two source rows' worth.
  const int targetRowsPerSourceRow = target.height / decoded.height + 1;
  const int keptRows =
      rowsFinished ? std::min(target.height, (kBatchRows + 4) * targetRowsPerSourceRow) : target.height;
  Frame result = Frame::allocate(target.width, keptRows, format);
  const auto resampler = makeRowResampler(decoded, target, format, {0, target.height});
  const std::size_t narrowStride = resampler->intermediateRowBytes();
  const auto narrow = [&](Batch& batch) {
    for (int row = 0; row < batch.count; ++row)
      resampler->horizontal(batch.rows.data() + row * stride, batch.narrowed.data() + row * narrowStride);
    batch.isNarrowed = true;
  };

  BatchQueue queue;
  std::exception_ptr decodeFailure;
  std::thread decoder([&] {
    try {
      for (int done = 0; done < decoded.height;) {
        Batch batch = queue.spare(stride * kBatchRows, narrowStride * kBatchRows);
        batch.count = reader.readRows(batch.rows.data(), kBatchRows);
        if (batch.count == 0) throw DecodeError("damaged JPEG: the data ends before the image is complete");
        done += batch.count;
        batch.isNarrowed = false;
        if (queue.backlog() > 0) narrow(batch);
        queue.push(std::move(batch));
      }
    } catch (...) {
      decodeFailure = std::current_exception();
    }
    queue.push({});
  });

  std::exception_ptr resampleFailure;
  try {
    int finished = 0;
    for (Batch batch = queue.pop(); batch.count > 0; batch = queue.pop()) {
      if (!batch.isNarrowed) narrow(batch);
      for (int row = 0; row < batch.count; ++row)
        resampler->addRow(batch.narrowed.data() + row * narrowStride, result, finished);
      queue.giveBack(std::move(batch));
      if (rowsFinished && resampler->targetRowsEnd() > finished) {
        rowsFinished(result, resampler->targetRowsEnd() - finished);
        finished = resampler->targetRowsEnd();
      }
    }
  } catch (...) {
    resampleFailure = std::current_exception();
    queue.close();
  }
  decoder.join();
  if (decodeFailure) std::rethrow_exception(decodeFailure);
  if (resampleFailure) std::rethrow_exception(resampleFailure);
  return result;
}

// A file kept at its size is not written, but it must still decode: the header alone says nothing
// of the data after it. A decode at 1/8 scale reads all the entropy-coded data and skips most of the
// inverse DCT and colour work.
void checkEntropyData(codecs::JpegReader& reader) {
  reader.start(8);
  const Size size = reader.outputSize();
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(size.width) * 3 * kBatchRows);
  for (int done = 0; done < size.height;) {
    const int count = reader.readRows(rows.data(), kBatchRows);
    if (count == 0) throw DecodeError("damaged JPEG: the data ends before the image is complete");
    done += count;
  }
  reader.finish();
}

// A JPEG is sized from its header alone, shrunk on load by the DCT and streamed into the
// resampler; turning it upright happens on the small result, which is the same as resampling the
// turned picture. Read from a file once, it is never held whole; from bytes, each decode reads them
// anew.
class JpegSource final : public Source {
 public:
  JpegSource(SourceInput& input)
      : bytes_(input.streamed() ? Bytes() : input.whole()),
        reader_(input.streamed() ? std::make_unique<codecs::JpegReader>(*input.streamed(), input.start())
                                 : std::make_unique<codecs::JpegReader>(bytes_)),
        stored_(reader_->storedSize()),
        orientation_(reader_->orientation()) {
    header_.exif = reader_->exif();
    removeExifOrientation(header_.exif);
    header_.icc = reader_->icc();
  }

  std::optional<Extent> declared() const override { return Extent{orientedSize(stored_, orientation_), 1}; }
  std::optional<Size> size() override { return orientedSize(stored_, orientation_); }
  Image header() const override { return header_; }

  int shrinkFor(Size target) const override {
    return target == orientedSize(stored_, orientation_) ? 1
                                                         : shrinkOnLoad(stored_, orientedSize(target, orientation_));
  }

  int check() override {
    checkEntropyData(reader());
    return 8;
  }

  Decoded decode(int shrink) override {
    codecs::JpegReader& from = reader();
    from.start(shrink);
    const Size size = from.outputSize();
    Decoded decoded{header(), orientation_};
    Frame frame = Frame::allocate(size.width, size.height, from.outputFormat());
    if (from.readRows(frame.pixels.data(), size.height) != size.height)
      throw DecodeError("damaged JPEG: the data ends before the image is complete");
    from.finish();
    decoded.picture.frames.push_back(std::move(frame));
    return decoded;
  }

  // Streamed, its coefficients where it has several scans and the batches of rows in flight between
  // the two threads; the file is read as it decodes. Decoded whole, read whole.
  std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size> streamedTo) const override {
    if (!streamedTo) return wholeDecodeBytes(orientedSize(stored_, orientation_), fileBytes);
    const std::uint64_t rowBatches =
        static_cast<std::uint64_t>(stored_.width) * 3 * 2 * kBatchRows * (kBatchesInFlight + 2);
    return reader_->heldCoefficientBytes(shrinkFor(*streamedTo)) + rowBatches;
  }

  bool streams() const override { return true; }
  int orientation() const override { return orientation_; }
  bool handsRowsOn() const override { return true; }

  Frame streamed(int shrink, Size storedTarget, const RowsFinished& rowsFinished) override {
    codecs::JpegReader& from = reader();
    from.start(shrink);
    Frame resampled = decodeResampled(from, storedTarget, rowsFinished);
    from.finish();
    return resampled;
  }

 private:
  // The reader the header came from for the first decode; a fresh one over the bytes after it.
  codecs::JpegReader& reader() {
    if (used_) reader_ = std::make_unique<codecs::JpegReader>(bytes_);
    used_ = true;
    return *reader_;
  }

  Bytes bytes_;
  std::unique_ptr<codecs::JpegReader> reader_;
  bool used_ = false;
  Size stored_;
  int orientation_;
  Image header_;
};

}  // namespace

std::unique_ptr<Source> openJpeg(const Decoder&, SourceInput& input) {
  auto source = std::make_unique<JpegSource>(input);
  checkBounds(*source->declared(), input.format(), input.bounds());
  return source;
}

}  // namespace imaging::sources
