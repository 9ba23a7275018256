#include "logic/conversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "imaging/convert.h"
#include "logic/memory_cost.h"
#include "logic/output_file.h"
#include "logic/output_plan.h"
#include "logic/output_writing.h"

namespace photo_scaler {
namespace {

// Files convert on several threads at once, each started once the memory of the files in flight
// leaves room for it. Their outputs are written, flushed and named on the run's own thread strictly
// in input order: outcomes, their order and every name and counter are those of a run one file after
// another, while the converting threads never wait for the disk. Inputs are taken from their source
// only a little ahead of the naming, so a list of any length holds no more than that.
class Pipeline {
 public:
  // Two files in flight fill two cores; more cores take more. The files converting at once hold at
  // most this much between them (as judged from their headers), unless a file alone needs more, in
  // which case it converts by itself: a batch of large photos stays far below what a machine has.
  static constexpr std::size_t kMostFilesInFlight = 4;
  static constexpr std::uint64_t kMemoryBudget = std::uint64_t{80} << 20;
  // Inputs taken but not yet named; enough for small files to go ahead of a large one.
  static constexpr std::size_t kMostTakenAhead = 64;

  Pipeline(const InputSource& inputs, std::size_t count, const ResizeOptions& options, const RunControl& control,
           const OutcomeSink& onOutcome)
      : inputs_(inputs),
        count_(count),
        options_(options),
        control_(control),
        onOutcome_(onOutcome),
        convertingAtOnce_(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostFilesInFlight)) {}

  // The number of outcomes given to the sink: one for each output.
  std::size_t run() {
    // One thread more than convert at once: it takes a later file while a large one waits for room.
    std::size_t threads = convertingAtOnce_ + 1;
    if (count_ > 0) threads = std::min(threads, count_);
    std::vector<std::jthread> workers;
    std::size_t named = 0;
    try {
      for (std::size_t worker = 0; worker < threads; ++worker) workers.emplace_back([this] { work(); });
      named = nameInOrder();
    } catch (...) {
      giveUp(std::current_exception());
    }
    {
      std::lock_guard lock(mutex_);
      named_ = true;
      changed_.notify_all();
    }
    workers.clear();  // joins: every file started is finished
    if (failure_) std::rethrow_exception(failure_);
    return named;
  }

 private:
  // An input from the moment it is taken until it is named.
  struct Slot {
    RunInput input;
    bool started = false;
    std::optional<std::uint64_t> cost = std::nullopt;  // once its thread has judged it
    std::optional<std::vector<PreparedFile>> prepared = std::nullopt;  // one for each output
    std::uint64_t held = 0;  // of its cost, what its outputs hold until they are written
    bool abandoned = false;  // an animation given up between its frames at a stop request
  };

  Slot& slot(std::size_t index) { return taken_[index - firstTaken_]; }
  const Slot& slot(std::size_t index) const { return taken_[index - firstTaken_]; }

  void work() {
    // A thread that leaves may be what the naming waits on: the stop token wakes nobody.
    struct WakeOnExit {
      std::condition_variable& changed;
      ~WakeOnExit() { changed.notify_all(); }
    } wakeOnExit{changed_};
    try {
      for (;;) {
        const std::optional<std::size_t> index = take();
        if (!index) return;
        std::unique_lock lock(mutex_);
        Slot& taken = slot(*index);
        if (taken.input.known) {
          markStarted(*index);
          PreparedFile known;
          known.outcome = std::move(*taken.input.known);
          taken.prepared = std::vector{std::move(known)};
          changed_.notify_all();
          continue;
        }
        lock.unlock();
        std::optional<KeptTimes> keptTimes = timesToKeep(taken.input.path, options_);
        // The slot stays where it is until it is named, which waits for what is done here.
        const std::uint64_t cost = memoryCostOf(taken.input.path, options_, kMemoryBudget);
        lock.lock();
        taken.cost = cost;
        changed_.notify_all();  // a later file may wait to learn whether this one fits
        changed_.wait(lock, [&] { return closed() || mayStart(*index); });
        if (closed()) return;
        markStarted(*index);
        converting_.insert(*index);
        inFlight_ += cost;
        if (control_.onFileStart) control_.onFileStart(*index, count_, taken.input.path);
        changed_.notify_all();
        lock.unlock();
        std::optional<std::vector<PreparedFile>> prepared =
            preparedOrFailed(taken.input, options_, std::move(keptTimes), control_.stop);
        lock.lock();
        converting_.erase(*index);
        if (!prepared) {
          // Given up at the stop: named as a file that never started, so the naming ends before it.
          inFlight_ -= cost;
          taken.abandoned = true;
          changed_.notify_all();
          continue;
        }
        // The outputs stay until they are written, on the naming thread.
        std::uint64_t outputBytes = 0;
        for (const PreparedFile& output : *prepared) outputBytes += output.output ? output.output->size() : 0;
        taken.held = std::min<std::uint64_t>(cost, outputBytes);
        inFlight_ -= cost - taken.held;
        taken.prepared = std::move(prepared);
        changed_.notify_all();
      }
    } catch (...) {
      giveUp(std::current_exception());
    }
  }

