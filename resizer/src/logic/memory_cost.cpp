#include "logic/memory_cost.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "imaging/convert.h"
#include "logic/encoding.h"
#include "logic/output_file.h"
#include "logic/target_size.h"
#include "text/ascii.h"

namespace photo_scaler {

namespace fs = std::filesystem;

std::uint64_t memoryCostOf(const std::string& path, const ResizeOptions& options, std::uint64_t wholeBudget) {
  // Most headers end within the first MiB. Some photos carry megabytes of metadata first, and
  // libheif reads a file only when all of it is there: those are read further, up to a point.
  constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
  constexpr std::size_t kLongestHeadBytes = std::size_t{16} << 20;
  std::uintmax_t fileBytes = 0;
  std::ifstream in;
  try {
    const fs::path input = pathFromUtf8(path);
    fileBytes = fs::file_size(input);
    in.open(input, std::ios::binary);
  } catch (...) {
    return 0;
  }
  // A dry run reads headers, and holds no more than the file's bytes.
  if (options.writeMode == WriteMode::dryRun) return fileBytes;
  imaging::Size target;
  const auto chooseTarget = targetChooser(options, target);
  // Several outputs, or one made to fit a byte limit, hold the decoded picture whole.
  const bool several = !options.moreSizes.empty() || options.maxBytes > 0;
  const auto chooseTargets = targetsChooser(eachSize(options));
  const imaging::EncodeOptions encoding{encoderFor(options, mornel::asciiLower(extensionOf(path))), 90};
  std::vector<std::uint8_t> head;
  for (std::size_t headBytes = kHeadBytes; headBytes <= kLongestHeadBytes; headBytes *= 4) {
    const std::size_t read = head.size();
    head.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(fileBytes, headBytes)));
    in.read(reinterpret_cast<char*>(head.data() + read), static_cast<std::streamsize>(head.size() - read));
    if (static_cast<std::size_t>(in.gcount()) != head.size() - read) return 0;
    try {
      const std::optional<std::uint64_t> working =
          several ? imaging::eachWorkingBytes(head, fileBytes, chooseTargets, encoding)
                  : imaging::workingBytes(head, fileBytes, chooseTarget, encoding);
      if (working) return *working;
    } catch (...) {
      break;
    }
    if (head.size() == fileBytes) break;
  }
  return wholeBudget;
}

}  // namespace photo_scaler
