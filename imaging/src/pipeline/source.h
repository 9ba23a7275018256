#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "codecs/frame_source.h"
#include "imaging/convert.h"

namespace imaging {

// The next `count` target rows are final; they are the first rows of `rows`.
using RowsFinished = std::function<void(const Frame& rows, int count)>;

// A picture as one decode made it, at the scale of the shrink it took.
struct Decoded {
  // Its frames in the orientation they are resampled in, with the input's EXIF (without an
  // orientation tag the pixels were turned by) and ICC profile.
  Image picture;
  // Where the frames are turned upright only after resampling (a JPEG), its EXIF orientation.
  int orientation = 1;
};

// Where a source's bytes come from: a file read front to back, of which the start is read already,
// or bytes held whole by the caller.
class SourceInput {
 public:
  // The file is decoded once, front to back, so a reader may stream it rather than hold it.
  SourceInput(ByteSource& file, std::vector<std::uint8_t> start, OutputFormat format, const Bounds& bounds);
  // `released`, when given, is told once the bytes will not be read again.
  SourceInput(Bytes bytes, OutputFormat format, const Bounds& bounds, std::function<void()> released = {});
  // The first bytes of a file alone, to judge its cost from: its source is opened but never
  // decoded, and what the headers declare comes from the format's probe.
  static SourceInput headerOnly(Bytes head, OutputFormat format);

  Bytes start() const { return file_ ? Bytes(start_) : bytes_; }
  // The file to stream from, when it may be; else nothing.
  ByteSource* streamed() const { return file_; }
  // Every byte of the file, read once and kept until released.
  Bytes whole();
  // The bytes will not be read again: a file read whole frees them.
  void release();

  bool isHeaderOnly() const { return headerOnly_; }
  OutputFormat format() const { return format_; }
  const Bounds& bounds() const { return bounds_; }

 private:
  ByteSource* file_ = nullptr;
  std::vector<std::uint8_t> start_;
  std::vector<std::uint8_t> held_;
  Bytes bytes_;
  std::function<void()> released_;
  bool headerOnly_ = false;
  OutputFormat format_;
  Bounds bounds_;
};

// One input file as the pipeline reads it: its headers when it is opened, then its pixels at a
// shrink on load. Opened through the decoder table (Decoder::open), which holds the frames an
// output takes to the bounds before anything is decoded.
class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source() = default;

  // What the headers declare; nothing when they tell no size.
  virtual std::optional<Extent> declared() const = 0;
  // The upright size the targets are chosen for, decoding what the headers leave open; nothing
  // when the data holds no picture. Asked once, before any other call below.
  virtual std::optional<Size> size() = 0;
  // The EXIF (as the upright picture carries it) and ICC profile, without frames.
  virtual Image header() const = 0;

  // How much it shrinks while decoding for an upright `target`: 1, 2, 4 or 8.
  virtual int shrinkFor(Size target) const {
    (void)target;
    return 1;
  }
  // Reads all of its data and keeps nothing: a file kept at its size must still decode. Returns
  // the shrink that read took.
  virtual int check() = 0;
  // The picture at `shrink`. Called once for each shrink; a file that streams is decoded once.
  virtual Decoded decode(int shrink) = 0;

  // Whether it can resample rows as they are decoded, so the picture is never held whole.
  virtual bool streams() const { return false; }
  // The orientation that streamed rows are turned upright by after resampling.
  virtual int orientation() const { return 1; }
  // Streamed: the picture resampled to `storedTarget` (in stored orientation) as it decodes. Where
  // it hands finished rows on (handsRowsOn), `rowsFinished` gets them and the frame returned holds
  // only a window of the target.
  virtual Frame streamed(int shrink, Size storedTarget, const RowsFinished& rowsFinished);
  virtual bool handsRowsOn() const { return false; }

  // About how many bytes converting it holds at its peak besides its outputs, judged from the
  // headers alone: its decode, and the file's bytes where they are read whole. `streamedTo` is the
  // target of a lone output that streams. Nothing when the headers cannot tell.
  virtual std::optional<std::uint64_t> heldBytes(std::uint64_t fileBytes, std::optional<Size> streamedTo) const {
    (void)fileBytes;
    (void)streamedTo;
    return std::nullopt;
  }

  // An animation written with every frame: its frames, anew at each call; nothing for a still
  // picture, an animation of one frame, or an output that keeps one picture.
  virtual std::unique_ptr<codecs::FrameSource> frames() { return nullptr; }
};

// The source of the bytes that the first decoder of the table accepts; nothing when none does.
std::unique_ptr<Source> openSource(SourceInput& input);

// The first bytes read of a file before its decoder is chosen: enough for a PNG's chunks before
// its pixel data in all but rare files.
inline constexpr std::size_t kStartBytes = 64 << 10;

// Openers of the decoder table, each for the formats of its own file under sources/.
namespace sources {
std::unique_ptr<Source> openJpeg(const Decoder& decoder, SourceInput& input);
std::unique_ptr<Source> openPng(const Decoder& decoder, SourceInput& input);
std::unique_ptr<Source> openGif(const Decoder& decoder, SourceInput& input);
std::unique_ptr<Source> openWebp(const Decoder& decoder, SourceInput& input);
std::unique_ptr<Source> openTiff(const Decoder& decoder, SourceInput& input);
std::unique_ptr<Source> openHeif(const Decoder& decoder, SourceInput& input);
// Every other format: decoded whole by the row's own decode.
std::unique_ptr<Source> openDecoded(const Decoder& decoder, SourceInput& input);

// Shared by the openers of whole files: what the headers declare, held to the bounds.
std::optional<Extent> declaredWhole(const Decoder& decoder, Bytes bytes, const SourceInput& input);
// A still picture decoded whole, or an animation a frame at a time.
std::unique_ptr<Source> decodedSource(const Decoder& decoder, SourceInput& input, std::optional<Extent> declared);
std::unique_ptr<Source> animationSource(SourceInput& input, std::optional<Extent> declared,
                                        std::function<std::unique_ptr<codecs::FrameSource>()> frames);
// A source whose kind shows only once its data is read (an animated PNG's frames): `choose` opens
// it at the first call that needs pixels, so what the headers declare is known without decoding.
std::unique_ptr<Source> chosenOnDecode(std::optional<Extent> declared, std::function<std::unique_ptr<Source>()> choose);

// A picture decoded whole holds it at 8 bits per RGBA sample at most, beside the file's bytes.
std::uint64_t wholeDecodeBytes(Size size, std::uint64_t fileBytes);
}  // namespace sources

}  // namespace imaging
