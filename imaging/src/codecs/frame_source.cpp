/*
 * Picks the source that hands out frames singly for a PNG, GIF or WebP, and returns null for other
 * formats.
 */
#include "codecs/frame_source.h"

#include "codecs/decoders.h"

namespace imaging::codecs {

std::unique_ptr<FrameSource> animationFrames(Bytes bytes) {
  if (sniffPng(bytes)) return apngFrames(bytes, FrameBudget::oneFrame);
  if (sniffGif(bytes)) return gifFrames(bytes, FrameBudget::oneFrame);
  if (sniffWebp(bytes)) return webpFrames(bytes, FrameBudget::oneFrame);
  return nullptr;
}

}  // namespace imaging::codecs
