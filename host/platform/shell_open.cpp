#include "host/platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

bool openDocument(const QString& pathOrUrl) {
  if (pathOrUrl.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return false;
  // A scheme of two or more letters ("https:", "mailto:"); a lone letter would be a drive.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  QUrl url = scheme.match(pathOrUrl).hasMatch()
                 ? QUrl(pathOrUrl, QUrl::TolerantMode)
                 : QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}
