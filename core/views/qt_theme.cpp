#include "qt_theme.h"

#include <QFontInfo>
#include <QStyle>
#include <QWidget>
#include <array>
#include <utility>

namespace mornel {
namespace {

struct TextStyleRow {
  TextStyle style;
  TextStyleMetrics metrics;
};

constexpr std::array<TextStyleRow, 6> kTextStyles = {{
    {TextStyle::bodySmall, {12, 400}},
    {TextStyle::bodyMedium, {14, 400}},
    {TextStyle::labelSmall, {11, 500}},
    {TextStyle::labelMedium, {12, 500}},
    {TextStyle::titleMedium, {16, 500}},
    {TextStyle::titleLarge, {22, 400}},
}};

const TextStyleRow& rowOf(TextStyle style) {
  for (const auto& row : kTextStyles) {
    if (row.style == style) return row;
  }
  return kTextStyles[1];
}

const char* toneName(TextTone tone) {
  switch (tone) {
    case TextTone::muted:
      return "muted";
    case TextTone::accent:
      return "accent";
    case TextTone::link:
      return "link";
    case TextTone::error:
      return "error";
    case TextTone::normal:
      break;
  }
  return "normal";
}

const char* surfaceName(Surface surface) {
  switch (surface) {
    case Surface::header:
      return "header";
    case Surface::card:
      return "card";
    case Surface::page:
      break;
  }
  return "page";
}

// A style sheet colour; alpha in 0..1 multiplies the role's own.
QString css(Argb argb, double alpha = 1.0) {
  const QColor color = qColor(argb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF() * alpha, 'f', 3));
}

void setMark(QWidget& widget, const char* property, const char* value) {
  widget.setProperty(property, QString::fromLatin1(value));
  // A changed dynamic property only takes effect in a style sheet after a new polish. Not before
  // the first one: the style sheet keeps the font a widget had when first polished and puts it
  // back at every later polish, so a font set after an early polish would be lost.
  if (widget.testAttribute(Qt::WA_WState_Polished)) {
    widget.style()->unpolish(&widget);
    widget.style()->polish(&widget);
  }
}

}  // namespace

QColor qColor(Argb argb) { return QColor::fromRgba(argb); }

TextStyleMetrics textStyleMetrics(TextStyle style) { return rowOf(style).metrics; }


void setTextStyle(QWidget& widget, TextStyle style) {
  // Only size and weight are set, so the family still follows the application font (CJK).
  const auto metrics = textStyleMetrics(style);
  QFont font;
  font.setPixelSize(metrics.pixelSize);
  font.setWeight(QFont::Weight(metrics.weight));
  widget.setFont(font);
}

void setTextTone(QWidget& widget, TextTone tone) { setMark(widget, "mornelTone", toneName(tone)); }

void setSurface(QWidget& widget, Surface surface) {
  widget.setAttribute(Qt::WA_StyledBackground);
  setMark(widget, "mornelSurface", surfaceName(surface));
}

void setFieldError(QWidget& field, bool error) { setMark(field, "mornelField", error ? "error" : "normal"); }

void setButtonKind(QWidget& button, ButtonKind kind) {
  const char* names[] = {"outlined", "filled", "text"};
  setMark(button, "mornelButton", names[static_cast<int>(kind)]);
}

QPalette mornelPalette(const ColorScheme& s) {
  QPalette palette;
  const auto set = [&palette](QPalette::ColorRole role, Argb argb) {
    palette.setColor(QPalette::All, role, qColor(argb));
  };
  set(QPalette::Window, s.surfaceContainerLowest);
  set(QPalette::WindowText, s.onSurface);
  set(QPalette::Base, s.surfaceContainerLowest);
  set(QPalette::AlternateBase, s.surfaceContainerLow);
  set(QPalette::Text, s.onSurface);
  set(QPalette::PlaceholderText, s.onSurfaceVariant);
  set(QPalette::Button, s.surfaceContainerLow);
  set(QPalette::ButtonText, s.onSurface);
  set(QPalette::BrightText, s.onPrimary);
  set(QPalette::Highlight, s.primary);
  set(QPalette::HighlightedText, s.onPrimary);
  set(QPalette::Link, s.primary);
  set(QPalette::LinkVisited, s.primary);
  set(QPalette::ToolTipBase, s.inverseSurface);
  set(QPalette::ToolTipText, s.onInverseSurface);
  set(QPalette::Light, s.surfaceContainerHighest);
  set(QPalette::Midlight, s.surfaceContainerHigh);
  set(QPalette::Mid, s.outlineVariant);
  set(QPalette::Dark, s.outline);
  set(QPalette::Shadow, s.shadow);
  // Disabled content is on-surface at 38 %, as the design system has it.
  QColor disabled = qColor(s.onSurface);
  disabled.setAlphaF(0.38f);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  return palette;
}

