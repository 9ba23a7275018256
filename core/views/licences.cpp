#include "licences.h"

namespace mornel {

std::vector<ThirdPartyComponent> thirdPartyComponents() {
  const auto component = [](const char* name, const char* licence, const char* file) {
    return ThirdPartyComponent{QString::fromUtf8(name), QString::fromUtf8(licence),
                               QStringLiteral(":/mornel/licences/") + QLatin1String(file)};
  };
  // What the program ships or links: the toolkit, the icons, the settings' JSON library and the
  // codecs of the imaging library, with their licences as Debian records them. The program's own
  // licence comes first, not through component(): the Debian copyright file reads those rows as
  // the third-party components and states the program's licence itself.
  return {
      ThirdPartyComponent{QStringLiteral("Photo Scaler"), QStringLiteral("GPL-3.0-or-later"),
                          QStringLiteral(":/mornel/licences/photo-scaler.txt")},
      component("Qt 6", "LGPL-3.0-only", "qt.txt"),
      component("Material Design icons", "Apache-2.0", "material-design-icons.txt"),
      component("JSON for Modern C++", "MIT", "nlohmann-json.txt"),
      component("libjpeg-turbo", "IJG AND BSD-3-Clause AND Zlib", "libjpeg-turbo.txt"),
      component("libpng", "libpng-2.0", "libpng.txt"),
      component("zlib", "Zlib", "zlib.txt"),
      component("libdeflate", "MIT", "libdeflate.txt"),
      component("libwebp", "BSD-3-Clause", "libwebp.txt"),
      component("GIFLIB", "MIT", "giflib.txt"),
      component("LibTIFF", "libtiff", "libtiff.txt"),
      component("OpenEXR", "BSD-3-Clause", "openexr.txt"),
      component("Imath", "BSD-3-Clause", "imath.txt"),
      component("libheif", "LGPL-3.0-or-later", "libheif.txt"),
      component("libde265", "LGPL-3.0-or-later", "libde265.txt"),
      component("dav1d", "BSD-2-Clause", "dav1d.txt"),
      component("x265", "GPL-2.0-or-later", "x265.txt"),
      component("aom", "BSD-2-Clause", "aom.txt"),
  };
}

}  // namespace mornel
