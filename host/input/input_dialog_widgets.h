#pragma once
#include <QObject>
#include <cstdint>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

// The pieces the programs' input dialogs are built from: key boxes that capture a key and
// joystick button lists.

// Makes `boxes` key boxes: a key released in one puts its virtual-key code there and moves
// the focus to the next box (the last keeps it). The press is swallowed, so nothing is
// typed and Tab, Enter or Esc do not act on the dialog. The Tab order follows the list.
// The capture belongs to `owner`.
void captureKeysIn(QObject* owner, const std::vector<QLineEdit*>& boxes);

// A key box's text as a key code when it holds one (0..32767); a box edited into anything
// else (through its context menu) leaves the binding as it was.
void storeKeyBox(const QLineEdit* box, int32_t& binding);

// A list of the items "B1" to "B12"; item k stands for joystick button mask 2^k.
QComboBox* makeButtonList(QWidget* parent);
// Selects item k for the mask 2^k; any other mask leaves no selection.
void selectButtonMask(QComboBox* list, int32_t mask);
// The selection's mask; a list without a selection leaves the mask as it was.
void storeButtonMask(const QComboBox* list, int32_t& mask);
