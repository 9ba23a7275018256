/*
 * Runs JsonSettingsService against a real settings.json in a temporary directory and compares the
 * file byte for byte with the expected text. A setter changes the value in memory at once and
 * returns a completion for its write. A test therefore waits with get(), with flush() or by
 * destroying the service before it checks what a write left on disk. Tests about existing content
 * put the file in place first and construct the service afterwards. The rest provoke failures by
 * removing the folder or by putting a folder or a file where the other kind is expected.
 */
#include "services/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/testdata.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace mornel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, so the exact comparisons hold on each platform.
// A missing file reads as an empty string, just like an empty one.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates no folders, so the parent must exist; prepareFile() sees to that for settings.json.
void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

class SettingsTest : public ::testing::Test {
 protected:
  std::string folder() const { return (temp_ / "Mornel" / "photo-scaler").string(); }
  fs::path file() const { return temp_ / "Mornel" / "photo-scaler" / "settings.json"; }
  fs::path temporaryFile() const { return temp_ / "Mornel" / "photo-scaler" / "settings.json.tmp"; }
  void prepareFile(const std::string& text) {
    fs::create_directories(file().parent_path());
    writeText(file(), text);
  }

  // Each test gets a new fixture and so its own directory. Services are locals of the test bodies,
  // which means they are destroyed before this member.
  testing_support::TempDir temp_;
};

TEST_F(SettingsTest, FirstSetCreatesFolderAndFileWithOneMemberAndNoTemporary) {
  JsonSettingsService settings(folder());
  // The constructor creates the folder, parents included, but no value is stored yet.
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_EQ(settings.file(), file().string());
  EXPECT_FALSE(settings.getString("themeMode"));

  settings.setString("themeMode", "dark").get();

  EXPECT_EQ(readText(file()), "{\n  \"themeMode\": \"dark\"\n}");
  EXPECT_FALSE(fs::exists(temporaryFile()));
}

TEST_F(SettingsTest, FileFormatIsExactAndReadsBack) {
  // The value is itself JSON text, so the raw string already holds two backslashes for each path
  // separator.
  const std::string files = R"(["C:\\Photos\\a.jpg","C:\\Photos\\b.png"])";
  {
    JsonSettingsService settings(folder());
    settings.setString("locale", "de");
    settings.setString("themeMode", "dark");
    settings.setString("resize.files", files);
    settings.setString("resize.mode", "fit");
    settings.setInt("resize.width", 1920);
    settings.setInt("resize.height", 1080);
    settings.setInt("resize.percent", 50);
    // Waiting for the last of the eight writes is enough, because an earlier write never ends
    // after a later one.
    settings.setInt("resize.quality", 85).get();
  }
  // The array is stored as a string, so it is escaped once more: each of its two backslashes
  // becomes two, which makes four in the file and eight in this literal. Integers are written
  // without quotes.
  EXPECT_EQ(readText(file()),
            "{\n"
            "  \"locale\": \"de\",\n"
            "  \"themeMode\": \"dark\",\n"
            "  \"resize.files\": "
            "\"[\\\"C:\\\\\\\\Photos\\\\\\\\a.jpg\\\",\\\"C:\\\\\\\\Photos\\\\\\\\b.png\\\"]\",\n"
            "  \"resize.mode\": \"fit\",\n"
            "  \"resize.width\": 1920,\n"
            "  \"resize.height\": 1080,\n"
            "  \"resize.percent\": 50,\n"
            "  \"resize.quality\": 85\n"
            "}");

  // A second service has only the file to go by, so these values prove the round trip and not just
  // the memory of the first.
  JsonSettingsService reopened(folder());
  EXPECT_EQ(reopened.getString("resize.files"), files);
  EXPECT_EQ(reopened.getInt("resize.width"), 1920);
  EXPECT_EQ(reopened.getString("locale"), "de");
}

TEST_F(SettingsTest, StringsUseStandardEscapesAndUnescapedUtf8) {
  struct Case {
    std::string value;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\Photos", R"("C:\\Photos")"},
      {"line\nnext\ttab\rback\bbell\f", R"("line\nnext\ttab\rback\bbell\f")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"Grüße, 写真 ✓ a/b", "\"Grüße, 写真 ✓ a/b\""},
      // Not UTF-8: replaced, so the file stays valid and later writes still succeed.
      {"bad \xff\xfe end", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD end\""},
  };
  JsonSettingsService settings(folder());
  // All cases share one key, so each write replaces the member and the file never holds more than
  // one.
  for (const auto& [value, written] : cases) {
    settings.setString("key", value).get();
    EXPECT_EQ(readText(file()), "{\n  \"key\": " + written + "\n}");
    // For the last case memory still returns the raw bytes FF FE, while the file has one U+FFFD
    // (EF BF BD) for each of them.
    EXPECT_EQ(settings.getString("key"), value) << "memory keeps what was set";
  }
}

