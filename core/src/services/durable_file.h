#pragma once

#include <filesystem>
#include <string_view>

namespace mornel {

// Creates or truncates the file, writes the bytes and returns only once they are on the disk.
// Throws std::filesystem::filesystem_error naming the file when any step fails.
void writeFileToDisk(const std::filesystem::path& file, std::string_view bytes);

}  // namespace mornel
