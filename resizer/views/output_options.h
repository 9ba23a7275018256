#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <vector>

#include "state/provider.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace mornel {
class ElidedLabel;
}

namespace photo_scaler {

// The output options of the control panel, under a header that opens and closes them with one
// click; closed, only the header shows. Each option is stored by the controller at once and taken
// by the next run.
//
// Object names: optionsHeader, optionsBody, formatChoice, folderPath, chooseFolderButton,
// folderResetButton, stripMetadata, keepDates, maxKilobytes, skipLarger, neverEnlarge.
class OutputOptions final : public QWidget {
  Q_OBJECT

 public:
  OutputOptions(mornel::ProviderContainer& root, QWidget* parent);

  // Asks for a folder with the system's folder dialog; a chosen one receives the outputs.
  void chooseFolder();

 private:
  void refresh();

  mornel::ProviderContainer& root_;
  QToolButton* header_;
  QWidget* body_;
  QLabel* formatLabel_;
  QComboBox* format_;
  QLabel* folderLabel_;
  mornel::ElidedLabel* folder_;
  QPushButton* chooseFolder_;
  QToolButton* resetFolder_;
  bool folderMuted_ = false;
  std::vector<QCheckBox*> switches_;  // strip, keep dates, skip larger
  QLabel* maxSizeLabel_;
  QLineEdit* maxKilobytes_;
  QLabel* maxSizeUnit_;
  std::vector<mornel::Subscription> subscriptions_;
};

}  // namespace photo_scaler
