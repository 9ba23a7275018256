/*
 * Checks the file calls that create a file, move one to its final name and remove one, above all
 * that a name already in use is reported as taken and left alone. Each test works in a temporary
 * directory of its own and looks at the disk afterwards, since a returned NameClaim alone would
 * not show what became of the files.
 */
#include "logic/file_platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/testdata.h"

namespace photo_scaler::file_platform {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kNew{'n', 'e', 'w'};

std::string contentOf(const fs::path& path) {
  // Binary mode, so that no line-end translation alters the bytes compared.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path built from char8_t text is read as UTF-8, whatever the system's code page.
fs::path utf8Name(const testing_support::TempDir& dir, const char8_t* name) { return dir.path() / fs::path(name); }

TEST(FilePlatformTest, NewFileIsWrittenUnderAUnicodeName) {
  testing_support::TempDir dir;
  const auto path = utf8Name(dir, u8"Отпуск 写真 \U0001F600.jpg");
  EXPECT_EQ(writeNewFile(path, kNew), NameClaim::claimed);
  EXPECT_EQ(contentOf(path), "new");
}

TEST(FilePlatformTest, ExistingEntryIsNeverOpened) {
  testing_support::TempDir dir;
  const auto file = dir / "taken.jpg";
  testing_support::writeBytes(file, {'o', 'l', 'd'});
  // A directory holds a name just as a file does.
  fs::create_directory(dir / "folder.jpg");
  EXPECT_EQ(writeNewFile(file, kNew), NameClaim::taken);
  EXPECT_EQ(writeNewFile(dir / "folder.jpg", kNew), NameClaim::taken);
  EXPECT_EQ(contentOf(file), "old");
}

TEST(FilePlatformTest, MoveTakesAFreeNameAndLeavesATakenOneAlone) {
  testing_support::TempDir dir;
  const auto temporary = dir / "a.tmp";
  const auto taken = utf8Name(dir, u8"фото_10x10.png");
  testing_support::writeBytes(temporary, kNew);
  testing_support::writeBytes(taken, {'o', 'l', 'd'});

  // The refused move has to leave the temporary in place, because the move to the free name below
  // starts from it.
  EXPECT_EQ(moveWithoutReplace(temporary, taken), NameClaim::taken);
  EXPECT_EQ(contentOf(taken), "old");
  EXPECT_TRUE(fs::exists(temporary));

  const auto free = utf8Name(dir, u8"фото_10x10 (2).png");
  EXPECT_EQ(moveWithoutReplace(temporary, free), NameClaim::claimed);
  EXPECT_EQ(contentOf(free), "new");
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(FilePlatformTest, RemoveQuietlyIgnoresAMissingFile) {
  testing_support::TempDir dir;
  // Passes by returning: an exception for the missing file would fail the test.
  removeQuietly(dir / "never-there");
  testing_support::writeBytes(dir / "x", kNew);
  removeQuietly(dir / "x");
  EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace photo_scaler::file_platform
