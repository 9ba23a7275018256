/*
 * Exercises the file helpers against real temporary folders: writing a whole file, moving one onto
 * another name, giving an unnamed file the first free name, and removing. Each test builds its own
 * TempDir, so tests share nothing but two constant byte strings. Results are checked from two
 * sides: the returned NameClaim tells whether the name was obtained, and the bytes read back tell
 * which content ended up under it. A name already in use is an ordinary result under the exclusive
 * claim, while other failures are expected as filesystem_error.
 */
#include "services/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/testdata.h"

namespace mornel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

const Bytes kOld{'o', 'l', 'd'};
const Bytes kNew{'n', 'e', 'w'};

// A char8_t name makes fs::path read the bytes as UTF-8 on every platform; a plain char name would
// be read in the native narrow encoding, which on Windows is usually not UTF-8.
fs::path named(const TempDir& dir, const char8_t* name) { return dir.path() / fs::path(name); }

TEST(DurableFileTest, ReplaceWritesOverAnExistingFileUnderANonAsciiName) {
  TempDir dir;
  const fs::path file = named(dir, u8"settings \u00fc \u5199.json.tmp");
  // The first content has six bytes and the second three, so a replace that did not cut the old
  // file would leave "newger" and fail the read-back.
  EXPECT_EQ(writeFileToDisk(file, Bytes{'l', 'o', 'n', 'g', 'e', 'r'}, Claim::replace), NameClaim::claimed);
  EXPECT_EQ(writeFileToDisk(file, kNew, Claim::replace), NameClaim::claimed);
  EXPECT_EQ(readBytes(file), kNew);
}

TEST(DurableFileTest, ReplaceMovesOntoAnExistingFile) {
  TempDir dir;
  const fs::path temporary = dir / "settings.json.tmp";
  const fs::path file = named(dir, u8"\u00e9t\u00e9 settings.json");
  writeBytes(temporary, kNew);
  writeBytes(file, kOld);

  EXPECT_EQ(moveFile(temporary, file, Claim::replace), NameClaim::claimed);
  EXPECT_EQ(readBytes(file), kNew);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(DurableFileTest, ExclusiveWriteNeverOpensAnExistingEntry) {
  TempDir dir;
  const fs::path file = dir / "taken.jpg";
  writeBytes(file, kOld);
  // A folder occupies a name just as a file does, so the exclusive claim must answer taken for it
  // instead of throwing.
  fs::create_directory(dir / "folder.jpg");

  EXPECT_EQ(writeFileToDisk(file, kNew, Claim::exclusive), NameClaim::taken);
  EXPECT_EQ(writeFileToDisk(dir / "folder.jpg", kNew, Claim::exclusive), NameClaim::taken);
  EXPECT_EQ(readBytes(file), kOld);

  const fs::path free = named(dir, u8"\u041e\u0442\u043f\u0443\u0441\u043a \U0001F600.jpg");
  EXPECT_EQ(writeFileToDisk(free, kNew, Claim::exclusive), NameClaim::claimed);
  EXPECT_EQ(readBytes(free), kNew);
}

TEST(DurableFileTest, ExclusiveMoveLeavesATakenNameAloneAndTakesAFreeOne) {
  TempDir dir;
  const fs::path temporary = dir / "a.tmp";
  const fs::path taken = named(dir, u8"\u0444\u043e\u0442\u043e_10x10.png");
  writeBytes(temporary, kNew);
  writeBytes(taken, kOld);
  fs::create_directory(dir / "folder.png");

  // A refused move must leave the source where it was, because the caller may try the same
  // temporary under another name, as the last step does.
  EXPECT_EQ(moveFile(temporary, taken, Claim::exclusive), NameClaim::taken);
  EXPECT_EQ(moveFile(temporary, dir / "folder.png", Claim::exclusive), NameClaim::taken);
  EXPECT_EQ(readBytes(taken), kOld);
  EXPECT_EQ(readBytes(temporary), kNew);

  const fs::path free = named(dir, u8"\u0444\u043e\u0442\u043e_10x10 (2).png");
  EXPECT_EQ(moveFile(temporary, free, Claim::exclusive), NameClaim::claimed);
  EXPECT_EQ(readBytes(free), kNew);
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(DurableFileTest, FailuresNameTheFile) {
  TempDir dir;
  // The parent folder is never created, so the write fails under both claims; the exclusive one
  // must not pass this off as a taken name.
  const fs::path gone = dir / "gone" / "settings.json.tmp";
  for (const Claim claim : {Claim::replace, Claim::exclusive}) {
    try {
      writeFileToDisk(gone, kNew, claim);
      // ADD_FAILURE records the failure and goes on, so the second claim is still tried after the
      // first one goes wrong.
      ADD_FAILURE() << "the write must fail";
    } catch (const fs::filesystem_error& error) {
      EXPECT_EQ(error.path1(), gone);
      EXPECT_TRUE(error.code());
    }
  }
  EXPECT_THROW(moveFile(dir / "never-there", dir / "x", Claim::replace), fs::filesystem_error);
}

// A set of bare names, because directory_iterator gives no fixed order; comparing whole sets also
// catches a leftover file under an unexpected name.
std::set<fs::path> entriesOf(const fs::path& folder) {
  std::set<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The first free name, past a file and a folder, and nothing else in the folder: not while it is
// written, not after a failure. Windows has no unnamed files and writes nothing.
TEST(DurableFileTest, AnUnnamedFileTakesTheFirstFreeNameAndLeavesNothingElse) {
  TempDir dir;
  writeBytes(dir / "a_1.png", kOld);
  fs::create_directory(dir / "a_2.png");
  // Numbering starts at 1, the last argument below. The file holds a_1.png and the folder a_2.png,
  // so number 3 is the first free one.
  const auto nameFor = [&](int number) { return dir / ("a_" + std::to_string(number) + ".png"); };
  const std::set<fs::path> before = entriesOf(dir.path());

  const std::optional<fs::path> written =
      writeUnnamedThenLink(dir.path(), kNew, kEveryoneMayReadAndWrite, nameFor, 1);
#ifdef _WIN32
  EXPECT_FALSE(written);
  EXPECT_EQ(entriesOf(dir.path()), before);
#else
  if (!written) GTEST_SKIP() << "the file system of the temporary folder has no unnamed files";
  EXPECT_EQ(*written, nameFor(3));
  EXPECT_EQ(readBytes(*written), kNew);
  EXPECT_EQ(readBytes(nameFor(1)), kOld);
  EXPECT_EQ(entriesOf(dir.path()), (std::set<fs::path>{"a_1.png", "a_2.png", "a_3.png"}));

  // This name has 304 characters, over the 255 that common file systems allow. The data can be
  // written first, since the name matters only when linking, and the set compared at the end shows
  // that nothing of it stays behind.
  const fs::path tooLong = dir / (std::string(300, 'n') + ".png");
  try {
    writeUnnamedThenLink(dir.path(), kNew, kEveryoneMayReadAndWrite, [&](int) { return tooLong; }, 1);
    ADD_FAILURE() << "the link must fail";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.path1(), tooLong);
    EXPECT_EQ(error.code(), std::errc::filename_too_long);
  }
  EXPECT_EQ(entriesOf(dir.path()), (std::set<fs::path>{"a_1.png", "a_2.png", "a_3.png"}));
#endif
}

TEST(DurableFileTest, RemoveQuietlyIgnoresAMissingFile) {
  TempDir dir;
  // Nothing is asserted here: an exception leaving the call would fail the test.
  removeQuietly(dir / "never-there");
  writeBytes(dir / "x", kNew);
  removeQuietly(dir / "x");
  EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace mornel
