#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffPsd(Bytes bytes) { return startsWith(bytes, "8BPS"); }

std::optional<Image> decodePsd(Bytes) { throw DecodeError("PSD decoding is not available yet"); }

}  // namespace imaging::codecs
