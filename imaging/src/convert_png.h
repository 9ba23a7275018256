#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "codecs/png.h"
#include "imaging/convert.h"

namespace imaging {

// convert() for a PNG whose rows can go straight from libpng into the resampler, so the picture is
// never held decoded whole. Nothing, before chooseTarget is called, for the kinds that need the
// whole decode.
std::optional<Converted> convertPngStreamed(codecs::PngReader& reader, const std::function<Size(Size)>& chooseTarget,
                                            const EncodeOptions& options, SameSize sameSize,
                                            const std::function<void()>& inputRead = {});

// The picture convertPngStreamed() would resample, read whole, and its metadata as it writes them;
// nothing for the kinds that need the whole decode.
std::optional<Image> streamedPngPicture(codecs::PngReader& reader);

// What convertPngStreamed holds for the source rows of a PNG that starts with `head`; nothing
// when the file takes the whole decode or its header does not end within `head`.
std::optional<std::uint64_t> streamedPngRowBytes(Bytes head);

}  // namespace imaging
