#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffGif(Bytes bytes) { return startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"); }

std::optional<Image> decodeGif(Bytes) { throw DecodeError("GIF decoding is not available yet"); }

}  // namespace imaging::codecs
