#pragma once

#include <QDir>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "state/provider.h"
#include "ui/color_scheme.h"

class QTimer;
class QVariantAnimation;

namespace photo_scaler {

inline QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A path that Qt gives (always with "/") as the system writes it, so the list shows and compares
// the paths of the dialog, of drops and of the command line alike.
inline std::string nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// A line of one logical pixel in the outline-variant role, across or along its parent.
class Divider final : public QWidget {
  Q_OBJECT

 public:
  Divider(mornel::ProviderContainer& root, Qt::Orientation orientation, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mornel::ColorScheme scheme_;
  mornel::Subscription schemeSubscription_;
};

// An indeterminate linear progress bar, 3 logical pixels high: a primary segment that runs along a
// track; it animates only while shown.
class BusyBar final : public QWidget {
  Q_OBJECT

 public:
  BusyBar(mornel::ProviderContainer& root, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  mornel::ColorScheme scheme_;
  QVariantAnimation* sweep_;
  mornel::Subscription schemeSubscription_;
};

// A rounded label in the primary role over a point of its parent, as a slider shows its value
// while dragged.
class ValueBubble final : public QWidget {
  Q_OBJECT

 public:
  ValueBubble(mornel::ProviderContainer& root, QWidget* parent);

  QString text() const { return text_; }
  // Shows `text` with the bubble's tip at `tip`, in its parent's coordinates.
  void showAt(const QString& text, QPoint tip);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  mornel::ColorScheme scheme_;
  mornel::Subscription schemeSubscription_;
};

// Sliders, spin fields and combo boxes under `root` take the wheel only once they have the keyboard
// focus, which the wheel no longer gives them: a scroll that passes over one moves the region around
// it instead of changing a setting.
void wheelOnlyWhenFocused(QWidget& root);

// A short message at the bottom of its parent that closes by itself, in the inverse surface roles.
class TransientNote final : public QWidget {
  Q_OBJECT

 public:
  TransientNote(mornel::ProviderContainer& root, QWidget* parent);

  QString text() const { return text_; }
  // Replaces any note on show; each note stays for the same time.
  void showNote(const QString& text);
  // Keeps the note at the bottom centre when the parent changes size.
  void place();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QTimer* timer_;
  mornel::ColorScheme scheme_;
  mornel::Subscription schemeSubscription_;
};

}  // namespace photo_scaler
