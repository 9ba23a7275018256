#include "path_list.h"

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

namespace photo_scaler::cli {
namespace {

// Enough for the run's threads never to wait on the reader while it keeps up. A full reader is woken
// once half of it is taken, not for every path.
constexpr std::size_t kReadAhead = 256;
constexpr std::size_t kRefillAt = kReadAhead / 2;
// How long a closing list waits for a read in progress before leaving it to finish on its own.
constexpr auto kReadGrace = std::chrono::milliseconds(200);

}  // namespace

PathList::PathList(std::istream& in, std::shared_ptr<void> owner, char separator)
    : shared_(std::make_shared<Shared>()) {
  reader_ = std::thread([shared = shared_, &in, owner = std::move(owner), separator] {
    for (;;) {
      {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->closed || shared->paths.size() < kReadAhead; });
        if (shared->closed) return;
        shared->reading = true;
      }
      std::string path;
      errno = 0;
      const bool read = static_cast<bool>(std::getline(in, path, separator));
      const int error = errno;
      std::lock_guard lock(shared->mutex);
      shared->reading = false;
      // For a taker waiting on an empty list, or a closing one waiting for the read to end.
      if (shared->paths.empty() || shared->closed) shared->changed.notify_all();
      if (read) {
#ifdef _WIN32
        // Lists written on Windows end their lines with CR LF, and no Windows name holds a CR.
        if (separator == '\n' && path.ends_with('\r')) path.pop_back();
#endif
        if (!path.empty()) shared->paths.push_back(std::move(path));
        continue;
      }
      if (in.bad())
        shared->readError = error != 0 ? std::generic_category().message(error) : std::string("a read failed");
      shared->ended = true;
      return;
    }
  });
}

PathList::~PathList() {
  std::unique_lock lock(shared_->mutex);
  shared_->closed = true;
  shared_->changed.notify_all();
  // A read from an idle pipe may never return; the reader then ends with the process, holding its
  // own share of what it uses.
  const bool settled = shared_->changed.wait_for(lock, kReadGrace, [&] { return !shared_->reading; });
  lock.unlock();
  if (settled)
    reader_.join();
  else
    reader_.detach();
}

std::optional<std::string> PathList::next(std::stop_token stop) {
  std::unique_lock lock(shared_->mutex);
  if (!shared_->changed.wait(lock, stop, [&] { return !shared_->paths.empty() || shared_->ended; }))
    return std::nullopt;
  if (shared_->paths.empty()) return std::nullopt;
  std::string path = std::move(shared_->paths.front());
  shared_->paths.pop_front();
  if (shared_->paths.size() == kRefillAt) shared_->changed.notify_all();
  return path;
}

bool PathList::over() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ended && shared_->paths.empty() && shared_->readError.empty();
}

std::string PathList::readError() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->readError;
}

}  // namespace photo_scaler::cli
