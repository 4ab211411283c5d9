#include "host/platform/shell_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// xdg-open's exit statuses, as its manual gives them.
QString xdgOpenFailure(int status) {
  switch (status) {
    case 1: return QStringLiteral("xdg-open did not understand the request");
    case 2: return QStringLiteral("xdg-open could not find it");
    case 3: return QStringLiteral("no program to open it with was found");
    case 4: return QStringLiteral("the program chosen for it could not open it");
    default: return QStringLiteral("xdg-open ended with status %1").arg(status);
  }
}

}  // namespace

void openDocument(const QString& pathOrUrl, QObject* owner,
                  std::function<void(const QString& reason)> failed, int openingTimeMs) {
  auto fail = [&failed](const QString& reason) {
    if (failed) failed(reason);
  };
  // A scheme of two or more letters ("https:", "mailto:"); a lone letter would be a drive.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  const bool isAddress = scheme.match(pathOrUrl).hasMatch();
  QString target = pathOrUrl;
  if (!isAddress) {
    const QFileInfo file(pathOrUrl);
    if (pathOrUrl.isEmpty() || !file.exists()) return fail(QStringLiteral("it does not exist"));
    target = file.absoluteFilePath();
  } else if (!QUrl(pathOrUrl, QUrl::StrictMode).isValid()) {
    return fail(QStringLiteral("it is not a valid address"));
  }
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    return fail(
        QStringLiteral("xdg-open, which opens files and pages in their programs, is not "
                       "installed (Debian package xdg-utils)"));
  }

  // The process belongs to a watch whose connections go before its children do, so a
  // process ended by the owner's destruction reports nothing.
  auto* watch = new QObject(owner);
  auto* process = new QProcess(watch);
  // The program xdg-open starts may outlive this one: it must not write into our pipes.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  auto* opening = new QTimer(watch);
  opening->setSingleShot(true);
  QObject::connect(opening, &QTimer::timeout, watch, [process] {
    process->disconnect();  // opened; whatever comes later is the program's own business
  });
  QObject::connect(process, &QProcess::errorOccurred, watch,
                   [watch, process, failed](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     process->disconnect();
                     watch->deleteLater();
                     if (failed) failed(QStringLiteral("xdg-open could not be started"));
                   });
  QObject::connect(process, &QProcess::finished, watch,
                   [watch, process, failed](int status, QProcess::ExitStatus how) {
                     process->disconnect();
                     watch->deleteLater();
                     if (how == QProcess::NormalExit && status == 0) return;
                     if (!failed) return;
                     failed(how == QProcess::NormalExit
                                ? xdgOpenFailure(status)
                                : QStringLiteral("xdg-open stopped unexpectedly"));
                   });
  opening->start(openingTimeMs);
  process->start(opener, {target});
}
