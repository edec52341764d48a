// The emblem's one drawing: the window icon at 16 x 16 and the desktop entry's icon files at
// larger sizes are the same red disc on a transparent square.
#include "app/qt/qt_emblem.h"

#include <gtest/gtest.h>

#include <QIcon>

#include "app/qt/qt_main_window.h"

namespace velthorn {
namespace {

// The share of the square the disc covers, weighted by opacity.
double Coverage(const QImage& image) {
  double alpha = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) alpha += qAlpha(image.pixel(x, y)) / 255.0;
  }
  return alpha / (image.width() * image.height());
}

TEST(EmblemImage, IsTheSameDiscAtEverySize) {
  // The disc of diameter 14 with a rim of 1 on the 16 x 16 grid: pi * 7.5^2 / 256.
  const double expectedCoverage = 3.14159265 * 7.5 * 7.5 / 256;
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage image = EmblemImage(size);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
    const QColor centre = image.pixelColor(size / 2, size / 2);
    EXPECT_EQ(centre.alpha(), 255);
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 120);
    // The rim is darker than the disc inside it.
    EXPECT_LT(image.pixelColor(size / 2, size / 16).red(), centre.red());
    EXPECT_NEAR(Coverage(image), expectedCoverage, 0.04);
  }
}

TEST(EmblemIcon, IsTheSixteenPixelImage) {
  const QImage fromIcon = EmblemIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(fromIcon, EmblemImage(16).convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
}  // namespace velthorn
