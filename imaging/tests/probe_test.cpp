#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder_samples.h"
#include "image_fixtures.h"
#include "imaging/codec.h"
#include "imaging/encode.h"

namespace imaging {
namespace {

using fixtures::patternFrame;
using fixtures::singleFrameImage;

// Little-endian TIFF header, IFD0 with the one entry Orientation (0x0112, SHORT, 1) = 6, no next IFD.
const std::vector<std::uint8_t> kQuarterTurnExif = {'I', 'I', 42, 0, 8, 0, 0, 0,  //
                                                    1,   0,   0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0,  //
                                                    0,   0,   0,    0};

struct WrittenFormat {
  const char* name;
  OutputFormat format;
  bool carriesExif;
};

constexpr WrittenFormat kWrittenFormats[] = {
    {"JPEG", OutputFormat::Jpeg, true},
    {"PNG", OutputFormat::Png, true},
    {"WebP", OutputFormat::WebP, true},
    {"BMP", OutputFormat::Bmp, false},
};

std::vector<std::uint8_t> encoded(OutputFormat format, const std::vector<std::uint8_t>& exif = {}) {
  Image image = singleFrameImage(patternFrame(7, 3, PixelFormat::Rgb8));
  image.exif = exif;
  return encode(image, {format, 90});
}

TEST(ProbeSize, EveryWrittenFormatTellsTheSizeItDecodesTo) {
  for (const WrittenFormat& written : kWrittenFormats) {
    SCOPED_TRACE(written.name);
    const std::vector<std::uint8_t> plain = encoded(written.format);
    EXPECT_EQ(probeSize(plain), (Size{7, 3}));
    if (!written.carriesExif) continue;
    const std::vector<std::uint8_t> turned = encoded(written.format, kQuarterTurnExif);
    const std::optional<Image> decoded = decodeAny(turned);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(probeSize(turned), (Size{decoded->width(), decoded->height()}));
    EXPECT_EQ(probeSize(turned), (Size{3, 7}));
  }
}

// A head cut anywhere gives the right size or nothing: never a wrong size, never an exception.
TEST(ProbeSize, CutHeadsGiveTheSizeOrNothing) {
  for (const WrittenFormat& written : kWrittenFormats) {
    SCOPED_TRACE(written.name);
    const std::vector<std::uint8_t> bytes = encoded(written.format, kQuarterTurnExif);
    const Size full = *probeSize(bytes);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      const std::optional<Size> probed = probeSize(Bytes(bytes).first(length));
      if (probed) {
        EXPECT_EQ(*probed, full) << "head of " << length << " bytes";
      }
    }
    EXPECT_FALSE(probeSize(Bytes(bytes).first(8)).has_value());
  }
}

// The EXIF chunk follows the pixels in a WebP file: a head without it cannot tell which way is up.
TEST(ProbeSize, WebpWithoutItsTrailingExifInTheHeadGivesNothing) {
  const std::vector<std::uint8_t> bytes = encoded(OutputFormat::WebP, kQuarterTurnExif);
  EXPECT_FALSE(probeSize(Bytes(bytes).first(bytes.size() - kQuarterTurnExif.size())).has_value());
}

// Third-party files of every probed format: whatever decodes, the probe sizes the same from the
// whole file; from a head it gives the same or nothing.
TEST(ProbeSize, SamplesProbeToTheirDecodedSize) {
  REQUIRE_TESTDATA();
  for (const char* folder : {"jpeg", "png", "apng", "webp", "bmp", "exif-orientation", "heif", "avif"})
    for (const auto& path : samples::filesIn(folder)) {
      SCOPED_TRACE(path.string());
      const std::vector<std::uint8_t> bytes = testing_support::readBytes(path);
      std::optional<Image> image;
      try {
        image = decodeAny(bytes);
      } catch (const DecodeError&) {
        continue;
      }
      if (!image) continue;
      const Size decoded{image->width(), image->height()};
      EXPECT_EQ(probeSize(bytes), decoded);
      const std::optional<Size> fromHead = probeSize(Bytes(bytes).first(std::min<std::size_t>(bytes.size(), 4096)));
      if (fromHead) {
        EXPECT_EQ(*fromHead, decoded);
      }
    }
}

TEST(ProbeSize, FormatsWithoutProbeAndOtherBytesGiveNothing) {
  const std::string pnm = "P5\n7 3\n255\n" + std::string(21, '\x80');
  const std::string text = "just some plain text, not an image";
  for (const std::string& bytes : {pnm, text}) {
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_FALSE(probeSize(data).has_value()) << bytes.substr(0, 2);
  }
  ASSERT_TRUE(decodeAny(std::vector<std::uint8_t>(pnm.begin(), pnm.end())).has_value());
}

}  // namespace
}  // namespace imaging
