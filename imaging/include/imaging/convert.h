#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/codec.h"
#include "imaging/encode.h"

namespace imaging {

struct Converted {
  Size source;                        // the upright size of the decoded picture
  Size target;                        // what chooseTarget returned
  std::vector<std::uint8_t> encoded;  // empty when target == source and SameSize::skip
};

// Whether a picture that keeps its size is encoded all the same, to change its format.
enum class SameSize { skip, encode };

// Decode, resize and encode in one pass. chooseTarget is called once with the upright source
// size, as soon as the header tells it, so a decoder may shrink on load and stream rows.
// `inputRead`, when given, may be called once, while a picture that changes size is still being
// encoded, when the bytes will not be read again: the caller may free them then.
// Nothing when no decoder accepts the bytes; throws DecodeError, EncodeError or std::bad_alloc.
std::optional<Converted> convert(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize = SameSize::skip,
                                 const std::function<void()>& inputRead = {});

// As convert() of the bytes, which are freed as soon as they are read when held whole.
std::optional<Converted> convert(ByteSource& source, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize = SameSize::skip);

// About how many bytes convert() of a ByteSource of `fileBytes` that start with `head` holds at its
// peak, the file's own bytes included where they are read whole, judged from the header alone;
// nothing when no decoder accepts the head, the format has no probe, or its header does not end
// within `head`.
std::optional<std::uint64_t> workingBytes(Bytes head, std::uint64_t fileBytes,
                                          const std::function<Size(Size)>& chooseTarget, const EncodeOptions& options);

// Process-wide, before any thread starts: the large buffers of one file (a progressive JPEG's
// coefficients, rows, frames, encoded output) are reused by the next instead of being mapped and
// faulted in anew, which made up a third of a batch's CPU time on a virtual machine. The heap then
// keeps what a batch used at its peak until releaseFreedMemory().
void reuseFreedMemory();
// Hands the heap's free pages back to the system, at the end of a batch.
void releaseFreedMemory();

}  // namespace imaging
