/*
 * Paints a few small widgets in the colours of the current scheme and keeps the mouse wheel from
 * changing settings by accident. Each widget copies the scheme when it is built, then listens for
 * a new one, stores it and asks for a repaint, so painting reads only members. The bubble and the
 * note take their text through a call that stores it, sets the geometry and shows the widget on
 * top. The busy bar is driven by an animation that runs while it is shown.
 */
#include "theme_widgets.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include "qt_theme.h"
#include "ui/active_theme.h"

namespace photo_scaler {
namespace {

using mornel::qColor;

// The toolkit's default for a note without an action.
constexpr int kNoteMilliseconds = 4000;
constexpr int kSweepMilliseconds = 1600;

// Passes the wheel on to the parents of a control without focus, as if the control ignored it.
class WheelPassesUnfocused final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because wheelOnlyWhenFocused installs this filter on widgets only.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
      // Both steps are needed: returning true keeps the event from the control, and ignoring it
      // makes Qt offer it to the parent, such as a scroll area.
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void wheelOnlyWhenFocused(QWidget& root) {
  // One filter serves all the controls and is deleted with root. Only controls that exist below
  // root at this call are covered, not those added later.
  auto* filter = new WheelPassesUnfocused(&root);
  for (QWidget* control : root.findChildren<QWidget*>()) {
    // A scroll bar is what the wheel should move.
    const bool setting = (qobject_cast<QAbstractSlider*>(control) && !qobject_cast<QScrollBar*>(control)) ||
                         qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control);
    if (!setting) continue;
    // Not Qt::WheelFocus: a wheel turned over the control must not make it the focused one.
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(filter);
  }
}

Divider::Divider(mornel::ProviderContainer& root, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), scheme_(root.read(mornel::colorSchemeProvider)) {
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
  } else {
    setFixedWidth(1);
  }
  // The callback captures this, so the subscription is held in a member and must not outlive the
  // widget. The constructor's read supplies the colours until the first change.
  schemeSubscription_ = root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    scheme_ = scheme;
    update();
  });
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), qColor(scheme_.outlineVariant));
}

BusyBar::BusyBar(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent), scheme_(root.read(mornel::colorSchemeProvider)), sweep_(new QVariantAnimation(this)) {
  setFixedHeight(3);
  // It paints every pixel of itself at every frame of the sweep: nothing behind it needs painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  sweep_->setStartValue(0.0);
  sweep_->setEndValue(1.0);
  sweep_->setDuration(kSweepMilliseconds);
  // A loop count of -1 repeats without end, so the sweep has to be stopped by hideEvent.
  sweep_->setLoopCount(-1);
  // The value sent with the signal is dropped; paintEvent asks the animation for its current one.
  connect(sweep_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  schemeSubscription_ = root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    scheme_ = scheme;
    update();
  });
}

void BusyBar::showEvent(QShowEvent*) { sweep_->start(); }
void BusyBar::hideEvent(QHideEvent*) { sweep_->stop(); }

void BusyBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole bar is filled first, which the opaque attribute set in the constructor demands.
  painter.fillRect(rect(), qColor(scheme_.secondaryContainer));
  // A segment of 40 % of the width enters at the left and leaves at the right.
  const double t = sweep_->currentValue().toDouble();
  const double segment = 0.4 * width();
  // With a width of 200 the segment is 80 wide: left runs from -80 at t = 0 through 60 at one half
  // to 200 at t = 1. Both ends lie outside the bar, so the jump back to the start is not seen.
  const double left = -segment + t * (width() + segment);
  painter.fillRect(QRectF(left, 0, segment, height()), qColor(scheme_.primary));
}

ValueBubble::ValueBubble(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent), scheme_(root.read(mornel::colorSchemeProvider)) {
  // Mouse events go to what lies below, so the bubble can't get in the way of a drag.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  mornel::setTextStyle(*this, mornel::TextStyle::labelMedium);
  // An explicit hide keeps the bubble hidden when its parent is shown.
  hide();
  schemeSubscription_ = root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    scheme_ = scheme;
    update();
  });
}

