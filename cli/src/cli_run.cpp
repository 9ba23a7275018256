#include "cli_run.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <system_error>
#include <variant>
#include <vector>

#include "arguments.h"
#include "async/executor.h"
#include "logic/conversion.h"
#include "logic/folder_walk.h"
#include "logic/output_file.h"
#include "path_list.h"
#include "result_lines.h"

namespace photo_scaler::cli {
namespace {

constexpr const char* kProgram = "photo_scaler_cli";
constexpr auto kStopPoll = std::chrono::milliseconds(100);
constexpr const char* kEraseLine = "\r\x1b[K";

// A usage error found only once the surroundings are looked at: nothing is done.
struct Refusal {
  std::string message;
};

// The --files-from list, opened: a list that cannot be opened is a usage error before any work.
std::variant<std::unique_ptr<PathList>, Refusal> openedList(const Options& options, Terminal& terminal) {
  const char separator = options.listSeparator == ListSeparator::nul ? '\0' : '\n';
  if (options.filesFrom == "-") return std::make_unique<PathList>(terminal.in, nullptr, separator);
  // A folder opens as a stream on Linux and reads as nothing; it is no list.
  std::error_code error;
  auto file = std::make_shared<std::ifstream>();
  if (!std::filesystem::is_directory(pathFromUtf8(options.filesFrom), error))
    file->open(pathFromUtf8(options.filesFrom), std::ios::binary);
  if (!file->is_open()) return Refusal{"cannot read list '" + options.filesFrom + "'"};
  std::istream& in = *file;
  return std::make_unique<PathList>(in, std::move(file), separator);
}

// The output folder, made unless this is a dry run.
std::optional<Refusal> prepareOutputFolder(const std::string& folder, WriteMode writeMode) {
  if (folder.empty()) return std::nullopt;
  const std::filesystem::path path = pathFromUtf8(folder);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    return Refusal{"output folder '" + folder + "' is not a folder"};
  if (writeMode == WriteMode::dryRun || std::filesystem::is_directory(status)) return std::nullopt;
  std::filesystem::create_directories(path, error);
  if (error) return Refusal{"cannot create output folder '" + folder + "': " + error.message()};
  return std::nullopt;
}

ResizeOutcome failedWith(const std::string& path, FailureKind failure, std::string message) {
  return {.path = path, .kind = OutcomeKind::failed, .message = std::move(message), .failure = failure};
}

// The run's inputs: the paths named, then those of the list as the run takes them, each folder
// walked with -r (its files in walk order, then a failed outcome for each sub-folder it could not
// read) or, without it, a failed outcome of its own. Called by one of the run's threads at a time.
class Inputs {
 public:
  Inputs(const Options& options, PathList* list, std::stop_token stop)
      : options_(options), list_(list), stop_(std::move(stop)) {
    for (const std::string& path : options.files) add(path);
    if (!list_) known_ = pending_.size();
  }

  std::optional<RunInput> next() {
    while (pending_.empty() && list_)
      if (const std::optional<std::string> path = list_->next(stop_))
        add(*path);
      else
        break;
    if (pending_.empty()) return std::nullopt;
    RunInput input = std::move(pending_.front());
    pending_.pop_front();
    ++handedOn_;
    return input;
  }

  // The number of inputs when it is known before the run: no list.
  std::optional<std::size_t> known() const { return known_; }
  // Handed on to the run, and those still waiting; the list's paths not yet taken are not counted.
  std::size_t met() const { return handedOn_ + pending_.size(); }
  const std::vector<std::string>& earlierOutputs() const { return earlierOutputs_; }

 private:
  void add(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(pathFromUtf8(path), error)) {
      pending_.push_back({.path = path});
      return;
    }
    if (!options_.recursive) {
      pending_.push_back({.path = path,
                          .known = failedWith(path, FailureKind::notRegularFile, "not a regular file (a folder); --recursive (-r) walks it")});
      return;
    }
    FolderWalk walk = walkFolder(path, {options_.earlierOutputs, options_.resize.outputFolder.path});
    for (std::string& image : walk.images) pending_.push_back({.path = std::move(image), .walkedFolder = path});
    for (UnreadableFolder& folder : walk.unreadableFolders)
      pending_.push_back({.path = folder.path, .known = failedWith(folder.path, folder.kind, "cannot read folder: " + folder.reason)});
    std::ranges::move(walk.earlierOutputs, std::back_inserter(earlierOutputs_));
  }

