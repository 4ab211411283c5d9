#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A CPU test bus: 64 KiB of plain RAM with no mapper, a table of port input values, and
// logs of port traffic and memory writes so tests can check what went out and in which
// order. Reads above FFFFh answer 0, as the console's memory map does.
struct FlatBus {
  struct Access {
    int32_t address;
    int32_t value;
    bool operator==(const Access&) const = default;
  };

  std::array<uint8_t, 0x10000> memory{};
  std::array<uint8_t, 256> portInput{};
  bool logging = true;  // benchmarks turn the logs off
  // What repeating block instructions see of their caller: the interrupt line, and the
  // cycles they may run in one call (0: one pass per call).
  bool irqLine = false;
  int32_t repeatRoom = 0;
  std::vector<Access> portWrites;
  std::vector<int32_t> portReads;
  std::vector<Access> memoryWrites;

  int32_t read(int32_t address) const {
    return static_cast<uint32_t>(address) <= 0xFFFF ? memory[static_cast<uint32_t>(address)] : 0;
  }
  void write(int32_t address, int32_t value) {
    memory[address & 0xFFFF] = static_cast<uint8_t>(value);
    if (logging) logAccess(memoryWrites, address, value);
  }
  void writeWord(int32_t address, int32_t value) {
    write(address, value & 0xFF);
    write((address + 1) & 0xFFFF, (value >> 8) & 0xFF);
  }
  int32_t in(int32_t port) {
    if (logging) logAccess(portReads, port);
    return portInput[port & 0xFF];
  }
  void out(int32_t port, int32_t value) {
    if (logging) logAccess(portWrites, port, value);
  }
  bool outLeavesLine(int32_t) const { return true; }
  void outBytes(int32_t port, int32_t& address, int32_t step, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
      out(port, read(address));
      address = (address + step) & 0xFFFF;
    }
  }
  // Block moves always go pass by pass here, so every write is logged.
  bool moveBytes(int32_t&, int32_t&, int32_t, int32_t, int32_t) { return false; }
  bool irqRaised() const { return irqLine; }
  void halted() {}
  void interruptsEnabled() {}
  int32_t roomForRepeats() const { return repeatRoom; }

  // Kept out of line so the accessors stay small enough to inline into the interpreter.
  [[gnu::noinline]] static void logAccess(std::vector<Access>& log, int32_t where, int32_t value) {
    log.push_back({where, value});
  }
  [[gnu::noinline]] static void logAccess(std::vector<int32_t>& log, int32_t where) {
    log.push_back(where);
  }
};

// Copies bytes into memory from address on, without logging them as writes.
inline void loadBytes(FlatBus& bus, int32_t address, std::initializer_list<int32_t> bytes) {
  for (const int32_t b : bytes) bus.memory[address++ & 0xFFFF] = static_cast<uint8_t>(b);
}
