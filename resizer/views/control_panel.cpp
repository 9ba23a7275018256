#include "control_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "di/resizer_provider.h"
#include "icons.h"
#include "l10n/app_strings.h"
#include "logic/field_value.h"
#include "logic/info_text.h"
#include "logic/option_limits.h"
#include "output_options.h"
#include "qt_theme.h"
#include "shared_views.h"
#include "theme_widgets.h"
#include "ui/active_theme.h"

namespace photo_scaler {
namespace {

using mornel::qColor;
using Setter = mornel::Completion (ResizerController::*)(std::int64_t);

// A value field of a mode: its key (also its object name), its label (none: a single space), the
// name a screen reader gives it, the option it shows with its limits and the setter a valid value
// goes to.
struct FieldSpec {
  const char* key;
  std::optional<AppText> label;
  AppText accessibleName;
  std::int64_t ResizeOptions::*value;
  const NumberOptionSpec* option;
  Setter setter;
};

constexpr std::array<FieldSpec, 5> kFieldSpecs = {{
    {"width", AppText::widthLabel, AppText::widthLabel, &ResizeOptions::width, &kWidthOption,
     &ResizerController::setWidth},
    {"height", AppText::heightLabel, AppText::heightLabel, &ResizeOptions::height, &kHeightOption,
     &ResizerController::setHeight},
    {"fitWidth", AppText::boxLabel, AppText::widthLabel, &ResizeOptions::width, &kWidthOption,
     &ResizerController::setWidth},
    {"fitHeight", std::nullopt, AppText::heightLabel, &ResizeOptions::height, &kHeightOption,
     &ResizerController::setHeight},
    {"percent", AppText::percentLabel, AppText::percentLabel, &ResizeOptions::percent, &kPercentOption,
     &ResizerController::setPercent},
}};

// What a field's text means for the run. A text the parse rule turns down leaves the last valid
// value in place, so the run would use a number the field does not show: it is marked and holds the
// run back. A number above the range is used at the bound, which the hint names.
struct FieldVerdict {
  std::optional<std::int64_t> value;  // what goes to the setter
  QString message;                    // under the field; empty when the run uses what is shown
  bool holdsRunBack = false;
};

FieldVerdict verdictOf(const QString& text, const FieldSpec& spec, const AppStrings& strings) {
  const auto value = parseFieldValue(text.toStdString());
  if (!value) return {std::nullopt, qs(strings.text(AppText::fieldWholeNumber)), true};
  if (*value <= 0) return {std::nullopt, qs(strings.text(AppText::fieldAtLeastOne)), true};
  const std::int64_t highest = spec.option->limit.highest;
  if (*value <= highest) return {value, {}, false};
  return {value, qs(strings.text(AppText::fieldUpTo)).replace(QStringLiteral("{max}"), QString::number(highest)),
          false};
}

std::vector<const FieldSpec*> fieldsOf(ResizeMode mode) {
  switch (mode) {
    case ResizeMode::width:
      return {&kFieldSpecs[0]};
    case ResizeMode::height:
      return {&kFieldSpecs[1]};
    case ResizeMode::fit:
      return {&kFieldSpecs[2], &kFieldSpecs[3]};
    case ResizeMode::percent:
      break;
  }
  return {&kFieldSpecs[4]};
}

struct ModeRow {
  ResizeMode mode;
  const char* objectName;
  AppText title;
};

constexpr std::array<ModeRow, 4> kModeRows = {{
    {ResizeMode::width, "modeWidth", AppText::modeWidth},
    {ResizeMode::height, "modeHeight", AppText::modeHeight},
    {ResizeMode::fit, "modeFit", AppText::modeFit},
    {ResizeMode::percent, "modePercent", AppText::modePercent},
}};

// One filter, "Images", whose extensions match in any letter case: Windows compares names without
// case, elsewhere each letter is written as a class of both cases (and the patterns stay hidden,
// so the filter reads "Images" there too).
QString imagesNameFilter() {
  static constexpr std::array<const char*, 5> kExtensions = {"jpg", "jpeg", "png", "webp", "bmp"};
  QStringList patterns;
  for (const char* extension : kExtensions) {
    QString pattern = QStringLiteral("*.");
    for (const QChar letter : QString::fromLatin1(extension)) {
#ifdef _WIN32
      pattern += letter;
#else
      pattern += QLatin1Char('[') + letter + letter.toUpper() + QLatin1Char(']');
#endif
    }
    patterns << pattern;
  }
  return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Where a run's counts come back: the application object outlives every window, so a result that
// arrives while the views are torn down lands on it and finds the panel gone.
class ApplicationExecutor final : public mornel::Executor {
 public:
  void post(std::function<void()> task) override {
    QMetaObject::invokeMethod(qApp, std::move(task), Qt::QueuedConnection);
  }
};

mornel::Executor& applicationExecutor() {
  static ApplicationExecutor executor;
  return executor;
}

QString css(QColor color, double alpha = 1.0) {
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color.name(QColor::HexArgb);
}

// The choices, the slider and the format list in the theme's roles; the platform style draws them in
// shades of the window colour, which all but vanish on the dark surfaces.
QString choiceAndSliderSheet(const mornel::ColorScheme& scheme) {
  const QString primary = css(qColor(scheme.primary));
  const QString disabled = css(qColor(scheme.onSurface), 0.38);
  return QStringLiteral(
             "QRadioButton { spacing: 10px; }\n"
             "QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px;"
             " border: 2px solid %1; background-color: transparent; }\n"
             "QRadioButton::indicator:checked { border-color: %2; background-color: qradialgradient(cx: 0.5,"
             " cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 %2, stop: 0.55 %2, stop: 0.6 transparent); }\n"
             "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background-color: %3; }\n"
             "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background-color: %2; }\n"
             "QSlider::handle:horizontal { width: 20px; height: 20px; margin: -8px 0px; border-radius: 10px;"
             " background-color: %2; }\n"
             "QSlider::sub-page:horizontal:disabled, QSlider::handle:horizontal:disabled { background-color: %4; }\n"
             "QFrame#infoBox { border: 1px solid %7; }\n"
             "QCheckBox { spacing: 10px; }\n"
             "QCheckBox::indicator { width: 14px; height: 14px; border-radius: 3px; border: 2px solid %1;"
             " background-color: transparent; }\n"
             "QCheckBox::indicator:checked { border-color: %2; background-color: %2; }\n"
             "QComboBox { border: 1px solid %5; border-radius: 10px; padding: 4px 8px; color: %6;"
             " background-color: transparent; }\n")
      .arg(css(qColor(scheme.onSurfaceVariant)), primary, css(qColor(scheme.secondaryContainer)), disabled,
           css(qColor(scheme.outline)), css(qColor(scheme.onSurface)), css(qColor(scheme.outlineVariant)));
}

// A press on the groove puts the handle where it was pressed, not a page step towards it.
class JumpToPressStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

constexpr int kResizeIconWidth = 18 + 8;

QToolButton* smallIconButton(const char* objectName, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(objectName));
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(32, 32);
  button->setAutoRaise(true);
  return button;
}

}  // namespace

struct ControlPanel::ValueField {
  const FieldSpec* spec;
  QLabel* label;
  QLineEdit* edit;
  QLabel* message;
};

ControlPanel::ControlPanel(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent), root_(root) {
  setObjectName(QStringLiteral("controlPanel"));
  setFixedWidth(kWidth);

  auto* actions = new QWidget(this);
  auto* actionsRow = new QHBoxLayout(actions);
  actionsRow->setContentsMargins(0, 0, 0, 0);
  actionsRow->setSpacing(2);
  addButton_ = smallIconButton("addButton", actions);
  clearButton_ = smallIconButton("clearButton", actions);
  actionsRow->addWidget(addButton_);
  actionsRow->addWidget(clearButton_);
  connect(addButton_, &QToolButton::clicked, this, &ControlPanel::addImages);
  connect(clearButton_, &QToolButton::clicked, this, [this] { root_.notifier(resizerProvider).clearFiles(); });
  header_ = new mornel::MornelSectionHeader(QString(), actions, this);

  emptyFiles_ = new QLabel(this);
  emptyFiles_->setObjectName(QStringLiteral("emptyFiles"));
  emptyFiles_->setWordWrap(true);
  mornel::setTextStyle(*emptyFiles_, mornel::TextStyle::bodySmall);
  mornel::setTextTone(*emptyFiles_, mornel::TextTone::muted);

  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 4, 0, 4);
  contentColumn->setSpacing(12);
  contentColumn->addWidget(buildModes());

