/*
 * Builds a machine that points at its edition's rules and starts the Game Gear Start byte from
 * them.
 */
#include "core/machine.h"

std::unique_ptr<Machine> createMachine(Edition edition) {
  auto machine = std::make_unique<Machine>();
  machine->rules = &consoleRulesFor(edition);
  if (edition == Edition::BrannockPlus) machine->smsColourTable = smsColourTableBy85();
  machine->controllers.ggPort0Value = machine->rules->startButtonAtPowerOn;
  return machine;
}
