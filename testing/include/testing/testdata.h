#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The folder of third-party samples, or an empty path when it is not there.
std::filesystem::path testdataRoot();

// A sample under the testdata folder; the calling test is skipped when the folder is absent.
#define REQUIRE_TESTDATA()                                                                         \
  do {                                                                                             \
    if (::testing_support::testdataRoot().empty())                                                 \
      GTEST_SKIP() << "third-party samples not found (set PHOTO_SCALER_TESTDATA to shared/testdata)"; \
  } while (0)

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
