#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffIco(Bytes bytes) { return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0; }

std::optional<Image> decodeIco(Bytes) { throw DecodeError("ICO decoding is not available yet"); }

}  // namespace imaging::codecs
