#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffPng(Bytes bytes) { return startsWith(bytes, "\x89PNG\r\n\x1a\n"); }

std::optional<Image> decodePng(Bytes) { throw DecodeError("PNG decoding is not available yet"); }

}  // namespace imaging::codecs
