#include "logic/info_text.h"

#include <filesystem>
#include <string_view>

#include "logic/output_file.h"

namespace photo_scaler {
namespace {

// Every table writes its example as a translated name followed by this.
constexpr std::string_view kExampleEnd = "_800x450.jpg";
constexpr std::string_view kFolderMark = "{folder}";

void replaceFirst(std::string& text, std::string_view mark, std::string_view by) {
  if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), by);
}

// The folder's own name: the whole path is in the panel's folder row.
std::string folderName(const std::string& path) {
  std::filesystem::path folder = pathFromUtf8(path);
  while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
  const std::string name = utf8FromPath(folder.filename());
  return name.empty() ? path : name;
}

}  // namespace

std::string infoText(const AppStrings& strings, const ResizeOptions& options) {
  const bool intoFolder = !options.outputFolder.path.empty();
  std::string text(intoFolder ? strings.text(AppText::infoTextFolder) : strings.infoText());
  // The example first: a folder's name may look like one.
  if (options.format) {
    std::string example(kExampleEnd.substr(0, kExampleEnd.rfind('.')));
    example += outputFormatRow(*options.format).extension;
    replaceFirst(text, kExampleEnd, example);
  }
  if (intoFolder) replaceFirst(text, kFolderMark, folderName(options.outputFolder.path));
  return text;
}

}  // namespace photo_scaler
