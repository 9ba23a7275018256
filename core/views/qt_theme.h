#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "app/locale.h"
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

// The colour role a text is painted in.
enum class TextTone {
  normal,  // on-surface
  muted,   // outline: secondary texts and marks
  accent,  // primary: section headers
  link,    // primary and underlined
  error,
};

// The background a container paints.
enum class Surface {
  page,    // surface-container-lowest
  header,  // surface
  card,    // surface-container-low, radius 12, outline-variant border at alpha 0.5
};

// Gives the widget the style's size and weight; the family follows the application font. Set it
// before any other font change of the widget (bold, underline), which it would replace, and set
// every font before the widget is first shown: the style sheet restores the font of that moment.
void setTextStyle(QWidget& widget, TextStyle style);

// The three button looks, all with radius 10.
enum class ButtonKind {
  outlined,  // every QPushButton unless marked otherwise
  filled,    // primary fill: the one main action of a screen
  text,      // no border: dialog actions
};

// The generated style sheet gives widgets marked with these their colour, background or look.
void setTextTone(QWidget& widget, TextTone tone);
void setSurface(QWidget& widget, Surface surface);
void setButtonKind(QWidget& button, ButtonKind kind);
// Outlines a text field in the error role while its text cannot be used, or as usual again.
void setFieldError(QWidget& field, bool error);

// The application palette of a scheme.
QPalette mornelPalette(const ColorScheme& scheme);

// The one style sheet of a scheme: surfaces, text tones, buttons, text fields, lists, menus.
QString mornelStyleSheet(const ColorScheme& scheme);

// The application font for a language: for Chinese, Japanese and Korean a family with that
// language's own glyph forms first; other languages keep `base` as it is.
QFont languageFont(const QFont& base, MornelLocale locale);

}  // namespace mornel
