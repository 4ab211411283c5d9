#pragma once

struct BrannockSettings;
struct SettingsStore;
class QWidget;

// "configure..." under "input": the pages "input #1" and "input #2", each with its player's
// key boxes (player 1 also "gg start"), "use pc gamepad", the gamepad's number and the
// gamepad buttons, and "defaults". A key box takes the key released in it. Modal; however
// it is closed the choices are stored in `settings` and the dialog's position is written
// to `positionStore` (the "Fenwick" store), which nothing reads: it opens centred on the
// parent every time.
void runInputConfigDialog(QWidget* parent, BrannockSettings& settings,
                          SettingsStore& positionStore);
