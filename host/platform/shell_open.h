#pragma once
#include <QString>

// Opens a web address (anything with a scheme such as https:) or a local file in the desktop's
// default program. Never blocks; returns false when nothing could be asked to open it, and
// the caller says nothing about it.
bool openDocument(const QString& pathOrUrl);
