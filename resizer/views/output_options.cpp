/*
 * Builds and keeps in step the collapsible block of output options: format, folder, switches and
 * size limit. Data runs in a circle. A person's action calls a setter on the resizer notifier, the
 * provider reports the new state to the listeners, and refresh copies it back into the widgets.
 * The widgets therefore hold no settings of their own, and the handlers listen to signals that
 * only a person's action sends, so that copying back does not store again. The text of the size
 * field is the exception: it is filled once in the constructor and then left to the typist.
 */
#include "output_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "di/resizer_provider.h"
#include "l10n/app_strings.h"
#include "logic/field_value.h"
#include "logic/option_table.h"
#include "qt_theme.h"
#include "shared_views.h"
#include "theme_widgets.h"

namespace photo_scaler {
namespace {

// The choices of the format list in their order: the first keeps each input's own format, the
// others are the formats offered here, at their places.
constexpr std::size_t kOfferedFormats = static_cast<std::size_t>(std::count_if(
    kOutputFormats.begin(), kOutputFormats.end(), [](const OutputFormatRow& row) { return row.desktopPlace > 0; }));
// A format's place is its index here and in the combo box, so the places must run from 1 without
// gaps or duplicates. With two offered formats at places 1 and 2 the array has three slots, and
// slot 0 stays empty. A place beyond the count would index outside the array and stop the build,
// while a duplicate would leave a later slot empty, which reads as keeping the input's own format.
constexpr auto kFormatChoices = [] {
  std::array<std::optional<OutputFormat>, kOfferedFormats + 1> choices{};
  for (const OutputFormatRow& row : kOutputFormats)
    if (row.desktopPlace > 0) choices[static_cast<std::size_t>(row.desktopPlace)] = row.format;
  return choices;
}();

// Gives the member of ResizeOptions that the row switches, as a pointer to member, so one loop can
// read and write every check box. The row must hold a SwitchValue.
bool ResizeOptions::*switchField(const ResizeOptionRow& row) { return std::get<SwitchValue>(row.value).field; }

// The size limit is typed in kilobytes of 1000 bytes.
constexpr std::int64_t kBytesPerKilobyte = 1000;

QLabel* fieldLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  mornel::setTextStyle(*label, mornel::TextStyle::bodySmall);
  mornel::setTextTone(*label, mornel::TextTone::muted);
  return label;
}

// Named as its settings key without the "resize." before it.
QCheckBox* switchBox(const ResizeOptionRow& row, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  // For "resize.keepDates" the dot is at index 6, so the name starts at 7 and is "keepDates". A
  // key without a dot is kept whole, because npos + 1 wraps to 0.
  const std::string_view name = row.key.substr(row.key.find('.') + 1);
  box->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  box->setMinimumHeight(28);
  mornel::setTextStyle(*box, mornel::TextStyle::bodyMedium);
  return box;
}

}  // namespace

