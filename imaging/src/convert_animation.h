#pragma once

#include <functional>
#include <optional>

#include "codecs/frame_source.h"
#include "imaging/convert.h"

namespace imaging {

// convert() for an animation, a frame at a time: each frame is decoded, resampled and handed to
// the encoder before the next is decoded. The file is exactly what the whole decode, resize and
// encode would make of it. Nothing when the source has no frame.
std::optional<Converted> convertAnimation(codecs::FrameSource& frames, const std::function<Size(Size)>& chooseTarget,
                                          const EncodeOptions& options, SameSize sameSize);

}  // namespace imaging
