/*
 * Supplies two Dialogs records. qtDialogs wraps QFileDialog, a centred QMessageBox and
 * QInputDialog. scriptedDialogs answers from the queues of a ScriptedDialogs and records each
 * request. Both fall back on escapeResult for a message without a chosen answer, and the Qt file
 * dialog gets its pipe-separated filter rewritten by qtFileFilter first.
 */
#include "host/platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
  }
  // Reached only for a value outside the enum, such as one cast from an integer.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// What closing the box without choosing means.
MessageResult escapeResult(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return MessageResult::Cancel;
  }
  return MessageResult::Cancel;
}

// exec returns the standard button pressed; any other value falls back to what escapeResult gives
// for these buttons.
MessageResult resultOf(int button, MessageButtons buttons) {
  switch (button) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    case QMessageBox::Cancel: return MessageResult::Cancel;
    default: return escapeResult(buttons);
  }
}

// Centred on its parent's window as it is now, or, while that is hidden (the main window
// during full screen), on the window in use. Qt's own placement uses the parent's last
// known place even when it is hidden.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // settles the box's size
    QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    if (!anchor || !anchor->isVisible()) anchor = QApplication::activeWindow();
    // With no visible window left, or when the box itself is the active window, Qt's own placement
    // stays.
    if (!anchor || anchor == this || !anchor->isVisible()) return;
    const QRect area = anchor->frameGeometry();
    const QRect own = frameGeometry();
    // Centre on centre: a 200-wide box over a window at left 100 and 800 wide goes to 100 + 400 -
    // 100 = 400.
    move(area.left() + area.width() / 2 - own.width() / 2,
         area.top() + area.height() / 2 - own.height() / 2);
  }
};

QString qtPattern(QString pattern) {
  pattern = pattern.trimmed();
  // The catch-all "*.*" is written as Qt's "*"; other patterns pass through trimmed.
  if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
  return pattern;
}

}  // namespace

QString qtFileFilter(const QString& windowsFilter) {
  const QStringList parts = windowsFilter.split('|');
  QStringList filters;
  // Walks description and pattern-list pairs; a trailing description without a pattern list is
  // dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // Qt reads the patterns from the description's trailing parentheses, so they are
    // rewritten there in its space-separated form.
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // "Supported files (*.gg;*.sms)" loses " (*.gg;*.sms)", so only the rewritten list follows the
    // name.
    description.remove(trailingList);
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      QString pattern = qtPattern(raw);
      // Empty items and repeats are skipped. The upper-case form is added only when it differs, so
      // "*" and "*.GG" appear once.
      if (pattern.isEmpty() || patterns.contains(pattern)) continue;
      patterns << pattern;
      QString upper = pattern.toUpper();
      if (upper != pattern && !patterns.contains(upper)) patterns << upper;
    }
    // A filter left with no patterns is dropped altogether, and an empty description becomes
    // "Files".
    if (patterns.isEmpty()) continue;
    if (description.isEmpty()) description = QStringLiteral("Files");
    filters << description + QStringLiteral(" (") + patterns.join(' ') + ')';
  }
  return filters.join(QStringLiteral(";;"));
}

Dialogs qtDialogs() {
  Dialogs dialogs;
  dialogs.openFile = [](QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialName) {
    // initialName is passed as the dialog's starting directory or file.
    return QFileDialog::getOpenFileName(parent, title, initialName, qtFileFilter(filter));
  };
  dialogs.message = [](QWidget* parent, const QString& text, const QString& title, MessageIcon icon,
                       MessageButtons buttons) {
    CentredMessageBox box(qtIcon(icon), title, text, qtButtons(buttons), parent);
    // The box lives on the stack; exec blocks until it is closed.
    return resultOf(box.exec(), buttons);
  };
  dialogs.input = [](QWidget* parent, const QString& prompt, const QString& title,
                     const QString& defaultText) {
    bool ok = false;
    QString text =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // A cancelled input returns an empty text even if the field held text, so the caller sees
    // cancel and an empty entry alike.
    return ok ? text : QString();
  };
  return dialogs;
}

Dialogs scriptedDialogs(ScriptedDialogs& script) {
  Dialogs dialogs;
  // Each lambda captures script by reference, so answers are taken from the caller's own queues.
  dialogs.openFile = [&script](QWidget*, const QString& title, const QString& filter,
                               const QString& initialName) {
    DialogRequest request;
    request.kind = DialogKind::OpenFile;
    request.title = title;
    request.filter = filter;
    request.defaultText = initialName;
    // Recorded before answering, so asked also lists requests that found no answer left.
    script.asked.push_back(request);
    if (script.fileAnswers.empty()) return QString();
    QString answer = script.fileAnswers.front();
    script.fileAnswers.pop_front();
    return answer;
  };
  dialogs.message = [&script](QWidget*, const QString& text, const QString& title, MessageIcon icon,
                              MessageButtons buttons) {
    DialogRequest request;
    request.kind = DialogKind::Message;
    request.title = title;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    script.asked.push_back(request);
    if (script.messageAnswers.empty()) return escapeResult(buttons);
    MessageResult answer = script.messageAnswers.front();
    script.messageAnswers.pop_front();
    return answer;
  };
  dialogs.input = [&script](QWidget*, const QString& prompt, const QString& title,
                            const QString& defaultText) {
    DialogRequest request;
    request.kind = DialogKind::Input;
    request.title = title;
    request.text = prompt;
    request.defaultText = defaultText;
    script.asked.push_back(request);
    if (script.inputAnswers.empty()) return QString();
    QString answer = script.inputAnswers.front();
    script.inputAnswers.pop_front();
    return answer;
  };
  return dialogs;
}
