#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffBmp(Bytes bytes) { return startsWith(bytes, "BM"); }

std::optional<Image> decodeBmp(Bytes) { throw DecodeError("BMP decoding is not available yet"); }

}  // namespace imaging::codecs
