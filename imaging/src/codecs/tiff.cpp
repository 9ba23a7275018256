#include "codecs/decoders.h"
#include "codecs/bytes.h"

namespace imaging::codecs {

bool sniffTiff(Bytes bytes) { return startsWith(bytes, "II*\0") || startsWith(bytes, "MM\0*"); }

std::optional<Image> decodeTiff(Bytes) { throw DecodeError("TIFF decoding is not available yet"); }

}  // namespace imaging::codecs