  fieldsBox_ = new QWidget(content);
  fieldsColumn_ = new QVBoxLayout(fieldsBox_);
  fieldsColumn_->setContentsMargins(0, 0, 0, 0);
  contentColumn->addWidget(fieldsBox_);

  qualityLine_ = new QLabel(content);
  qualityLine_->setObjectName(QStringLiteral("qualityLine"));
  qualityLine_->setTextFormat(Qt::RichText);
  mornel::setTextStyle(*qualityLine_, mornel::TextStyle::bodyMedium);
  quality_ = new QSlider(Qt::Horizontal, content);
  quality_->setObjectName(QStringLiteral("qualitySlider"));
  quality_->setRange(kQualityOption.limit.lowest, kQualityOption.limit.highest);
  quality_->setSingleStep(1);
  quality_->setPageStep(5);
  quality_->setTracking(true);
  auto* jumpToPress = new JumpToPressStyle;
  jumpToPress->setParent(quality_);
  quality_->setStyle(jumpToPress);
  // Room for the whole round handle above and below the groove.
  quality_->setMinimumHeight(24);
  auto* qualityColumn = new QVBoxLayout;
  qualityColumn->setSpacing(4);
  qualityColumn->addWidget(qualityLine_);
  qualityColumn->addWidget(quality_);
  contentColumn->addLayout(qualityColumn);
  contentColumn->addWidget(new OutputOptions(root, content));
  bubble_ = new ValueBubble(root, this);
  bubble_->setObjectName(QStringLiteral("qualityBubble"));
  connect(quality_, &QSlider::valueChanged, this, [this](int value) {
    if (quality_->isSliderDown()) moveBubble();
    root_.notifier(resizerProvider).setJpgQuality(value);
  });
  connect(quality_, &QSlider::sliderPressed, this, &ControlPanel::moveBubble);
  connect(quality_, &QSlider::sliderReleased, bubble_, &QWidget::hide);

