#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

#include "host/desktop/presentation.h"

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
