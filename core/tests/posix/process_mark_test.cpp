/*
 * Checks when the process that left a mark may be taken for ended. The test takes this process's
 * own mark, alters one or more parts of it per case, and asks for a verdict together with the time
 * the maker's file was last written. In doubt the answer has to be "not ended".
 */
#include "platform/process_mark.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace mornel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The PID of a process that has come and gone.
pid_t endedProcess() {
  const pid_t child = ::fork();
  // _exit leaves without running the exit handlers or flushing the buffers that the child copied
  // from the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for, so its PID no longer names even a zombie.
  return child;
}

fs::file_time_type bootStart() {
  timespec uptime{};
  ::clock_gettime(CLOCK_BOOTTIME, &uptime);
  // Dropping the fraction of a second puts the result up to one second after the real start; the
  // case that uses it goes back a whole hour.
  return fs::file_time_type::clock::now() - std::chrono::seconds(uptime.tv_sec);
}

struct MakerCase {
  const char* what;
  std::function<void(ProcessMark&)> change;  // of this process's mark
  fs::file_time_type lastWritten;
  bool ended;
};

// A maker counts as ended only where nothing else can be: never a live process, another machine's,
// or one whose PID means another process here.
TEST(ProcessMarkTest, OnlyAMakerOnThisHostThatSurelyEndedHasEnded) {
  const std::optional<ProcessMark> self = thisProcessMark();
  if (!self) GTEST_SKIP() << "the system tells no host name, boot id or PID namespace (no /proc)";
  EXPECT_EQ(self->pid, ::getpid());
  const pid_t ended = endedProcess();
  const auto now = fs::file_time_type::clock::now();
  // Picks a digit that surely differs from the present one: "0" becomes "1", anything else becomes
  // "0".
  const auto earlierBoot = [](ProcessMark& mark) { mark.boot[0] = mark.boot[0] == '0' ? '1' : '0'; };
  // The boot cases differ in file time alone. A file older than this boot fits an earlier run of
  // this machine, whose processes are gone; one written now under a foreign boot id must come from
  // a machine that is running.
  const MakerCase cases[] = {
      {"this process", [](ProcessMark&) {}, now, false},
      {"a process that ended", [&](ProcessMark& mark) { mark.pid = ended; }, now, true},
      {"a running process, PID 1", [](ProcessMark& mark) { mark.pid = 1; }, now, false},
      {"an ended PID in another PID namespace, where it means another process",
       [&](ProcessMark& mark) {
         mark.pid = ended;
         ++mark.pidNamespace;
       },
       now, false},
      {"an ended PID on another host",
       [&](ProcessMark& mark) {
         mark.pid = ended;
         mark.host += "-elsewhere";
       },
       now, false},
      {"a process of an earlier boot", earlierBoot, bootStart() - 1h, true},
      {"another boot whose file is written now: another machine of this host name", earlierBoot, now, false},
  };
  for (const MakerCase& c : cases) {
    // A fresh copy for every case, so changes don't add up.
    ProcessMark maker = *self;
    c.change(maker);
    EXPECT_EQ(hasSurelyEnded(maker, c.lastWritten), c.ended) << c.what;
  }
}

}  // namespace
}  // namespace mornel
