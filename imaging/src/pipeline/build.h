#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "imaging/convert.h"
#include "pipeline/source.h"

namespace imaging {

// What build() makes of a source.
struct BuildPlan {
  // The targets, in order, for the upright source size.
  std::function<std::vector<Size>(Size)> chooseTargets;
  std::uint64_t maxBytes = 0;  // 0 for no limit
  SameSize sameSize = SameSize::skip;
  // Told of each decode of the pixels and the shrink on load it took.
  std::function<void(int shrink)> decoded = {};
};

// The steps after a source is opened, the same for every format: the targets for its size, the
// same-size rule, the refusal of an empty target, the decode at each shrink on load the targets take,
// resampling, the output's metadata, encoding and the byte limit's search. A lone output without a
// byte limit streams where the source can, so its picture is never held whole; an animation is
// streamed a frame at a time into each output. Nothing when the data holds no picture.
std::optional<ConvertedEach> build(Source& source, SourceInput& input, const BuildPlan& plan,
                                   const EncodeOptions& options);

}  // namespace imaging
