#pragma once

#include <QWidget>

#include "state/provider.h"

class QMimeData;

namespace mornel {
class MornelShell;
}

namespace photo_scaler {

class ControlPanel;
class ResultsArea;
class TransientNote;

// The one screen: the frame around the control panel, a divider and the results. Files and folders
// dropped anywhere on it are added (folders through the folder walk); Ctrl+O opens the add-images
// dialog and Ctrl+Enter starts the run. Notes of the panel show at the bottom of the window.
class PhotoScalerHome final : public QWidget {
  Q_OBJECT

 public:
  PhotoScalerHome(mornel::ProviderContainer& root, QWidget* parent);

  ControlPanel* panel() const { return panel_; }
  ResultsArea* results() const { return results_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool acceptsDrop(const QMimeData* data) const;

  mornel::ProviderContainer& root_;
  mornel::MornelShell* shell_;
  ControlPanel* panel_;
  ResultsArea* results_;
  TransientNote* note_;
};

}  // namespace photo_scaler
