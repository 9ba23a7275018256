#include "platform/process_mark.h"

namespace mornel {

// Temporary files on Windows carry no maker, so none is ever judged.
std::optional<ProcessMark> thisProcessMark() { return std::nullopt; }

bool hasSurelyEnded(const ProcessMark&, std::filesystem::file_time_type) { return false; }

}  // namespace mornel
