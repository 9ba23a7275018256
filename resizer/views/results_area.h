#pragma once

#include <QAbstractListModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <vector>

#include "l10n/app_strings.h"
#include "logic/outcome_text.h"
#include "logic/resizer_state.h"
#include "state/provider.h"
#include "ui/color_scheme.h"

class QLabel;
class QListView;
class QStackedLayout;

namespace mornel {
class MornelEmptyState;
}

namespace photo_scaler {

class BusyBar;

// The leading icon of a row: a picture while it has no outcome, a tick once processed, an
// exclamation mark when it failed.
enum class RowIcon { waiting, processed, failed };

// What a row shows below its name, and how.
struct RowLook {
  QString subtitle;
  TextTone tone = TextTone::muted;
  RowIcon icon = RowIcon::waiting;
};

// One row per listed file, following the resizer state: a longer list inserts rows, a cleared one
// removes them, new outcomes or texts change data. It never resets, so the view keeps its scroll
// position. A row's look is made when asked for, so only rows in view cost anything.
class ResultsModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    lookRole = Qt::UserRole + 1,  // RowLook
    outputFolderRole,             // QString: the folder of a resized file's output, else empty
    shownFileRole,                // QString: what the row's actions act on, its output once resized
    failureRole,                  // QString: the engine's message for a failed file, else empty
  };

  ResultsModel(const AppStrings& strings, QObject* parent);

  void setState(const ResizerState& state);
  void setStrings(const AppStrings& strings);

  int rowCount(const QModelIndex& parent = {}) const override;
  // Display: the file name; tool tip: the full path; accessible text: name and subtitle.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void setFiles(const FileList& files);
  void changeAllRows();
  RowLook look(int row) const;

  FileList files_;
  OutcomeMap outcomes_;
  const AppStrings* strings_;
};

// Paints a row: the icon, the name and the subtitle in its tone, each cut with an ellipsis.
class ResultRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 56;

  ResultRowDelegate(const mornel::ColorScheme& scheme, QObject* parent);
  void setScheme(const mornel::ColorScheme& scheme);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Over the second line of a failed row, the engine's reason; elsewhere the full path.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  const QPixmap& iconPixmap(RowIcon icon, qreal devicePixelRatio) const;

  mornel::ColorScheme scheme_;
  mutable std::array<QPixmap, 3> pixmaps_;
  mutable qreal pixmapRatio_ = 0;
};

// The right side of the home screen: a welcome while the list is empty, else the heading with the
// count (and, while a run is busy, the progress bar and how many files are done) over the rows.
// Double-clicking (or Enter on) a resized row opens the folder of its output. A row's menu opens
// its file (the output once resized), shows it in its folder, copies its path or removes the
// selected rows, as the Delete key does; removing is closed while a run is busy.
//
// Object names: idleState, imagesLine, progressCount, busyBar, resultsList, rowMenu and its
// actions by their texts' keys (openFile, showInFolder, copyPath, removeFromList).
class ResultsArea final : public QWidget {
  Q_OBJECT

 public:
  ResultsArea(mornel::ProviderContainer& root, QWidget* parent);

  QListView* list() const { return list_; }

 private:
  void refresh();
  void openOutputFolder(const QModelIndex& index);
  void showRowMenu(QPoint at);
  void removeSelected();

  mornel::ProviderContainer& root_;
  QStackedLayout* pages_;
  mornel::MornelEmptyState* idle_;
  QWidget* listPage_;
  QLabel* heading_;
  QLabel* progress_;
  BusyBar* busyBar_;
  QListView* list_;
  ResultsModel* model_;
  ResultRowDelegate* delegate_;
  std::vector<mornel::Subscription> subscriptions_;
};

}  // namespace photo_scaler

Q_DECLARE_METATYPE(photo_scaler::RowLook)
