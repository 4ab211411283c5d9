/*
 * Tests the machine's port dispatch through writePort and readPort only. They cover how the I/O
 * control byte changes what the controller ports DC and DD read back in each region, what port 00
 * and the Game Gear start bit read, which ports read FF, and how writes reach the video and sound
 * chips. Each fixture test starts on a machine that has been created and reset. The smaller
 * editions are checked on machines of their own.
 */
#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "core/machine.h"

namespace {

struct IoBusFixture : ::testing::Test {
  std::unique_ptr<Machine> machine = createMachine();
  // Every test starts from reset, so ioControl is FF and DC and DD hold FF and 3F.
  void SetUp() override { resetMachine(*machine); }
};

TEST_F(IoBusFixture, ControlLinesComeBackOnlyOnExportConsoles) {
  struct Case {
    int32_t region;
    int32_t ioControl;
    int32_t port;
    int32_t expected;
  };
  // After reset DC = FF and DD = 3F.
  const Case cases[] = {
      {1, 0xF5, 0xDD, 0xFF},  // both TH outputs at level 1 set bits 6 and 7
      {0, 0xF5, 0xDD, 0x3F},  // a Japanese console reads the bits as held
      {1, 0x0B, 0xDD, 0x37},  // port B TR output at level 0 clears bit 3 alone
      {1, 0x1E, 0xDC, 0xFF},  // port A TR output at level 1 sets bit 5
      {1, 0xFF, 0xDC, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "region " << c.region << " control " << c.ioControl);
    machine->region = c.region;
    writePort(*machine, 0x3F, c.ioControl);
    EXPECT_EQ(readPort(*machine, c.port), c.expected);
  }
}

TEST_F(IoBusFixture, TrOutputOverridesAHeldButtonTwo) {
  // With control 1E on an export console, the TR output forces bit 5 back to 1, so the held button
  // is hidden until the region is switched to Japanese.
  machine->controllers.portDcValue = 0xDF;  // pad 1 button 2 held
  writePort(*machine, 0x01, 0x1E);          // odd ports below 40 are the control port
  EXPECT_EQ(machine->io.ioControl, 0x1E);
  // Port C0 answers with the same byte as DC here.
  EXPECT_EQ(readPort(*machine, 0xC0), 0xFF);
  machine->region = 0;
  EXPECT_EQ(readPort(*machine, 0xDC), 0xDF);
}

TEST_F(IoBusFixture, PortZeroAndTheGameGearStartButton) {
  machine->region = 0;
  EXPECT_EQ(readPort(*machine, 0x00), 0xBF);
  machine->region = 1;
  EXPECT_EQ(readPort(*machine, 0x00), 0xFF);
  // On a Game Gear, port 00 returns the start-button byte instead of the region bits.
  machine->isGameGear = -1;
  EXPECT_EQ(readPort(*machine, 0x00), 0x00);  // Start reads held until released once
  machine->controllers.ggPort0Value |= 0x80;
  EXPECT_EQ(readPort(*machine, 0x00), 0x80);
  EXPECT_EQ(readPort(*machine, 0xDD), 0x00);
}

TEST_F(IoBusFixture, UndecodedAndCounterPorts) {
  // Port numbers above FF also read FF, while 7E returns the video chip's current line (100 reads
  // as 100).
  EXPECT_EQ(readPort(*machine, 0x41), 0xFF);
  EXPECT_EQ(readPort(*machine, 0x7F), 0xFF);
  EXPECT_EQ(readPort(*machine, 0x3E), 0xFF);
  EXPECT_EQ(readPort(*machine, 0x100), 0xFF);
  machine->vdp.currentLine = 100;
  EXPECT_EQ(readPort(*machine, 0x7E), 100);
}

TEST_F(IoBusFixture, MemoryControlWriteChangesNothing) {
  writePort(*machine, 0x3E, 0x00);
  EXPECT_EQ(machine->io.ioControl, 0xFF);
}

// Port 06 acts as the data port once BF has set write address 0000: the byte lands in vram[0] and
// the address steps to 1. ioControl staying FF shows that no control write took place.
TEST_F(IoBusFixture, GameGearLowPortsWriteVideoMemory) {
  machine->isGameGear = -1;
  writePort(*machine, 0xBF, 0x00);
  writePort(*machine, 0xBF, 0x40);  // VRAM write at 0000
  writePort(*machine, 0x06, 0x5A);
  EXPECT_EQ(machine->vdp.vram[0], 0x5A);
  EXPECT_EQ(machine->vdp.address, 1);
  EXPECT_EQ(machine->io.ioControl, 0xFF);
}

TEST_F(IoBusFixture, SoundWritesAreDroppedWhileMuted) {
  // Latch 90 sets channel 0 to attenuation 0, which the volume table turns into amplitude 85.
  writePort(*machine, 0x7F, 0x90);
  EXPECT_EQ(machine->psg.amplitude[0], 85);
  machine->soundMuted = -1;
  // While muted, the 9F latch (which would give amplitude 0) and any later data byte are dropped
  // before reaching the sound chip.
  writePort(*machine, 0x7F, 0x9F);
  EXPECT_EQ(machine->psg.amplitude[0], 85);
  EXPECT_EQ(machine->psg.psgRegisters[1], 0);
}

TEST_F(IoBusFixture, ControllerReadsRunTheInputStepsThenTheMovieHook) {
  struct Log {
    std::string order;
  } log;
  // The hooks get host.context back, so the lambdas need no captures and can log into this local
  // struct.
  machine->host.context = &log;
  machine->host.portAInputStep = [](void* c, Machine&) { static_cast<Log*>(c)->order += "A"; };
  machine->host.portBInputStep = [](void* c, Machine&) { static_cast<Log*>(c)->order += "B"; };
  machine->host.recordOrReplayPortValue = [](void* c, Machine&, int32_t& value) {
    static_cast<Log*>(c)->order += "M";
    value = 0x12;  // playback replaces the byte
  };
  EXPECT_EQ(readPort(*machine, 0xDC), 0x12);
  EXPECT_EQ(readPort(*machine, 0xDD), 0x12);
  // A DC read runs the port A step and then the movie hook; a DD read runs the port B step and
  // then the hook. The hook's replacement value is what the read returns, and it is also stored in
  // portDcValue.
  EXPECT_EQ(log.order, "AMBM");
  EXPECT_EQ(machine->controllers.portDcValue, 0x12);
}

TEST(IoBusEditions, SmallerEditionsDecodeFewerPorts) {
  auto brannock = createMachine(Edition::BrannockPlus);
  resetMachine(*brannock);
  // BrannockPlus has no control port, so ioControl stays FF, DD reads its reset value 3F and port
  // 00 reads FF.
  writePort(*brannock, 0x3F, 0x00);  // no control port there
  EXPECT_EQ(brannock->io.ioControl, 0xFF);
  EXPECT_EQ(readPort(*brannock, 0xDD), 0x3F);
  EXPECT_EQ(readPort(*brannock, 0x00), 0xFF);

  auto halberd = createMachine(Edition::Halberd);
  resetMachine(*halberd);
  // Halberd matches exact port numbers only, so C0 is no mirror of DC, and here DC and DD read FF.
  EXPECT_EQ(readPort(*halberd, 0xDD), 0xFF);
  EXPECT_EQ(readPort(*halberd, 0xC0), 0xFF);  // exact port numbers only
  EXPECT_EQ(readPort(*halberd, 0xDC), 0xFF);
}

}  // namespace
