#include "imaging/convert.h"

#include <array>
#include <condition_variable>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <charconv>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "codecs/decoders.h"
#include "codecs/heif.h"
#include "codecs/jpeg.h"
#include "codecs/webp.h"
#include "convert_animation.h"
#include "convert_heif.h"
#include "convert_png.h"
#include "convert_steps.h"
#include "encoders/jpeg_writer.h"
#include "exif.h"
#include "imaging/resample.h"
#include "resample_rows.h"

// Under AddressSanitizer the allocator is the sanitizer's: glibc's tuning calls would wake glibc's own
// allocator beside it, which then fails its checks when a thread ends.
#if defined(__SANITIZE_ADDRESS__)
#define IMAGING_SANITIZED_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMAGING_SANITIZED_ALLOCATOR
#endif
#endif

namespace imaging {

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

// The next `count` target rows are final; they are the first rows of `rows`.
using RowsFinished = std::function<void(const Frame& rows, int count)>;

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

// A JPEG is sized from its header alone, shrunk on load and streamed into the resampler; turning
// it upright happens on the small result, which is the same as resampling the turned picture.
Converted convertJpeg(codecs::JpegReader& reader, const std::function<Size(Size)>& chooseTarget,
                      const EncodeOptions& options, SameSize sameSize) {
  const int orientation = reader.orientation();
  const Size stored = reader.storedSize();
  Converted result{orientedSize(stored, orientation), {}, {}};
  result.target = chooseTarget(result.source);
  if (result.target == result.source) {
    // Nothing to resample: the whole decode turns it upright (and checks the data), and there is
    // no shrink to gain.
    if (sameSize == SameSize::encode)
      result.encoded = encode(codecs::decodeWhole(reader), options);
    else
      checkEntropyData(reader);
    return result;
  }
  if (result.target.width <= 0 || result.target.height <= 0)
    throw std::invalid_argument("resize: target size has no pixels");

  Image image;
  // The streamed path below writes through JpegWriter, not encode(): EXIF to leave out is not taken.
  if (!options.stripMetadata) image.exif = reader.exif();
  removeExifOrientation(image.exif);
  image.icc = reader.icc();
  const Size storedTarget = orientedSize(result.target, orientation);
  reader.start(shrinkOnLoad(stored, storedTarget));
  if (orientation == 1 && options.format == OutputFormat::Jpeg) {
    // Upright rows go into the compressor as they are finished, on the resampling thread: the
    // decoding thread takes on more of the horizontal pass while this one is busy. A thread of its
    // own for the compressor saved no CPU time and raised the peak memory of a batch by a fifth.
    JpegWriter writer(storedTarget, options.jpgQuality, image.exif, image.icc);
    decodeResampled(reader, storedTarget, [&](const Frame& rows, int count) { writer.write(rows, 0, count); });
    reader.finish();
    result.encoded = writer.finish();
    return result;
  }
  // Turning needs the whole picture, so it is encoded once complete.
  Frame resampled = decodeResampled(reader, storedTarget);
  reader.finish();
  image.frames.push_back(orientation == 1 ? std::move(resampled) : orientFrame(resampled, orientation));
  result.encoded = encode(std::move(image), options);
  return result;
}

// A still WebP is sized from its container before any pixel is decoded, then decoded straight to
// a smaller size when the target is far smaller: less to decode into, hold and resample. libwebp
// scales by any factor, but the JPEG's halvings keep the worst thumbnail of large photos 2 dB
// closer to a cubic resize of the full decode than the largest whole factor did. Nothing for an
// animation, which takes the general path.
std::optional<Converted> convertWebp(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                     const EncodeOptions& options, SameSize sameSize) {
  const codecs::WebpReader reader(bytes);
  if (reader.isAnimated()) return std::nullopt;
  const int orientation = reader.orientation();
  const Size stored = reader.storedSize();
  Converted result{orientedSize(stored, orientation), {}, {}};
  result.target = chooseTarget(result.source);
  const bool keepsSize = result.target == result.source;
  if (!keepsSize && (result.target.width <= 0 || result.target.height <= 0))
    throw std::invalid_argument("resize: target size has no pixels");

  Image image;
  image.exif = reader.exif();
  image.icc = reader.icc();
  const int shrink = keepsSize ? 1 : webpShrinkOnLoad(stored, orientedSize(result.target, orientation));
  const auto scaled = [&](int side) { return (side + shrink - 1) / shrink; };
  image.frames.push_back(reader.decodeStill({scaled(stored.width), scaled(stored.height)}));
  applyExifOrientation(image);
  if (!keepsSize)
    result.encoded = encode(resize(image, result.target.width, result.target.height), options);
  else if (sameSize == SameSize::encode)
    result.encoded = encode(std::move(image), options);
  return result;
}

std::uint64_t pixelsOf(Size size) {
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
}

// A target frame, its encoded form and the encoder's own buffers.
std::uint64_t outputBytes(Size target, const EncodeOptions& options) {
  const auto bytesPerTargetPixel = static_cast<std::uint64_t>(outputFormatRow(options.format).bytesPerTargetPixel);
  constexpr std::uint64_t kEncoderBuffers = std::uint64_t{1} << 20;
  return pixelsOf(target) * bytesPerTargetPixel + kEncoderBuffers;
}

// A whole decode holds the picture at 8 bits per RGBA sample at most.
constexpr std::uint64_t kDecodedBytesPerPixel = 4;

// HEIC and AVIF rows are streamed from libheif's own picture, so what counts is libheif's peak
// while it decodes, the coded data copied besides: peak RSS of the command-line tool above that of
// a tiny file of the same kind, the file's bytes taken off, was up to 4.8 bytes a pixel on 8-bit
// wallpaper photos as HEIC (4.8-18 MP, quality 90) and 8.3 on a 10-bit one; dav1d holds more, 7.7
// on 8-bit AVIF and 14 on a 10-bit one, which gets twice the 8-bit figure.
std::uint64_t heifBytesPerPixel(bool avif, bool deep) {
  if (avif) return deep ? 16 : 8;
  return deep ? 9 : 5;
}

// A PNG or JPEG read as it decodes is handed to its decoder with this much of its start read, enough
// for a PNG's chunks before its pixel data in all but rare files.
constexpr std::size_t kStartBytes = 64 << 10;

// What a file read whole holds besides its bytes.
std::optional<std::uint64_t> wholeFileWorkingBytes(Bytes head, const std::function<Size(Size)>& chooseTarget,
                                                   const EncodeOptions& options) {
  if (codecs::sniffHeif(head) || codecs::sniffAvif(head)) {
    const bool avif = codecs::sniffAvif(head);
    const codecs::HeifReader reader(head, avif ? "AVIF" : "HEIF");
    return pixelsOf(reader.size()) * heifBytesPerPixel(avif, reader.format() == PixelFormat::Rgba16) +
           outputBytes(chooseTarget(reader.size()), options);
  }
  const std::optional<Size> size = probeSize(head);
  if (!size) return std::nullopt;
  return pixelsOf(*size) * kDecodedBytesPerPixel + outputBytes(chooseTarget(*size), options);
}

}  // namespace

