/*
 * Checks writeFileToDisk() on Windows: it creates or replaces a file under a non-ASCII path, and
 * reports failure as a filesystem_error that carries the path.
 */
#include "services/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mornel {
namespace {

namespace fs = std::filesystem;

class DurableFileTest : public ::testing::Test {
 protected:
  DurableFileTest() : folder_(fs::temp_directory_path() / L"durable file \u00e9\u5199") {
    // Clears what an interrupted run may have left, since the folder name is the same each time.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~DurableFileTest() override { fs::remove_all(folder_); }

  static std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder_;
};

TEST_F(DurableFileTest, CreatesThenTruncatesUnderANonAsciiName) {
  const fs::path file = folder_ / L"settings \u00fc.json.tmp";
  writeFileToDisk(file, "{\n  \"locale\": \"de\"\n}");
  EXPECT_EQ(contentOf(file), "{\n  \"locale\": \"de\"\n}");
  // The second text is shorter, so leftovers of the first would show.
  writeFileToDisk(file, "{}");
  EXPECT_EQ(contentOf(file), "{}");
}

TEST_F(DurableFileTest, MissingFolderFailsNamingTheFile) {
  const fs::path file = folder_ / L"gone" / L"settings.json.tmp";
  try {
    writeFileToDisk(file, "{}");
    FAIL() << "the write must fail";
  } catch (const fs::filesystem_error& error) {
    // The error must name the file asked for, not the missing folder above it.
    EXPECT_EQ(error.path1(), file);
    EXPECT_TRUE(error.code());
  }
}

}  // namespace
}  // namespace mornel
