#include "convert_png.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codecs/png.h"
#include "exif.h"
#include "resample_rows.h"

namespace imaging {

namespace {

// Non-interlaced still pictures stream, 16-bit and gray of any depth included. The rest take the
// whole decode: interlaced rows come in passes over the whole picture, palette frames are resampled
// nearest neighbour, animation frames are composited one on another, and an EXIF orientation turns
// the picture before it is resampled.
bool streams(const codecs::PngReader& reader, const std::vector<std::uint8_t>& exif) {
  return !reader.interlaced() && reader.format() != PixelFormat::Indexed8 && !reader.animated() &&
         exifOrientation(exif) == 1;
}

Image wholePicture(codecs::PngReader& reader, std::vector<std::uint8_t> exif) {
  const Size size = reader.size();
  Image image;
  image.frames.push_back(Frame::allocate(size.width, size.height, reader.format()));
  for (int y = 0; y < size.height; ++y) reader.readRow(image.frames.front().row(y));
  image.exif = std::move(exif);
  image.icc = reader.icc();
  return image;
}

// Every row read and dropped: a file kept at its size must still decode.
void checkPixelData(codecs::PngReader& reader) {
  std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.size().width) * bytesPerPixel(reader.format()));
  for (int y = 0; y < reader.size().height; ++y) reader.readRow(row.data());
}

Frame resampledRows(codecs::PngReader& reader, Size target) {
  const Size source = reader.size();
  const PixelFormat format = reader.format();
  Frame result = Frame::allocate(target.width, target.height, format);
  const auto resampler = makeRowResampler(source, target, format, {0, target.height});
  const RowRange wanted = resampler->sourceRows();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(source.width) * bytesPerPixel(format));
  std::vector<std::uint8_t> intermediate(resampler->intermediateRowBytes());
  // Rows past those the resampler needs are read all the same, so damaged data is still found.
  for (int y = 0; y < source.height; ++y) {
    reader.readRow(row.data());
    if (y < wanted.first || y >= wanted.end) continue;
    resampler->horizontal(row.data(), intermediate.data());
    resampler->addRow(intermediate.data(), result, 0);
  }
  return result;
}

}  // namespace

std::optional<Image> streamedPngPicture(codecs::PngReader& reader) {
  std::vector<std::uint8_t> exif = reader.exif();
  if (!streams(reader, exif)) return std::nullopt;
  removeExifOrientation(exif);
  return wholePicture(reader, std::move(exif));
}

std::optional<std::uint64_t> streamedPngRowBytes(Bytes head) {
  try {
    const codecs::PngReader reader(head);
    if (!streams(reader, reader.exif())) return std::nullopt;
    // A row as read and as narrowed, and the narrowed rows the vertical pass keeps: a few dozen.
    constexpr std::uint64_t kRowsHeld = 64;
    return static_cast<std::uint64_t>(reader.size().width) * bytesPerPixel(reader.format()) * kRowsHeld;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

std::optional<Converted> convertPngStreamed(codecs::PngReader& reader, const std::function<Size(Size)>& chooseTarget,
                                            const EncodeOptions& options, SameSize sameSize,
                                            const std::function<void()>& inputRead) {
  std::vector<std::uint8_t> exif = reader.exif();
  if (!streams(reader, exif)) return std::nullopt;
  removeExifOrientation(exif);

  Converted result{reader.size(), {}, {}};
  result.target = chooseTarget(result.source);
  if (result.target == result.source) {
    if (sameSize == SameSize::encode)
      result.encoded = encode(wholePicture(reader, std::move(exif)), options);
    else
      checkPixelData(reader);
    return result;
  }
  if (result.target.width <= 0 || result.target.height <= 0)
    throw std::invalid_argument("resize: target size " + std::to_string(result.target.width) + "x" +
                                std::to_string(result.target.height) + " has no pixels");
  Image image;
  image.icc = reader.icc();
  image.exif = std::move(exif);
  image.frames.push_back(resampledRows(reader, result.target));
  // Every row is in; the chunks after them are not read.
  if (inputRead) inputRead();
  result.encoded = encode(std::move(image), options);
  return result;
}

}  // namespace imaging
