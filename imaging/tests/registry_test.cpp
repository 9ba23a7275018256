#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codec.h"

namespace imaging {
namespace {

TEST(RegistryTest, FormatsAreTriedInTheDocumentedOrder) {
  std::vector<std::string> names;
  for (const Decoder& decoder : decoders()) names.emplace_back(decoder.name);
  EXPECT_EQ(names, (std::vector<std::string>{"JPEG", "PNG", "GIF", "WebP", "TIFF", "PSD", "OpenEXR", "BMP", "PNM",
                                             "TGA", "ICO", "PVR"}));
}

TEST(RegistryTest, BytesNoDecoderAcceptsGiveNoImage) {
  const std::string text = "just some plain text, not an image";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_FALSE(decodeAny(bytes).has_value());
  EXPECT_FALSE(decodeAny({}).has_value());
}

}  // namespace
}  // namespace imaging
