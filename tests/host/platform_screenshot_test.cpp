/*
 * Tests screenshot saving. nextScreenshotPath picks "<name> (N).bmp" with the lowest N not yet
 * used in the folder. saveWidgetScreenshot grabs a widget at its displayed size and writes a
 * 24-bit BMP, leaving no file when it fails.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

#include "host/platform/screenshot.h"

namespace {

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(Screenshot, NamesTakeTheFirstFreeNumber) {
  QTemporaryDir dir;
  QString folder = dir.path() + "/";
  EXPECT_EQ(nextScreenshotPath(folder, "Game"), folder + "Game (0).bmp");
  touch(folder + "Game (0).bmp");
  touch(folder + "Game (2).bmp");
  // Gaps are filled first: with 0 and 2 taken the next is 1, and once 1 is taken it jumps to 3.
  EXPECT_EQ(nextScreenshotPath(folder, "Game"), folder + "Game (1).bmp");
  touch(folder + "Game (1).bmp");
  EXPECT_EQ(nextScreenshotPath(folder, "Game"), folder + "Game (3).bmp");
  // Another game's numbers are its own; the folder may be given without its slash.
  EXPECT_EQ(nextScreenshotPath(dir.path(), "Game (0)"), folder + "Game (0) (0).bmp");
  // screenshotFileName builds the name for a given number without looking at what is in the
  // folder.
  EXPECT_EQ(screenshotFileName(dir.path(), "Puzzle", 12), folder + "Puzzle (12).bmp");
}

// A picture area as the program shows it: a 256 x 192 picture, left half blue-grey and
// right half orange, scaled to fill the widget.
void showPicture(QLabel& area, int zoom) {
  QPixmap picture(256, 192);
  picture.fill(QColor(0x20, 0x40, 0x60));
  QPainter painter(&picture);
  painter.fillRect(128, 0, 128, 192, QColor(0xF0, 0xA0, 0x10));
  painter.end();
  area.setPixmap(picture);
  area.setScaledContents(true);
  // With scaled contents the 256 x 192 picture is stretched to the zoomed widget size, so zoom 2
  // gives 512 x 384.
  area.resize(256 * zoom, 192 * zoom);
}

TEST(Screenshot, SavesTheWidgetAtItsDisplayedSizeAsA24BitBitmap) {
  QTemporaryDir dir;
  for (int zoom : {1, 2, 4}) {
    QLabel area;
    showPicture(area, zoom);

    QString path = nextScreenshotPath(dir.path(), "Game");
    ASSERT_TRUE(saveWidgetScreenshot(&area, path)) << zoom;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 54 bytes are the BMP file and info headers; the bits-per-pixel field sits at
    // offset 28.
    QByteArray header = file.read(54);
    EXPECT_EQ(header.left(2), "BM");
    EXPECT_EQ(uint8_t(header[28]), 24) << "bits per pixel";
    QImage image(path);
    ASSERT_EQ(image.size(), QSize(256 * zoom, 192 * zoom));
    // The alpha byte is masked off, leaving only the RGB value to compare.
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0x204060u);
    // Ten pixels in from the bottom-right corner lies inside the orange right half at every zoom.
    EXPECT_EQ(image.pixel(image.width() - 10, image.height() - 10) & 0xFFFFFF, 0xF0A010u);
  }
  // The three zooms took numbers 0, 1 and 2 in turn.
  EXPECT_TRUE(QFile::exists(dir.path() + "/Game (2).bmp"));
}

TEST(Screenshot, AFailedSaveLeavesNoFile) {
  QTemporaryDir dir;
  QLabel area;
  area.resize(256, 192);
  // The parent folder does not exist, so writing fails and no partial file may remain.
  QString path = dir.path() + "/missing folder/Game (0).bmp";
  EXPECT_FALSE(saveWidgetScreenshot(&area, path));
  EXPECT_FALSE(QFile::exists(path));
  // A null widget fails without writing anything.
  EXPECT_FALSE(saveWidgetScreenshot(nullptr, dir.path() + "/x.bmp"));
  EXPECT_FALSE(QFile::exists(dir.path() + "/x.bmp"));
}

}  // namespace
