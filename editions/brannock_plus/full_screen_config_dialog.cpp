/*
 * Shows a modeless dialog for a BrannockSettings' full-screen size and its two full-screen
 * switches, and writes the widgets back into that struct only when the dialog closes; a call while
 * it is open returns the open one.
 */
#include "editions/brannock_plus/full_screen_config_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "editions/brannock_plus/brannock_settings.h"
#include "host/platform/modeless_dialog.h"

namespace {

// A size the display could never take would leave full screen unusable.
void storeSize(const QLineEdit* box, int& size) {
  // Trimmed base-10 parse: " 640 " gives 640, while "abc", "0" or "40000" leave size untouched.
  bool ok = false;
  const int value = box->text().trimmed().toInt(&ok, 10);
  if (ok && value >= 1 && value <= 32767) size = value;
}

}  // namespace

QDialog* showFullScreenConfigDialog(QWidget* parent, BrannockSettings& settings) {
  if (QDialog* open = raiseOpenDialog(parent, kFullScreenConfigName)) return open;
  // Closes on Esc's release, so the release does not reach the main window (full screen).
  ModelessDialog* window = createModelessDialog(parent, kFullScreenConfigName, "full screen");
  // Each opening builds a fresh dialog that is deleted on close, so its boxes always start from
  // the settings as they are at that moment.
  window->setAttribute(Qt::WA_DeleteOnClose);
  ModelessDialog& dialog = *window;
  auto* width = new QLineEdit(QString::number(settings.fullScreenWidth), &dialog);
  width->setObjectName("Text1");
  auto* height = new QLineEdit(QString::number(settings.fullScreenHeight), &dialog);
  height->setObjectName("Text2");
  auto* changeResolution = new QCheckBox("change resolution upon full screen toggling", &dialog);
  changeResolution->setObjectName("Check1");
  changeResolution->setChecked(settings.changeResolution);
  auto* onRom = new QCheckBox("full screen upon loading rom", &dialog);
  onRom->setObjectName("Check2");
  onRom->setChecked(settings.fullScreenOnRom);

  auto* layout = new QFormLayout(&dialog);
  layout->addRow("width", width);
  layout->addRow("height", height);
  layout->addRow(changeResolution);
  layout->addRow(onRom);
  // Fixed size: the layout sets it and the user cannot resize the dialog.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.adjustSize();
  if (parent) centreOnWindow(&dialog, parent->window());

  // The check boxes are taken as they stand; each size is taken only if its box parses within
  // range.
  dialog.closed = [&settings, width, height, changeResolution, onRom] {
    settings.changeResolution = changeResolution->isChecked();
    settings.fullScreenOnRom = onRom->isChecked();
    storeSize(width, settings.fullScreenWidth);
    storeSize(height, settings.fullScreenHeight);
  };
  showInFront(&dialog);
  // Centred again once shown: only then does the window know its frame.
  if (parent) centreOnWindow(&dialog, parent->window());
  return window;
}
