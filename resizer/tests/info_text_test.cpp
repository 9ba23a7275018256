/*
 * Checks the sentence that tells where outputs go and how they are named, for a table of options
 * in English and then for the texts of every language. The format sets the extension in the
 * example name, and the output folder sets the place.
 */
#include "logic/info_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace photo_scaler {
namespace {

TEST(InfoTextTest, TellsTheFolderAndTheFormatThatOutputsGet) {
  // Without a format the example name ends in .jpg. An expected text may be just a part of the
  // sentence, since it is searched for and not compared whole.
  const struct {
    std::optional<OutputFormat> format;
    std::string folder;
    std::string expected;
  } cases[] = {
      {std::nullopt, "",
       "Output is written next to the original as name_800x450.jpg and never overwrites anything. JPEG uses the "
       "chosen quality; PNG and WebP stay lossless."},
      {OutputFormat::WebP, "",
       "Output is written next to the original as name_800x450.webp and never overwrites anything. JPEG uses the "
       "chosen quality; PNG and WebP stay lossless."},
      {std::nullopt, "/home/ana/Pictures/small",
       "Output is written into the folder \u201csmall\u201d as name_800x450.jpg and never overwrites anything. JPEG "
       "uses the chosen quality; PNG and WebP stay lossless."},
      // A trailing separator, a name that looks like the example, the root itself.
      {OutputFormat::Avif, "/photos/small/", "Output is written into the folder \u201csmall\u201d as name_800x450.avif"},
      {OutputFormat::Png, "/tmp/a_800x450.jpg", "into the folder \u201ca_800x450.jpg\u201d as name_800x450.png"},
      {std::nullopt, "/", "into the folder \u201c/\u201d as name_800x450.jpg"},
  };
  for (const auto& c : cases) {
    ResizeOptions options;
    options.format = c.format;
    options.outputFolder.path = c.folder;
    const std::string text = infoText(AppStringsEn, options);
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
}

// Each table's texts hold the marks that the folder and the format replace.
TEST(InfoTextTest, EveryLanguageNamesTheFolderAndTheExtension) {
  ResizeOptions options;
  options.format = OutputFormat::Heic;
  options.outputFolder.path = "/photos/Holiday small";
  for (const mornel::MornelLocale locale : mornel::kMornelLocales) {
    const AppStrings& strings = appStringsFor(locale);
    const std::string text = infoText(strings, options);
    EXPECT_NE(text.find("Holiday small"), std::string::npos) << text;
    EXPECT_NE(text.find("_800x450.heic"), std::string::npos) << text;
    // A brace left over would be a mark that was not replaced, shown to the user as it stands.
    EXPECT_EQ(text.find('{'), std::string::npos) << text;
    // With default options the table's own text must come out, so it has to read well without any
    // replacement.
    EXPECT_EQ(infoText(strings, {}), strings.infoText());
  }
}

}  // namespace
}  // namespace photo_scaler