// The largest shrink on load (1/2, 1/4, 1/8: a JPEG's DCT, or libwebp's scaler) that still leaves
// at least three times the target on both axes, so the cubic kernel does the final,
// quality-defining reduction. With only twice the target, detailed photos shrunk by 8 or more
// drifted to 40-47 dB from a cubic resize of the full decode; with three times they stay above 53 dB.
constexpr int kShrinkMargin = 3;

int shrinkOnLoad(Size stored, Size target) {
  for (int denominator : {8, 4, 2}) {
    const auto scaled = [&](int side) { return (side + denominator - 1) / denominator; };
    if (scaled(stored.width) >= kShrinkMargin * target.width &&
        scaled(stored.height) >= kShrinkMargin * target.height) return denominator;
  }
  return 1;
}

// Smaller WebPs decode whole: there is little to save, and on small graphics libwebp's scaler
// strays further from a cubic resize of the full decode (a 386 px cartoon to 40 px: 44 dB).
constexpr std::uint64_t kPixelsWorthScaling = std::uint64_t{1} << 21;

int webpShrinkOnLoad(Size stored, Size storedTarget) {
  return pixelsOf(stored) >= kPixelsWorthScaling ? shrinkOnLoad(stored, storedTarget) : 1;
}

namespace {

// "1.34 gigapixels", "829.44 megapixels", "81920 pixels": enough digits to tell a file from the limit.
std::string pixelCount(double pixels) {
  if (pixels < 1e6) return std::to_string(static_cast<std::uint64_t>(pixels)) + " pixels";
  const bool giga = pixels >= 1e9;
  // to_chars, unlike printf, ignores the process locale: the point is always ".".
  char text[32];
  const auto written =
      std::to_chars(text, text + sizeof text, pixels / (giga ? 1e9 : 1e6), std::chars_format::fixed, 2);
  return std::string(text, written.ptr) + (giga ? " gigapixels" : " megapixels");
}

}  // namespace