  auto* infoBox = new QFrame(content);
  infoBox->setObjectName(QStringLiteral("infoBox"));
  mornel::setSurface(*infoBox, mornel::Surface::card);
  info_ = new QLabel(infoBox);
  info_->setWordWrap(true);
  mornel::setTextStyle(*info_, mornel::TextStyle::bodySmall);
  mornel::setTextTone(*info_, mornel::TextTone::muted);
  auto* infoColumn = new QVBoxLayout(infoBox);
  infoColumn->setContentsMargins(12, 12, 12, 12);
  infoColumn->addWidget(info_);
  contentColumn->addWidget(infoBox);
  contentColumn->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("panelScroll"));
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  // The bubble floats over the slider, so it follows it when the region scrolls.
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (bubble_->isVisible()) moveBubble();
  });

  resizeButton_ = new QPushButton(this);
  resizeButton_->setObjectName(QStringLiteral("resizeButton"));
  resizeButton_->setIconSize(QSize(kResizeIconWidth, 18));
  resizeButton_->setMinimumHeight(40);
  mornel::setButtonKind(*resizeButton_, mornel::ButtonKind::filled);
  // The same button stops the run it started.
  connect(resizeButton_, &QPushButton::clicked, this, [this] { busy() ? stopRun() : runResize(); });
  stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stopKey_, &QShortcut::activated, this, &ControlPanel::stopRun);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  column->addWidget(header_);
  column->addWidget(emptyFiles_);
  column->addWidget(scroll, 1);
  column->addSpacing(4);
  column->addWidget(resizeButton_);

  const auto paintIcons = [this, choicesAndQuality = content](const mornel::ColorScheme& scheme) {
    addButton_->setIcon(mornel::mornelIcon(mornel::MornelIcon::addPhoto, qColor(scheme.onSurfaceVariant)));
    clearButton_->setIcon(mornel::mornelIcon(mornel::MornelIcon::clearAll, qColor(scheme.onSurfaceVariant)));
    // On the filled button the icon takes the caption's colour, enabled or not.
    QColor disabled = qColor(scheme.onSurface);
    disabled.setAlphaF(0.38f);
    // The picture carries the gap to the caption at its right.
    const auto withGap = [](const QColor& color, qreal ratio) {
      QPixmap padded(QSize(kResizeIconWidth, 18) * ratio);
      padded.setDevicePixelRatio(ratio);
      padded.fill(Qt::transparent);
      QPainter(&padded).drawPixmap(0, 0, mornel::mornelPixmap(mornel::MornelIcon::photoSizeSelect, color, 18, ratio));
      return padded;
    };
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
      icon.addPixmap(withGap(qColor(scheme.onPrimary), ratio), QIcon::Normal);
      icon.addPixmap(withGap(disabled, ratio), QIcon::Disabled);
    }
    resizeIcon_ = icon;
    if (!busy()) resizeButton_->setIcon(icon);
    choicesAndQuality->setStyleSheet(choiceAndSliderSheet(scheme));
  };
  paintIcons(root.read(mornel::colorSchemeProvider));
  subscriptions_.push_back(root.listen(mornel::colorSchemeProvider, paintIcons));
  subscriptions_.push_back(root.listen(resizerProvider, [this](const ResizerState&) { refresh(); }));
  subscriptions_.push_back(root.listen(appStringsProvider, [this](const AppStrings*) { refresh(); }));
  refresh();
  wheelOnlyWhenFocused(*this);
}

