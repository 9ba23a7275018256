#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/image.h"

namespace imaging {

class Source;
class SourceInput;

using Bytes = std::span<const std::uint8_t>;

// A file's bytes as convert() asks for them: a JPEG, or a PNG whose rows stream, is decoded as its
// bytes are read and never held whole; any other file is read whole.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `count` further bytes into `into`; fewer only at the end. Throws when they cannot be read.
  virtual std::size_t read(std::uint8_t* into, std::size_t count) = 0;
  // Every byte from the start, whatever has been read before.
  virtual std::vector<std::uint8_t> wholeFile() = 0;
};

// What a file's headers declare: the upright size of its picture (an animation's canvas) and how
// many frames of that size its whole decode makes.
struct Extent {
  Size size;
  std::uint64_t frames = 1;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// One input format. sniff looks at the leading bytes only; decode may throw DecodeError or return
// nothing when the data yields no image. probe, where the format has one, reads the upright size
// from the header alone; it may throw DecodeError and returns nothing when the header does not lie
// wholly within the bytes it is given. extent reads the same from the whole file's headers, with
// the frames counted, and no pixel decoded; it may throw DecodeError. open makes the file the
// conversion's source: its headers read and held to the bounds, no pixel decoded yet.
struct Decoder {
  std::string_view name;
  std::span<const std::string_view> extensions;  // the usual file-name extensions, lower case, no dot
  bool (*sniff)(Bytes bytes);
  std::optional<Image> (*decode)(Bytes bytes);
  std::optional<Size> (*probe)(Bytes head);  // nullptr when the format has none
  // nullptr when every file of the format is one picture, which the probe sizes
  std::optional<Extent> (*extent)(Bytes bytes);
  std::unique_ptr<Source> (*open)(const Decoder& decoder, SourceInput& input);
};

// Every input format, in the order their signatures are tried.
std::span<const Decoder> decoders();

// The first decoder whose sniff accepts the bytes decodes them; nothing when none accepts.
std::optional<Image> decodeAny(Bytes bytes);

// The upright picture size that the header at the start of `head` declares, without decoding any
// pixels. Nothing when no decoder accepts the bytes, the accepting format has no probe, or its
// header is damaged or not complete within `head`. Every format we write (JPEG, PNG, WebP, BMP,
// HEIC, AVIF) has a probe.
std::optional<Size> probeSize(Bytes head);

// What the headers of the whole file in `bytes` declare, no pixel decoded. Nothing when no decoder
// accepts the bytes or the format has neither extent nor probe; throws DecodeError when the headers
// are damaged.
std::optional<Extent> extentOf(Bytes bytes);

// Every extension of the readable formats, lower case and without the dot, in the table's order.
std::span<const std::string_view> readableExtensions();

// Whether `extension` (without the dot, any letter case) is one of readableExtensions().
bool isReadableExtension(std::string_view extension);

}  // namespace imaging