  const Options& options_;
  PathList* list_;
  std::stop_token stop_;
  std::deque<RunInput> pending_;
  std::optional<std::size_t> known_;
  std::size_t handedOn_ = 0;
  std::vector<std::string> earlierOutputs_;
};

// The counts of the summary: of outputs, and of the inputs they came from.
struct Tally {
  std::size_t resized = 0;
  std::size_t kept = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::size_t inputsDone = 0;
  std::size_t& countOf(const ResizeOutcome& outcome) {
    if (outcome.resized()) return resized;
    if (outcome.kind == OutcomeKind::skipped) return skipped;
    return outcome.ok() ? kept : failed;
  }
};

void reportEarlierOutputs(const std::vector<std::string>& skipped, Terminal& terminal, NameStyle names) {
  if (skipped.empty()) return;
  terminal.err << kProgram << ": passed over " << skipped.size()
               << (skipped.size() == 1 ? " earlier output" : " earlier outputs")
               << " of this tool (--include-outputs takes them):\n";
  for (const std::string& path : skipped)
    terminal.err << "  " << (names == NameStyle::escaped ? escapedName(path) : path) << '\n';
}

// Runs the batch, printing each line as soon as it and the lines before it are done, and waits for
// it on this thread, passing a stop signal on as a stop request. Returns the signal, or 0.
int runBatch(Inputs& inputs, const Options& options, Terminal& terminal, std::stop_source& stop, Tally& tally) {
  const NameStyle names = terminal.outIsTerminal ? NameStyle::escaped : NameStyle::raw;
  RunControl control{.stop = stop.get_token(),
                     .onFileStart = {},
                     .onFileDone = [&tally](std::size_t finished, std::size_t) { tally.inputsDone = finished; }};
  if (terminal.showProgress)
    control.onFileStart = [&err = terminal.err, known = inputs.known()](std::size_t index, std::size_t,
                                                                        const std::string& path) {
      err << kEraseLine << '[' << index + 1;
      if (known) err << '/' << *known;
      err << "] " << escapedName(fileNameOf(path)) << std::flush;
    };
  // A line at a time, flushed, so that several runs writing to one pipe never mix their lines and a
  // run stopped by force has printed every line of what it wrote.
  const OutcomeSink print = [&](const ResizeOutcome& outcome) {
    if (terminal.showProgress) terminal.err << kEraseLine << std::flush;
    terminal.out << (options.json ? jsonLine(outcome, options.resize.writeMode)
                                  : textLine(outcome, options.resize.writeMode, names))
                 << '\n' << std::flush;
    ++tally.countOf(outcome);
  };
  const InputSource source = [&inputs] { return inputs.next(); };
  mornel::EventLoop loop;
  std::exception_ptr failure;
  bool finished = false;
  ResizeOps::resizeStream(source, options.resize, std::move(control), print)
      .onComplete(loop, [&](const mornel::Future<std::size_t>& done) {
        failure = done.error();
        finished = true;
      });
  int signal = 0;
  while (!loop.runUntil([&] { return finished; }, kStopPoll))
    if (signal == 0 && (signal = terminal.stopSignal()) != 0) stop.request_stop();
  if (terminal.showProgress) terminal.err << kEraseLine << std::flush;
  if (failure) std::rethrow_exception(failure);
  return signal;
}

}  // namespace

int runCli(std::span<const std::string> arguments, Terminal& terminal) {
  const auto parsed = parseArguments(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    terminal.err << kProgram << ": " << error->message << '\n';
    return kExitUsage;
  }
  const Invocation& invocation = std::get<Invocation>(parsed);
  if (invocation.request == Request::help) {
    terminal.out << usageText();
    return kExitOk;
  }
  if (invocation.request == Request::version) {
    terminal.out << kProgram << ' ' << PHOTO_SCALER_VERSION << '\n';
    return kExitOk;
  }

  const Options& options = invocation.options;
  std::optional<Refusal> refusal;
  std::unique_ptr<PathList> list;
  if (!options.filesFrom.empty()) {
    auto opened = openedList(options, terminal);
    if (auto* refused = std::get_if<Refusal>(&opened))
      refusal = std::move(*refused);
    else
      list = std::move(std::get<std::unique_ptr<PathList>>(opened));
  }
  if (!refusal) refusal = prepareOutputFolder(options.resize.outputFolder.path, options.resize.writeMode);
  if (refusal) {
    terminal.err << kProgram << ": " << refusal->message << '\n';
    return kExitUsage;
  }

  std::stop_source stop;
  Inputs inputs(options, list.get(), stop.get_token());
  Tally tally;
  const int signal = runBatch(inputs, options, terminal, stop, tally);
  const std::string listError = list ? list->readError() : "";
  reportEarlierOutputs(inputs.earlierOutputs(), terminal, terminal.showProgress ? NameStyle::escaped : NameStyle::raw);
  if (!listError.empty())
    terminal.err << kProgram << ": cannot read list '" << options.filesFrom << "': " << listError
                 << "; no more paths were taken\n";
  terminal.err << kProgram << ": " << tally.resized << " resized, " << tally.kept << " kept, ";
  // Only a run that may skip counts what it skipped, so the line of any other reads as it always has.
  if (options.resize.skipExisting) terminal.err << tally.skipped << " skipped, ";
  terminal.err << tally.failed << " failed";
  if (signal != 0 || !listError.empty()) {
    terminal.err << "; stopped after " << tally.inputsDone << " of " << inputs.met();
    if (list && !list->over()) terminal.err << (listError.empty() ? " and the rest of the list" : " read from the list");
  }
  terminal.err << '\n' << std::flush;
  if (signal != 0) return kExitSignalBase + signal;
  if (!listError.empty()) return kExitUsage;
  return tally.failed > 0 ? kExitSomeFailed : kExitOk;
}

}  // namespace photo_scaler::cli
