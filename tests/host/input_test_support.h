#pragma once
#include <memory>

#include "core/machine.h"
#include "host/input/input.h"

// A Master System machine with the default bindings, whose controller reads run the
// input layer's steps as the program wires them.
struct InputRig {
  std::unique_ptr<Machine> machine = createMachine();
  InputContext input{*machine};

  InputRig() {
    machine->running = -1;
    machine->host.context = &input;
    machine->host.portAInputStep = [](void* context, Machine&) {
      portAInputSteps(*static_cast<InputContext*>(context));
    };
    machine->host.portBInputStep = [](void* context, Machine&) {
      portBInputSteps(*static_cast<InputContext*>(context));
    };
  }

  ControllerState& pads() { return machine->controllers; }
  void down(int code, int shift = 0) { handleKeyDown(input, code, shift); }
  void up(int code, int shift = 0) { handleKeyUp(input, code, shift); }
  // Pause interrupts taken so far: each one pushes the program counter.
  int pauseInterrupts() const { return (0xDFF0 - machine->cpu.sp) / 2; }
};
