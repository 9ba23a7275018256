/*
 * Puts the control panel and the results side by side in the shell and routes window-wide input to
 * the panel. Shortcuts and dropped files end in the panel's own methods, so its checks apply to
 * them as well. Messages come back through the panel's note signal and appear in a note over the
 * screen.
 */
#include "photo_scaler_home.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include "control_panel.h"
#include "di/resizer_provider.h"
#include "results_area.h"
#include "shell.h"
#include "theme_widgets.h"

namespace photo_scaler {

PhotoScalerHome::PhotoScalerHome(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent), root_(root), shell_(new mornel::MornelShell(root, this)) {
  setObjectName(QStringLiteral("screenshot-root"));
  setAcceptDrops(true);

  auto* body = new QWidget;
  panel_ = new ControlPanel(root, body);
  results_ = new ResultsArea(root, body);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(panel_);
  auto* divider = new Divider(root, Qt::Vertical, body);
  divider->setObjectName(QStringLiteral("panelDivider"));
  row->addWidget(divider);
  // The stretch gives the results the width left over by the panel and the divider.
  row->addWidget(results_, 1);
  shell_->setBody(body);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(shell_);

  // The note is in no layout, so resizeEvent has to place it again.
  note_ = new TransientNote(root, this);
  connect(panel_, &ControlPanel::note, note_, &TransientNote::showNote);

  auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(open, &QShortcut::activated, panel_, &ControlPanel::addImages);
  // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* run = new QShortcut(QKeySequence(Qt::CTRL | key), this);
    connect(run, &QShortcut::activated, panel_, &ControlPanel::runResize);
  }
}

// One local file is enough: a drag with a web link and a file is accepted, and dropEvent then
// leaves the link out.
bool PhotoScalerHome::acceptsDrop(const QMimeData* data) const {
  // Adding is closed while a run is busy, as the add button is.
  if (root_.read(resizerProvider).phase == ResizerPhase::busy || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

void PhotoScalerHome::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// Asked again on each move, since a run may start or end during the drag.
void PhotoScalerHome::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// The check is repeated because the phase may have changed since the last move. Once it passes,
// the list has at least one path.
void PhotoScalerHome::dropEvent(QDropEvent* event) {
  if (!acceptsDrop(event->mimeData())) {
    event->ignore();
    return;
  }
  std::vector<std::string> dropped;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) dropped.push_back(nativePath(url.toLocalFile()));
  event->acceptProposedAction();
  // The same walk as the command line's -r: readable extensions, sorted, links to folders not
  // followed, our own earlier outputs passed over.
  panel_->addDropped(std::move(dropped));
}

void PhotoScalerHome::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A hidden note is skipped, as its position matters only while it shows.
  if (note_->isVisible()) note_->place();
}

}  // namespace photo_scaler
