/*
 * Probes sessionBusStalls from both sides. Unix sockets that accept a connection and stay silent
 * must count as stalled, while addresses with nothing to connect to and a running dbus-daemon must
 * not. The silent sockets belong to the test's own process and have to be listening before the
 * probe starts, or the connection would fail at once instead of hanging.
 */
#ifndef _WIN32
#include "session_bus.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "testing/testdata.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// A socket that takes connections and never says a word, as a stopped bus daemon does.
class SilentListener {
 public:
  explicit SilentListener(const std::string& name, bool abstract) {
    descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the zeroed address already holds, so the
    // name goes in one byte later.
    const std::size_t offset = abstract ? 1 : 0;
    name.copy(address.sun_path + offset, name.size());
    // The exact length matters for an abstract name: each byte counted is part of it, so passing
    // the whole structure would bind another name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    // Nobody calls accept: the kernel completes connections up to the backlog by itself, and the
    // client then waits for an answer.
    listening_ = ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                 ::listen(descriptor_, 8) == 0;
  }
  ~SilentListener() { ::close(descriptor_); }
  bool listening() const { return listening_; }

 private:
  int descriptor_ = -1;
  bool listening_ = false;
};

TEST(SessionBusTest, ABusThatTakesTheConnectionButDoesNotAnswerStalls) {
  testing_support::TempDir folder;
  const std::string path = (folder / "bus").string();
  // Abstract names live outside the temporary folder, so the process id keeps parallel runs apart.
  const std::string abstractName = "photo-scaler-test-" + std::to_string(::getpid());
  SilentListener silent(path, false);
  SilentListener silentAbstract(abstractName, true);
  ASSERT_TRUE(silent.listening() && silentAbstract.listening());
  for (const std::string& address : {"unix:path=" + path, "unix:abstract=" + abstractName + ",guid=0123",
                                     "unix:path=" + path + ";unix:path=/elsewhere"}) {
    SCOPED_TRACE(address);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sessionBusStalls(address, 300ms));
    // The wide margin over 300 ms only shows that the wait is bounded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  }
}

TEST(SessionBusTest, NoBusOrOneThatAnswersDoesNotStall) {
  testing_support::TempDir folder;
  // Nothing there, or nothing to probe: a connection fails at once on its own.
  for (const std::string& address : {std::string(), "unix:path=" + (folder / "none").string(),
                                     std::string("tcp:host=localhost,port=1"), std::string("disabled:")}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(sessionBusStalls(address, 300ms));
  }

  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address")});
  if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
  // The daemon prints its address as a line; the line end must not become part of it.
  const std::string address = daemon.readLine().trimmed().toStdString();
  EXPECT_FALSE(sessionBusStalls(address, 5s)) << address;
  daemon.kill();
  daemon.waitForFinished(5000);
}

}  // namespace
}  // namespace host
#endif
