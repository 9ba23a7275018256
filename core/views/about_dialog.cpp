/*
 * Builds the modal About dialog and the licences window it opens. The constructor reads the spec
 * and strings from the provider container, stacks the labels in a column and makes a plain QLabel
 * act as a link by filtering its events; eventFilter then passes the tracked address to the
 * opener. showLicences fills a list whose items carry the resource path of their text, and a
 * change of the current item loads that text into the viewer beside it.
 */
#include "about_dialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analytics/links.h"
#include "app/app_providers.h"
#include "app/shell_strings.h"
#include "app/url_opener_provider.h"
#include "licences.h"
#include "qt_theme.h"

namespace mornel {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& text, const char* objectName, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(objectName));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextStyle(*label, style);
  return label;
}

}  // namespace

// The container is kept by reference and read again when the link or the licences are opened, so
// it must outlive the dialog.
MornelAboutDialog::MornelAboutDialog(ProviderContainer& root, QWidget* parent)
    : QDialog(parent), root_(root), link_(new QLabel(this)) {
  const auto spec = root_.read(appSpecProvider);
  const auto strings = root_.read(mornelShellStringsProvider);
  // This address goes to the tooltip and the opener; the label itself shows the bare website.
  linkUrl_ = qs(mornelTrackedUrl(spec, spec.website, "about"));
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(qs(strings.about));
  setModal(true);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(0);
  column->addWidget(label(qs(spec.displayName), "aboutName", TextStyle::titleLarge, this));
  column->addSpacing(4);
  column->addWidget(label(qs(spec.version), "aboutVersion", TextStyle::bodyMedium, this));
  column->addSpacing(16);
  // The year is the one of the moment the dialog opens.
  const QString legal = QStringLiteral("\u00A9 %1 %2 \u2014 %3")
                            .arg(QDate::currentDate().year())
                            .arg(qs(spec.vendor), qs(strings.tagline));
  auto* legalLabel = label(legal, "aboutLegal", TextStyle::bodySmall, this);
  column->addWidget(legalLabel);
  column->addSpacing(24);

  link_->setObjectName(QStringLiteral("aboutLink"));
  setTextStyle(*link_, TextStyle::bodyMedium);
  setTextTone(*link_, TextTone::link);
  link_->setText(qs(spec.website));
  link_->setCursor(Qt::PointingHandCursor);
  link_->setToolTip(linkUrl_);
  link_->setAccessibleName(qs(spec.website));
  // A QLabel takes no focus by default; without this the key presses that eventFilter looks for
  // would not reach it.
  link_->setFocusPolicy(Qt::TabFocus);
  // A plain label that reports a click: opening the link must not close or disturb the dialog.
  link_->installEventFilter(this);
  column->addWidget(link_);
  column->addSpacing(8);
  column->addWidget(label(qs(strings.freeNote), "aboutFreeNote", TextStyle::bodyMedium, this));
  column->addSpacing(24);

  auto* buttons = new QDialogButtonBox(this);
  // The action role emits neither accepted nor rejected, so a click here leaves the About dialog
  // open.
  auto* licences = buttons->addButton(qs(strings.licences), QDialogButtonBox::ActionRole);
  licences->setObjectName(QStringLiteral("licencesButton"));
  setButtonKind(*licences, ButtonKind::text);
  auto* close = buttons->addButton(QDialogButtonBox::Close);
  setButtonKind(*close, ButtonKind::text);
  connect(licences, &QPushButton::clicked, this, &MornelAboutDialog::showLicences);
  // The standard Close button has the reject role, so its click arrives as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  setMinimumWidth(360);
}

// Returning true swallows the event that opened the link; everything else goes on to QDialog's own
// filter.
bool MornelAboutDialog::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the key, so the cast to QKeyEvent is made only for a key press.
  const bool activated =
      event->type() == QEvent::MouseButtonRelease ||
      (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                                             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return));
  if (activated && watched == link_) {
    root_.read(urlOpenerProvider)(linkUrl_.toStdString());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void MornelAboutDialog::showLicences() {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("licencesDialog"));
  // open() returns at once, so the window outlives this call and frees itself when closed;
  // otherwise each call would leave one behind for as long as the About dialog lives.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(qs(root_.read(mornelShellStringsProvider).licences));
  dialog->resize(900, 560);

  auto* list = new QListWidget(dialog);
  list->setObjectName(QStringLiteral("licenceList"));
  auto* text = new QPlainTextEdit(dialog);
  text->setObjectName(QStringLiteral("licenceText"));
  text->setReadOnly(true);
  // The texts come laid out in fixed-width columns.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Only the size comes from the text style; the family stays the system's fixed-width one, which
  // keeps the columns aligned.
  fixed.setPixelSize(textStyleMetrics(TextStyle::bodySmall).pixelSize);
  text->setFont(fixed);
  for (const auto& component : thirdPartyComponents()) {
    // Given the list as parent, the item is appended to it and owned by it.
    auto* item = new QListWidgetItem(component.name, list);
    item->setData(Qt::UserRole, component.licenceFile);
    item->setToolTip(component.licence);
  }
  // The viewer is the connection's context object, so the connection ends with it and the captured
  // pointer is not used afterwards.
  connect(list, &QListWidget::currentItemChanged, text, [text](QListWidgetItem* item) {
    // The current item is null when the list has none, for instance after it is cleared.
    if (item == nullptr) return;
    QFile file(item->data(Qt::UserRole).toString());
    // A text that cannot be opened empties the viewer, so the previous component's licence does
    // not stay beside the new name.
    text->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
  });
  // Must come after the connection, since this change of row is what loads the first text: row 0
  // is Photo Scaler, so photo-scaler.txt is shown.
  list->setCurrentRow(0);
  list->setFixedWidth(200);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  setButtonKind(*buttons->button(QDialogButtonBox::Close), ButtonKind::text);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(list);
  // Only the text stretches: the list keeps its 200 pixels and any further width goes to the
  // viewer.
  row->addWidget(text, 1);
  auto* column = new QVBoxLayout(dialog);
  column->addLayout(row, 1);
  column->addWidget(buttons);
  dialog->open();
}

}  // namespace mornel
