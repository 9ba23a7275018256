#pragma once

#include <QString>
#include <vector>

namespace mornel {

// A third-party component the program ships or links, and where its licence text is.
struct ThirdPartyComponent {
  QString name;
  QString licence;      // short name, e.g. "BSD-3-Clause"
  QString licenceFile;  // a Qt resource path
};

std::vector<ThirdPartyComponent> thirdPartyComponents();

}  // namespace mornel
