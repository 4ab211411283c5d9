#pragma once

struct BrannockSettings;
class QDialog;
class QWidget;

inline constexpr char kFullScreenConfigName[] = "frmFullScreenConfig";

// "configure..." under "full screen": the full-screen width and height in two text boxes,
// "change resolution upon full screen toggling" and "full screen upon loading rom".
// Modeless; when it is already open it is brought forward instead. However it is closed,
// both check boxes are stored and each box that holds a whole number from 1 to 32767 gives
// its size (any other text keeps the size as it was). `settings` must outlive the dialog.
QDialog* showFullScreenConfigDialog(QWidget* parent, BrannockSettings& settings);