OutputOptions::OutputOptions(mornel::ProviderContainer& root, QWidget* parent) : QWidget(parent), root_(root) {
  setObjectName(QStringLiteral("outputOptions"));
  header_ = new QToolButton(this);
  header_->setObjectName(QStringLiteral("optionsHeader"));
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  mornel::setTextStyle(*header_, mornel::TextStyle::labelMedium);
  // Only the stored flag is flipped here; the arrow and the body follow in refresh.
  connect(header_, &QToolButton::clicked, this, [this] {
    root_.notifier(resizerProvider).setOptionsOpen(!root_.read(resizerProvider).optionsOpen);
  });

  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("optionsBody"));

  formatLabel_ = fieldLabel(body_);
  format_ = new QComboBox(body_);
  format_->setObjectName(QStringLiteral("formatChoice"));
  // A format's title is shown as it is in every language.
  for (const std::optional<OutputFormat>& choice : kFormatChoices)
    format_->addItem(choice ? QString::fromLatin1(outputFormatRow(*choice).title.data(),
                                                  static_cast<qsizetype>(outputFormatRow(*choice).title.size())) : QString());
  // Only a person's choice: the state sets the index without this.
  connect(format_, &QComboBox::activated, this, [this](int index) {
    // The items were added in the order of kFormatChoices, so the index fits both. Index 0 passes
    // an empty optional, which keeps each input's format.
    if (index >= 0) root_.notifier(resizerProvider).setFormat(kFormatChoices[static_cast<std::size_t>(index)]);
  });

  folderLabel_ = fieldLabel(body_);
  folder_ = new mornel::ElidedLabel(body_);
  folder_->setObjectName(QStringLiteral("folderPath"));
  folder_->setElideMode(Qt::ElideMiddle);
  mornel::setTextStyle(*folder_, mornel::TextStyle::bodyMedium);
  chooseFolder_ = new QPushButton(body_);
  chooseFolder_->setObjectName(QStringLiteral("chooseFolderButton"));
  connect(chooseFolder_, &QPushButton::clicked, this, &OutputOptions::chooseFolder);
  resetFolder_ = new QToolButton(body_);
  resetFolder_->setObjectName(QStringLiteral("folderResetButton"));
  resetFolder_->setText(QStringLiteral("\u2715"));
  resetFolder_->setFixedSize(32, 32);
  // An empty path stands for no chosen folder; refresh tests for it to pick the text and to hide
  // this button.
  connect(resetFolder_, &QToolButton::clicked, this, [this] { root_.notifier(resizerProvider).setOutputFolder({}); });
  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(4);
  folderRow->addWidget(folder_, 1);
  folderRow->addWidget(resetFolder_);
  folderRow->addWidget(chooseFolder_);

  // The boxes are stored in the order of kCheckBoxRows. The layout below and refresh pair box and
  // row by index, so this order must hold.
  for (const ResizeOptionRow* row : kCheckBoxRows) {
    QCheckBox* box = switchBox(*row, body_);
    // Clicks only: the state checks the box without this.
    connect(box, &QCheckBox::clicked, this,
            [this, field = switchField(*row)](bool on) { root_.notifier(resizerProvider).setSwitch(field, on); });
    switches_.push_back(box);
  }

  maxSizeLabel_ = new QLabel(body_);
  mornel::setTextStyle(*maxSizeLabel_, mornel::TextStyle::bodyMedium);
  maxKilobytes_ = new QLineEdit(body_);
  maxKilobytes_->setObjectName(QStringLiteral("maxKilobytes"));
  maxKilobytes_->setAcceptDrops(false);
  maxKilobytes_->setFixedWidth(96);
  const std::int64_t maxBytes = root.read(resizerProvider).options.maxBytes;
  // Rounds up, so that a limit below one kilobyte does not show as 0: 1500 bytes give (1500 + 999)
  // / 1000 = 2, and 1 byte gives 1. Setting the text does not send textEdited, so the stored byte
  // count stays exact until someone types.
  if (maxBytes > 0) maxKilobytes_->setText(QString::number((maxBytes + kBytesPerKilobyte - 1) / kBytesPerKilobyte));
  // Empty is no limit; anything else that is not a whole number of kilobytes changes nothing.
  connect(maxKilobytes_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.trimmed().isEmpty()) {
      root_.notifier(resizerProvider).setMaxBytes(0);
      return;
    }
    const auto kilobytes = parseFieldValue(text.toStdString());
    // The upper bound keeps the multiplication by 1000 within 64 bits. A typed 0 passes and stores
    // 0, the same as an empty field.
    if (kilobytes && *kilobytes >= 0 && *kilobytes <= INT64_MAX / kBytesPerKilobyte)
      root_.notifier(resizerProvider).setMaxBytes(*kilobytes * kBytesPerKilobyte);
  });
  maxSizeUnit_ = new QLabel(body_);
  mornel::setTextStyle(*maxSizeUnit_, mornel::TextStyle::bodyMedium);
  auto* maxSizeRow = new QHBoxLayout;
  maxSizeRow->setSpacing(8);
  maxSizeRow->addWidget(maxSizeLabel_);
  maxSizeRow->addWidget(maxKilobytes_);
  maxSizeRow->addWidget(maxSizeUnit_);
  maxSizeRow->addStretch(1);

  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 4, 0, 0);
  bodyColumn->setSpacing(4);
  bodyColumn->addWidget(formatLabel_);
  bodyColumn->addWidget(format_);
  bodyColumn->addSpacing(4);
  bodyColumn->addWidget(folderLabel_);
  bodyColumn->addLayout(folderRow);
  bodyColumn->addSpacing(4);
  for (std::size_t i = 0; i < kCheckBoxRows.size(); ++i) {
    bodyColumn->addWidget(switches_[i]);
    // The size limit stands between the dates and the larger file, as the two limits belong together.
    if (switchField(*kCheckBoxRows[i]) == &ResizeOptions::keepDates) bodyColumn->addLayout(maxSizeRow);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);
  column->addWidget(body_);

  // The listeners come after all widgets are made, since refresh touches nearly all of them. The
  // direct call at the end gives the labels, buttons and boxes their first texts and values.
  subscriptions_.push_back(root.listen(resizerProvider, [this](const ResizerState&) { refresh(); }));
  subscriptions_.push_back(root.listen(appStringsProvider, [this](const AppStrings*) { refresh(); }));
  refresh();
}

