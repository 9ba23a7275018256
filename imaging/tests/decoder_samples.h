#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/codec.h"
#include "pixel_convert.h"
#include "testing/testdata.h"

// Shared by the decoder tests: third-party samples checked at a few pixels against values another
// decoder (Pillow, or the raw samples for formats it cannot read) gave for the same file.
namespace imaging::samples {

using DecodeFunction = std::optional<Image> (*)(Bytes);

struct Pixel {
  int x;
  int y;
  Rgba rgba;
};

struct Sample {
  const char* file;  // under the testdata folder
  int width;
  int height;
  std::array<Pixel, 3> pixels;
};

inline std::vector<std::uint8_t> read(const std::string& file) {
  return testing_support::readBytes(testing_support::testdataRoot() / file);
}

// 16-bit and float samples come out rounded, so one step of difference is allowed.
inline void expectDecodesLike(const Sample& sample, DecodeFunction decode) {
  SCOPED_TRACE(sample.file);
  std::optional<Image> image;
  ASSERT_NO_THROW(image = decode(read(sample.file)));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->frames.size(), 1u);
  ASSERT_EQ(image->width(), sample.width);
  ASSERT_EQ(image->height(), sample.height);
  const Frame rgba = toEightBit(image->frames.front(), PixelFormat::Rgba8);
  for (const Pixel& pixel : sample.pixels) {
    const std::uint8_t* actual = rgba.row(pixel.y) + static_cast<std::size_t>(pixel.x) * 4;
    for (std::size_t c = 0; c < 4; ++c)
      EXPECT_NEAR(actual[c], pixel.rgba[c], 1) << "at " << pixel.x << "," << pixel.y << " channel " << c;
  }
}

// Every regular file of a testdata folder, reference pictures of other formats excluded.
inline std::vector<std::filesystem::path> filesIn(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::testdataRoot() / folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A decoder given a damaged file may throw DecodeError, give nothing or give a picture; anything else
// (another exception, or a crash under the sanitizers) is a fault.
inline void expectFailsCleanly(DecodeFunction decode, Bytes bytes) {
  try {
    const std::optional<Image> image = decode(bytes);
    if (!image) return;
    for (const Frame& frame : image->frames)
      EXPECT_EQ(frame.pixels.size(), frame.stride() * static_cast<std::size_t>(frame.height));
  } catch (const DecodeError&) {
  }
}

// Each sample cut inside its header, at a few points of its data and one byte short of its end.
inline void expectTruncationsFailCleanly(const std::string& folder, DecodeFunction decode) {
  for (const auto& path : filesIn(folder)) {
    SCOPED_TRACE(path.string());
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(path);
    for (const std::size_t length : {std::size_t{0}, std::size_t{4}, std::size_t{17}, std::size_t{30}, std::size_t{53},
                                     bytes.size() / 3, bytes.size() / 2, bytes.size() - 1}) {
      if (length >= bytes.size()) continue;
      SCOPED_TRACE(length);
      expectFailsCleanly(decode, Bytes(bytes.data(), length));
    }
  }
}

}  // namespace imaging::samples
