#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/console_rules.h"
#include "core/host_hooks.h"
#include "core/io_bus.h"
#include "core/memory_map.h"
#include "core/psg.h"
#include "core/renderer.h"
#include "core/vdp.h"
#include "core/z80_state.h"

// The whole emulated console and the run-control fields the frame loop and the host's
// commands share. One per process, always passed explicitly.
struct Machine {
  Z80Cpu cpu;
  MemoryMap memory;
  IoBus io;
  ControllerState controllers;
  Vdp vdp;
  FrameBuffer frame;
  RendererLines lines;
  LayerSwitches layers;
  GameQuirks quirks;
  Psg psg;

  int32_t irqLine = 0;
  int32_t isGameGear = 0;
  int32_t region = 1;  // 0 Japan, 1 Export

  int32_t running = 0;
  int32_t paused = 0;
  int32_t stepRequested = 0;
  double speedFactor = 1.0;
  int32_t noThrottle = 0;
  int32_t soundMuted = 0;

  int32_t stateSlot = 0;
  int32_t movieSlot = 0;
  int32_t movieRecording = 0;
  int32_t moviePlaying = 0;
  int32_t rewindEnabled = 0;
  int32_t rewindCounter = 0;

  const ConsoleRules* rules = &consoleRulesFor(Edition::Morvell321);
  // Host colours of the Master System colour bytes 00BBGGRR, as colour RAM writes take them.
  // The edition's own table; a program may fill it from elsewhere (Halberd's palette file).
  std::array<uint32_t, 64> smsColourTable = colourTables().sms;
  HostHooks host;
  uint8_t soundBuffer[kSamplesPerFrame] = {};
};

// A machine in its program-start state (RAM zero, slot 2 showing ROM, layers on).
std::unique_ptr<Machine> createMachine(Edition edition = Edition::Morvell321);
