#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffTga(Bytes) { return false; }

std::optional<Image> decodeTga(Bytes) { throw DecodeError("TGA decoding is not available yet"); }

}  // namespace imaging::codecs
