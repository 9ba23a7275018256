/*
 * Shows the listed images and what became of each, and lets the user open, locate, copy or remove
 * them. Provider listeners call refresh(), which reads the whole state again and hands it to the
 * model; the model turns the change from its old list into row insertions and removals, and the
 * delegate paints each row from the look it asks the model for. A removal travels the other way:
 * it goes to the controller behind resizerProvider, not to the model, and the rows go once the new
 * state comes back through refresh().
 */
#include "results_area.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "di/resizer_provider.h"
#include "file_manager.h"
#include "icons.h"
#include "logic/output_file.h"
#include "qt_theme.h"
#include "shared_views.h"
#include "theme_widgets.h"
#include "ui/active_theme.h"

namespace photo_scaler {
namespace {

using mornel::qColor;

QColor toneColor(const mornel::ColorScheme& scheme, TextTone tone) {
  switch (tone) {
    case TextTone::primary:
      return qColor(scheme.primary);
    case TextTone::error:
      return qColor(scheme.error);
    case TextTone::muted:
      break;
  }
  return qColor(scheme.outline);
}

mornel::MornelIcon iconOf(RowIcon icon) {
  switch (icon) {
    case RowIcon::processed:
      return mornel::MornelIcon::checkCircle;
    case RowIcon::failed:
      return mornel::MornelIcon::errorOutline;
    case RowIcon::waiting:
      break;
  }
  return mornel::MornelIcon::image;
}

QFont styledFont(const QFont& base, mornel::TextStyle style) {
  QFont font(base);
  const auto metrics = mornel::textStyleMetrics(style);
  font.setPixelSize(metrics.pixelSize);
  font.setWeight(QFont::Weight(metrics.weight));
  return font;
}

constexpr int kIconSize = 24;
constexpr std::size_t kMostRemovedRuns = 8;
constexpr int kPadding = 16;

// Where a row's two lines go, and in which fonts.
struct RowLines {
  QFont titleFont;
  QFont subtitleFont;
  QRect title;
  QRect subtitle;
};

// Shared by paint() and helpEvent(), so the area that answers with a failure reason is the one the
// subtitle is drawn in. For a row at x 0 that is 400 wide, the text starts at 16 + 24 + 16 = 56
// and, as QRect's right edge is 399, gets 399 - 16 - 56 = 327 pixels.
RowLines rowLines(const QStyleOptionViewItem& option) {
  const QRect row = option.rect;
  const int textLeft = row.left() + kPadding + kIconSize + kPadding;
  const int textWidth = std::max(0, row.right() - kPadding - textLeft);
  RowLines lines{styledFont(option.font, mornel::TextStyle::bodyMedium),
                 styledFont(option.font, mornel::TextStyle::bodySmall), {}, {}};
  const int titleHeight = QFontMetrics(lines.titleFont).height();
  const int subtitleHeight = QFontMetrics(lines.subtitleFont).height();
  const int gap = 2;
  // Centres both lines and their gap as one block: in a 56 pixel row with heights of 20 and 16 the
  // block is 38, so the title starts 9 below the top and the subtitle 31.
  const int top = row.top() + (row.height() - titleHeight - gap - subtitleHeight) / 2;
  lines.title = QRect(textLeft, top, textWidth, titleHeight);
  lines.subtitle = QRect(textLeft, top + titleHeight + gap, textWidth, subtitleHeight);
  return lines;
}

}  // namespace

ResultsModel::ResultsModel(const AppStrings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(&strings) {}

// Files go first, so that changeAllRows() spans the new rows. Rows inserted here may be read with
// the old outcomes for a moment; the data change that follows corrects them.
void ResultsModel::setState(const ResizerState& state) {
  setFiles(state.files);
  if (!(state.outcomes == outcomes_)) {
    outcomes_ = state.outcomes;
    changeAllRows();
  }
}

// Texts are compared by address, and only the pointer is kept, so the strings must outlive the
// model's use of them.
void ResultsModel::setStrings(const AppStrings& strings) {
  if (&strings == strings_) return;
  strings_ = &strings;
  changeAllRows();
}

// Moves from files_ to next in announced steps, since a view needs each insertion or removal
// bracketed by its begin and end calls, with the list changing in between. An equal list announces
// nothing; one that neither grew at its end nor just lost a few runs of rows is emptied and filled
// again.
void ResultsModel::setFiles(const FileList& next) {
  if (next == files_) {
    files_ = next;
    return;
  }
  const auto& old = files_.paths();
  const auto& now = next.paths();
  // The list grows at its end, loses some rows or is cleared; anything else is replaced row by row
  // all the same. Removing only the rows that went keeps the scroll position and the selection;
  // each run of them costs a copy of the list, so rows scattered all over are replaced instead.
  const bool grew = now.size() > old.size() && std::equal(old.begin(), old.end(), now.begin());
  if (!grew && !now.empty() && now.size() < old.size()) {
    std::vector<std::pair<int, int>> gone;  // first and last row of each run of removed rows
    // Walks both lists in step: kept counts the entries of now found in order so far, and it
    // reaches the full size only if now is old with some rows taken out. From a b c d e to a d,
    // the runs come out as 1 to 2 and 4 to 4.
    std::size_t kept = 0;
    for (std::size_t row = 0; row < old.size(); ++row) {
      if (kept < now.size() && old[row] == now[kept]) {
        ++kept;
      } else if (!gone.empty() && gone.back().second + 1 == static_cast<int>(row)) {
        ++gone.back().second;
      } else {
        gone.emplace_back(static_cast<int>(row), static_cast<int>(row));
      }
    }
    // Falling short of now's size means an entry is new or has moved, so removals alone can't
    // reach the new list.
    if (kept == now.size() && gone.size() <= kMostRemovedRuns) {
      // From the end, so the rows still to go keep their numbers; the model holds the old list
      // minus what is gone so far while each removal is announced.
      std::vector<std::string> shown = old;
      // In that example row 4 goes first, then rows 1 to 2, whose numbers are still right.
      for (auto run = gone.rbegin(); run != gone.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        shown.erase(shown.begin() + run->first, shown.begin() + run->second + 1);
        files_ = FileList(shown);
        endRemoveRows();
      }
      files_ = next;
      return;
    }
  }
  if (!grew && !old.empty()) {
    beginRemoveRows({}, 0, static_cast<int>(old.size()) - 1);
    files_ = FileList{};
    endRemoveRows();
  }
  // After growth files_ still holds the old rows, so only the tail is inserted: from 3 files to 5,
  // rows 3 to 4. After a replacement it is empty and the whole list goes in.
  if (now.size() > files_.size()) {
    beginInsertRows({}, static_cast<int>(files_.size()), static_cast<int>(now.size()) - 1);
    files_ = next;
    endInsertRows();
  }
  files_ = next;
}

// Only roles that depend on outcomes or texts are named; the name and the path tool tip come from
// the path alone. An empty list has no first or last index to report, hence the early return.
void ResultsModel::changeAllRows() {
  if (files_.empty()) return;
  emit dataChanged(index(0), index(rowCount() - 1),
                   {lookRole, outputFolderRole, shownFileRole, failureRole, Qt::AccessibleTextRole});
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

RowLook ResultsModel::look(int row) const {
  const std::string& path = files_[static_cast<std::size_t>(row)];
  const ResizeOutcome* outcome = outcomes_.find(path);
  ToneText subtitle = _subtitle(*strings_, path, outcome);
  const RowIcon icon = outcome == nullptr ? RowIcon::waiting : outcome->ok() ? RowIcon::processed : RowIcon::failed;
  return RowLook{qs(subtitle.text), subtitle.tone, icon};
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& path = files_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return qs(fileNameOf(path));
    case Qt::ToolTipRole:
      return qs(path);
    case Qt::AccessibleTextRole: {
      const QString subtitle = look(index.row()).subtitle;
      return subtitle.isEmpty() ? qs(fileNameOf(path)) : qs(fileNameOf(path)) + QStringLiteral(", ") + subtitle;
    }
    case lookRole:
      return QVariant::fromValue(look(index.row()));
    // Only a resized file with a known output has a folder here: /out/a.jpg gives /out. Others
    // give an empty string, which openOutputFolder() takes as nothing to open.
    case outputFolderRole: {
      const ResizeOutcome* outcome = outcomes_.find(path);
      if (outcome == nullptr || !outcome->resized() || !outcome->outputPath) return QString();
      return qs(utf8FromPath(pathFromUtf8(*outcome->outputPath).parent_path()));
    }
    case shownFileRole: {
      const ResizeOutcome* outcome = outcomes_.find(path);
      return qs(outcome != nullptr && outcome->resized() && outcome->outputPath ? *outcome->outputPath : path);
    }
    case failureRole: {
      const ResizeOutcome* outcome = outcomes_.find(path);
      const auto message = outcome != nullptr ? failureMessage(*outcome) : std::nullopt;
      return message ? qs(*message) : QString();
    }
    default:
      return {};
  }
}

ResultRowDelegate::ResultRowDelegate(const mornel::ColorScheme& scheme, QObject* parent)
    : QStyledItemDelegate(parent), scheme_(scheme) {}

// A ratio of 0 matches no screen, so the next paint draws the icons again in the new colours.
// Repainting is left to the caller.
void ResultRowDelegate::setScheme(const mornel::ColorScheme& scheme) {
  scheme_ = scheme;
  pixmapRatio_ = 0;
}

// The cache is indexed by the enum's value, so a new RowIcon needs a larger pixmaps_ and a place
// in the loop below. Only one ratio is held; painting at another one redraws all three icons.
const QPixmap& ResultRowDelegate::iconPixmap(RowIcon icon, qreal devicePixelRatio) const {
  // Drawn once per theme and screen: a list paints the same three icons on every row.
  if (pixmapRatio_ != devicePixelRatio) {
    for (const RowIcon each : {RowIcon::waiting, RowIcon::processed, RowIcon::failed}) {
      const QColor color = each == RowIcon::failed ? qColor(scheme_.error) : qColor(scheme_.primary);
      pixmaps_[static_cast<std::size_t>(each)] = mornel::mornelPixmap(iconOf(each), color, kIconSize, devicePixelRatio);
    }
    pixmapRatio_ = devicePixelRatio;
  }
  return pixmaps_[static_cast<std::size_t>(icon)];
}

QSize ResultRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {0, kRowHeight};
}

void ResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const RowLook look = index.data(ResultsModel::lookRole).value<RowLook>();
  const QRect row = option.rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
    QColor state = qColor(scheme_.onSurface);
    state.setAlphaF(option.state & QStyle::State_Selected ? 0.10f : 0.06f);
    painter->fillRect(row, state);
  }

  const QRect iconBox(row.left() + kPadding, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
  painter->drawPixmap(iconBox, iconPixmap(look.icon, painter->device()->devicePixelRatioF()));

  const RowLines lines = rowLines(option);
  painter->setFont(lines.titleFont);
  painter->setPen(qColor(scheme_.onSurface));
  painter->drawText(lines.title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(lines.titleFont)
                        .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, lines.title.width()));
  painter->setFont(lines.subtitleFont);
  painter->setPen(toneColor(scheme_, look.tone));
  painter->drawText(lines.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(lines.subtitleFont).elidedText(look.subtitle, Qt::ElideRight, lines.subtitle.width()));
  painter->restore();
}

