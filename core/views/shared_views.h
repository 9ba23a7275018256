#pragma once

#include <QLabel>
#include <QWidget>

#include "icons.h"
#include "state/provider.h"
#include "ui/color_scheme.h"

namespace mornel {

// One line of text that is cut with an ellipsis when its width runs short; text() stays whole.
class ElidedLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The text as drawn at the current width.
  QString shownText() const;
  QSize minimumSizeHint() const override;
  // Where the ellipsis goes: at the end by default; in the middle keeps a path's last folder.
  void setElideMode(Qt::TextElideMode mode);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_ = Qt::ElideRight;
};

// The brand mark: a rounded square in a primary → tertiary gradient with the letter M.
class MornelLogo final : public QWidget {
  Q_OBJECT

 public:
  MornelLogo(ProviderContainer& root, int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  ColorScheme scheme_;
  Subscription schemeSubscription_;
};

// A section's title, upper-cased and in primary, on one line with an ellipsis, and a control
// kept at its own size at the right end.
class MornelSectionHeader final : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `trailing`.
  MornelSectionHeader(const QString& title, QWidget* trailing, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return title_; }
  // The text as shown: upper case, cut with an ellipsis when the width runs short.
  QString shownText() const { return label_->shownText(); }

 private:
  QString title_;
  ElidedLabel* label_;
};

// Fills an area that has nothing to show yet: a large symbol, a headline and a message.
class MornelEmptyState final : public QWidget {
  Q_OBJECT

 public:
  MornelEmptyState(ProviderContainer& root, MornelIcon icon, QWidget* parent = nullptr);

  void setTexts(const QString& title, const QString& message);

 private:
  MornelIcon icon_;
  QLabel* iconLabel_;
  QLabel* title_;
  QLabel* message_;
  Subscription schemeSubscription_;
};

}  // namespace mornel
