#include "core/machine.h"

std::unique_ptr<Machine> createMachine(Edition edition) {
  auto machine = std::make_unique<Machine>();
  machine->rules = &consoleRulesFor(edition);
  return machine;
}
