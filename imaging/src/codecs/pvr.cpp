#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffPvr(Bytes bytes) { return startsWith(bytes, "PVR\x03") || (bytes.size() >= 48 && startsWith(bytes.subspan(44), "PVR!")); }

std::optional<Image> decodePvr(Bytes) { throw DecodeError("PVR decoding is not available yet"); }

}  // namespace imaging::codecs
