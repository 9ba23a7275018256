#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "logic/models.h"
#include "logic/resizer_controller.h"
#include "state/provider.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QRadioButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace mornel {
class MornelSectionHeader;
}

namespace photo_scaler {

class ValueBubble;

// The left side of the home screen: the images header with add and clear, the four modes with the
// current mode's value fields, the JPEG quality, the output options (OutputOptions), an explanation
// and the resize button. It shows the
// resizer state and calls one controller operation per action; a finished run and a full list are
// announced through `note`.
//
// While a run is busy the resize button, and Escape, stop it. A value field whose text the run
// would not follow says so under it and holds the run back; one above its range names the value used.
//
// Object names: addButton, clearButton, emptyFiles, modeWidth, modeHeight, modeFit, modePercent,
// fitSub, the value fields by their mode's keys (width, height, fitWidth, fitHeight, percent) and
// the message under each (widthMessage and so on), qualityLine, qualitySlider, qualityBubble,
// infoBox, resizeButton, addImagesDialog.
class ControlPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 380;

  ControlPanel(mornel::ProviderContainer& root, QWidget* parent);
  ~ControlPanel() override;

  // Opens the open-file dialog for images, unless a run is busy; the chosen files are added.
  void addImages();
  // Adds paths to the list; when the list is full, says so.
  void addPaths(const std::vector<std::string>& paths);
  // Adds dropped paths, folders walked away from the UI thread; the list grows when the walk ends.
  void addDropped(std::vector<std::string> paths);
  // Starts a run unless one is busy, the list is empty or a value field holds a text the run would
  // not follow; its counts are announced when it ends.
  void runResize();
  // Stops the busy run: the files in hand finish, the rest keep their look from before the run.
  void stopRun();

 signals:
  void note(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ValueField;

  QWidget* buildModes();
  void buildFields(ResizeMode mode);
  void refresh();
  void moveBubble();
  bool busy() const;
  bool runHeldBack() const;
  // Says so when the list was full.
  void announce(const AddedFiles& added);

  mornel::ProviderContainer& root_;
  mornel::MornelSectionHeader* header_;
  QToolButton* addButton_;
  QToolButton* clearButton_;
  QLabel* emptyFiles_;
  QButtonGroup* modes_;
  QLabel* fitSub_;
  QWidget* fieldsBox_;
  QVBoxLayout* fieldsColumn_;
  std::optional<ResizeMode> fieldsMode_;
  std::vector<ValueField> fields_;
  QLabel* qualityLine_;
  QSlider* quality_;
  ValueBubble* bubble_;
  QLabel* info_;
  QPushButton* resizeButton_;
  QIcon resizeIcon_;
  QShortcut* stopKey_;
  std::vector<mornel::Subscription> subscriptions_;
};

}  // namespace photo_scaler
