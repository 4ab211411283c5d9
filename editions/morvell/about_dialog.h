#pragma once
#include <QDialog>

#include "editions/morvell/morvell_program.h"

class QPlainTextEdit;
class QPushButton;

// frmAbout: the banner, version and build date; "More" opens the description below, which
// ends with the folder that holds the program's save states, screenshots and other files.
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  AboutDialog(const MorvellRelease& release, const QString& filesFolder, QWidget* parent = nullptr);
  QPushButton* moreButton() const { return more_; }
  QPlainTextEdit* description() const { return text1_; }

 private:
  void showMore();

  QPushButton* more_;
  QPlainTextEdit* text1_;
};
