/*
 * Adds a named submenu to a parent menu.
 */
#include "host/desktop/menu_entries.h"

QMenu* addSubmenu(QMenu* parent, const QString& caption, const char* name) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}
