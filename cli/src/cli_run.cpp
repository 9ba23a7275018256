#include "cli_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <stop_token>
#include <system_error>
#include <vector>

#include "arguments.h"
#include "async/executor.h"
#include "logic/conversion.h"
#include "logic/folder_walk.h"
#include "logic/output_file.h"
#include "result_lines.h"

namespace photo_scaler::cli {
namespace {

constexpr const char* kProgram = "photo_scaler_cli";
constexpr auto kInterruptPoll = std::chrono::milliseconds(100);
constexpr const char* kEraseLine = "\r\x1b[K";

std::string fileNameOf(const std::string& path) { return utf8FromPath(pathFromUtf8(path).filename()); }

// The files to resize: folders walked with -r; without it each folder is an error of its own and
// the other arguments still run. `anyRefused` tells of a folder not taken, or not wholly read.
FolderWalk inputFiles(const Options& options, Terminal& terminal, bool& anyRefused) {
  std::vector<std::string> taken;
  for (const std::string& path : options.files) {
    std::error_code error;
    if (!options.recursive && std::filesystem::is_directory(pathFromUtf8(path), error)) {
      terminal.err << kProgram << ": '" << path << "' is a folder; use --recursive (-r) to resize the images in it\n";
      anyRefused = true;
    } else {
      taken.push_back(path);
    }
  }
  FolderWalk walk = expandPaths(taken, {options.earlierOutputs, ""});
  for (const UnreadableFolder& folder : walk.unreadableFolders) {
    terminal.err << kProgram << ": cannot read folder '" << folder.path << "': " << folder.reason << '\n';
    anyRefused = true;
  }
  return walk;
}

void reportEarlierOutputs(const std::vector<std::string>& skipped, Terminal& terminal) {
  if (skipped.empty()) return;
  terminal.err << kProgram << ": passed over " << skipped.size()
               << (skipped.size() == 1 ? " earlier output" : " earlier outputs")
               << " of this tool (--include-outputs takes them):\n";
  for (const std::string& path : skipped) terminal.err << "  " << path << '\n';
}

// Runs the batch and waits for it on this thread, passing an interruption on as a stop request.
std::vector<ResizeOutcome> runBatch(const std::vector<std::string>& files, const Options& options, Terminal& terminal,
                                    bool& interrupted) {
  std::stop_source stop;
  RunControl control{.stop = stop.get_token(), .onFileStart = {}, .onFileDone = {}};
  if (terminal.showProgress)
    control.onFileStart = [&err = terminal.err](std::size_t index, std::size_t count, const std::string& path) {
      err << kEraseLine << '[' << index + 1 << '/' << count << "] " << fileNameOf(path) << std::flush;
    };
  mornel::EventLoop loop;
  std::vector<ResizeOutcome> outcomes;
  std::exception_ptr failure;
  bool finished = false;
  ResizeOps::resize(files, options.resize, std::move(control))
      .onComplete(loop, [&](const mornel::Future<std::vector<ResizeOutcome>>& done) {
        if (done.error())
          failure = done.error();
        else
          outcomes = done.get();
        finished = true;
      });
  while (!loop.runUntil([&] { return finished; }, kInterruptPoll))
    if (!interrupted && terminal.interrupted()) {
      interrupted = true;
      stop.request_stop();
    }
  if (terminal.showProgress) terminal.err << kEraseLine << std::flush;
  if (failure) std::rethrow_exception(failure);
  return outcomes;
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

  bool anyRefused = false;
  const FolderWalk inputs = inputFiles(invocation.options, terminal, anyRefused);
  bool interrupted = false;
  const std::vector<ResizeOutcome> outcomes =
      inputs.images.empty() ? std::vector<ResizeOutcome>{}
                            : runBatch(inputs.images, invocation.options, terminal, interrupted);
  for (const ResizeOutcome& outcome : outcomes)
    terminal.out << (invocation.options.json ? jsonLine(outcome) : textLine(outcome)) << '\n';
  terminal.out << std::flush;
  reportEarlierOutputs(inputs.earlierOutputs, terminal);
  if (interrupted) {
    terminal.err << kProgram << ": interrupted after " << outcomes.size() << " of " << inputs.images.size()
                 << " files\n";
    return kExitInterrupted;
  }
  const bool anyFailed = std::any_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o.failed(); });
  return anyFailed || anyRefused ? kExitSomeFailed : kExitOk;
}

}  // namespace photo_scaler::cli
