/*
 * Pins three small mappings: the names and order of the resize modes, the parsing of a colour
 * written as # and six hex digits, and the choice of an output format from a file extension.
 */
#include "logic/models.h"

#include <gtest/gtest.h>

namespace photo_scaler {
namespace {

TEST(ResizeModeTest, PersistedNamesFollowTheScreenOrder) {
  std::vector<std::string_view> names;
  for (ResizeMode mode : kResizeModes) names.push_back(resizeModeName(mode));
  // The names are persisted, so changing one would leave a stored value without its mode. The
  // comparison covers the order too.
  EXPECT_EQ(names, (std::vector<std::string_view>{"width", "height", "fit", "percent"}));
}

TEST(ParseRgbTest, TakesHashAndSixHexDigitsOfEitherCaseOnly) {
  // No value means refused. "#+12345" has the right length but a sign in place of a digit, which a
  // general number parser could let through.
  const struct {
    const char* text;
    std::optional<Rgb> colour;
  } cases[] = {
      {"#102030", Rgb{0x10, 0x20, 0x30}}, {"#FFaa0f", Rgb{0xff, 0xaa, 0x0f}}, {"#000000", Rgb{}},
      {"red", std::nullopt},              {"#12345", std::nullopt},           {"#gggggg", std::nullopt},
      {"102030", std::nullopt},           {"#1020304", std::nullopt},         {"#+12345", std::nullopt},
      {" #102030", std::nullopt},         {"#10 203", std::nullopt},          {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseRgb(c.text), c.colour) << c.text;
}

// Without a format asked for, an output's extension chooses its encoder, and any extension no format
// claims is PNG: .jfif among them, which the decoders read as JPEG.
TEST(OutputFormatTest, AnOutputExtensionChoosesItsFormatAndAnyOtherIsPng) {
  // The extensions here carry their dot and are in lower case; "jpg" without the dot matches
  // nothing and falls to PNG.
  const struct {
    std::string_view extension;
    OutputFormat format;
  } cases[] = {
      {".jpg", OutputFormat::Jpeg},  {".jpeg", OutputFormat::Jpeg}, {".jpe", OutputFormat::Jpeg},
      {".webp", OutputFormat::WebP}, {".bmp", OutputFormat::Bmp},   {".heic", OutputFormat::Heic},
      {".heif", OutputFormat::Heic}, {".avif", OutputFormat::Avif}, {".png", OutputFormat::Png},
      {".jfif", OutputFormat::Png},  {".gif", OutputFormat::Png},   {".tiff", OutputFormat::Png},
      {"", OutputFormat::Png},       {".jpgx", OutputFormat::Png},  {"jpg", OutputFormat::Png},
  };
  for (const auto& c : cases) EXPECT_EQ(imaging::formatOfExtension(c.extension), c.format) << c.extension;
}

}  // namespace
}  // namespace photo_scaler
