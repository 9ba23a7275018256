/*
 * Small widgets that take their look from the shared type scale and the active colour scheme.
 * Where a colour ends up in painted pixels, as in the logo's gradient and the empty state's icon,
 * the widget reads the scheme at construction and listens for changes to draw again. Texts marked
 * with a tone leave their colour to the application style sheet instead. The section header shows
 * its title through the eliding label, which works out the cut afresh at each paint, so a resize
 * needs no extra step.
 */
#include "shared_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include "qt_theme.h"
#include "ui/active_theme.h"

namespace mornel {

MornelLogo::MornelLogo(ProviderContainer& root, int size, QWidget* parent)
    : QWidget(parent), size_(size), scheme_(root.read(colorSchemeProvider)) {
  setFixedSize(size, size);
  setAccessibleName(QStringLiteral("Mornel"));
  // Painting uses the stored copy of the scheme, so a change has to replace the copy and also ask
  // for a repaint.
  schemeSubscription_ = root.listen(colorSchemeProvider, [this](const ColorScheme& scheme) {
    scheme_ = scheme;
    update();
  });
}

void MornelLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF square(0, 0, size_, size_);
  QLinearGradient gradient(square.topLeft(), square.bottomRight());
  gradient.setColorAt(0, qColor(scheme_.primary));
  gradient.setColorAt(1, qColor(scheme_.tertiary));
  QPainterPath shape;
  shape.addRoundedRect(square, 0.28 * size_, 0.28 * size_);
  painter.fillPath(shape, gradient);

  QFont font = this->font();
  // Letter and corners scale with the side: at 26 pixels the letter is 16 pixels high (16.12
  // rounded) and the corner radius 7.28.
  font.setPixelSize(qRound(0.62 * size_));
  font.setWeight(QFont::ExtraBold);
  painter.setFont(font);
  painter.setPen(qColor(scheme_.onPrimary));
  painter.drawText(square, Qt::AlignCenter, QStringLiteral("M"));
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), mode_, contentsRect().width());
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
  mode_ = mode;
  update();
}

// QLabel would ask for the width of its text here; a minimum of zero lets a layout squeeze the
// label until the ellipsis appears.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Draws in the same rectangle that shownText measures against, so the cut text fits it.
  style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                        shownText(), foregroundRole());
}

MornelSectionHeader::MornelSectionHeader(const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent), title_(title), label_(new ElidedLabel(this)) {
  setTextStyle(*label_, TextStyle::labelMedium);
  setTextTone(*label_, TextTone::accent);
  // Starts from the font just set, so the 12 pixel size stays and only the weight and spacing
  // change.
  QFont font = label_->font();
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  label_->setFont(font);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The label has the only stretch, so it takes the spare width and is the part that shrinks.
  row->addWidget(label_, 1);
  if (trailing != nullptr) {
    trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(trailing, 0);
  }
  setTitle(title);
}

void MornelSectionHeader::setTitle(const QString& title) {
  title_ = title;
  // Upper case only at display: the title itself is kept as given.
  label_->setText(title.toUpper());
  label_->setAccessibleName(title.toUpper());
}

MornelEmptyState::MornelEmptyState(ProviderContainer& root, MornelIcon icon, QWidget* parent)
    : QWidget(parent), icon_(icon), iconLabel_(new QLabel(this)), title_(new QLabel(this)), message_(new QLabel(this)) {
  setTextStyle(*title_, TextStyle::titleMedium);
  setTextStyle(*message_, TextStyle::bodyMedium);
  setTextTone(*message_, TextTone::muted);
  title_->setAlignment(Qt::AlignHCenter);
  message_->setAlignment(Qt::AlignHCenter);
  // Both wrap, so the state fits any width a window leaves it, in any language.
  title_->setWordWrap(true);
  message_->setWordWrap(true);
  iconLabel_->setAlignment(Qt::AlignHCenter);
  iconLabel_->setFixedHeight(56);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(iconLabel_);
  column->addSpacing(16);
  column->addWidget(title_);
  column->addSpacing(6);
  column->addWidget(message_);
  column->addStretch(1);

  // Serves both the first drawing and later scheme changes. A pixmap has its colour baked in, so
  // it must be made anew each time.
  const auto paintIcon = [this](const ColorScheme& scheme) {
    iconLabel_->setPixmap(mornelPixmap(icon_, qColor(scheme.outline), 56, devicePixelRatioF()));
  };
  paintIcon(root.read(colorSchemeProvider));
  schemeSubscription_ = root.listen(colorSchemeProvider, paintIcon);
}

void MornelEmptyState::setTexts(const QString& title, const QString& message) {
  title_->setText(title);
  message_->setText(message);
}

}  // namespace mornel
