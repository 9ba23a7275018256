#include "results_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/url_opener_provider.h"
#include "di/resizer_provider.h"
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
constexpr int kPadding = 16;

}  // namespace

ResultsModel::ResultsModel(const AppStrings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(&strings) {}

void ResultsModel::setState(const ResizerState& state) {
  setFiles(state.files);
  if (!(state.outcomes == outcomes_)) {
    outcomes_ = state.outcomes;
    changeAllRows();
  }
}

void ResultsModel::setStrings(const AppStrings& strings) {
  if (&strings == strings_) return;
  strings_ = &strings;
  changeAllRows();
}

void ResultsModel::setFiles(const FileList& next) {
  if (next == files_) {
    files_ = next;
    return;
  }
  const auto& old = files_.paths();
  const auto& now = next.paths();
  // The list only grows at its end or is cleared; anything else is replaced row by row all the same.
  const bool grew = now.size() > old.size() && std::equal(old.begin(), old.end(), now.begin());
  if (!grew && !old.empty()) {
    beginRemoveRows({}, 0, static_cast<int>(old.size()) - 1);
    files_ = FileList{};
    endRemoveRows();
  }
  if (now.size() > files_.size()) {
    beginInsertRows({}, static_cast<int>(files_.size()), static_cast<int>(now.size()) - 1);
    files_ = next;
    endInsertRows();
  }
  files_ = next;
}

void ResultsModel::changeAllRows() {
  if (files_.empty()) return;
  emit dataChanged(index(0), index(rowCount() - 1), {lookRole, outputFolderRole, Qt::AccessibleTextRole});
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
    case outputFolderRole: {
      const ResizeOutcome* outcome = outcomes_.find(path);
      if (outcome == nullptr || !outcome->resized() || !outcome->outputPath) return QString();
      return qs(utf8FromPath(pathFromUtf8(*outcome->outputPath).parent_path()));
    }
    default:
      return {};
  }
}

ResultRowDelegate::ResultRowDelegate(const mornel::ColorScheme& scheme, QObject* parent)
    : QStyledItemDelegate(parent), scheme_(scheme) {}

void ResultRowDelegate::setScheme(const mornel::ColorScheme& scheme) {
  scheme_ = scheme;
  pixmapRatio_ = 0;
}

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

  const int textLeft = iconBox.right() + 1 + kPadding;
  const int textWidth = std::max(0, row.right() - kPadding - textLeft);
  const QFont titleFont = styledFont(option.font, mornel::TextStyle::bodyMedium);
  const QFont subtitleFont = styledFont(option.font, mornel::TextStyle::bodySmall);
  const QFontMetrics titleMetrics(titleFont);
  const QFontMetrics subtitleMetrics(subtitleFont);
  const int gap = 2;
  const int textHeight = titleMetrics.height() + gap + subtitleMetrics.height();
  const int top = row.top() + (row.height() - textHeight) / 2;

  painter->setFont(titleFont);
  painter->setPen(qColor(scheme_.onSurface));
  painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
  painter->setFont(subtitleFont);
  painter->setPen(toneColor(scheme_, look.tone));
  painter->drawText(QRect(textLeft, top + titleMetrics.height() + gap, textWidth, subtitleMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(look.subtitle, Qt::ElideRight, textWidth));
  painter->restore();
}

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
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  // The rows run edge to edge under the divider, not in the outlined box the frame gives lists.
  list_->setStyleSheet(QStringLiteral("QListView { border: none; border-radius: 0px; padding: 0px; }"));
  connect(list_, &QListView::activated, this, &ResultsArea::openOutputFolder);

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
  subscriptions_.push_back(root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    delegate_->setScheme(scheme);
    list_->viewport()->update();
  }));
  refresh();
}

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
  root_.read(mornel::urlOpenerProvider)(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace photo_scaler
