#include "host/platform/desktop_identity.h"

#include <QGuiApplication>

QIcon programIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/apps/morvell.png").arg(size), QSize(size, size));
  }
  return icon;
}

void applyDesktopIdentity(const QString& desktopId) {
  QGuiApplication::setWindowIcon(programIcon());
  if (!desktopId.isEmpty()) QGuiApplication::setDesktopFileName(desktopId);
}
