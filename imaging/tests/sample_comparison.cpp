/*
 * Lists sample files, decodes them and checks the result pixel by pixel against what Pillow read.
 * A caller takes paths from samples, passes each through decodeFile and hands the image with its
 * PillowView to expectSameAsPillow. The view holds each frame as hex text, which hexPixel turns
 * back into bytes for the comparison.
 */
#include "sample_comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "decoder_checks.h"
#include "imaging/codec.h"
#include "pixel_convert.h"
#include "testing/testdata.h"

namespace imaging::sample_comparison {

namespace fs = std::filesystem;
using decoder_checks::describe;
using decoder_checks::sameRgba;
using testing_tools::PillowView;

std::vector<fs::path> samples(const std::string& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(testing_support::testdataRoot() / folder))
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

Image decodeFile(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = testing_support::readBytes(file);
  std::optional<Image> image = decodeAny(bytes);
  if (!image) throw DecodeError("no decoder accepted " + file.string());
  return std::move(*image);
}

namespace {

Rgba hexPixel(const std::string& hex, std::size_t index) {
  Rgba pixel{};
  // Two digits a channel, eight a pixel: green (c = 1) of pixel 2 starts at 2 * 8 + 1 * 2 = 18.
  for (std::size_t c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>(std::stoi(hex.substr(index * 8 + c * 2, 2), nullptr, 16));
  return pixel;
}

}  // namespace

void expectSameAsPillow(const Image& image, const PillowView& view, const std::string& name,
                        std::size_t firstPillowFrame, int tolerance) {
  ASSERT_TRUE(view.error.empty()) << name << ": " << view.error;
  ASSERT_EQ(image.width(), view.width) << name;
  ASSERT_EQ(image.height(), view.height) << name;
  // Skipped Pillow frames count too: 3 decoded frames with firstPillowFrame 1 need a view of 4.
  ASSERT_EQ(image.frames.size() + firstPillowFrame, static_cast<std::size_t>(view.frames)) << name;
  for (std::size_t f = 0; f < image.frames.size(); ++f) {
    const Frame rgba = toEightBit(image.frames[f], PixelFormat::Rgba8);
    const std::string& expected = view.pixels[f + firstPillowFrame];
    // Two hex digits stand for one byte. Checking this first keeps hexPixel's substr inside the
    // text for each pixel below.
    ASSERT_EQ(expected.size(), rgba.pixels.size() * 2) << name;
    int mismatches = 0;
    // Stops after three mismatches in a frame, so a wholly different picture doesn't flood the
    // log.
    for (std::size_t i = 0; i < rgba.pixels.size() / 4 && mismatches < 3; ++i) {
      Rgba actual;
      std::memcpy(actual.data(), &rgba.pixels[i * 4], 4);
      if (!sameRgba(actual, hexPixel(expected, i), tolerance)) {
        ++mismatches;
        ADD_FAILURE() << name << " frame " << f << " pixel " << i << ": " << describe(actual) << " vs Pillow "
                      << describe(hexPixel(expected, i));
      }
    }
  }
}

}  // namespace imaging::sample_comparison
