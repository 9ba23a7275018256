#pragma once

#include <chrono>
#include <string>

namespace host {

// Whether the message bus at `address` (a D-Bus address, as DBUS_SESSION_BUS_ADDRESS holds it)
// takes a connection but does not greet it within `wait`: a stalled bus. Qt's accessibility bridge
// and the desktop portal's lookup connect to the session bus on the UI thread and wait up to 25 s
// for each answer, so such a bus would hold the window back for most of a minute. A missing or
// refusing bus is no stalled one: a connection to it fails at once. Addresses other than a unix
// socket are not probed.
bool sessionBusStalls(const std::string& address, std::chrono::milliseconds wait);

}  // namespace host