TEST_F(SettingsTest, KeysKeepTheFileOrderThenFirstSetOrder) {
  // "b" stands before "a" so that sorting by name would show. Changing "b" leaves it in first
  // place, and the new "c" goes to the end.
  prepareFile("{\"b\": 1, \"a\": 2}");
  JsonSettingsService settings(folder());
  settings.setInt("c", 3);
  settings.setInt("b", 4).get();
  EXPECT_EQ(readText(file()), "{\n  \"b\": 4,\n  \"a\": 2,\n  \"c\": 3\n}");
}

// A getter gives no value when the member has another type; it never converts. The number's
// notation counts too: 1920.0 and 9e1 are reals, although both are whole. The huge value is 2^64 -
// 1, above the signed limit of 2^63 - 1.
TEST_F(SettingsTest, ReadersSeeOnlyValuesOfTheirType) {
  prepareFile(R"({"string": "1920", "real": 1920.0, "exponent": 9e1, "integer": 1920, "negative": -5,
                  "huge": 18446744073709551615, "object": {"x": [1, {"y": null}]}, "flag": true})");
  JsonSettingsService settings(folder());
  EXPECT_FALSE(settings.getInt("string"));
  EXPECT_EQ(settings.getString("string"), "1920");
  EXPECT_FALSE(settings.getInt("real"));
  EXPECT_FALSE(settings.getInt("exponent"));
  EXPECT_EQ(settings.getInt("integer"), 1920);
  EXPECT_FALSE(settings.getString("integer"));
  EXPECT_EQ(settings.getInt("negative"), -5);
  EXPECT_FALSE(settings.getInt("huge")) << "beyond the 64-bit integer range";
  EXPECT_FALSE(settings.getString("object"));
  EXPECT_FALSE(settings.getInt("object"));
  EXPECT_FALSE(settings.getString("flag"));
  EXPECT_FALSE(settings.getInt("missing"));

  // Setting one member rewrites the whole document, so this checks that the unreadable members
  // survive it. Only layout and notation may change: 9e1 comes back as 90.0, but the huge integer
  // keeps all its digits.
  settings.setInt("integer", 7).get();
  EXPECT_EQ(readText(file()),
            "{\n"
            "  \"string\": \"1920\",\n"
            "  \"real\": 1920.0,\n"
            "  \"exponent\": 90.0,\n"
            "  \"integer\": 7,\n"
            "  \"negative\": -5,\n"
            "  \"huge\": 18446744073709551615,\n"
            "  \"object\": {\n"
            "    \"x\": [\n"
            "      1,\n"
            "      {\n"
            "        \"y\": null\n"
            "      }\n"
            "    ]\n"
            "  },\n"
            "  \"flag\": true\n"
            "}")
      << "values of other types stay in the file";
}

TEST_F(SettingsTest, DamagedFileGivesAnEmptyStoreAndIsReplacedAtTheFirstWrite) {
  struct Case {
    const char* name;
    std::string content;
  };
  const std::string member = R"("themeMode": "dark")";
  // The first four are valid JSON but not objects. Several others contain a good themeMode and
  // must still be rejected whole. The binary case passes its length of 16 because it contains NUL
  // bytes, and the overlong case splits its literal so that the "da" of "dark" is not read as more
  // hex digits. The last is valid JSON whose trailing spaces push it past kLargestSettingsFile.
  const std::vector<Case> cases = {
      {"array", "[1, 2]"},
      {"string", "\"abc\""},
      {"number", "42"},
      {"null", "null"},
      {"broken", "{ broken"},
      {"truncated", "{" + member + ", \"locale\": \"d"},
      {"empty", ""},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"invalid UTF-8 in a string", "{\"themeMode\": \"da\xc3\x28rk\"}"},
      {"overlong UTF-8",
       "{\"themeMode\": \"\xc0\xaf"
       "dark\"}"},
      {"Latin-1 text", "{\"themeMode\": \"d\xe9j\xe0\"}"},
      {"deeply nested", std::string(200000, '[') + std::string(200000, ']')},
      {"deeply nested member",
       "{" + member + ", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}"},
      {"larger than any settings file", "{" + member + "}" + std::string(kLargestSettingsFile, ' ')},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    prepareFile(content);
    JsonSettingsService settings(folder());
    EXPECT_FALSE(settings.getString("themeMode"));
    EXPECT_EQ(readText(file()), content) << "left untouched until the first write";
    // The new file holds only this member: nothing is salvaged from the damaged text.
    settings.setString("locale", "de").get();
    EXPECT_EQ(readText(file()), "{\n  \"locale\": \"de\"\n}");
  }
}

