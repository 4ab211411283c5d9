#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "host/desktop/presentation.h"
#include "host/desktop/x11_picture.h"

namespace {

// A picture whose every pixel differs from its neighbours, as the console draws it
// (0x00RRGGBB, no alpha).
QImage consolePicture() {
  QImage picture(256, 192, QImage::Format_RGB32);
  for (int y = 0; y < 192; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < 256; ++x) row[x] = static_cast<uint32_t>(y * 256 + x) * 0x9E37u & 0xFFFFFFu;
  }
  return picture;
}

uint32_t sourceUnderCentre(const QImage& picture, int x, int y, int width, int height) {
  const int sx = static_cast<int>((2LL * x + 1) * picture.width() / (2LL * width));
  const int sy = static_cast<int>((2LL * y + 1) * picture.height() / (2LL * height));
  return picture.pixel(sx, sy) | 0xFF000000u;
}

}  // namespace

TEST(Presentation, ScalingTakesThePixelUnderEachCentre) {
  const QImage picture = consolePicture();
  const struct {
    int width, height;
  } sizes[] = {{256, 192}, {512, 384}, {768, 576}, {1024, 768}, {1280, 960},  // whole zooms
               {300, 200}, {700, 500}, {100, 80},  {257, 193}};               // dragged sizes
  for (const auto& size : sizes) {
    // Rows further apart than the width, as in a window's backing store.
    const int stride = size.width + 7;
    std::vector<uint32_t> target(static_cast<size_t>(stride) * size.height, 0x12345678u);
    scaleNearest(reinterpret_cast<const uint32_t*>(picture.constBits()), 256, 192, 256,
                 target.data(), size.width, size.height, stride);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        wrong += target[size_t(y) * stride + x] !=
                 sourceUnderCentre(picture, x, y, size.width, size.height);
      }
      wrong += target[size_t(y) * stride + size.width] != 0x12345678u;  // beyond: untouched
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
  }
}

TEST(Presentation, PaintedPictureIsThePaintersNearestZoomWhetherStraightOrThroughAnImage) {
  const QImage picture = consolePicture();
  for (const int zoom : {1, 2, 3, 4}) {
    const QRect area(10, 6, 256 * zoom, 192 * zoom);
    const QSize canvas(area.right() + 20, area.bottom() + 20);
    // What the painter's own scaling, nearest-neighbour, puts down.
    QImage expected(canvas, QImage::Format_RGB32);
    expected.fill(Qt::gray);
    QPainter(&expected).drawImage(area, picture);

    QImage straight(canvas, QImage::Format_RGB32);
    straight.fill(Qt::gray);
    QImage kept;
    {
      QPainter painter(&straight);
      paintScaledPicture(painter, area, picture, kept);
    }
    EXPECT_EQ(straight, expected) << "zoom " << zoom;
    EXPECT_TRUE(kept.isNull()) << "scaled straight into the image";

    // A clip sends the picture through the kept image; the clip is honoured.
    QImage clipped(canvas, QImage::Format_RGB32);
    clipped.fill(Qt::gray);
    {
      QPainter painter(&clipped);
      painter.setClipRect(QRect(0, 0, canvas.width() / 2, canvas.height()));
      paintScaledPicture(painter, area, picture, kept);
    }
    EXPECT_EQ(kept.size(), area.size());
    EXPECT_EQ(clipped.copy(0, 0, canvas.width() / 2, canvas.height()),
              expected.copy(0, 0, canvas.width() / 2, canvas.height()));
    EXPECT_EQ(clipped.pixel(canvas.width() - 1, canvas.height() - 1), QColor(Qt::gray).rgb());
    EXPECT_EQ(clipped.pixel(canvas.width() / 2 + 1, area.top() + 1), QColor(Qt::gray).rgb());
  }
}

// The picture zoomed by the X server: what shows in the window is the same nearest zoom,
// every pixel. Skipped off X11 (the ctest desktop_x11_picture runs it under Xvfb).
TEST(DesktopX11Picture, ServerZoomRepeatsEveryPixelExactly) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X11";
  X11Picture x11;
  ASSERT_TRUE(startX11Picture(x11)) << "no RENDER on this X server";
  QWidget window;
  window.setGeometry(0, 0, 1060, 800);
  window.show();
  waitUntilExposed(&window);
  const QImage picture = consolePicture();
  const auto* pixels = reinterpret_cast<const uint32_t*>(picture.constBits());
  // Twice round: the second time each zoom is drawn from the other shared copy.
  for (int round = 0; round < 2; ++round) {
    for (const int zoom : {1, 2, 3, 4}) {
      const QRect area(13, 7, 256 * zoom, 192 * zoom);
      ASSERT_TRUE(drawX11Picture(x11, static_cast<uint32_t>(window.winId()), area.x(), area.y(),
                                 zoom, pixels, 256));
      const QImage shown =
          window.screen()
              ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
              .toImage()
              .convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown.size(), area.size());
      int wrong = 0;
      for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
          wrong += (shown.pixel(x, y) | 0xFF000000u) !=
                   sourceUnderCentre(picture, x, y, area.width(), area.height());
        }
      }
      EXPECT_EQ(wrong, 0) << "zoom " << zoom << ", round " << round;
    }
  }
  // Zooms the server cannot do exactly are left to the caller.
  EXPECT_FALSE(drawX11Picture(x11, static_cast<uint32_t>(window.winId()), 0, 0, 9, pixels, 256));
  stopX11Picture(x11);
}
