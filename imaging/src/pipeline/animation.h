#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "codecs/frame_source.h"
#include "imaging/convert.h"

namespace imaging {

// An animation written a frame at a time: each frame is decoded, resampled from `source` to
// `target` and handed to the format's animation sink before the next is decoded, so the file is
// exactly what the whole decode, resize and encode would make of it. A stop request is seen before
// each frame after the first: it throws Cancelled.
std::vector<std::uint8_t> encodeFrames(codecs::FrameSource& frames, Size source, Size target,
                                       const EncodeOptions& options, const std::stop_token& stop);

}  // namespace imaging
