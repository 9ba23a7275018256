#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/codec.h"

namespace photo_scaler {

// Inputs above this size are refused before they are read, since a file is read whole. A picture
// at the decoders' pixel limit (2^28) stored uncompressed at 8 bits per RGBA sample takes 1 GiB; real
// photos and animations stay far below, while a 2 GiB read still fits a desktop's memory.
inline constexpr std::int64_t kMaxInputBytes = std::int64_t{2} << 30;

// "not a regular file (a folder)", and so on for each kind of file that is never opened.
std::string notRegularFile(std::filesystem::file_type type);

// An input file, read as the engine asks for it: front to back as it decodes, or whole. Failures to
// open or read it throw FileFailure.
class InputFile final : public imaging::ByteSource {
 public:
  explicit InputFile(const std::filesystem::path& path);

  std::uintmax_t size() const { return size_; }
  std::size_t read(std::uint8_t* into, std::size_t count) override;
  std::vector<std::uint8_t> wholeFile() override;

 private:
  std::filesystem::path path_;
  std::ifstream in_;
  std::uintmax_t size_ = 0;
};

}  // namespace photo_scaler
