#include "system_appearance.h"

namespace mornel {

// Windows has no service to ask: its setting lives in the registry, which the platform layer reads.
DesktopAppearance systemDesktopAppearance() { return {}; }

}  // namespace mornel
