#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/open_url.h"

extern char** environ;

namespace mornel {
namespace {

std::string describeExit(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

Completion openUrl(const std::string& url) {
  CompletionPromise promise;
  auto completion = promise.future();
  // The link is one argument of xdg-open, never a shell command line, so no character in it
  // can run anything.
  std::string program = "xdg-open";
  std::string argument = url;
  char* arguments[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int spawnError = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
  if (spawnError != 0) {
    promise.setError(std::make_exception_ptr(
        std::runtime_error("cannot start xdg-open for \"" + url + "\": " + std::strerror(spawnError))));
    return completion;
  }
  // xdg-open's exit status tells whether a browser took the link; it may take a while (some
  // browsers keep it waiting), so a thread of its own waits and reaps the child.
  std::thread([child, url, promise = std::move(promise)]() mutable {
    int status = 0;
    pid_t waited = 0;
    do {
      waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
      promise.setError(std::make_exception_ptr(
          std::runtime_error("cannot wait for xdg-open for \"" + url + "\": " + std::strerror(errno))));
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      promise.setValue({});
    else
      promise.setError(std::make_exception_ptr(
          std::runtime_error("xdg-open failed for \"" + url + "\" (" + describeExit(status) + ")")));
  }).detach();
  return completion;
}

}  // namespace mornel
