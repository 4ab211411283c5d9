#pragma once
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <memory>

// Files dragged from a file manager, as the window system hands them over.
inline std::unique_ptr<QMimeData> filesDropped(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

// Drags the data over the window and lets go; true when the window took the drop.
inline bool dropOnto(QWidget* window, const QMimeData* data) {
  const QPoint middle = window->rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                        Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(middle, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  return drop.isAccepted();
}