void ValueBubble::showAt(const QString& text, QPoint tip) {
  text_ = text;
  setAccessibleName(text);
  // Eight pixels are left on each side of the text, and the width never falls below the height, so
  // a short text still gets a full shape. A text 20 wide gives 36; with the tip at (100, 50) the
  // bubble starts at (82, 22) and its lower edge is at 50.
  const int width = std::max(28, fontMetrics().horizontalAdvance(text) + 16);
  constexpr int kHeight = 28;
  setGeometry(tip.x() - width / 2, tip.y() - kHeight, width, kHeight);
  show();
  raise();
  // A new text of the same width at the same place changes no geometry, so the repaint is asked
  // for here.
  update();
}

void ValueBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The lowest 6 pixels are left for the tip: of 28 the body takes 22, with ends of radius 11.
  const QRectF body(0, 0, width(), height() - 6);
  QPainterPath shape;
  shape.addRoundedRect(body, body.height() / 2, body.height() / 2);
  // The tip points down at the handle.
  QPainterPath tip;
  // The tip starts one pixel inside the body, so that the two shapes overlap and unite without a
  // seam.
  tip.moveTo(width() / 2.0 - 5, body.bottom() - 1);
  tip.lineTo(width() / 2.0 + 5, body.bottom() - 1);
  tip.lineTo(width() / 2.0, height());
  tip.closeSubpath();
  painter.fillPath(shape.united(tip), qColor(scheme_.primary));
  painter.setPen(qColor(scheme_.onPrimary));
  painter.drawText(body, Qt::AlignCenter, text_);
}

TransientNote::TransientNote(mornel::ProviderContainer& root, QWidget* parent)
    : QWidget(parent), timer_(new QTimer(this)), scheme_(root.read(mornel::colorSchemeProvider)) {
  setObjectName(QStringLiteral("note"));
  mornel::setTextStyle(*this, mornel::TextStyle::bodyMedium);
  timer_->setSingleShot(true);
  timer_->setInterval(kNoteMilliseconds);
  connect(timer_, &QTimer::timeout, this, &QWidget::hide);
  hide();
  schemeSubscription_ = root.listen(mornel::colorSchemeProvider, [this](const mornel::ColorScheme& scheme) {
    scheme_ = scheme;
    update();
  });
}

void TransientNote::showNote(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  // The text must be stored before this call, which measures it.
  place();
  show();
  raise();
  update();
  // Starting a running timer begins its time again, so a note that replaces another stays for the
  // full time.
  timer_->start();
}

void TransientNote::place() {
  QWidget* area = parentWidget();
  if (area == nullptr) return;
  // Above the frame's footer, which stays readable under the note.
  const QWidget* footer = area->findChild<QWidget*>(QStringLiteral("footer"));
  const int bottom = area->height() - 16 - (footer != nullptr ? footer->height() : 0);
  const int maxWidth = std::min(600, area->width() - 48);
  const QRect textBox =
      fontMetrics().boundingRect(QRect(0, 0, maxWidth - 32, 1000), Qt::TextWordWrap, text_);
  // The outer minimum wins in a narrow parent: at 300 wide maxWidth is 252, and the note takes
  // that instead of 288. At 800 wide it may grow to 600.
  const int width = std::min(maxWidth, std::max(288, textBox.width() + 32));
  const int height = std::max(48, textBox.height() + 28);
  setGeometry((area->width() - width) / 2, bottom - height, width, height);
}

void TransientNote::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 4, 4);
  painter.fillPath(shape, qColor(scheme_.inverseSurface));
  painter.setPen(qColor(scheme_.onInverseSurface));
  // These insets match place(), which adds 32 to the width and 28 to the height. Changing one
  // without the other would wrap or cut the text differently from how it was measured.
  painter.drawText(rect().adjusted(16, 14, -16, -14), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
}

}  // namespace photo_scaler
