#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fstream>
#include <utility>

#include "platform/process_mark.h"

namespace mornel {

namespace {

constexpr std::size_t kBootDigits = 8;

// 32 bits of the boot id tell a machine's boots apart; the rest would only lengthen file names.
std::optional<std::string> bootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  if (!std::getline(file, id) || id.size() < kBootDigits) return std::nullopt;
  id.resize(kBootDigits);
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (!std::all_of(id.begin(), id.end(), hex)) return std::nullopt;
  return id;
}

std::filesystem::file_time_type bootStart() {
  timespec uptime{};
  ::clock_gettime(CLOCK_BOOTTIME, &uptime);
  return std::filesystem::file_time_type::clock::now() - std::chrono::seconds(uptime.tv_sec) -
         std::chrono::nanoseconds(uptime.tv_nsec);
}

}  // namespace

std::optional<ProcessMark> thisProcessMark() {
  // The host, the boot and the namespace stay for the process's life: read once, not for every
  // temporary file named or judged. The PID is asked each time, as a forked child has its own.
  static const std::optional<ProcessMark> machine = []() -> std::optional<ProcessMark> {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return std::nullopt;
    std::optional<std::string> boot = bootId();
    struct stat pidNamespace {};
    if (!boot || ::stat("/proc/self/ns/pid", &pidNamespace) != 0) return std::nullopt;
    return ProcessMark{host, std::move(*boot), pidNamespace.st_ino, 0};
  }();
  if (!machine) return std::nullopt;
  ProcessMark mark = *machine;
  mark.pid = ::getpid();
  return mark;
}

bool hasSurelyEnded(const ProcessMark& maker, std::filesystem::file_time_type lastWritten) {
  const std::optional<ProcessMark> self = thisProcessMark();
  if (!self || maker.host != self->host) return false;
  if (maker.boot != self->boot) return lastWritten < bootStart();
  if (maker.pidNamespace != self->pidNamespace || maker.pid <= 0 || maker.pid > INT_MAX) return false;
  // Any answer but "no such process" (EPERM: another user's) means the PID is in use.
  return ::kill(static_cast<pid_t>(maker.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace mornel
