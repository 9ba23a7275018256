#include "licences.h"

namespace mornel {

std::vector<ThirdPartyComponent> thirdPartyComponents() {
  const auto file = [](const char* name) { return QStringLiteral(":/mornel/licences/") + QLatin1String(name); };
  return {
      {QStringLiteral("Material Design icons"), QStringLiteral("Apache-2.0"), file("material-design-icons.txt")},
  };
}

}  // namespace mornel
