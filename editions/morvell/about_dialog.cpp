/*
 * Builds the non-modal About dialog by hand with fixed geometry: a banner cut from the idle
 * picture, a version label, a wrapped description line, and OK and More buttons, laid out top to
 * bottom by a running top offset. The read-only description text is placed below the visible area,
 * and the dialog is fixed at a height that hides it. showMore enlarges the fixed height to reveal
 * the text and disables More, so the text can only be opened once.
 */
#include "editions/morvell/about_dialog.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "host/desktop/main_window.h"

namespace {
constexpr int kMargin = 10;  // the banner's offset from the top, repeated below the text
// The dialog's fixed width; each child is placed within kWidth less two margins, which is 280
// pixels.
constexpr int kWidth = 300;
constexpr int kBannerHeight = 70;
constexpr int kGap = 6;
constexpr int kButtonWidth = 80;
}  // namespace

AboutDialog::AboutDialog(const MorvellRelease& release, const QString& filesFolder, QWidget* parent)
    : QDialog(parent), more_(new QPushButton("More", this)), text1_(new QPlainTextEdit(this)) {
  setObjectName("frmAbout");
  setWindowTitle("About");
  setModal(false);
  const int innerWidth = kWidth - 2 * kMargin;

  // Drawn at the screen's own resolution, so the banner stays crisp on HiDPI screens.
  const qreal ratio = devicePixelRatioF();
  // A 256x64 strip starting at row 8 of the idle picture is stretched to the banner box times the
  // pixel ratio; at ratio 2 that is 560x140 device pixels shown in a 280x70 area.
  QPixmap picture =
      QPixmap::fromImage(makeIdlePicture()
                             .copy(0, 8, 256, 64)
                             .scaled(QSize(innerWidth, kBannerHeight) * ratio,
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  picture.setDevicePixelRatio(ratio);
  auto* banner = new QLabel(this);
  banner->setPixmap(picture);
  banner->setGeometry(kMargin, kMargin, innerWidth, kBannerHeight);

  // The labels are as tall as their text needs in the font the desktop gives them.
  auto* label1 = new QLabel(this);
  label1->setObjectName("Label1");
  label1->setText(
      QStringLiteral("Version: %1\nBuild Date: %2").arg(release.edition.versionText, __DATE__));
  // 8 pixels separate the banner from the first label.
  int top = kMargin + kBannerHeight + 8;
  label1->setGeometry(kMargin, top, innerWidth, label1->sizeHint().height());
  top += label1->height() + kGap / 2;

  auto* label2 = new QLabel(this);
  label2->setObjectName("Label2");
  label2->setText("A Mark III, Master System and Game Gear emulator.");
  label2->setWordWrap(true);
  // heightForWidth gives the wrapped text's height at the fixed width, so a longer line makes the
  // label taller instead of being clipped.
  label2->setGeometry(kMargin, top, innerWidth, label2->heightForWidth(innerWidth));
  top += label2->height() + kGap;

  auto* ok = new QPushButton("OK", this);
  // Buttons are at least 26 pixels tall, and taller when the style's size hint asks for more.
  const int buttonHeight = std::max(26, ok->sizeHint().height());
  // Both buttons are right-aligned with kGap between them: OK starts at 300 - 10 - 160 - 6 = 124,
  // and More at 300 - 10 - 80 = 210.
  ok->setGeometry(kWidth - kMargin - 2 * kButtonWidth - kGap, top, kButtonWidth, buttonHeight);
  more_->setGeometry(kWidth - kMargin - kButtonWidth, top, kButtonWidth, buttonHeight);
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  connect(more_, &QPushButton::clicked, this, &AboutDialog::showMore);
  ok->setDefault(true);
  // The height ending one margin below the buttons; text1_ starts below it and stays out of view
  // until showMore.
  const int closedHeight = top + buttonHeight + kMargin;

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
  text1_->setGeometry(kMargin, closedHeight + kMargin, innerWidth, 130);
  setFixedSize(kWidth, closedHeight);
}

void AboutDialog::showMore() {
  more_->setEnabled(false);
  // geometry().bottom() is the last pixel row of the text, hence the + 1, followed by one margin
  // below it.
  setFixedSize(kWidth, text1_->geometry().bottom() + 1 + kMargin);
}