// Handles just the tip over a failed row's subtitle; passing the row's rectangle makes Qt hide
// that tip when the pointer leaves the row. All else goes to the base class, which shows the
// model's tool tip, the full path.
bool ResultRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && index.isValid()) {
    const QString failure = index.data(ResultsModel::failureRole).toString();
    if (!failure.isEmpty() && rowLines(option).subtitle.contains(event->pos())) {
      QToolTip::showText(event->globalPos(), failure, view, option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// The initialisers follow the order of the fields, and that order matters: listPage_ must exist
// before the labels, bar and list that take it as their parent. The model and delegate are
// children of this widget, since a view does not own either.
ResultsArea::ResultsArea(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent),
      root_(root),
      pages_(new QStackedLayout(this)),
      idle_(new mornel::MornelEmptyState(root, mornel::MornelIcon::photoSizeSelect, this)),
      listPage_(new QWidget(this)),
      heading_(new QLabel(listPage_)),
      progress_(new QLabel(listPage_)),
      busyBar_(new BusyBar(root, listPage_)),
      list_(new QListView(listPage_)),
      model_(new ResultsModel(*root.read(appStringsProvider), this)),
      delegate_(new ResultRowDelegate(root.read(mornel::colorSchemeProvider), this)) {
  setObjectName(QStringLiteral("resultsArea"));
  idle_->setObjectName(QStringLiteral("idleState"));
  // The welcome's lines wrap well inside the area's edges.
  idle_->setContentsMargins(48, 0, 48, 0);
  heading_->setObjectName(QStringLiteral("imagesLine"));
  progress_->setObjectName(QStringLiteral("progressCount"));
  busyBar_->setObjectName(QStringLiteral("busyBar"));
  list_->setObjectName(QStringLiteral("resultsList"));

  mornel::setTextStyle(*heading_, mornel::TextStyle::titleMedium);
  QFont bold = heading_->font();
  bold.setWeight(QFont::Bold);
  heading_->setFont(bold);
  mornel::setTextStyle(*progress_, mornel::TextStyle::bodyMedium);
  mornel::setTextTone(*progress_, mornel::TextTone::muted);

  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  // The rows run edge to edge under the divider, not in the outlined box the frame gives lists.
  list_->setStyleSheet(QStringLiteral("QListView { border: none; border-radius: 0px; padding: 0px; }"));
  connect(list_, &QListView::activated, this, &ResultsArea::openOutputFolder);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QListView::customContextMenuRequested, this, &ResultsArea::showRowMenu);
  auto* remove = new QShortcut(QKeySequence::Delete, list_);
  // The shortcut works only while the list itself has the focus, so Delete pressed in a text field
  // does not remove rows.
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &ResultsArea::removeSelected);

  auto* headingRow = new QHBoxLayout;
  headingRow->setContentsMargins(20, 14, 20, 6);
  headingRow->setSpacing(12);
  headingRow->addWidget(heading_, 1);
  headingRow->addWidget(progress_);
  auto* column = new QVBoxLayout(listPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(headingRow);
  column->addWidget(busyBar_);
  column->addWidget(new Divider(root, Qt::Horizontal, listPage_));
  column->addWidget(list_, 1);

  pages_->addWidget(idle_);
  pages_->addWidget(listPage_);

  subscriptions_.push_back(root.listen(resizerProvider, [this](const ResizerState&) { refresh(); }));
  subscriptions_.push_back(root.listen(appStringsProvider, [this](const AppStrings* strings) {
    model_->setStrings(*strings);
    refresh();
  }));
  // Colours are not model data, so no row is announced as changed and the viewport has to be told
  // to repaint.
  subscriptions_.push_back(root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    delegate_->setScheme(scheme);
    list_->viewport()->update();
  }));
  refresh();
}

