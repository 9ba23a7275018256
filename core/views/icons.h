#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace mornel {

// The outlined Material symbols the program shows; each is an SVG in icons/, rendered by
// scripts/icons.sh into masks at the sizes the views draw it at.
enum class MornelIcon {
  lightMode,         // sun
  darkMode,          // crescent moon
  brightnessAuto,    // sun with the letter A
  language,          // globe
  moreVert,          // three vertical dots
  mail,              // envelope
  addPhoto,          // photo with a plus
  clearAll,          // stacked lines
  photoSizeSelect,   // photo with a size-selection frame
  image,             // photo
  checkCircle,       // tick in a circle
  error,             // exclamation mark in a filled circle
  errorOutline,      // exclamation mark in a circle's outline
};

// The symbol in one colour: sharp at a rendered size on screens at 100, 200 and 300 %, scaled from the
// nearest larger rendering at any other.
QIcon mornelIcon(MornelIcon icon, const QColor& color);

// The symbol as a square pixmap of `logicalSize` for a screen of `devicePixelRatio`.
QPixmap mornelPixmap(MornelIcon icon, const QColor& color, int logicalSize, qreal devicePixelRatio = 1.0);

}  // namespace mornel
