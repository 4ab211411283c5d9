#pragma once
#include <QAction>
#include <QMenu>
#include <QString>

// An entry named after its control in the window design, running `command` when chosen.
template <typename Command>
QAction* addCommand(QMenu* menu, const QString& caption, const char* name, Command command,
                    bool checkable = false) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setCheckable(checkable);
  QObject::connect(action, &QAction::triggered, action, [command] { command(); });
  return action;
}
// A submenu whose menu and entry both carry the control's name.
QMenu* addSubmenu(QMenu* parent, const QString& caption, const char* name);
