/*
 * Checks the decoder table and the two lookups built around it, without reading sample files. One
 * walk over decoders() fixes the order of the formats and another checks the extensions they
 * declare, while decodeAny and isReadableExtension are called directly with input they must turn
 * down as well as names they must accept.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "imaging/codec.h"

namespace imaging {
namespace {

TEST(RegistryTest, FormatsAreTriedInTheDocumentedOrder) {
  std::vector<std::string> names;
  for (const Decoder& decoder : decoders()) names.emplace_back(decoder.name);
  EXPECT_EQ(names, (std::vector<std::string>{"JPEG", "PNG", "GIF", "WebP", "TIFF", "PSD", "OpenEXR", "BMP", "PNM",
                                             "TGA", "ICO", "PVR", "HEIF", "AVIF"}));
}

TEST(RegistryTest, BytesNoDecoderAcceptsGiveNoImage) {
  const std::string text = "just some plain text, not an image";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_FALSE(decodeAny(bytes).has_value());
  EXPECT_FALSE(decodeAny({}).has_value());
}

TEST(RegistryTest, EveryFormatNamesItsExtensionsInLowerCaseAndNoneTwice) {
  // Lives across the outer loop, so an extension shared by two decoders fails just like one
  // repeated within a decoder.
  std::set<std::string_view> seen;
  for (const Decoder& decoder : decoders()) {
    EXPECT_FALSE(decoder.extensions.empty()) << decoder.name;
    for (std::string_view extension : decoder.extensions) {
      EXPECT_TRUE(seen.insert(extension).second) << extension << " listed twice";
      // Extensions are stored without the dot, too.
      EXPECT_EQ(extension.find_first_of(".ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string_view::npos) << extension;
    }
  }
  EXPECT_EQ(seen.size(), readableExtensions().size());
}

TEST(RegistryTest, ReadableExtensionsAreMatchedWithoutRegardToCase) {
  // Only the whole name counts: "jp" and "jpgx" fail beside "jpg", and neither a leading dot nor a
  // trailing space is stripped.
  const struct {
    std::string_view extension;
    bool readable;
  } cases[] = {
      {"jpg", true},  {"JPG", true},   {"JpEg", true},  {"tif", true},   {"TIFF", true}, {"webp", true},
      {"exr", true},  {"pvr", true},   {"", false},     {".jpg", false}, {"jp", false},  {"jpgx", false},
      {"txt", false}, {"jpg ", false}, {"tar.gz", false}, {"HEIC", true}, {"heif", true}, {"avif", true},
  };
  for (const auto& c : cases) EXPECT_EQ(isReadableExtension(c.extension), c.readable) << '"' << c.extension << '"';
}

}  // namespace
}  // namespace imaging
