/*
 * Chooses a decoder by looking at the bytes and forwards decoding, size and extent requests to it.
 * decoderFor is the one place that walks the table by signature, so the functions taking bytes
 * agree on the format. File extensions play no part in that choice; they are gathered from the
 * same table for callers that ask which names are readable.
 */
#include <algorithm>
#include <vector>

#include "codecs/decoders.h"
#include "pipeline/source.h"

namespace imaging {

namespace {

using namespace codecs;
using namespace sources;

// Extensions here must be lowercase and without a dot, because isReadableExtension lowers only the
// caller's side of the comparison.
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe", "jfif"};
constexpr std::string_view kPngExtensions[] = {"png", "apng"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kWebpExtensions[] = {"webp"};
constexpr std::string_view kTiffExtensions[] = {"tif", "tiff"};
constexpr std::string_view kPsdExtensions[] = {"psd"};
constexpr std::string_view kExrExtensions[] = {"exr"};
constexpr std::string_view kBmpExtensions[] = {"bmp", "dib"};
constexpr std::string_view kPnmExtensions[] = {"pbm", "pgm", "ppm", "pnm", "pam"};
constexpr std::string_view kTgaExtensions[] = {"tga"};
constexpr std::string_view kIcoExtensions[] = {"ico", "cur"};
constexpr std::string_view kPvrExtensions[] = {"pvr"};
// HEIF and AVIF have their own signature tests and decode functions but share probeHeif and
// openHeif.
constexpr std::string_view kHeifExtensions[] = {"heic", "heif"};
constexpr std::string_view kAvifExtensions[] = {"avif"};

// Tried in this order; the first whose signature test accepts the bytes decodes them.
constexpr Decoder kDecoders[] = {
    {"JPEG", kJpegExtensions, sniffJpeg, decodeJpeg, probeJpeg, nullptr, openJpeg},
    {"PNG", kPngExtensions, sniffPng, decodePng, probePng, extentPng, openPng},
    {"GIF", kGifExtensions, sniffGif, decodeGif, nullptr, extentGif, openGif},
    {"WebP", kWebpExtensions, sniffWebp, decodeWebp, probeWebp, extentWebp, openWebp},
    {"TIFF", kTiffExtensions, sniffTiff, decodeTiff, nullptr, extentTiff, openTiff},
    {"PSD", kPsdExtensions, sniffPsd, decodePsd, nullptr, extentPsd, openDecoded},
    {"OpenEXR", kExrExtensions, sniffExr, decodeExr, nullptr, extentExr, openDecoded},
    {"BMP", kBmpExtensions, sniffBmp, decodeBmp, probeBmp, nullptr, openDecoded},
    {"PNM", kPnmExtensions, sniffPnm, decodePnm, nullptr, extentPnm, openDecoded},
    {"TGA", kTgaExtensions, sniffTga, decodeTga, nullptr, extentTga, openDecoded},
    {"ICO", kIcoExtensions, sniffIco, decodeIco, nullptr, extentIco, openDecoded},
    {"PVR", kPvrExtensions, sniffPvr, decodePvr, nullptr, extentPvr, openDecoded},
    {"HEIF", kHeifExtensions, sniffHeif, decodeHeif, probeHeif, nullptr, openHeif},
    {"AVIF", kAvifExtensions, sniffAvif, decodeAvif, probeHeif, nullptr, openHeif},
};

// The pointer refers to the static table, so it stays valid and is not the caller's to free. Null
// means that no signature matched.
const Decoder* decoderFor(Bytes bytes) {
  for (const Decoder& decoder : kDecoders)
    if (decoder.sniff(bytes)) return &decoder;
  return nullptr;
}

// Handles ASCII letters only and ignores the locale; digits and other bytes pass unchanged.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const Decoder> decoders() { return kDecoders; }

// An empty result covers bytes no decoder recognises, whereas damage found while decoding surfaces
// as the decoder's DecodeError.
std::optional<Image> decodeAny(Bytes bytes) {
  const Decoder* decoder = decoderFor(bytes);
  if (decoder == nullptr) return std::nullopt;
  return decoder->decode(bytes);
}

std::optional<Size> probeSize(Bytes head) {
  const Decoder* decoder = decoderFor(head);
  // Several formats, GIF and TIFF among them, have no probe and so yield nothing here even when
  // recognised.
  if (decoder == nullptr || decoder->probe == nullptr) return std::nullopt;
  // A DecodeError, such as from a head that ends too early, becomes an empty result. extentOf lets
  // the same error through.
  try {
    return decoder->probe(head);
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

std::optional<Extent> extentOf(Bytes bytes) {
  const Decoder* decoder = decoderFor(bytes);
  if (decoder == nullptr) return std::nullopt;
  if (decoder->extent != nullptr) return decoder->extent(bytes);
  // Rows without an extent function, such as JPEG and BMP, fall back to their probe, with 1 as the
  // extent's second value. Each row currently has at least one of the two; a new row with neither
  // would end here.
  if (decoder->probe == nullptr) return std::nullopt;
  const std::optional<Size> size = decoder->probe(bytes);
  if (!size) return std::nullopt;
  return Extent{*size, 1};
}

std::span<const std::string_view> readableExtensions() {
  // Built on the first call and kept for the life of the program, so the returned span stays
  // valid. Entries follow table order.
  static const std::vector<std::string_view> all = [] {
    std::vector<std::string_view> list;
    for (const Decoder& decoder : kDecoders) list.insert(list.end(), decoder.extensions.begin(), decoder.extensions.end());
    return list;
  }();
  return all;
}

bool isReadableExtension(std::string_view extension) {
  const auto matches = [&](std::string_view known) {
    // The four-iterator form also compares lengths, so "JPG" matches "jpg", but "jp", ".jpg" and
    // an empty string do not.
    return std::equal(extension.begin(), extension.end(), known.begin(), known.end(),
                      [](char a, char b) { return lowered(a) == b; });
  };
  const std::span<const std::string_view> all = readableExtensions();
  return std::any_of(all.begin(), all.end(), matches);
}

}  // namespace imaging
