#pragma once

#include <QLabel>
#include <QWidget>

#include "icons.h"
#include "state/provider.h"
#include "ui/color_scheme.h"

namespace mornel {

// The brand mark: a rounded square in a primary → tertiary gradient with the letter M.
class MornelLogo final : public QWidget {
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
 public:
  // Takes ownership of `trailing`.
  MornelSectionHeader(const QString& title, QWidget* trailing, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return title_; }
  // The text as shown: upper case, cut with an ellipsis when the width runs short.
  QString shownText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateShownText();

  QString title_;
  QLabel* label_;
};

// Fills an area that has nothing to show yet: a large symbol, a headline and a message.
class MornelEmptyState final : public QWidget {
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
