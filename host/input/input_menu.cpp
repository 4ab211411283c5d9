/*
 * Builds the Input menu: for each player a submenu with two checkable controller-type entries (pad
 * 0, paddle 1), then a configure action. Each created menu and action is stored in input.menu so
 * refreshInputMenu can later sync the check marks and enabled states with the bindings;
 * refreshInputMenu skips any pointer still null.
 */
#include <QAction>
#include <QMenu>

#include "core/machine.h"
#include "host/input/input.h"

void buildInputMenu(QMenu* inputMenu, InputContext& input, QWidget* mainWindow) {
  // The lambdas dereference this pointer when triggered, so the InputContext must outlive the
  // actions.
  InputContext* context = &input;
  for (int player = 0; player < 2; ++player) {
    QMenu* control = inputMenu->addMenu(player == 0 ? "&Control 1" : "&Control 2");
    control->setObjectName(QString("mnuControlInput%1").arg(player));
    input.menu.controlMenu[player] = control;
    for (int type = 0; type < 2; ++type) {
      QAction* action = control->addAction(type == 0 ? "&Control Pad" : "&Paddle Control");
      action->setObjectName(QString("mnuControl%1_%2").arg(player + 1).arg(type));
      action->setCheckable(true);
      // With control as the context object, Qt drops the connection when that submenu is
      // destroyed.
      QObject::connect(action, &QAction::triggered, control,
                       [context, player, type] { selectControllerType(*context, player, type); });
      input.menu.controllerTypeAction[player][type] = action;
    }
  }
  // No port read presents a second paddle, so player 2 cannot choose one.
  input.menu.controllerTypeAction[1][1]->setEnabled(false);

  inputMenu->addSeparator();
  QAction* configure = inputMenu->addAction("&Configure input...");
  configure->setObjectName("mnuInputConfigure");
  QObject::connect(configure, &QAction::triggered, inputMenu,
                   [context, mainWindow] { showConfigureInputDialog(mainWindow, *context); });
  input.menu.configureAction = configure;
}

void refreshInputMenu(InputContext& input) {
  const bool gameGear = input.machine.isGameGear != 0;
  for (int player = 0; player < 2; ++player) {
    const int type = input.bindings[player].controllerType;
    for (int entry = 0; entry < 2; ++entry) {
      if (QAction* action = input.menu.controllerTypeAction[player][entry]) {
        // One entry is checked when the type is 0 or 1; any other stored type leaves both
        // unchecked.
        action->setChecked(type == entry);
      }
    }
    if (QMenu* control = input.menu.controlMenu[player]) {
      // On a Game Gear both players' submenus are disabled.
      control->menuAction()->setEnabled(!gameGear);
    }
  }
}
