#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "codecs/frame_source.h"
#include "imaging/convert.h"

namespace imaging {

// convert() for an animation, a frame at a time: each frame is decoded, resampled and handed to
// the encoder before the next is decoded. The file is exactly what the whole decode, resize and
// encode would make of it. When the headers declare several frames (`declaredFrames`) and the
// output keeps one picture, only the first is decoded. A stop request is seen before each frame
// after the first: it throws Cancelled. Nothing when the source has no frame.
std::optional<Converted> convertAnimation(codecs::FrameSource& frames, std::uint64_t declaredFrames,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options,
                                          SameSize sameSize, const std::stop_token& stop,
                                          const std::function<void()>& inputRead);

}  // namespace imaging
