#include "session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace host {
namespace {

// The socket of the first address of the list, when it is a unix one (path= or abstract=).
std::optional<sockaddr_un> unixSocketOf(const std::string& address, socklen_t& length) {
  const std::string first = address.substr(0, address.find(';'));
  if (first.rfind("unix:", 0) != 0) return std::nullopt;
  sockaddr_un socket{};
  socket.sun_family = AF_UNIX;
  std::size_t start = 5;
  while (start < first.size()) {
    const std::size_t end = std::min(first.find(',', start), first.size());
    const std::string pair = first.substr(start, end - start);
    start = end + 1;
    const bool abstract = pair.rfind("abstract=", 0) == 0;
    if (!abstract && pair.rfind("path=", 0) != 0) continue;
    const std::string name = pair.substr(pair.find('=') + 1);
    // Abstract names start with a NUL; neither kind is ended by one.
    const std::size_t offset = abstract ? 1 : 0;
    if (name.empty() || name.size() + offset > sizeof socket.sun_path) return std::nullopt;
    std::memcpy(socket.sun_path + offset, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
    return socket;
  }
  return std::nullopt;
}

bool waitFor(int descriptor, short events, std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  pollfd poll{descriptor, events, 0};
  return left.count() > 0 && ::poll(&poll, 1, static_cast<int>(left.count())) == 1 && (poll.revents & events) != 0;
}

}  // namespace

bool sessionBusStalls(const std::string& address, std::chrono::milliseconds wait) {
  socklen_t length = 0;
  const auto socketAddress = unixSocketOf(address, length);
  if (!socketAddress) return false;
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return false;
  const auto end = std::chrono::steady_clock::now() + wait;
  bool stalls = false;
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&*socketAddress), length) == 0 ||
      (errno == EAGAIN && waitFor(descriptor, POLLOUT, end))) {
    // The first step of the bus's handshake; any answer at all shows that the bus is there.
    const std::string greeting = std::string(1, '\0') + "AUTH EXTERNAL\r\n";
    stalls = ::send(descriptor, greeting.data(), greeting.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(greeting.size()) ||
             !waitFor(descriptor, POLLIN, end);
  } else if (errno == EAGAIN) {
    stalls = true;  // its backlog full, nobody taking connections
  }
  ::close(descriptor);
  return stalls;
}

}  // namespace host
