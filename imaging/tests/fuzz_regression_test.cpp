#include <gtest/gtest.h>

#include <filesystem>

#include "decoder_samples.h"

namespace imaging {
namespace {

// Inputs the fuzzer once crashed a decoder with, each named for what it hit. They must now give an
// image, nothing or a DecodeError.
TEST(FuzzRegressionTest, EveryKeptInputDecodesOrFailsCleanly) {
  const std::filesystem::path folder = std::filesystem::path(FUZZ_REGRESSIONS_DIR);
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    samples::expectFailsCleanly(decodeAny, testing_support::readBytes(entry.path()));
  }
}

}  // namespace
}  // namespace imaging
