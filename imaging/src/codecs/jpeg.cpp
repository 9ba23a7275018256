#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffJpeg(Bytes bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

std::optional<Image> decodeJpeg(Bytes) { throw DecodeError("JPEG decoding is not available yet"); }

}  // namespace imaging::codecs
