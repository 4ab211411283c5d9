#pragma once
#include <QIcon>
#include <QString>

// A program's icon by its icon-theme name ("morvell", "brannock-plus", "halberd"), drawn at
// 16 to 256 pixels, from the programs' own resources.
QIcon programIcon(const QString& iconName = QStringLiteral("morvell"));
// Gives every window the program's icon and, with a desktop id, ties the windows to the
// desktop entry "<id>.desktop", so task bars and docks show that entry's name and icon.
void applyDesktopIdentity(const QString& desktopId, const QString& iconName);
