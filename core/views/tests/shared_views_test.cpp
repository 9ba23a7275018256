/*
 * Checks the section header, the logo and the empty state by what they show: texts, fonts, sizes
 * and single pixels. Each test calls start() first and then builds the widgets itself, comparing
 * them with the colour roles of MornelTheme. Where a size or title changes, events are processed
 * before the result is read.
 */
#include "shared_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "mornel_app_test.h"
#include "qt_theme.h"
#include "ui/active_theme.h"
#include "ui/theme.h"

namespace mornel {
namespace {

using SharedViewsTest = views_testing::MornelAppTest;

TEST_F(SharedViewsTest, SectionHeaderUpperCasesAndCutsItsTitleWhileTheTrailingControlKeepsItsSize) {
  start();
  auto* trailing = new QToolButton;
  trailing->setFixedSize(80, 32);
  MornelSectionHeader header(QStringLiteral("Images"), trailing);
  header.resize(400, 40);
  header.show();
  QApplication::processEvents();
  EXPECT_EQ(header.title(), "Images");
  EXPECT_EQ(header.shownText(), "IMAGES");
  // The medium label style, bold, spaced by 0.8 and in primary, also after the style sheet's polish.
  const auto* label = header.findChild<ElidedLabel*>();
  EXPECT_EQ(label->font().pixelSize(), 12);
  EXPECT_EQ(label->font().weight(), QFont::Bold);
  // 0.8 * 64 is 51.2, so it is held as 51/64 = 0.797; the tolerance of one step covers that
  // rounding.
  EXPECT_NEAR(label->font().letterSpacing(), 0.8, 1.0 / 64);  // kept in 1/64 px
  EXPECT_EQ(label->palette().color(QPalette::WindowText), qColor(MornelTheme::light().primary));

  header.setTitle(QStringLiteral("A title much too long for the narrow panel it sits in"));
  header.resize(160, 40);
  QApplication::processEvents();
  // U+2026 is the ellipsis that marks a cut title.
  EXPECT_TRUE(header.shownText().endsWith(QChar(0x2026))) << header.shownText().toStdString();
  EXPECT_TRUE(header.shownText().startsWith("A TITLE"));
  EXPECT_EQ(trailing->size(), QSize(80, 32));
}

TEST_F(SharedViewsTest, LogoKeepsItsProportionsAtAnySize) {
  start();
  for (const int size : {26, 40}) {
    MornelLogo logo(root(), size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the widget's background out, so pixels
    // outside the rounded shape stay transparent and the alpha checks below can tell them apart.
    logo.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.size(), QSize(size, size));
    // The corner radius is 0.28 of the size: the corner pixel is outside, the middle of an edge inside.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size;
    // At size 26 the radius is about 7.3, so x = 13 lies on the straight part of the top edge.
    EXPECT_EQ(image.pixelColor(size / 2, 0).alpha(), 255) << size;
    EXPECT_EQ(image.pixelColor(1, size / 2).alpha(), 255) << size;
  }
}

TEST_F(SharedViewsTest, LogoAndEmptyStateFollowTheTheme) {
  start();
  MornelLogo logo(root(), 26);
  MornelEmptyState empty(root(), MornelIcon::photoSizeSelect);
  empty.setTexts(QStringLiteral("No images yet"), QStringLiteral("Add images to resize them."));
  empty.resize(400, 300);
  for (const auto& [brightness, scheme] :
       {std::pair{Brightness::light, MornelTheme::light()}, std::pair{Brightness::dark, MornelTheme::dark()}}) {
    setSystemBrightness(brightness);
    // The gradient starts at primary in the top-left corner.
    const QColor corner = logo.grab().toImage().pixelColor(3, 3);
    const QColor primary = qColor(scheme.primary);
    // The sample at (3, 3) lies inside the rounded corner but a little way along the gradient, so
    // the three channel differences may add up to 24 rather than having to be zero.
    EXPECT_LE(std::abs(corner.red() - primary.red()) + std::abs(corner.green() - primary.green()) +
                  std::abs(corner.blue() - primary.blue()),
              24);
    // The icon is 56 px in the outline role.
    const auto* icon = empty.findChildren<QLabel*>().front();
    const QImage picture = icon->pixmap().toImage();
    EXPECT_EQ(picture.size(), QSize(56, 56));
    bool outlineFound = false;
    for (int y = 0; y < picture.height() && !outlineFound; ++y) {
      for (int x = 0; x < picture.width() && !outlineFound; ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        // Pixels on the icon's edges are blended with transparency, so only a fully opaque one can
        // match the role exactly; a single match ends both loops.
        outlineFound = pixel.alpha() == 255 && pixel.rgb() == qColor(scheme.outline).rgb();
      }
    }
    EXPECT_TRUE(outlineFound);
  }
}

}  // namespace
}  // namespace mornel
