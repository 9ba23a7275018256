#pragma once

#include <QWidget>
#include <vector>

#include "state/provider.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace mornel {

class ElidedLabel;
class MornelLogo;
class FooterBar;

// The frame around a utility's screen: the header with logo, name, version and the theme,
// language and overflow buttons; the body; the footer that links to the feedback page.
// Everything it shows comes from the root's providers; a press calls one notifier operation.
//
// Object names for tests: themeButton, languageButton, overflowButton, languageMenu,
// overflowMenu, aboutAction, appName, appVersion, footer.
class MornelShell final : public QWidget {
  Q_OBJECT

 public:
  explicit MornelShell(ProviderContainer& root, QWidget* parent = nullptr);

  // Puts `body` between header and footer (taking ownership); a body set before is deleted.
  void setBody(QWidget* body);
  QWidget* body() const { return body_; }

  // Opens the About dialog, as the overflow menu's entry does; it deletes itself when closed.
  void openAbout();

 private:
  QWidget* buildHeader();
  void refresh();

  ProviderContainer& root_;
  ElidedLabel* name_;
  QLabel* version_;
  QToolButton* themeButton_;
  QToolButton* languageButton_;
  QToolButton* overflowButton_;
  QMenu* languageMenu_;
  QMenu* overflowMenu_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  FooterBar* footer_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace mornel
