#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "ui/color_scheme.h"

class QWidget;

namespace mornel {

QColor qColor(Argb argb);

// The type scale in logical pixels.
enum class TextStyle { bodySmall, bodyMedium, labelSmall, labelMedium, titleMedium, titleLarge };

struct TextStyleMetrics {
  int pixelSize;
  int weight;  // CSS weight: 400 regular, 500 medium
};

TextStyleMetrics textStyleMetrics(TextStyle style);

// `base` (family and hinting) at the style's size and weight.
QFont styledFont(const QFont& base, TextStyle style);

// The colour role a text is painted in.
enum class TextTone {
  normal,  // on-surface
  muted,   // outline: secondary texts and marks
  accent,  // primary: section headers, links
  error,
};

// The background a container paints.
enum class Surface {
  page,    // surface-container-lowest
  header,  // surface
  card,    // surface-container-low, radius 12, outline-variant border at alpha 0.5
};

// The generated style sheet gives widgets marked with these their font, colour or background.
void setTextStyle(QWidget& widget, TextStyle style);
void setTextTone(QWidget& widget, TextTone tone);
void setSurface(QWidget& widget, Surface surface);

// The application palette of a scheme.
QPalette mornelPalette(const ColorScheme& scheme);

// The one style sheet of a scheme: surfaces, text styles and tones, buttons and text fields.
QString mornelStyleSheet(const ColorScheme& scheme);

}  // namespace mornel

#include "app/locale.h"

namespace mornel {

// `base` with the CJK family of the language after its own, so Chinese, Japanese and Korean text
// each take their own glyph forms; other languages keep `base` as it is.
QFont languageFont(const QFont& base, MornelLocale locale);

}  // namespace mornel
