#include "host/platform/screenshot.h"

#include <QFile>
#include <QImage>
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
  // Drawn afresh at the widget's logical size, whatever the screen's pixel ratio: a
  // screenshot of a zoom-2 window is 512 x 384 on any screen.
  if (widget->width() <= 0 || widget->height() <= 0) return false;
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  widget->render(&image);
  if (image.save(path, "BMP")) return true;
  QFile::remove(path);
  return false;
}
