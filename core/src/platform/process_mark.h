#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mornel {

// What tells a process from every other that may write into the same folder: on this machine, in a
// container on it, or on another machine that shares the folder over NFS.
struct ProcessMark {
  std::string host;                // the host name
  std::string boot;                // the machine's boot: the first 8 hex digits of the kernel's boot id
  std::uint64_t pidNamespace = 0;  // the PID namespace, within which `pid` is the process's number
  std::int64_t pid = 0;
  friend bool operator==(const ProcessMark&, const ProcessMark&) = default;
};

// This process's mark; nothing where the system does not tell all of it (Windows, no /proc).
std::optional<ProcessMark> thisProcessMark();

// Whether the process of `maker`, whose file was last written at `lastWritten`, has surely ended,
// as far as this process can tell. Yes when it ran on this host, in this boot and PID namespace,
// and no process has its PID any more; and when it ran on this host in an earlier boot, provided
// its file was last written before this boot began (another machine under the same host name would
// be writing it still). No for another host, another PID namespace, a PID in use, and on Windows.
bool hasSurelyEnded(const ProcessMark& maker, std::filesystem::file_time_type lastWritten);

}  // namespace mornel