// Throws TooLarge when the frames that an output in `format` takes pass the bounds.
void checkBounds(const Extent& extent, OutputFormat format, const Bounds& bounds) {
  const std::uint64_t frames = keepsEveryFrame(format) ? extent.frames : std::min<std::uint64_t>(extent.frames, 1);
  const std::uint64_t framePixels = pixelsOf(extent.size);
  // Compared by division: a damaged header's counts would overflow the product.
  if (framePixels == 0 || frames <= bounds.maxPixels / framePixels) return;
  const std::string size = std::to_string(extent.size.width) + "\u00d7" + std::to_string(extent.size.height);
  const std::string total = pixelCount(static_cast<double>(frames) * static_cast<double>(framePixels));
  throw TooLarge("too large: " + (frames == 1 ? size : std::to_string(frames) + " frames of " + size) + " = " + total +
                 ", over the limit of " + std::to_string(bounds.maxPixels) + " pixels");
}

std::optional<std::uint64_t> workingBytes(Bytes head, std::uint64_t fileBytes,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options) {
  try {
    if (codecs::sniffJpeg(head)) {
      codecs::JpegReader reader(head);
      const Size stored = reader.storedSize();
      const int orientation = reader.orientation();
      const Size source = orientedSize(stored, orientation);
      const Size target = chooseTarget(source);
      // A file kept at its size may be decoded whole to be written again.
      const int shrink = target == source ? 1 : shrinkOnLoad(stored, orientedSize(target, orientation));
      const std::uint64_t rowBatches =
          static_cast<std::uint64_t>(stored.width) * 3 * 2 * kBatchRows * (kBatchesInFlight + 2);
      return reader.heldCoefficientBytes(shrink) + rowBatches + outputBytes(target, options);
    }
    if (codecs::sniffPng(head)) {
      const std::optional<std::uint64_t> rows = streamedPngRowBytes(head.first(std::min(head.size(), kStartBytes)));
      const std::optional<Size> size = probeSize(head);
      if (rows && size) return *rows + outputBytes(chooseTarget(*size), options);
    }
    const std::optional<std::uint64_t> working = wholeFileWorkingBytes(head, chooseTarget, options);
    if (!working) return std::nullopt;
    return fileBytes + *working;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

std::optional<std::uint64_t> eachWorkingBytes(Bytes head, std::uint64_t fileBytes,
                                              const std::function<std::vector<Size>(Size)>& chooseTargets,
                                              const EncodeOptions& options) {
  try {
    // The file's bytes, its picture decoded whole (held at a shrink on load it may take less) and
    // every output.
    std::vector<Size> targets;
    const auto firstTarget = [&](Size source) {
      targets = chooseTargets(source);
      return targets.empty() ? source : targets.front();
    };
    const std::optional<std::uint64_t> working = wholeFileWorkingBytes(head, firstTarget, options);
    if (!working) return std::nullopt;
    std::uint64_t outputs = 0;
    for (std::size_t index = 1; index < targets.size(); ++index) outputs += outputBytes(targets[index], options);
    return fileBytes + *working + outputs;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

bool keepsEveryFrame(OutputFormat format) { return outputFormatRow(format).keepsEveryFrame; }

std::optional<Converted> convert(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize,
                                 const std::function<void()>& inputRead, const Bounds& bounds) {
  if (codecs::sniffJpeg(bytes)) {
    codecs::JpegReader reader(bytes);
    checkBounds({reader.storedSize(), 1}, options.format, bounds);
    return convertJpeg(reader, chooseTarget, options, sameSize);
  }
  const std::optional<Extent> extent = extentOf(bytes);
  if (extent) checkBounds(*extent, options.format, bounds);
  const std::uint64_t declaredFrames = extent ? extent->frames : 0;
  // The pages of a TIFF go through the whole decode, unless the output keeps one picture: then
  // only its first page is read.
  if (codecs::sniffTiff(bytes) && declaredFrames > 1 && !keepsEveryFrame(options.format))
    return convertAnimation(*codecs::tiffPages(bytes), declaredFrames, chooseTarget, options, sameSize, bounds.stop,
                            inputRead);
  if (const std::unique_ptr<codecs::FrameSource> frames = codecs::animationFrames(bytes))
    return convertAnimation(*frames, declaredFrames, chooseTarget, options, sameSize, bounds.stop, inputRead);
  if (codecs::sniffWebp(bytes))
    if (std::optional<Converted> converted = convertWebp(bytes, chooseTarget, options, sameSize))
      return converted;
  if (codecs::sniffPng(bytes)) {
    codecs::PngReader reader(bytes);
    if (std::optional<Converted> converted = convertPngStreamed(reader, chooseTarget, options, sameSize, inputRead))
      return converted;
  }
  if (codecs::sniffHeif(bytes) || codecs::sniffAvif(bytes))
    if (std::optional<Converted> converted = convertHeif(bytes, chooseTarget, options, sameSize))
      return converted;
  std::optional<Image> image = decodeAny(bytes);
  if (!image) return std::nullopt;
  // Headers that told nothing: the picture is held to the bounds once it is decoded.
  if (!extent) checkBounds({{image->width(), image->height()}, image->frames.size()}, options.format, bounds);
  Converted result{{image->width(), image->height()}, {}, {}};
  result.target = chooseTarget(result.source);
  if (result.target == result.source) {
    if (sameSize == SameSize::encode) result.encoded = encode(std::move(*image), options);
    return result;
  }
  if (inputRead) inputRead();
  result.encoded = encode(resize(*image, result.target.width, result.target.height), options);
  return result;
}

std::optional<Converted> convert(ByteSource& source, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize, const Bounds& bounds) {
  std::vector<std::uint8_t> start(kStartBytes);
  start.resize(source.read(start.data(), start.size()));
  if (codecs::sniffJpeg(start)) {
    codecs::JpegReader reader(source, start);
    checkBounds({reader.storedSize(), 1}, options.format, bounds);
    return convertJpeg(reader, chooseTarget, options, sameSize);
  }
  if (codecs::sniffPng(start)) {
    codecs::PngReader reader(source, start);
    // A PNG that turns out to be animated is read whole and held to the bounds with its frames.
    checkBounds({reader.size(), 1}, options.format, bounds);
    if (std::optional<Converted> converted = convertPngStreamed(reader, chooseTarget, options, sameSize))
      return converted;
  }
  std::vector<std::uint8_t> bytes = source.wholeFile();
  return convert(bytes, chooseTarget, options, sameSize, [&bytes] { std::vector<std::uint8_t>().swap(bytes); }, bounds);
}

std::optional<Size> measure(ByteSource& source, OutputFormat format, const Bounds& bounds) {
  std::vector<std::uint8_t> start(kStartBytes);
  start.resize(source.read(start.data(), start.size()));
  if (codecs::sniffJpeg(start)) {
    codecs::JpegReader reader(source, start);
    const Extent extent{orientedSize(reader.storedSize(), reader.orientation()), 1};
    checkBounds(extent, format, bounds);
    return extent.size;
  }
  const std::vector<std::uint8_t> bytes = source.wholeFile();
  std::optional<Extent> extent = extentOf(bytes);
  if (!extent) {
    // Headers that tell no size (a GIF without an image, a BMP header cut short) leave it to the
    // decode, as in a run.
    const std::optional<Image> image = decodeAny(bytes);
    if (!image) return std::nullopt;
    extent = Extent{{image->width(), image->height()}, image->frames.size()};
  }
  checkBounds(*extent, format, bounds);
  return extent->size;
}

void reuseFreedMemory() {
#if defined(__GLIBC__) && !defined(IMAGING_SANITIZED_ALLOCATOR)
  // One heap for all threads: per-thread heaps each keep their own freed buffers, and a batch climbs
  // well above the peak of its largest file. Buffers up to glibc's largest threshold come from the
  // heap and stay there for the next file; larger ones, rare outside huge pictures, are mapped on
  // their own and handed back when freed.
  constexpr int kMappedFromBytes = 32 << 20;
  constexpr int kKeptTopBytes = 256 << 20;
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(IMAGING_SANITIZED_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace imaging
