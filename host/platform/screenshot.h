#pragma once
#include <QString>

class QWidget;

// folder/"<gameName> (<n>).bmp" with n counted from 0; folder may or may not end in '/'.
QString screenshotFileName(const QString& folder, const QString& gameName, int number);
// The first name whose file does not exist yet.
QString nextScreenshotPath(const QString& folder, const QString& gameName);

// Saves the widget as it is displayed (its current size, repainted) as a 24-bit BMP.
// Returns false and leaves no file when the capture or the save fails.
bool saveWidgetScreenshot(QWidget* widget, const QString& path);
