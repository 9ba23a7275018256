#pragma once

#include <array>
#include <string_view>

// Header-only data: the portable build, which has no imaging library, names formats from it too.
namespace imaging {

enum class OutputFormat { Jpeg, WebP, Bmp, Png, Heic, Avif };

// Whether an encode gives up detail to fit.
enum class Loss {
  none,
  always,
  underByteLimit,  // lossless, but lossy when an output has to fit a number of bytes
};

struct OutputFormatRow {
  OutputFormat format;
  std::string_view name;   // as --format and the settings take it
  std::string_view title;  // as texts write it, in every language
  int desktopPlace;        // its place among the desktop program's choices, from 1; 0: not offered
  std::string_view extension;  // the usual one, with its dot
  // The output extensions (lower case) that choose it when no format is asked for.
  std::array<std::string_view, 3> chosenBy;
  Loss loss;
  bool keepsEveryFrame;  // an animation stays one; otherwise only its first frame is written
  bool alpha;
  // What an output takes in memory per pixel of its target, besides the encoder's fixed buffers:
  // the frame and its encoded form; PNG keeps the filtered rows besides, x265 and aom their
  // reference pictures.
  int bytesPerTargetPixel;
};

// In the order --format lists them.
inline constexpr std::array<OutputFormatRow, 6> kOutputFormats = {{
    {OutputFormat::Jpeg, "jpeg", "JPEG", 1, ".jpg", {".jpg", ".jpeg", ".jpe"}, Loss::always, false, false, 4},
    {OutputFormat::Png, "png", "PNG", 2, ".png", {}, Loss::none, true, true, 9},
    {OutputFormat::WebP, "webp", "WebP", 3, ".webp", {".webp"}, Loss::underByteLimit, true, true, 4},
    {OutputFormat::Bmp, "bmp", "BMP", 0, ".bmp", {".bmp"}, Loss::none, false, true, 4},
    {OutputFormat::Heic, "heic", "HEIC", 5, ".heic", {".heic", ".heif"}, Loss::always, false, true, 12},
    {OutputFormat::Avif, "avif", "AVIF", 4, ".avif", {".avif"}, Loss::always, false, true, 12},
}};

// What an output extension chosen by no row is written as. So is `.jfif`, which the decoders take
// for JPEG: outputs have always been PNG under that name, and a row's chosenBy would change that.
inline constexpr OutputFormat kFormatOfOtherExtensions = OutputFormat::Png;

constexpr const OutputFormatRow& outputFormatRow(OutputFormat format) {
  for (const OutputFormatRow& row : kOutputFormats)
    if (row.format == format) return row;
  return kOutputFormats.front();
}

// Without a format asked for, the output follows its file name.
constexpr OutputFormat formatOfExtension(std::string_view lowerExtension) {
  for (const OutputFormatRow& row : kOutputFormats)
    for (std::string_view extension : row.chosenBy)
      if (!extension.empty() && extension == lowerExtension) return row.format;
  return kFormatOfOtherExtensions;
}

}  // namespace imaging
