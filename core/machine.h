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

// Where the frame loop stands whenever it hands the thread to the host (a frame end, the
// pause wait) or returns. The loop takes it up again from here, so a snapshot read in
// between continues with the line timing it was written with; snapshots carry it, and a
// game load starts it afresh.
struct LoopPosition {
  int32_t frameLine = 0;       // the line period the next line check starts, 0..312
  int32_t cyclesIntoLine = 0;  // cycles the current period has run (at a frame end: the
                               // overshoot of the last instruction of the one before)
};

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
  // Frame ends since the movie being recorded or played took its last record (a port
  // value or a pause press): counted by the frame loop, zeroed by the movie, and carried
  // by snapshots, so that a pause press lands on the same frame end when played back.
  int32_t framesSinceMovieRecord = 0;

  LoopPosition loop;

  const ConsoleRules* rules = &consoleRulesFor(Edition::Morvell321);
  // Host colours of the Master System colour bytes 00BBGGRR, as colour RAM writes take them.
  // The edition's own table; a program may fill it from elsewhere (Halberd's palette file).
  std::array<uint32_t, 64> smsColourTable = colourTables().sms;
  HostHooks host;
  uint8_t soundBuffer[kSamplesPerFrame] = {};
};

// A machine in its program-start state (RAM zero, slot 2 showing ROM, layers on).
std::unique_ptr<Machine> createMachine(Edition edition = Edition::Morvell321);
