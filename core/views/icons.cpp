#include "icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <memory>

namespace mornel {
namespace {

struct IconFile {
  MornelIcon icon;
  const char* path;
};

constexpr std::array<IconFile, 13> kIconFiles = {{
    {MornelIcon::lightMode, ":/mornel/icons/light_mode.svg"},
    {MornelIcon::darkMode, ":/mornel/icons/dark_mode.svg"},
    {MornelIcon::brightnessAuto, ":/mornel/icons/brightness_auto.svg"},
    {MornelIcon::language, ":/mornel/icons/language.svg"},
    {MornelIcon::moreVert, ":/mornel/icons/more_vert.svg"},
    {MornelIcon::mail, ":/mornel/icons/mail.svg"},
    {MornelIcon::addPhoto, ":/mornel/icons/add_photo_alternate.svg"},
    {MornelIcon::clearAll, ":/mornel/icons/clear_all.svg"},
    {MornelIcon::photoSizeSelect, ":/mornel/icons/photo_size_select_large.svg"},
    {MornelIcon::image, ":/mornel/icons/image.svg"},
    {MornelIcon::checkCircle, ":/mornel/icons/check_circle.svg"},
    {MornelIcon::error, ":/mornel/icons/error.svg"},
    {MornelIcon::errorOutline, ":/mornel/icons/error_outline.svg"},
}};

QString pathOf(MornelIcon icon) {
  for (const auto& file : kIconFiles) {
    if (file.icon == icon) return QString::fromLatin1(file.path);
  }
  return {};
}

// Paints the symbol's shape, then fills that shape with the colour.
void paintTinted(QSvgRenderer& renderer, QPainter& painter, const QRect& rect, const QColor& color) {
  QImage mask(rect.size() * painter.device()->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(painter.device()->devicePixelRatioF());
  mask.fill(Qt::transparent);
  {
    QPainter maskPainter(&mask);
    renderer.render(&maskPainter, QRectF(QPointF(0, 0), rect.size()));
    maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    maskPainter.fillRect(QRectF(QPointF(0, 0), rect.size()), color);
  }
  painter.drawImage(rect.topLeft(), mask);
}

class TintedSvgEngine final : public QIconEngine {
 public:
  TintedSvgEngine(MornelIcon icon, QColor color)
      : icon_(icon), color_(std::move(color)), renderer_(std::make_shared<QSvgRenderer>(pathOf(icon))) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.38f);
    paintTinted(*renderer_, *painter, rect, color);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new TintedSvgEngine(icon_, color_); }
  QString key() const override { return QStringLiteral("mornel-tinted-svg"); }

 private:
  MornelIcon icon_;
  QColor color_;
  std::shared_ptr<QSvgRenderer> renderer_;
};

}  // namespace

QIcon mornelIcon(MornelIcon icon, const QColor& color) { return QIcon(new TintedSvgEngine(icon, color)); }

QPixmap mornelPixmap(MornelIcon icon, const QColor& color, int logicalSize, qreal devicePixelRatio) {
  return mornelIcon(icon, color).pixmap(QSize(logicalSize, logicalSize), devicePixelRatio);
}

}  // namespace mornel
