#pragma once

#include <cstring>
#include <string_view>

#include "imaging/codec.h"

namespace imaging::codecs {

template <std::size_t N>
bool startsWith(Bytes bytes, const char (&magic)[N]) {
  constexpr std::size_t length = N - 1;  // without the literal's terminating zero
  return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

}  // namespace imaging::codecs
