#include "icons.h"

#include <QDir>
#include <QIconEngine>
#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

namespace mornel {
namespace {

struct IconFile {
  MornelIcon icon;
  const char* name;
};

constexpr std::array<IconFile, 13> kIconFiles = {{
    {MornelIcon::lightMode, "light_mode"},
    {MornelIcon::darkMode, "dark_mode"},
    {MornelIcon::brightnessAuto, "brightness_auto"},
    {MornelIcon::language, "language"},
    {MornelIcon::moreVert, "more_vert"},
    {MornelIcon::mail, "mail"},
    {MornelIcon::addPhoto, "add_photo_alternate"},
    {MornelIcon::clearAll, "clear_all"},
    {MornelIcon::photoSizeSelect, "photo_size_select_large"},
    {MornelIcon::image, "image"},
    {MornelIcon::checkCircle, "check_circle"},
    {MornelIcon::error, "error"},
    {MornelIcon::errorOutline, "error_outline"},
}};

// The symbol's renderings (scripts/icons.sh), smallest first; found by name, so that their sizes
// are listed in that script only.
std::vector<QImage> masksOf(MornelIcon icon) {
  QString name;
  for (const auto& file : kIconFiles) {
    if (file.icon == icon) name = QLatin1String(file.name);
  }
  const QDir folder(QStringLiteral(":/mornel/icons"));
  std::vector<QImage> masks;
  for (const QString& file : folder.entryList({name + QStringLiteral("-*.png")}, QDir::Files)) {
    masks.push_back(QImage(folder.filePath(file)).convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  std::sort(masks.begin(), masks.end(),
            [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
  return masks;
}

// The mask for a side of `pixels`: the rendering at that size, else the next larger shrunk, which
// keeps more of the shape than a smaller one grown; past the largest, the largest grown.
QImage maskFor(const std::vector<QImage>& masks, int pixels) {
  if (masks.empty()) return {};
  const auto larger = std::find_if(masks.begin(), masks.end(),
                                   [pixels](const QImage& mask) { return mask.width() >= pixels; });
  const QImage& source = larger != masks.end() ? *larger : masks.back();
  if (source.width() == pixels) return source;
  return source.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The masks are black on transparent: the colour takes the place of the black, the coverage stays.
QImage tinted(QImage mask, const QColor& color) {
  if (mask.isNull()) return mask;
  QPainter painter(&mask);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(mask.rect(), color);
  return mask;
}

class TintedMaskEngine final : public QIconEngine {
 public:
  TintedMaskEngine(std::vector<QImage> masks, QColor color)
      : masks_(std::move(masks)), color_(std::move(color)) {}

  // Qt asks in device pixels: a high-DPI screen's request is already multiplied by its ratio.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * 0.38f);
    // The symbol is square: a box of another shape gets it centred.
    const int side = std::min(size.width(), size.height());
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (side > 0) {
      QPainter(&pixmap).drawImage((size.width() - side) / 2, (size.height() - side) / 2,
                                  tinted(maskFor(masks_, side), color));
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device()->devicePixelRatioF();
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, picture);
  }

  QIconEngine* clone() const override { return new TintedMaskEngine(masks_, color_); }
  QString key() const override { return QStringLiteral("mornel-tinted-mask"); }

 private:
  std::vector<QImage> masks_;
  QColor color_;
};

}  // namespace

QIcon mornelIcon(MornelIcon icon, const QColor& color) {
  return QIcon(new TintedMaskEngine(masksOf(icon), color));
}

QPixmap mornelPixmap(MornelIcon icon, const QColor& color, int logicalSize, qreal devicePixelRatio) {
  return mornelIcon(icon, color).pixmap(QSize(logicalSize, logicalSize), devicePixelRatio);
}

}  // namespace mornel
