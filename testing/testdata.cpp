/*
 * File helpers for tests: the samples folder comes from an environment variable, whole files are
 * read and written as raw bytes with failures thrown, and scratch folders live as long as their
 * TempDir.
 */
#include "testing/testdata.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace testing_support {

std::filesystem::path testdataRoot() {
  const char* configured = std::getenv("PHOTO_SCALER_TESTDATA");
  if (configured == nullptr || *configured == '\0') return {};
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_directory(configured, error)) return {};
  return configured;
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  std::random_device random;
  for (;;) {
    auto candidate = std::filesystem::temp_directory_path() / ("photo_scaler_test_" + std::to_string(random()));
    // False means the name is already taken, so another number is drawn; a folder that existed
    // before is never adopted and later deleted.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights to the folder, which would block the removal.
  // Both calls use the error code because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
