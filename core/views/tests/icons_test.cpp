/*
 * Compares the icons the views draw with the rendered pictures in the resources, pixel by pixel.
 * Shape and colour are judged apart: the helpers reduce a picture to its alpha channel for the
 * shape, and expectTinted checks the colour where the symbol is dense enough. Where no rendering
 * of the exact size exists, the tests compare the share of covered area instead, since scaled
 * edges differ from pixel to pixel.
 */
#include "icons.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace mornel {
namespace {

// The three channels differ widely (26, 115, 232), so a swapped channel fails the colour check.
const QColor kColor(0x1a, 0x73, 0xe8);

// The coverage of each pixel, which is all of the symbol the colour leaves.
QImage alphaOf(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_Alpha8);
}

// The share of the picture the symbol covers.
double inkOf(const QImage& image) {
  // The sum is divided by the pixel count, so pictures of different sizes compare: 144 opaque
  // pixels in a 24x24 picture give 144 / 576 = 0.25.
  const QImage alpha = alphaOf(image);
  double sum = 0;
  for (int y = 0; y < alpha.height(); ++y) {
    for (int x = 0; x < alpha.width(); ++x) sum += alpha.pixelColor(x, y).alphaF();
  }
  return sum / (alpha.width() * alpha.height());
}

// The pixels the symbol covers are in the colour (a faint edge pixel holds it only roughly once
// premultiplied); the pixels it misses are clear.
void expectTinted(const QImage& image, const QColor& color) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  int covered = 0;
  int clear = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      const QColor pixel = pixels.pixelColor(x, y);
      // Pixels with an alpha from 1 to 127 count as neither covered nor clear. The allowed
      // difference is the sum over the channels: (27, 114, 232) is off by 1 + 1 + 0 = 2 and
      // passes.
      if (pixel.alpha() >= 128) {
        ++covered;
        EXPECT_LE(std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                      std::abs(pixel.blue() - color.blue()),
                  3)
            << x << "," << y;
      }
      if (pixel.alpha() == 0) ++clear;
    }
  }
  // Both counts must be above zero, or a blank picture or a solid square would pass.
  EXPECT_GT(covered, 0);
  EXPECT_GT(clear, 0);
}

// Each symbol with its file and the logical sizes the views draw it at.
struct Symbol {
  MornelIcon icon;
  const char* file;
  std::vector<int> sizes;
};

const Symbol kSymbols[] = {
    {MornelIcon::lightMode, "light_mode", {24}},
    {MornelIcon::darkMode, "dark_mode", {24}},
    {MornelIcon::brightnessAuto, "brightness_auto", {24}},
    {MornelIcon::language, "language", {24}},
    {MornelIcon::moreVert, "more_vert", {24}},
    {MornelIcon::mail, "mail", {13}},
    {MornelIcon::addPhoto, "add_photo_alternate", {18}},
    {MornelIcon::clearAll, "clear_all", {18}},
    {MornelIcon::photoSizeSelect, "photo_size_select_large", {18, 56}},
    {MornelIcon::image, "image", {24}},
    {MornelIcon::checkCircle, "check_circle", {24}},
    {MornelIcon::error, "error", {24}},
    {MornelIcon::errorOutline, "error_outline", {24}},
};

TEST(IconsTest, EverySymbolIsItsOwnRenderingInTheColourAtEverySizeTheViewsDrawIt) {
  for (const Symbol& symbol : kSymbols) {
    for (const int size : symbol.sizes) {
      for (const int ratio : {1, 2, 3}) {
        SCOPED_TRACE(std::string(symbol.file) + " at " + std::to_string(size) + " x" + std::to_string(ratio));
        const QPixmap pixmap = mornelPixmap(symbol.icon, kColor, size, ratio);
        EXPECT_EQ(pixmap.size(), QSize(size, size) * ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        // The file name carries device pixels, not the logical size: 24 at ratio 2 is looked up as
        // "light_mode-48.png".
        const QImage rendering(QStringLiteral(":/mornel/icons/%1-%2.png").arg(symbol.file).arg(size * ratio));
        ASSERT_FALSE(rendering.isNull());
        EXPECT_EQ(alphaOf(pixmap.toImage()), alphaOf(rendering));
        expectTinted(pixmap.toImage(), kColor);
      }
    }
  }
}

TEST(IconsTest, ASizeWithoutItsRenderingIsScaledFromTheNearest) {
  const QImage exact = mornelPixmap(MornelIcon::checkCircle, kColor, 24).toImage();
  // 150 % and 125 % screens, one smaller than any rendering, one larger.
  for (const int pixels : {36, 30, 16, 100}) {
    SCOPED_TRACE(pixels);
    const QImage scaled = mornelIcon(MornelIcon::checkCircle, kColor).pixmap(QSize(pixels, pixels)).toImage();
    EXPECT_EQ(scaled.size(), QSize(pixels, pixels));
    expectTinted(scaled, kColor);
    // Covered share hardly depends on size, so a symbol that was cropped or left unscaled in its
    // box would fall outside the tolerance.
    EXPECT_NEAR(inkOf(scaled), inkOf(exact), 0.03);
  }
}

TEST(IconsTest, ADisabledSymbolIsFaded) {
  int strongest = 0;
  const QImage disabled = mornelIcon(MornelIcon::image, kColor)
                              .pixmap(QSize(24, 24), QIcon::Disabled)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < disabled.height(); ++y) {
    for (int x = 0; x < disabled.width(); ++x)
      strongest = std::max(strongest, disabled.pixelColor(x, y).alpha());
  }
  // The strongest pixel stands for the fully covered ones: 0.38 * 255 is 96.9, so an alpha of 96
  // or 97 passes.
  EXPECT_NEAR(strongest, 0.38 * 255, 1);
}

TEST(IconsTest, PaintingDrawsAtTheDevicesResolutionAndCentresInABoxOfAnotherShape) {
  const QIcon icon = mornelIcon(MornelIcon::image, kColor);
  // The canvas has 48x48 device pixels but is painted in 24x24 logical units, so the match below
  // shows that the finer rendering was used.
  QImage canvas(QSize(24, 24) * 2, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(2);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  icon.paint(&painter, QRect(0, 0, 24, 24));
  painter.end();
  EXPECT_EQ(alphaOf(canvas), alphaOf(mornelPixmap(MornelIcon::image, kColor, 24, 2).toImage()));

  const QImage wide = icon.pixmap(QSize(40, 24)).toImage();
  EXPECT_EQ(wide.size(), QSize(40, 24));
  // The box is 16 pixels wider than the symbol, which leaves 8 on each side; the symbol starts at
  // column 8 and the margin before it stays empty.
  EXPECT_EQ(alphaOf(wide.copy(8, 0, 24, 24)), alphaOf(mornelPixmap(MornelIcon::image, kColor, 24).toImage()));
  EXPECT_EQ(inkOf(wide.copy(0, 0, 8, 24)), 0);
}

}  // namespace
}  // namespace mornel
