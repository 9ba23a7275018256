#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace mornel {

// The outlined Material symbols the program shows; each is one SVG, drawn at any size.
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

// The symbol in one colour; sharp at every size and device pixel ratio it is drawn at.
QIcon mornelIcon(MornelIcon icon, const QColor& color);

// The symbol as a square pixmap of `logicalSize` for a screen of `devicePixelRatio`.
QPixmap mornelPixmap(MornelIcon icon, const QColor& color, int logicalSize, qreal devicePixelRatio = 1.0);

}  // namespace mornel