ControlPanel::~ControlPanel() = default;

QWidget* ControlPanel::buildModes() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  modes_ = new QButtonGroup(this);
  modes_->setExclusive(true);
  for (std::size_t i = 0; i < kModeRows.size(); ++i) {
    auto* choice = new QRadioButton(box);
    choice->setObjectName(QLatin1String(kModeRows[i].objectName));
    choice->setMinimumHeight(32);
    modes_->addButton(choice, static_cast<int>(i));
    column->addWidget(choice);
    if (kModeRows[i].mode == ResizeMode::fit) {
      fitSub_ = new QLabel(box);
      fitSub_->setObjectName(QStringLiteral("fitSub"));
      fitSub_->setWordWrap(true);
      mornel::setTextStyle(*fitSub_, mornel::TextStyle::bodySmall);
      mornel::setTextTone(*fitSub_, mornel::TextTone::muted);
      // Under the choice's text, past its indicator.
      fitSub_->setContentsMargins(30, 0, 0, 4);
      // Part of the choice above it: a press on it chooses that mode.
      fitSub_->installEventFilter(this);
      column->addWidget(fitSub_);
    }
  }
  // Only a person's choice: the group's click, not the checked state the screen sets from the state.
  connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
    const ResizeMode mode = id >= 0 ? kModeRows[static_cast<std::size_t>(id)].mode : ResizeMode::width;
    root_.notifier(resizerProvider).setMode(mode);
  });
  return box;
}

