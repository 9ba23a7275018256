#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffPnm(Bytes bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7'; }

std::optional<Image> decodePnm(Bytes) { throw DecodeError("PNM decoding is not available yet"); }

}  // namespace imaging::codecs
