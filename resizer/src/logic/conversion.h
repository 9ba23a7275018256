#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "async/future.h"
#include "logic/models.h"

namespace photo_scaler {

// One input of a run: a file, or a path whose outcome is already known (a folder that is not
// walked), which keeps its place among the others.
struct RunInput {
  std::string path;
  std::string walkedFolder = {};  // the folder whose walk found it, mirrored below an output folder
  std::optional<ResizeOutcome> known = std::nullopt;
};

// The inputs of a run one after another, nothing once they are over. Called from one of the run's
// threads at a time; it may block, but returns soon after the run's stop is requested.
using InputSource = std::function<std::optional<RunInput>()>;

// Takes each outcome in input order as soon as it and every one before it are done; a file with
// several outputs gives one for each, in the order of its sizes.
using OutcomeSink = std::function<void(const ResizeOutcome&)>;

// How a caller watches and stops a run. The callbacks are called one at a time, from the run's own
// threads, which drop them before they complete the run's future.
struct RunControl {
  // Checked before each file starts, and between the frames of an animation in hand, which is then
  // given up: a still picture in hand is finished, an animation stops within a frame.
  std::stop_token stop;
  // `count` is the number of inputs, 0 when they come from a source.
  std::function<void(std::size_t index, std::size_t count, const std::string& path)> onFileStart;
  std::function<void(std::size_t finished, std::size_t count)> onFileDone;  // after each file's outcomes
};

class ResizeOps {
 public:
  // Runs the batch on background threads with copies of its inputs, several files at once; completes
  // with one outcome per path, or per output of a path with several sizes, in order. A run stopped early completes with the outcomes of the files
  // up to the first it did not start or gave up, every one finished; a later file that had started
  // early is finished too, but not written. The run owns everything it uses; once the future is
  // complete it touches nothing of the caller's. So an owner that closes during a run requests stop,
  // waits for the future (the still pictures in hand are finished first) and may then exit.
  static mornel::Future<std::vector<ResizeOutcome>> resize(std::vector<std::string> files,
                                                           ResizeOptions options, RunControl control = {});

  // The same for inputs taken from `inputs` as the run needs them, each outcome handed to `onOutcome`
  // (with the other callbacks, one call at a time) rather than kept; completes with their number.
  static mornel::Future<std::size_t> resizeStream(InputSource inputs, ResizeOptions options, RunControl control,
                                                  OutcomeSink onOutcome);

  // One file, its first output; never throws.
  static ResizeOutcome _resizeOne(const std::string& path, const ResizeOptions& options);

  // b_WxH.e next to the input, or b_WxH (n).e for the first n from 2 whose name is free.
  static std::string _outputPath(const std::string& path, std::int64_t width, std::int64_t height,
                                 const std::string& extension);
};

}  // namespace photo_scaler
