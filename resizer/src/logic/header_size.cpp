#include "logic/header_size.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "imaging/codec.h"

namespace photo_scaler {
namespace {

// Enough for a header with the usual metadata segments before it. A file whose size is not known
// from this much (a WebP's EXIF trails its pixels) is read whole.
constexpr std::size_t kHeadBytes = std::size_t{1} << 20;

// Whether the format the bytes start with reads its size from a header at all: any other is not
// worth reading further.
bool hasHeaderSize(imaging::Bytes head) {
  for (const imaging::Decoder& decoder : imaging::decoders())
    if (decoder.sniff(head)) return decoder.probe != nullptr;
  return false;
}

}  // namespace

std::optional<imaging::Size> headerSize(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(kHeadBytes);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  std::optional<imaging::Size> size = imaging::probeSize(bytes);
  if (size || bytes.size() < kHeadBytes || !hasHeaderSize(bytes)) return size;
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return imaging::probeSize(bytes);
}

}  // namespace photo_scaler
