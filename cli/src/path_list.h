#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace photo_scaler::cli {

// The paths of a --files-from list, read on a thread of its own only a little ahead of the run, so
// a list of any length holds little memory and a stop is never held up by a pipe that has nothing
// more to say. Empty entries are left out.
class PathList {
 public:
  // Reads `in` (kept alive by `owner` when it owns the stream), entries ending with `separator`.
  PathList(std::istream& in, std::shared_ptr<void> owner, char separator);
  ~PathList();
  PathList(const PathList&) = delete;
  PathList& operator=(const PathList&) = delete;

  // The next path; nothing at the end of the list, after a read error, or once `stop` is requested.
  std::optional<std::string> next(std::stop_token stop);

  // Whether the list was read to its end, and why not when a read failed (empty when none did).
  bool over() const;
  std::string readError() const;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<std::string> paths;
    bool ended = false;        // no more paths will come: the end or a read error
    std::string readError;     // the system's words, or a general text
    bool closed = false;       // nobody takes more
    bool reading = false;      // inside a read of the stream
  };
  std::shared_ptr<Shared> shared_;
  std::thread reader_;
};

}  // namespace photo_scaler::cli
