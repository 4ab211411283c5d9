#pragma once
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

// Blocking dialogs go through this record so tests can answer them without a person.
enum class MessageIcon { None, Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct Dialogs {
  // Returns the chosen path, or an empty text when cancelled. filter is in the
  // "Description|*.a;*.b" form (pairs separated by "|").
  std::function<QString(QWidget* parent, const QString& title, const QString& filter,
                        const QString& initialName)>
      openFile;
  std::function<MessageResult(QWidget* parent, const QString& text, const QString& title,
                              MessageIcon icon, MessageButtons buttons)>
      message;
  // Returns the typed text, or an empty text when cancelled.
  std::function<QString(QWidget* parent, const QString& prompt, const QString& title,
                        const QString& defaultText)>
      input;
};

// QFileDialog, QMessageBox and QInputDialog.
Dialogs qtDialogs();

// "Supported files (*.gg;*.sms;*.zip)|*.gg;*.sms;*.zip" becomes
// "Supported files (*.gg *.GG *.sms *.SMS *.zip *.ZIP)": filters joined by ";;", each
// extension also in upper case (names on disk are case-sensitive here), "*.*" as "*".
QString qtFileFilter(const QString& windowsFilter);

// A scripted stand-in: answers come from the queues in order and every request is recorded.
// An empty queue answers as a cancel would (empty text; Cancel, or No for Yes/No, Ok for Ok).
enum class DialogKind { OpenFile, Message, Input };

struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  QString title;
  QString text;         // message text or input prompt
  QString filter;       // open-file filter
  QString defaultText;  // input default or open-file initial name
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
};

struct ScriptedDialogs {
  std::deque<QString> fileAnswers;
  std::deque<MessageResult> messageAnswers;
  std::deque<QString> inputAnswers;
  std::vector<DialogRequest> asked;
};

// The returned record refers to script, which must outlive it.
Dialogs scriptedDialogs(ScriptedDialogs& script);
