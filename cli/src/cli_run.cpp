#include "cli_run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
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
#include "result_lines.h"

namespace photo_scaler::cli {
namespace {

constexpr const char* kProgram = "photo_scaler_cli";
constexpr auto kInterruptPoll = std::chrono::milliseconds(100);
constexpr const char* kEraseLine = "\r\x1b[K";

// A usage error found only once the surroundings are looked at: nothing is done.
struct Refusal {
  std::string message;
};

// The paths of a --files-from list, empty entries left out.
std::variant<std::vector<std::string>, Refusal> listedPaths(const Options& options, Terminal& terminal) {
  std::ifstream file;
  std::istream* in = &terminal.in;
  if (options.filesFrom != "-") {
    // A folder opens as a stream on Linux and reads as nothing; it is no list.
    std::error_code error;
    if (!std::filesystem::is_directory(pathFromUtf8(options.filesFrom), error))
      file.open(pathFromUtf8(options.filesFrom), std::ios::binary);
    if (!file.is_open()) return Refusal{"cannot read list '" + options.filesFrom + "'"};
    in = &file;
  }
  const char separator = options.listSeparator == ListSeparator::nul ? '\0' : '\n';
  std::vector<std::string> paths;
  for (std::string path; std::getline(*in, path, separator);) {
#ifdef _WIN32
    // Lists written on Windows end their lines with CR LF, and no Windows name holds a CR.
    if (separator == '\n' && path.ends_with('\r')) path.pop_back();
#endif
    if (!path.empty()) paths.push_back(std::move(path));
  }
  if (in->bad()) return Refusal{"cannot read list '" + options.filesFrom + "'"};
  return paths;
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

// The files to resize: folders walked with -r; without it each folder is an error of its own and
// the other arguments still run. `anyRefused` tells of a folder not taken, or not wholly read.
// Walked folders are mirrored below the output folder.
FolderWalk inputFiles(const std::vector<std::string>& paths, Options& options, Terminal& terminal,
                      bool& anyRefused) {
  std::vector<std::string> taken;
  for (const std::string& path : paths) {
    std::error_code error;
    const bool folder = std::filesystem::is_directory(pathFromUtf8(path), error);
    if (folder && !options.recursive) {
      terminal.err << kProgram << ": '" << path << "' is a folder; use --recursive (-r) to resize the images in it\n";
      anyRefused = true;
      continue;
    }
    if (folder) options.resize.outputFolder.mirroredFolders.push_back(path);
    taken.push_back(path);
  }
  FolderWalk walk = expandPaths(taken, {options.earlierOutputs, options.resize.outputFolder.path});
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

  Options options = invocation.options;
  std::vector<std::string> paths = options.files;
  std::optional<Refusal> refusal;
  if (!options.filesFrom.empty()) {
    auto listed = listedPaths(options, terminal);
    if (auto* refused = std::get_if<Refusal>(&listed))
      refusal = std::move(*refused);
    else
      std::ranges::move(std::get<std::vector<std::string>>(listed), std::back_inserter(paths));
  }
  if (!refusal) refusal = prepareOutputFolder(options.resize.outputFolder.path, options.resize.writeMode);
  if (refusal) {
    terminal.err << kProgram << ": " << refusal->message << '\n';
    return kExitUsage;
  }

  bool anyRefused = false;
  const FolderWalk inputs = inputFiles(paths, options, terminal, anyRefused);
  bool interrupted = false;
  const std::vector<ResizeOutcome> outcomes =
      inputs.images.empty() ? std::vector<ResizeOutcome>{} : runBatch(inputs.images, options, terminal, interrupted);
  // A line at a time, so that several runs writing to one pipe never mix their lines.
  for (const ResizeOutcome& outcome : outcomes)
    terminal.out << (options.json ? jsonLine(outcome, options.resize.writeMode)
                                  : textLine(outcome, options.resize.writeMode))
                 << '\n' << std::flush;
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