  // The next input from the source, one thread at a time so that indices follow its order; nothing
  // once the inputs are over or the run is closed.
  std::optional<std::size_t> take() {
    std::lock_guard taking(takeMutex_);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return closed() || inputsOver_ || taken_.size() < kMostTakenAhead; });
      if (closed() || inputsOver_) return std::nullopt;
    }
    std::optional<RunInput> input = inputs_();
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    if (!input) {
      inputsOver_ = true;
      return std::nullopt;
    }
    taken_.push_back(Slot{.input = std::move(*input)});
    return firstTaken_ + taken_.size() - 1;
  }

  void markStarted(std::size_t index) {
    slot(index).started = true;
    while (firstUnstarted_ < firstTaken_ + taken_.size() && slot(firstUnstarted_).started) ++firstUnstarted_;
  }

  std::size_t nameInOrder() {
    RunNames names;
    std::size_t named = 0;
    std::size_t files = 0;
    for (;;) {
      std::vector<PreparedFile> prepared;
      std::uint64_t held = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          if (taken_.empty()) return inputsOver_ || closed();
          return taken_.front().prepared.has_value() || taken_.front().abandoned ||
                 (closed() && !taken_.front().started);
        });
        if (taken_.empty() || !taken_.front().prepared) break;
        prepared = std::move(*taken_.front().prepared);
        held = taken_.front().held;
      }
      std::vector<ResizeOutcome> outcomes;
      for (PreparedFile& output : prepared) outcomes.push_back(finishFile(std::move(output), names));
      std::lock_guard lock(mutex_);
      taken_.pop_front();
      ++firstTaken_;
      inFlight_ -= held;
      named += outcomes.size();
      if (onOutcome_)
        for (const ResizeOutcome& outcome : outcomes) onOutcome_(outcome);
      if (control_.onFileDone) control_.onFileDone(++files, count_);
      changed_.notify_all();
    }
    return named;
  }

  // Files start in input order while they fit. The first file not started may start alone once
  // nothing converts. A later file that fits starts before it only while it does not fit and a file
  // before it still converts, so a core is not left idle behind a large file; once only later files
  // are in its way, none more start, and it waits no longer than they take.
  bool mayStart(std::size_t index) const {
    if (converting_.size() >= convertingAtOnce_) return false;
    const auto fits = [&](std::size_t file) { return inFlight_ + *slot(file).cost <= kMemoryBudget; };
    if (index == firstUnstarted_) return fits(index) || converting_.empty();
    return fits(index) && slot(firstUnstarted_).cost && !fits(firstUnstarted_) && !converting_.empty() &&
           *converting_.begin() < firstUnstarted_;
  }

  // Nothing more starts once a stop is asked for, something beyond one file failed or the naming
  // is over. A stop asked for while the threads wait wakes none of them; the file in flight that
  // they wait for does, when it ends, and a source returns soon after it.
  bool closed() const { return named_ || failure_ != nullptr || control_.stop.stop_requested(); }

  void giveUp(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
    changed_.notify_all();
  }

  const InputSource& inputs_;
  const std::size_t count_;
  const ResizeOptions& options_;
  const RunControl& control_;
  const OutcomeSink& onOutcome_;
  const std::size_t convertingAtOnce_;

  std::mutex takeMutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::exception_ptr failure_;
  bool named_ = false;
  bool inputsOver_ = false;
  std::deque<Slot> taken_;      // from the first input not yet named on; references stay valid
  std::size_t firstTaken_ = 0;  // the index of taken_.front()
  std::size_t firstUnstarted_ = 0;
  std::set<std::size_t> converting_;
  std::uint64_t inFlight_ = 0;
};

}  // namespace

namespace {

// Runs `run` on a thread of its own. Whatever the caller's callbacks hold is released before the
// caller learns the run is over.
template <typename Result>
mornel::Future<Result> inBackground(RunControl control, std::function<Result(const RunControl&)> run) {
  auto promise = std::make_shared<mornel::Promise<Result>>();
  auto future = promise->future();
  // Before the run's threads take their first bytes: see reuseFreedMemory.
  imaging::reuseFreedMemory();
  auto work = [promise, control = std::move(control), run = std::move(run)]() mutable {
    try {
      Result result = run(control);
      imaging::releaseFreedMemory();
      control = {};
      run = {};
      promise->setValue(std::move(result));
    } catch (...) {
      control = {};
      run = {};
      promise->setError(std::current_exception());
    }
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (...) {
    promise->setError(std::current_exception());
  }
  return future;
}

}  // namespace

mornel::Future<std::vector<ResizeOutcome>> ResizeOps::resize(std::vector<std::string> files,
                                                             ResizeOptions options, RunControl control) {
  return inBackground<std::vector<ResizeOutcome>>(
      std::move(control),
      [files = std::move(files), options = std::move(options)](const RunControl& control) {
        std::size_t next = 0;
        const InputSource inputs = [&]() -> std::optional<RunInput> {
          if (next == files.size()) return std::nullopt;
          return RunInput{.path = files[next++]};
        };
        std::vector<ResizeOutcome> outcomes;
        outcomes.reserve(files.size());
        const OutcomeSink collect = [&](const ResizeOutcome& outcome) { outcomes.push_back(outcome); };
        Pipeline(inputs, files.size(), options, control, collect).run();
        return outcomes;
      });
}

mornel::Future<std::size_t> ResizeOps::resizeStream(InputSource inputs, ResizeOptions options, RunControl control,
                                                    OutcomeSink onOutcome) {
  return inBackground<std::size_t>(
      std::move(control), [inputs = std::move(inputs), options = std::move(options),
                           onOutcome = std::move(onOutcome)](const RunControl& control) {
        return Pipeline(inputs, 0, options, control, onOutcome).run();
      });
}

ResizeOutcome ResizeOps::_resizeOne(const std::string& path, const ResizeOptions& options) {
  RunNames names;
  return finishFile(std::move(preparedOrFailed(RunInput{.path = path}, options, timesToKeep(path, options))->front()),
                    names);
}

std::string ResizeOps::_outputPath(const std::string& path, std::int64_t width, std::int64_t height,
                                   const std::string& extension) {
  const auto nameFor = [&](int number) { return outputName(path, width, height, extension, number); };
  return utf8FromPath(nameFor(firstFreeNumber(nameFor)));
}

}  // namespace photo_scaler
