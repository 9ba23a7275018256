#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "codecs/decoders.h"
#include "decoder_samples.h"

namespace imaging {
namespace {

struct Format {
  const char* name;     // as in the decoder table
  const char* folder;   // its samples under testdata
  bool (*sniff)(Bytes);
};

constexpr Format kFormats[] = {
    {"GIF", "gif", codecs::sniffGif}, {"TIFF", "tiff", codecs::sniffTiff}, {"OpenEXR", "exr", codecs::sniffExr},
    {"PSD", "psd", codecs::sniffPsd}, {"PNM", "pnm", codecs::sniffPnm}, {"TGA", "tga", codecs::sniffTga},
    {"ICO", "ico", codecs::sniffIco}, {"PVR", "pvr", codecs::sniffPvr},
};

// Every good sample of every format (the damaged ones may be anything): each of these sniffs accepts
// its own format's files and no other, TGA's signature-less one included.
TEST(SniffTest, EachAcceptsItsOwnSamplesAndRejectsEveryOtherFormat) {
  REQUIRE_TESTDATA();
  for (const auto& folder : std::filesystem::directory_iterator(testing_support::testdataRoot())) {
    const std::string folderName = folder.path().filename().string();
    if (!folder.is_directory() || folderName == "corrupt" || folderName == "LICENSES") continue;
    for (const auto& path : samples::filesIn(folderName)) {
      const std::vector<std::uint8_t> bytes = testing_support::readBytes(path);
      for (const Format& format : kFormats)
        EXPECT_EQ(format.sniff(bytes), folderName == format.folder) << format.name << " sniffing " << path;
    }
  }
}

// The table is tried in order, so the formats before these must leave their files alone too.
TEST(SniffTest, TheDecoderTableRoutesTheSamplesHere) {
  REQUIRE_TESTDATA();
  for (const Format& format : kFormats)
    for (const auto& path : samples::filesIn(format.folder)) {
      const std::vector<std::uint8_t> bytes = testing_support::readBytes(path);
      std::string chosen = "none";
      for (const Decoder& decoder : decoders())
        if (decoder.sniff(bytes)) {
          chosen = decoder.name;
          break;
        }
      EXPECT_EQ(chosen, format.name) << path;
    }
}

}  // namespace
}  // namespace imaging
