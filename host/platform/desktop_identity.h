#pragma once
#include <QIcon>
#include <QString>

// The program icon, drawn at 16 to 256 pixels, from the program's own resources.
QIcon programIcon();
// Gives every window the program icon and, with a desktop id, ties the windows to the
// desktop entry "<id>.desktop", so task bars and docks show that entry's name and icon.
void applyDesktopIdentity(const QString& desktopId);
