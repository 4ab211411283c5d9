/*
 * Builds a fixed-size, non-modal About dialog: a banner cut from the idle picture, version and
 * build-date text, a one-line description, and OK and More buttons. A longer text, ending with the
 * folder where save states and other files are kept, is placed just below the closed height, so it
 * starts outside the window. More grows the window to show that text and then disables itself, so
 * it works only once.
 */
#include "host/desktop/about_dialog.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "host/desktop/main_window.h"

namespace {
constexpr int kMargin = 10;  // the banner's offset from the top, repeated below the text
constexpr int kWidth = 300;
constexpr int kClosedHeight = 186;
}  // namespace

AboutDialog::AboutDialog(const DesktopEdition& edition, const QString& filesFolder, QWidget* parent)
    : QDialog(parent), more_(new QPushButton("More", this)), text1_(new QPlainTextEdit(this)) {
  setObjectName("frmAbout");
  setWindowTitle("About");
  setModal(false);

  auto* banner = new QLabel(this);
  // Takes a 256x64 strip from row 8 of the idle picture and stretches it to 280x70, ignoring its
  // aspect ratio.
  banner->setPixmap(QPixmap::fromImage(
      makeIdlePicture()
          .copy(0, 8, 256, 64)
          .scaled(kWidth - 2 * kMargin, 70, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  banner->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, 70);

  auto* label1 = new QLabel(this);
  label1->setObjectName("Label1");
  label1->setText(QStringLiteral("Version: %1\nBuild Date: %2").arg(edition.versionText, __DATE__));
  label1->setGeometry(kMargin, 88, kWidth - 2 * kMargin, 34);

  auto* label2 = new QLabel(this);
  label2->setText("A Mark III, Master System and Game Gear emulator.");
  label2->setWordWrap(true);
  label2->setGeometry(kMargin, 124, kWidth - 2 * kMargin, 20);

  auto* ok = new QPushButton("OK", this);
  // OK sits one button width plus 6 pixels left of More: x = 300 - 10 - 160 - 6 = 124, with More
  // at 210.
  ok->setGeometry(kWidth - kMargin - 2 * 80 - 6, 150, 80, 26);
  more_->setGeometry(kWidth - kMargin - 80, 150, 80, 26);
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  connect(more_, &QPushButton::clicked, this, &AboutDialog::showMore);
  ok->setDefault(true);

  text1_->setObjectName("Text1");
  text1_->setReadOnly(true);
  text1_->setPlainText(
      "Morvell runs the games of three related 8-bit consoles: the Z80 processor, the video "
      "display processor with its background, sprites and scrolling, and the four-channel "
      "sound generator, in step with real time.\n\n"
      "Besides playing, it takes screenshots, controls the speed, switches the picture's "
      "layers, maps the keyboard and two joysticks onto the pads, and remembers recent "
      "games.\n\nWritten by the Morvell team.\n\n"
      "Save states, movies, rewinds, cheat lists and screenshots are kept in:\n" +
      QDir::toNativeSeparators(filesFolder));
  // y = 186 + 10 = 196, one margin below the closed height, hidden until showMore.
  text1_->setGeometry(kMargin, kClosedHeight + kMargin, kWidth - 2 * kMargin, 130);
  setFixedSize(kWidth, kClosedHeight);
}

void AboutDialog::showMore() {
  more_->setEnabled(false);
  // The text's bottom is 196 + 130 - 1 = 325, so the height becomes 325 + 1 + 10 = 336, leaving
  // one margin below the text.
  setFixedSize(kWidth, text1_->geometry().bottom() + 1 + kMargin);
}
