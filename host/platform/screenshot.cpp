#include "host/platform/screenshot.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "host/platform/program_folder.h"

QString screenshotFileName(const QString& folder, const QString& gameName, int number) {
  QString prefix = folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
  return prefix + gameName + QStringLiteral(" (") + QString::number(number) +
         QStringLiteral(").bmp");
}

QString nextScreenshotPath(const QString& folder, const QString& gameName) {
  int number = 0;
  while (fileExists(screenshotFileName(folder, gameName, number))) ++number;
  return screenshotFileName(folder, gameName, number);
}

bool saveWidgetScreenshot(QWidget* widget, const QString& path) {
  if (!widget || path.isEmpty()) return false;
  QImage image = widget->grab().toImage();
  if (image.isNull()) return false;
  // The window system's pixel format may carry alpha; a bitmap file has 24-bit colour.
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.save(path, "BMP")) return true;
  QFile::remove(path);
  return false;
}
