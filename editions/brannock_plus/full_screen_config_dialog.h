#pragma once

struct BrannockSettings;
class QWidget;

// "configure..." under "full screen": the full-screen width and height in two text boxes,
// "change resolution upon full screen toggling" and "full screen upon loading rom". Modal;
// however it is closed, both check boxes are stored and each box that holds a whole number
// from 1 to 32767 gives its size (any other text keeps the size as it was).
void runFullScreenConfigDialog(QWidget* parent, BrannockSettings& settings);
