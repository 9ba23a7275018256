#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffExr(Bytes bytes) { return startsWith(bytes, "\x76\x2f\x31\x01"); }

std::optional<Image> decodeExr(Bytes) { throw DecodeError("OpenEXR decoding is not available yet"); }

}  // namespace imaging::codecs
