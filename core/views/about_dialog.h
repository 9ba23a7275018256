#pragma once

#include <QDialog>

#include "state/provider.h"

class QLabel;

namespace mornel {

// Name, version, the site link, the free-use note and the legal line, with a Licences and a
// Close action. The link goes through urlOpenerProvider; the dialog stays open.
//
// Object names for tests: aboutName, aboutVersion, aboutLink, aboutFreeNote, aboutLegal,
// licencesButton; the Close action is the button box's standard Close button.
class MornelAboutDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit MornelAboutDialog(ProviderContainer& root, QWidget* parent = nullptr);

  // The site link's target: the site with the About campaign parameters.
  QString linkUrl() const { return linkUrl_; }

  // Lists every third-party component the program ships or links, with its licence text.
  void showLicences();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProviderContainer& root_;
  QString linkUrl_;
  QLabel* link_;
};

}  // namespace mornel
