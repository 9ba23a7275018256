#pragma once

#include <string>

namespace mornel {

// A width and height in logical pixels.
struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// Who the utility is, as the shared frame needs to know it. One constant value per program.
struct AppSpec {
  std::string id;           // machine name: settings folder, registry key, link source tag
  std::string displayName;  // window and header title
  std::string version;
  std::string vendor;   // the maker's brand word; also the folder above id in the settings path
  std::string website;  // base of every link to the maker's site
  LogicalSize defaultWindowSize;
  LogicalSize minWindowSize;
  bool operator==(const AppSpec&) const = default;
};

}  // namespace mornel
