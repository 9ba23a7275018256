#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffWebp(Bytes bytes) { return bytes.size() >= 12 && startsWith(bytes, "RIFF") && startsWith(bytes.subspan(8), "WEBP"); }

std::optional<Image> decodeWebp(Bytes) { throw DecodeError("WebP decoding is not available yet"); }

}  // namespace imaging::codecs
