/*
 * Builds the program icon from eight resource PNG sizes, such as :/icons/32x32/apps/morvell.png,
 * and sets it for all windows, with the desktop file name when one is given.
 */
#include "host/platform/desktop_identity.h"

#include <QGuiApplication>

QIcon programIcon(const QString& iconName) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/%2.png").arg(size).arg(iconName),
                 QSize(size, size));
  }
  return icon;
}

void applyDesktopIdentity(const QString& desktopId, const QString& iconName) {
  QGuiApplication::setWindowIcon(programIcon(iconName));
  if (!desktopId.isEmpty()) QGuiApplication::setDesktopFileName(desktopId);
}