TEST_F(SettingsTest, SetsInQuickSuccessionAllLandInOrder) {
  JsonSettingsService settings(folder());
  std::vector<Completion> completions;
  std::string expected = "{";
  for (int index = 0; index < 50; ++index) {
    const std::string key = "key" + std::to_string(index);
    completions.push_back(settings.setInt(key, index));
    expected += std::string(index == 0 ? "" : ",") + "\n  \"" + key + "\": " + std::to_string(index);
  }
  expected += "\n}";
  // The read comes before any wait, so it must be answered from memory.
  EXPECT_EQ(settings.getInt("key49"), 49) << "visible before any write ends";

  // Only the last completion is waited for; the loop then checks that this alone has settled all
  // the earlier ones.
  completions.back().get();
  for (const auto& completion : completions) {
    EXPECT_TRUE(completion.ready()) << "an earlier write never ends after a later one";
    EXPECT_FALSE(completion.error());
  }
  EXPECT_EQ(readText(file()), expected);
}

TEST_F(SettingsTest, StaleTemporaryFileIsOverwrittenAndMovedIntoPlace) {
  fs::create_directories(folder());
  // The old content is far longer than the new JSON, so a write that did not truncate would leave
  // a tail of x in the final file.
  writeText(temporaryFile(), std::string(4096, 'x'));
  JsonSettingsService settings(folder());
  settings.setString("themeMode", "light").get();
  EXPECT_EQ(readText(file()), "{\n  \"themeMode\": \"light\"\n}");
  EXPECT_FALSE(fs::exists(temporaryFile()));
}

#ifndef _WIN32
// Private to its user under a lax umask, even over an older file or a stale temporary that was not.
TEST_F(SettingsTest, TheFileIsReadableByItsUserAlone) {
  prepareFile("{}");
  writeText(temporaryFile(), "x");
  fs::permissions(file(), fs::perms(0644));
  fs::permissions(temporaryFile(), fs::perms(0666));
  // With a umask of 022 an ordinary new file would get 0644, so the expected 0600 has to come from
  // the service. The umask belongs to the whole process, so it is put back once the write has
  // ended.
  const mode_t before = ::umask(022);
  JsonSettingsService settings(folder());
  settings.setString("themeMode", "light").get();
  ::umask(before);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}
#endif

TEST_F(SettingsTest, PendingWritesFinishBeforeTheStoreIsGone) {
  {
    JsonSettingsService settings(folder());
    // No completion is kept, so the end of this scope, where the service is destroyed, is the only
    // wait. The file must then show the last value, 100.
    for (int value = 0; value <= 100; ++value) (void)settings.setInt("resize.width", value);
  }
  EXPECT_EQ(readText(file()), "{\n  \"resize.width\": 100\n}");
}

TEST_F(SettingsTest, FailedWriteFailsItsCompletionKeepsTheValueAndLaterWritesCatchUp) {
  JsonSettingsService settings(folder());
  // The constructor has just made the folder; removing it now leaves the write with nowhere to go.
  fs::remove_all(folder());

  const auto failed = settings.setString("themeMode", "dark");
  EXPECT_THROW(failed.get(), fs::filesystem_error);
  EXPECT_EQ(settings.getString("themeMode"), "dark");

  fs::create_directories(folder());
  // Each write carries the full state from memory, so this one also brings the themeMode whose own
  // write failed.
  settings.setString("locale", "de").get();
  EXPECT_EQ(readText(file()), "{\n  \"themeMode\": \"dark\",\n  \"locale\": \"de\"\n}");
}

TEST_F(SettingsTest, SettingsFileThatIsAFolderReadsEmptyAndFailsWrites) {
  // Makes a directory named settings.json. Construction still succeeds with an empty store; the
  // failure shows only when a write has to replace it.
  fs::create_directories(file());
  JsonSettingsService settings(folder());
  EXPECT_FALSE(settings.getString("themeMode"));
  EXPECT_THROW(settings.setString("themeMode", "dark").get(), fs::filesystem_error);
  EXPECT_EQ(settings.getString("themeMode"), "dark");
}

TEST_F(SettingsTest, UnreadFailureIsReportedOnceOnTheErrorStream) {
  JsonSettingsService settings(folder());
  fs::remove_all(folder());
  ::testing::internal::CaptureStderr();
  (void)settings.setString("themeMode", "dark");
  // The completion was dropped, so nobody will ask for the error. The flush waits for the write to
  // fail, so the report is out before the capture ends.
  settings.flush();
  const std::string report = ::testing::internal::GetCapturedStderr();

  const std::string prefix = "Unhandled asynchronous error";
  ASSERT_NE(report.find(prefix), std::string::npos) << report;
  // Searches again from one character after the first match; finding nothing proves there was a
  // single report.
  EXPECT_EQ(report.find(prefix, report.find(prefix) + 1), std::string::npos) << report;
  EXPECT_NE(report.find("settings.json"), std::string::npos) << report;
}

TEST_F(SettingsTest, FolderThatCannotBeCreatedFailsConstructionNamingIt) {
  // A plain file takes the name of the parent folder, so the folder below it cannot be created.
  writeText(temp_ / "Mornel", "a file where the folder should be");
  try {
    JsonSettingsService settings(folder());
    FAIL() << "construction must fail";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(folder()), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace mornel
