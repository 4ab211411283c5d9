#pragma once
#include <QString>
#include <functional>

class QObject;

// Hands a web address (anything with a scheme such as https:) or a local file to xdg-open,
// which opens it in the desktop's program for it. Never blocks. `failed` is called with the
// reason when it could not be opened: at once for a missing file or a missing xdg-open,
// later (from the event loop) when xdg-open gives up. A program it starts may keep xdg-open
// waiting until the program ends; once the wait passes `openingTimeMs`, the target counts as
// opened and a later outcome is not reported. The watch belongs to `owner`.
void openDocument(const QString& pathOrUrl, QObject* owner,
                  std::function<void(const QString& reason)> failed, int openingTimeMs = 10000);
