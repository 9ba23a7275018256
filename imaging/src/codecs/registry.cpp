#include "codecs/decoders.h"

namespace imaging {

namespace {

using namespace codecs;

// Tried in this order; the first whose signature test accepts the bytes decodes them.
constexpr Decoder kDecoders[] = {
    {"JPEG", sniffJpeg, decodeJpeg}, {"PNG", sniffPng, decodePng},   {"GIF", sniffGif, decodeGif},
    {"WebP", sniffWebp, decodeWebp}, {"TIFF", sniffTiff, decodeTiff}, {"PSD", sniffPsd, decodePsd},
    {"OpenEXR", sniffExr, decodeExr}, {"BMP", sniffBmp, decodeBmp},   {"PNM", sniffPnm, decodePnm},
    {"TGA", sniffTga, decodeTga},    {"ICO", sniffIco, decodeIco},   {"PVR", sniffPvr, decodePvr},
};

}  // namespace

std::span<const Decoder> decoders() { return kDecoders; }

std::optional<Image> decodeAny(Bytes bytes) {
  for (const Decoder& decoder : kDecoders)
    if (decoder.sniff(bytes)) return decoder.decode(bytes);
  return std::nullopt;
}

}  // namespace imaging
