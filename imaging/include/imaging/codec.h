#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/image.h"

namespace imaging {

using Bytes = std::span<const std::uint8_t>;

// One input format. sniff looks at the leading bytes only; decode may throw DecodeError or return
// nothing when the data yields no image.
struct Decoder {
  std::string_view name;
  bool (*sniff)(Bytes bytes);
  std::optional<Image> (*decode)(Bytes bytes);
};

// Every input format, in the order their signatures are tried.
std::span<const Decoder> decoders();

// The first decoder whose sniff accepts the bytes decodes them; nothing when none accepts.
std::optional<Image> decodeAny(Bytes bytes);

}  // namespace imaging
