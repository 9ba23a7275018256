#include "logic/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "services/paths.h"
#include "testing/testdata.h"

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#endif

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

// A path in the separators of the system we run on: "C:" + "my.pics" + "scan" is C:\my.pics\scan on
// Windows and C:/my.pics/scan elsewhere.
std::string native(std::initializer_list<std::string> parts) {
  std::string path;
  for (const std::string& part : parts) path = path.empty() ? part : mornel::joinPath(path, part);
  return path;
}

struct NameCase {
  std::string input;
  std::string extension;  // extensionOf(input)
  std::string output;     // outputName(input, 1920, 1440, ".jpg", 1)
};

class OutputNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, NamesTheOutputNextToTheInput) {
  const NameCase& c = GetParam();
  EXPECT_EQ(extensionOf(c.input), c.extension);
  EXPECT_EQ(utf8FromPath(outputName(c.input, 1920, 1440, ".jpg", 1)), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputNameTest,
    testing::Values(NameCase{native({"C:", "pics", "Holiday.JPG"}), ".JPG", native({"C:", "pics", "Holiday_1920x1440.jpg"})},
                    // A dot in a folder's name is no extension of the file.
                    NameCase{native({"C:", "my.pics", "scan"}), "", native({"C:", "my.pics", "scan_1920x1440.jpg"})},
                    NameCase{native({"C:", "pics", ".hidden"}), "", native({"C:", "pics", ".hidden_1920x1440.jpg"})},
                    NameCase{native({"C:", "pics", "a.tar.gz"}), ".gz", native({"C:", "pics", "a.tar_1920x1440.jpg"})},
                    NameCase{"Holiday.jpg", ".jpg", "Holiday_1920x1440.jpg"}));

TEST(OutputFileTest, CountsFromTwoInParentheses) {
  const std::string input = native({"C:", "pics", "Holiday.JPG"});
  EXPECT_EQ(utf8FromPath(outputName(input, 1920, 1440, ".jpg", 2)), native({"C:", "pics", "Holiday_1920x1440 (2).jpg"}));
  EXPECT_EQ(utf8FromPath(outputName(input, 1920, 1440, ".jpg", 13)),
            native({"C:", "pics", "Holiday_1920x1440 (13).jpg"}));
}

// Another program takes the planned name after it was chosen and before the output is written.
void expectATakenNameIsNeverOverwritten() {
  TempDir folder;
  const std::string input = utf8FromPath(folder / "a.png");
  const auto nameFor = [&](int number) { return outputName(input, 10, 10, ".png", number); };
  const int planned = firstFreeNumber(nameFor);
  writeBytes(nameFor(planned), {'m', 'i', 'n', 'e'});
  fs::create_directory(nameFor(planned + 1));

  const fs::path written =
      writeUnderFreeName(Bytes{'n', 'e', 'w'}, nameFor, planned, fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(written, folder / "a_10x10 (3).png");
  EXPECT_EQ(readBytes(nameFor(planned)), (Bytes{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(readBytes(written), (Bytes{'n', 'e', 'w'}));
  std::set<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder.path())) entries.insert(entry.path().filename());
  EXPECT_EQ(entries.size(), 3u) << "no temporary file may stay behind";
}

TEST(OutputFileTest, ANameTakenAfterPlanningIsNeverOverwritten) { expectATakenNameIsNeverOverwritten(); }

#ifndef _WIN32
// Group and others may read an output only where they may read its original and the umask lets
// them; its owner may always write it, a read-only original notwithstanding.
TEST(OutputFileTest, AnOutputIsNoMoreReadableThanItsOriginal) {
  const struct {
    mode_t umask;
    mode_t original;
    mode_t output;
  } cases[] = {
      {022, 0600, 0600}, {022, 0644, 0644}, {022, 0444, 0644}, {022, 0640, 0640},
      {077, 0600, 0600}, {077, 0644, 0600}, {077, 0444, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << ", original " << c.original);
    TempDir folder;
    const fs::path original = folder / "a.jpg";
    writeBytes(original, {'o', 'l', 'd'});
    fs::permissions(original, fs::perms(c.original));
    const auto nameFor = [&](int number) { return outputName(utf8FromPath(original), 10, 10, ".jpg", number); };
    const mode_t before = ::umask(c.umask);
    const fs::path written = writeUnderFreeName(Bytes{'n', 'e', 'w'}, nameFor, 1, outputPermissions(original));
    ::umask(before);
    EXPECT_EQ(fs::status(written).permissions(), fs::perms(c.output));
  }
}

// The way of a file system without unnamed files (NFS), which tests ask for by the environment:
// a hidden temporary file, renamed.
TEST(OutputFileTest, ThroughATemporaryFileATakenNameIsNeverOverwrittenEither) {
  ASSERT_EQ(::setenv("PHOTO_SCALER_NO_UNNAMED_FILES", "1", 1), 0);
  expectATakenNameIsNeverOverwritten();
  ::unsetenv("PHOTO_SCALER_NO_UNNAMED_FILES");
}
#endif

}  // namespace
}  // namespace photo_scaler
