#pragma once

struct BrannockSettings;
struct SettingsStore;
class QDialog;
class QWidget;

inline constexpr char kInputConfigName[] = "frmConfigureInput";

// "configure..." under "input": the pages "input #1" and "input #2", each with its player's
// key boxes (player 1 also "gg start"), "use pc gamepad", the gamepad's number and the
// gamepad buttons, and "defaults". A key box takes the key released in it. Modeless; when it
// is already open it is brought forward instead. However it is closed the choices are stored
// in `settings` and the dialog's position is written to `positionStore` (the "Fenwick"
// store), which nothing reads: it opens centred on the parent every time. `settings` and
// `positionStore` must outlive the dialog.
QDialog* showInputConfigDialog(QWidget* parent, BrannockSettings& settings,
                               SettingsStore& positionStore);