// Sets everything from the current state instead of applying a difference, so it can run after
// whatever change and as often as needed.
void ResultsArea::refresh() {
  const ResizerState state = root_.read(resizerProvider);
  const AppStrings& strings = *root_.read(appStringsProvider);
  model_->setState(state);
  idle_->setTexts(qs(strings.idleTitle()), qs(strings.idleSubtitle()));
  pages_->setCurrentWidget(state.files.empty() ? static_cast<QWidget*>(idle_) : listPage_);
  const QString heading = qs(strings.imagesLine(state.files.size()));
  heading_->setText(heading);
  list_->setAccessibleName(heading);
  const bool busy = state.phase == ResizerPhase::busy;
  busyBar_->setVisible(busy);
  progress_->setVisible(busy);
  progress_->setText(QStringLiteral("%1 / %2").arg(state.progress.finished).arg(state.progress.total));
  progress_->setAccessibleName(progress_->text());
}

void ResultsArea::openOutputFolder(const QModelIndex& index) {
  const QString folder = index.data(ResultsModel::outputFolderRole).toString();
  if (folder.isEmpty()) return;
  // The system's handler for a folder's file URL is its file manager.
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void ResultsArea::showRowMenu(QPoint at) {
  const QModelIndex index = list_->indexAt(at);
  if (!index.isValid()) return;
  // The menu is for the row under the pointer, and for the rows selected with it.
  if (!list_->selectionModel()->isSelected(index))
    list_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  list_->setCurrentIndex(index);
  // Copied as text, because the index may no longer be valid when an action fires: the list can
  // change while the menu is open.
  const QString file = index.data(ResultsModel::shownFileRole).toString();
  const AppStrings& strings = *root_.read(appStringsProvider);

  auto* menu = new QMenu(list_);
  menu->setObjectName(QStringLiteral("rowMenu"));
  // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto add = [&](AppText key, const char* name, auto act) {
    QAction* action = menu->addAction(qs(strings.text(key)));
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, act);
    return action;
  };
  add(AppText::openFile, "openFile", [file] { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); });
  add(AppText::showInFolder, "showInFolder", [file] { mornel::showInFileManager(file); });
  add(AppText::copyPath, "copyPath", [file] { QGuiApplication::clipboard()->setText(file); });
  menu->addSeparator();
  // Unlike the actions above, which keep the one file, this reads the selection when it is
  // triggered.
  add(AppText::removeFromList, "removeFromList", &ResultsArea::removeSelected)
      ->setEnabled(root_.read(resizerProvider).phase != ResizerPhase::busy);
  menu->popup(list_->viewport()->mapToGlobal(at));
}

// Row numbers match positions in the state's file list because refresh() copies that list into the
// model in the same order. All of them are gathered before the controller is called, since the
// removal changes the rows they refer to.
void ResultsArea::removeSelected() {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(index.row()));
  root_.notifier(resizerProvider).removeFiles(rows);
}

}  // namespace photo_scaler