void ControlPanel::buildFields(ResizeMode mode) {
  // New fields show the stored values; fields that stay keep whatever was typed into them.
  for (QWidget* old : fieldsBox_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  fields_.clear();
  fieldsMode_ = mode;
  const ResizeOptions options = root_.read(resizerProvider).options;
  auto* grid = new QWidget(fieldsBox_);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(0);
  layout->setVerticalSpacing(4);
  int column = 0;
  for (const FieldSpec* spec : fieldsOf(mode)) {
    if (column > 0) {
      auto* times = new QLabel(QStringLiteral("\u00D7"), grid);
      mornel::setTextStyle(*times, mornel::TextStyle::titleMedium);
      times->setContentsMargins(8, 0, 8, 0);
      layout->addWidget(times, 1, column++, Qt::AlignCenter);
    }
    auto* label = new QLabel(grid);
    mornel::setTextStyle(*label, mornel::TextStyle::bodySmall);
    mornel::setTextTone(*label, mornel::TextTone::muted);
    auto* edit = new QLineEdit(QString::number(options.*spec->value), grid);
    edit->setObjectName(QLatin1String(spec->key));
    // Files dropped here are meant for the list, not for the field's text.
    edit->setAcceptDrops(false);
    auto* message = new QLabel(grid);
    message->setObjectName(QLatin1String(spec->key) + QStringLiteral("Message"));
    message->setWordWrap(true);
    message->hide();
    mornel::setTextStyle(*message, mornel::TextStyle::bodySmall);
    connect(edit, &QLineEdit::textEdited, this, [this, spec](const QString& text) {
      const FieldVerdict verdict = verdictOf(text, *spec, *root_.read(appStringsProvider));
      if (verdict.value) (root_.notifier(resizerProvider).*spec->setter)(*verdict.value);
      // A text turned down changes no state, and so brings no refresh of its own.
      refresh();
    });
    layout->addWidget(label, 0, column);
    layout->addWidget(edit, 1, column);
    layout->addWidget(message, 2, column, Qt::AlignTop);
    layout->setColumnStretch(column++, 1);
    fields_.push_back({spec, label, edit, message});
  }
  fieldsColumn_->addWidget(grid);
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fitSub_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    modes_->button(static_cast<int>(ResizeMode::fit))->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool ControlPanel::busy() const { return root_.read(resizerProvider).phase == ResizerPhase::busy; }

void ControlPanel::refresh() {
  const ResizerState state = root_.read(resizerProvider);
  const AppStrings& strings = *root_.read(appStringsProvider);
  const bool isBusy = state.phase == ResizerPhase::busy;
  const bool empty = state.files.empty();

  header_->setTitle(qs(strings.filesHeader()));
  for (auto [button, text] : {std::pair{addButton_, strings.addFiles()}, std::pair{clearButton_, strings.clearList()}}) {
    button->setToolTip(qs(text));
    button->setAccessibleName(qs(text));
  }
  addButton_->setEnabled(!isBusy);
  clearButton_->setEnabled(!empty && !isBusy);
  emptyFiles_->setText(qs(strings.emptyFiles()));
  emptyFiles_->setVisible(empty);

  for (std::size_t i = 0; i < kModeRows.size(); ++i) {
    QAbstractButton* choice = modes_->button(static_cast<int>(i));
    choice->setText(qs(strings.text(kModeRows[i].title)));
    choice->setAccessibleName(choice->text());
    if (kModeRows[i].mode == state.options.mode) choice->setChecked(true);
  }
  fitSub_->setText(qs(strings.fitSub()));
  modes_->button(2)->setAccessibleDescription(fitSub_->text());

  if (fieldsMode_ != state.options.mode) buildFields(state.options.mode);
  QString heldBack;  // the first field's reason to hold the run back
  for (const ValueField& field : fields_) {
    field.label->setText(field.spec->label ? qs(strings.text(*field.spec->label)) : QStringLiteral(" "));
    field.edit->setAccessibleName(qs(strings.text(field.spec->accessibleName)));
    const FieldVerdict verdict = verdictOf(field.edit->text(), *field.spec, strings);
    mornel::setFieldError(*field.edit, verdict.holdsRunBack);
    mornel::setTextTone(*field.message, verdict.holdsRunBack ? mornel::TextTone::error : mornel::TextTone::muted);
    field.message->setText(verdict.message);
    field.message->setVisible(!verdict.message.isEmpty());
    field.edit->setAccessibleDescription(verdict.message);
    if (verdict.holdsRunBack && heldBack.isEmpty()) heldBack = verdict.message;
  }

  // A stored quality outside the slider's range (a hand-edited settings file) is shown at the
  // nearest end and stays stored as it is until the slider moves.
  const int shown = static_cast<int>(std::clamp(state.options.jpgQuality, kQualityOption.limit.lowest,
                                                kQualityOption.limit.highest));
  {
    const QSignalBlocker fromState(quality_);
    quality_->setValue(shown);
  }
  quality_->setEnabled(!isBusy);
  quality_->setAccessibleName(qs(strings.qualityLabel()));
  qualityLine_->setText(QStringLiteral("%1: <span style=\"font-weight:600\">%2</span>")
                            .arg(qs(strings.qualityLabel()).toHtmlEscaped())
                            .arg(shown));
  qualityLine_->setAccessibleName(qs(strings.qualityLabel()) + QStringLiteral(": ") + QString::number(shown));

  info_->setText(qs(infoText(strings, state.options)));
  // While busy the button stops the run, until a stop is asked for and the files in hand finish.
  if (isBusy) {
    resizeButton_->setText(qs(state.stopping ? strings.stoppingButton() : strings.stopButton()));
    resizeButton_->setIcon(QIcon());
  } else {
    resizeButton_->setText(qs(strings.resizeButton(state.files.size())));
    resizeButton_->setIcon(resizeIcon_);
  }
  resizeButton_->setAccessibleName(resizeButton_->text());
  resizeButton_->setToolTip(isBusy ? QString() : heldBack);
  resizeButton_->setEnabled(isBusy ? !state.stopping : !empty && heldBack.isEmpty());
  stopKey_->setEnabled(isBusy && !state.stopping);
}

bool ControlPanel::runHeldBack() const {
  const AppStrings& strings = *root_.read(appStringsProvider);
  return std::any_of(fields_.begin(), fields_.end(), [&strings](const ValueField& field) {
    return verdictOf(field.edit->text(), *field.spec, strings).holdsRunBack;
  });
}

void ControlPanel::moveBubble() {
  QStyleOptionSlider option;
  option.initFrom(quality_);
  option.orientation = quality_->orientation();
  option.minimum = quality_->minimum();
  option.maximum = quality_->maximum();
  option.sliderPosition = quality_->sliderPosition();
  option.sliderValue = quality_->value();
  const QRect handle = quality_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, quality_);
  const QPoint tip = quality_->mapTo(this, QPoint(handle.center().x(), handle.top() - 2));
  bubble_->showAt(QString::number(quality_->sliderPosition()), tip);
}

void ControlPanel::addImages() {
  if (busy()) return;
  auto* dialog = new QFileDialog(this);
  dialog->setObjectName(QStringLiteral("addImagesDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setNameFilter(imagesNameFilter());
#ifndef _WIN32
  dialog->setOption(QFileDialog::HideNameFilterDetails);
#endif
  connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) paths.push_back(nativePath(file));
    if (!paths.empty()) addPaths(paths);
  });
  dialog->open();
}