QString mornelStyleSheet(const ColorScheme& s) {
  QString sheet;
  const std::array<std::pair<const char*, Argb>, 4> tones = {{
      {"normal", s.onSurface}, {"muted", s.outline}, {"accent", s.primary}, {"error", s.error}}};
  for (const auto& [name, argb] : tones) {
    sheet += QStringLiteral("[mornelTone=\"%1\"] { color: %2; }\n").arg(QLatin1String(name), css(argb));
  }
  sheet += QStringLiteral("[mornelTone=\"link\"] { color: %1; text-decoration: underline; }\n").arg(css(s.primary));
  sheet += QStringLiteral(
               "[mornelSurface=\"page\"] { background-color: %1; }\n"
               "[mornelSurface=\"header\"] { background-color: %2; }\n"
               "[mornelSurface=\"card\"] { background-color: %3; border: 1px solid %4; border-radius: 12px; }\n")
               .arg(css(s.surfaceContainerLowest), css(s.surface), css(s.surfaceContainerLow),
                    css(s.outlineVariant, 0.5));
  // Buttons: outlined by default, filled when marked, text-only for icon buttons; radius 10.
  sheet += QStringLiteral(
               "QPushButton { border: 1px solid %1; border-radius: 10px; padding: 7px 16px; color: %2;"
               " background-color: transparent; font-size: 14px; font-weight: 500; }\n"
               "QPushButton:hover { background-color: %3; }\n"
               "QPushButton:pressed { background-color: %4; }\n"
               "QPushButton:disabled { border-color: %5; color: %6; }\n"
               "QPushButton[mornelButton=\"filled\"] { border: none; background-color: %2; color: %7; }\n"
               "QPushButton[mornelButton=\"filled\"]:hover { background-color: %8; }\n"
               "QPushButton[mornelButton=\"filled\"]:disabled { background-color: %5; color: %6; }\n"
               "QPushButton[mornelButton=\"text\"] { border: none; }\n")
               .arg(css(s.outline), css(s.primary), css(s.primary, 0.08), css(s.primary, 0.12),
                    css(s.onSurface, 0.12), css(s.onSurface, 0.38), css(s.onPrimary), css(s.primary, 0.92));
  sheet += QStringLiteral(
               "QToolButton { border: none; border-radius: 10px; padding: 6px; background-color: transparent; }\n"
               "QToolButton:hover { background-color: %1; }\n"
               "QToolButton:pressed { background-color: %2; }\n"
               "QToolButton::menu-indicator { image: none; width: 0px; }\n")
               .arg(css(s.onSurfaceVariant, 0.08), css(s.onSurfaceVariant, 0.12));
  // Text fields: dense and outlined, radius 10.
  sheet += QStringLiteral(
               "QLineEdit, QSpinBox, QPlainTextEdit, QTextEdit { border: 1px solid %1; border-radius: 10px;"
               " padding: 4px 8px; background-color: transparent; color: %2;"
               " selection-background-color: %3; selection-color: %4; }\n"
               "QLineEdit:focus, QSpinBox:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %3; }\n"
               "QLineEdit:disabled, QSpinBox:disabled { border-color: %5; color: %6; }\n"
               "QLineEdit[mornelField=\"error\"] { border: 2px solid %7; }\n")
               .arg(css(s.outline), css(s.onSurface), css(s.primary), css(s.onPrimary), css(s.onSurface, 0.12),
                    css(s.onSurface, 0.38), css(s.error));
  // Lists: outlined like the text fields; the selection in the secondary container, as the
  // design system marks a chosen item.
  sheet += QStringLiteral(
               "QListView, QTreeView, QTableView { border: 1px solid %1; border-radius: 10px; padding: 4px;"
               " background-color: transparent; selection-background-color: %2; selection-color: %3; }\n"
               "QListView::item { padding: 4px 8px; border-radius: 6px; }\n"
               "QListView::item:selected { background-color: %2; color: %3; }\n")
               .arg(css(s.outlineVariant), css(s.secondaryContainer), css(s.onSecondaryContainer));
  sheet += QStringLiteral(
               // A menu taller than the screen scrolls instead of running off it.
               "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 4px; padding: 8px 0px;"
               " min-width: 112px; menu-scrollable: 1; }\n"
               "QMenu::item { height: 48px; padding: 0px 24px 0px 12px; font-size: 14px; }\n"
               "QMenu::item:selected { background-color: %4; }\n"
               "QMenu::indicator { width: 18px; height: 18px; padding-left: 8px; }\n"
               "QToolTip { background-color: %5; color: %6; border: none; border-radius: 4px; padding: 4px 8px;"
               " font-size: 12px; }\n"
               "QDialog { background-color: %7; }\n"
               "QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }\n")
               .arg(css(s.surfaceContainer), css(s.onSurface), css(s.outlineVariant, 0.5),
                    css(s.onSurface, 0.08), css(s.inverseSurface), css(s.onInverseSurface),
                    css(s.surfaceContainerHigh));
  return sheet;
}

QFont languageFont(const QFont& base, MornelLocale locale) {
  // Han characters differ between the three, so each language puts a family with its own forms
  // first (Noto CJK on Linux, the system's own on Windows): as mere fall-backs after the base
  // family Qt would draw Korean Hanja in the Chinese face. Their Latin letters serve as well.
  QStringList cjk;
  switch (locale) {
    case MornelLocale::zh:
      cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei UI")};
      break;
    case MornelLocale::ja:
      cjk = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI")};
      break;
    case MornelLocale::ko:
      cjk = {QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Malgun Gothic")};
      break;
    default:
      return base;
  }
  QFont font(base);
  // The family actually drawn, not an alias such as "Sans Serif" that the list would skip.
  font.setFamilies(cjk + QStringList{QFontInfo(base).family()});
  return font;
}

}  // namespace mornel