// Copies state and language into the widgets, for a change of either. It must not write the text
// of maxKilobytes_: every accepted keystroke changes the state, and rewriting the field would
// disturb the typing.
void OutputOptions::refresh() {
  const ResizerState state = root_.read(resizerProvider);
  const ResizeOptions& options = state.options;
  const AppStrings& strings = *root_.read(appStringsProvider);

  header_->setText(qs(strings.text(AppText::optionsHeader)));
  header_->setAccessibleName(header_->text());
  header_->setArrowType(state.optionsOpen ? Qt::DownArrow : Qt::RightArrow);
  body_->setVisible(state.optionsOpen);

  formatLabel_->setText(qs(strings.text(AppText::formatLabel)));
  // Only the first item is translated; the format titles were set for good in the constructor.
  format_->setItemText(0, qs(strings.text(AppText::formatOriginal)));
  format_->setAccessibleName(formatLabel_->text());
  {
    const QSignalBlocker fromState(format_);
    // An empty stored format equals the empty slot 0 and selects it. A stored format that is not
    // offered here matches nothing, and -1 leaves the box without a selection instead of showing a
    // wrong one.
    int shown = -1;
    for (std::size_t i = 0; i < kFormatChoices.size(); ++i)
      if (kFormatChoices[i] == options.format) shown = static_cast<int>(i);
    format_->setCurrentIndex(shown);
  }

  folderLabel_->setText(qs(strings.text(AppText::folderLabel)));
  const bool intoFolder = !options.outputFolder.path.empty();
  folder_->setText(intoFolder ? qs(options.outputFolder.path) : qs(strings.text(AppText::folderNextTo)));
  folder_->setToolTip(folder_->text());
  // Set only on a change: a new tone polishes the label anew.
  if (folderMuted_ == intoFolder) {
    // The flag should be the opposite of intoFolder, so equal values mean the tone is out of date.
    // It starts as false with the normal tone: without a folder the first refresh mutes the label,
    // with one it changes nothing.
    folderMuted_ = !intoFolder;
    mornel::setTextTone(*folder_, folderMuted_ ? mornel::TextTone::muted : mornel::TextTone::normal);
  }
  folder_->setAccessibleName(folderLabel_->text() + QStringLiteral(": ") + folder_->text());
  chooseFolder_->setText(qs(strings.text(AppText::chooseFolder)));
  resetFolder_->setVisible(intoFolder);
  resetFolder_->setToolTip(qs(strings.text(AppText::folderReset)));
  resetFolder_->setAccessibleName(resetFolder_->toolTip());

  for (std::size_t i = 0; i < kCheckBoxRows.size(); ++i) {
    // Each row in kCheckBoxRows must have its text set, as it is dereferenced unchecked.
    switches_[i]->setText(qs(strings.text(*kCheckBoxRows[i]->text)));
    switches_[i]->setChecked(options.*switchField(*kCheckBoxRows[i]));
  }
  maxSizeLabel_->setText(qs(strings.text(AppText::maxSizeLabel)));
  maxSizeUnit_->setText(qs(strings.text(AppText::maxSizeUnit)));
  maxKilobytes_->setAccessibleName(maxSizeLabel_->text() + QLatin1Char(' ') + maxSizeUnit_->text());
}

// The dialog starts at the stored folder. Cancelling returns an empty string, which is dropped
// here, because storing it would reset the folder to the one next to the inputs.
void OutputOptions::chooseFolder() {
  const QString current = qs(root_.read(resizerProvider).options.outputFolder.path);
  const QString chosen =
      QFileDialog::getExistingDirectory(this, qs(root_.read(appStringsProvider)->text(AppText::chooseFolder)), current);
  if (!chosen.isEmpty()) root_.notifier(resizerProvider).setOutputFolder(nativePath(chosen));
}

}  // namespace photo_scaler