void ControlPanel::addPaths(const std::vector<std::string>& paths) {
  announce(root_.notifier(resizerProvider).addFiles(paths));
}

void ControlPanel::addDropped(std::vector<std::string> paths) {
  const auto added = root_.notifier(resizerProvider).addDropped(std::move(paths));
  added.onComplete(applicationExecutor(), [self = QPointer<ControlPanel>(this)](const auto& done) {
    if (!self.isNull() && !done.error()) self->announce(done.get());
  });
}

void ControlPanel::announce(const AddedFiles& added) {
  if (added.refused > 0) emit note(qs(root_.read(appStringsProvider)->listFullNote()));
}

void ControlPanel::stopRun() { root_.notifier(resizerProvider).stop(); }

void ControlPanel::runResize() {
  // A field the run would not follow keeps it from starting, as the disabled button does.
  if (runHeldBack()) return;
  // The note speaks the language in force when the run started.
  const AppStrings* strings = root_.read(appStringsProvider);
  const bool alreadyBusy = busy();
  resizeButton_->setEnabled(false);
  const auto counts = root_.notifier(resizerProvider).apply();
  // A refused run (one already busy, or an empty list) changes nothing and says nothing.
  if (alreadyBusy || !busy()) {
    refresh();
    return;
  }
  counts.onComplete(applicationExecutor(), [self = QPointer<ControlPanel>(this), strings](const auto& done) {
    if (self.isNull() || done.error()) return;
    const RunCounts counts = done.get();
    const auto resized = static_cast<std::size_t>(counts.resized);
    const auto text = counts.stopped      ? strings->stoppedNote(resized)
                      : counts.failed > 0 ? strings->failedNote(static_cast<std::size_t>(counts.failed))
                                          : strings->doneNote(resized);
    emit self->note(qs(text));
  });
}

}  // namespace photo_scaler
