/*
 * Unit tests of the video chip's control-port protocol, interrupt timing, counters, reset values
 * and colour memory. They are driven through the port and line functions, with Vdp fields set
 * directly where a case needs them. The VdpTest fixture builds a fresh machine per test, resets
 * its VDP and sends control writes as pairs: a first byte, then a second whose top bits choose
 * between a register write and an address setup with a two-bit code. A second fixture repeats the
 * control and colour checks on two other editions, whose control latch and Game Gear colour writes
 * behave differently.
 */
#include <gtest/gtest.h>

#include "core/machine.h"

namespace {

struct VdpTest : ::testing::Test {
  std::unique_ptr<Machine> machine = createMachine();
  Vdp& vdp = machine->vdp;

  void SetUp() override { resetVdp(*machine); }

  void control(int32_t first, int32_t second) {
    writeControlPort(*machine, first);
    writeControlPort(*machine, second);
  }
  // setRegister sends the value first and 0x80|reg second. setAddress sends the low address byte,
  // then the code in bits 6-7 over address bits 8-13, so setAddress(0x1234, 1) writes 0x34 then
  // 0x52.
  void setRegister(int32_t reg, int32_t value) { control(value, 0x80 | reg); }
  void setAddress(int32_t address, int32_t code) {
    control(address & 0xFF, (code << 6) | (address >> 8));
  }
};

TEST_F(VdpTest, FirstControlByteReplacesTheLowAddressByteAtOnce) {
  setAddress(0x1234, 1);
  // On this machine a lone first byte already edits the address, before any second byte arrives.
  writeControlPort(*machine, 0x56);
  EXPECT_EQ(vdp.address, 0x1256);

  // A data write between the two bytes lands on the half-formed address and ends the pair.
  writeDataPort(*machine, 0xAB);
  EXPECT_EQ(vdp.vram[0x1256], 0xAB);
  EXPECT_EQ(vdp.address, 0x1257);
  writeControlPort(*machine, 0x00);  // a first byte again
  // 0x00 replaced the low byte of 0x1257. expectFirstByte 0 shows the chip now waits for a second
  // byte.
  EXPECT_EQ(vdp.address, 0x1200);
  EXPECT_EQ(vdp.expectFirstByte, 0);
}

TEST_F(VdpTest, SecondBytesOutsideTheRegisterRangeAreAddressSetups) {
  const auto registersBefore = vdp.registers;
  // 0x9F splits into code 2 in bits 6-7 and address bits 0x1F. Index 0x1F lies past the 17
  // registers, so the pair is an address setup.
  control(0x00, 0x9F);
  EXPECT_EQ(vdp.code, 2);
  EXPECT_EQ(vdp.address, 0x1F00);
  EXPECT_EQ(vdp.registers, registersBefore);

  control(0x2A, 0x85);  // register write: address and code stay
  EXPECT_EQ(vdp.registers[5], 0x2A);
  EXPECT_EQ(vdp.code, 2);
  EXPECT_EQ(vdp.address, 0x1F2A);  // only the first byte's low-byte change
}

TEST_F(VdpTest, ReadSetupReadsAheadAndWrapsTheAddress) {
  vdp.vram[0x3FFF] = 0x11;
  vdp.vram[0x0000] = 0x22;
  vdp.vram[0x0001] = 0x33;
  // Code 0 is a read setup: the byte at the new address goes into readBuffer at once, and the
  // address wraps from 0x3FFF to 0.
  setAddress(0x3FFF, 0);
  EXPECT_EQ(vdp.readBuffer, 0x11);
  EXPECT_EQ(vdp.address, 0);
  // Each read returns the buffer and then refills it from the current address: 0x11, then 0x22,
  // leaving 0x33 buffered at address 2.
  EXPECT_EQ(readDataPort(*machine), 0x11);
  EXPECT_EQ(readDataPort(*machine), 0x22);
  EXPECT_EQ(vdp.address, 2);

  // Code 1 reads through the buffer too; codes 2 and 3 read 0 but still advance.
  vdp.code = 1;
  EXPECT_EQ(readDataPort(*machine), 0x33);
  for (int32_t code : {2, 3}) {
    vdp.code = code;
    const int32_t address = vdp.address;
    const int32_t buffer = vdp.readBuffer;
    EXPECT_EQ(readDataPort(*machine), 0);
    EXPECT_EQ(vdp.readBuffer, buffer);
    EXPECT_EQ(vdp.address, address + 1);
  }
}

TEST_F(VdpTest, RegisterWritesActOnAPendingInterrupt) {
  struct Case {
    const char* what;
    int32_t linePending, framePending, irqBefore;
    int32_t reg, value;
    int32_t irqAfter;
  };
  const Case cases[] = {
      {"reg 0 bit 4 clear drops a line interrupt", -1, -1, -1, 0, 0x00, 0},
      {"reg 0 bit 4 set raises it", -1, 0, 0, 0, 0x10, -1},
      {"reg 0 ignored without a pending line interrupt", 0, -1, -1, 0, 0x00, -1},
      {"reg 1 bit 5 set raises a pending frame interrupt", 0, -1, 0, 1, 0x60, -1},
      {"reg 1 bit 5 clear drops it", -1, -1, -1, 1, 0x40, 0},
      {"reg 1 ignored without a pending frame interrupt", -1, 0, -1, 1, 0x00, -1},
      {"other registers leave the line alone", -1, -1, -1, 2, 0x00, -1},
  };
  // Pending flags and irqLine are set afresh per case, but register values carry over. The fifth
  // case clears reg 1 bit 5 while reg 0 still holds the 0x00 written by the third case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vdp.lineInterruptPending = c.linePending;
    vdp.frameInterruptPending = c.framePending;
    machine->irqLine = c.irqBefore;
    setRegister(c.reg, c.value);
    EXPECT_EQ(machine->irqLine, c.irqAfter);
  }
}

TEST_F(VdpTest, StatusReadReturnsAndAcknowledges) {
  vdp.status = 0xE0;
  vdp.lineInterruptPending = -1;
  vdp.frameInterruptPending = -1;
  machine->irqLine = -1;
  // The lone first byte leaves a half-written pair, and the status read must reset it to -1.
  writeControlPort(*machine, 0x12);
  EXPECT_EQ(readStatusPort(*machine), 0xE0);
  EXPECT_EQ(vdp.status, 0);
  EXPECT_EQ(vdp.lineInterruptPending, 0);
  EXPECT_EQ(vdp.frameInterruptPending, 0);
  EXPECT_EQ(machine->irqLine, 0);
  EXPECT_EQ(vdp.expectFirstByte, -1);
  EXPECT_EQ(readStatusPort(*machine), 0);
}

// Runs one frame of startLine calls and records, per line, whether a line interrupt was
// flagged there (acknowledging it at once) and whether irqLine was raised.
struct LineLog {
  int flagged = 0;
  int firstFlagged = -1;
  int irqRaised = 0;
};
LineLog runFrameCountingLineInterrupts(Machine& machine) {
  LineLog log;
  for (int32_t line = 0; line < 313; ++line) {
    startLine(machine, line);
    if (machine.vdp.lineInterruptPending) {
      if (log.firstFlagged < 0) log.firstFlagged = line;
      ++log.flagged;
    }
    if (machine.irqLine) ++log.irqRaised;
    readStatusPort(machine);
  }
  return log;
}

TEST_F(VdpTest, LineCounterReloadValues) {
  vdp.registers[0] = 0x10;
  vdp.registers[10] = 0x00;
  runFrameCountingLineInterrupts(*machine);  // settle the counter from the border lines
  LineLog log = runFrameCountingLineInterrupts(*machine);
  EXPECT_EQ(log.flagged, 193);
  EXPECT_EQ(log.irqRaised, 193);

  vdp.registers[10] = 0xFF;
  runFrameCountingLineInterrupts(*machine);
  log = runFrameCountingLineInterrupts(*machine);
  EXPECT_EQ(log.flagged, 0);

  vdp.registers[10] = 0x09;  // every tenth active line, the first at line 9
  runFrameCountingLineInterrupts(*machine);
  log = runFrameCountingLineInterrupts(*machine);
  EXPECT_EQ(log.firstFlagged, 9);
  EXPECT_EQ(log.flagged, 19);

  vdp.registers[0] = 0x00;  // flagged but not requested
  // Register 10 is unchanged, so no settling frame is needed.
  log = runFrameCountingLineInterrupts(*machine);
  EXPECT_EQ(log.flagged, 19);
  EXPECT_EQ(log.irqRaised, 0);
}

TEST_F(VdpTest, FrameInterruptReachesTheCpuFromLine193To223) {
  vdp.registers[1] = 0x20;
  for (int32_t line = 0; line <= 192; ++line) startLine(*machine, line);
  EXPECT_EQ(vdp.status & 0x80, 0x80);
  EXPECT_EQ(vdp.frameInterruptPending, -1);
  EXPECT_EQ(machine->irqLine, 0);
  startLine(*machine, 193);
  EXPECT_EQ(machine->irqLine, -1);

  // Once the CPU lowers the line itself, lines up to 223 raise it again; 224 on do not.
  machine->irqLine = 0;
  startLine(*machine, 223);
  EXPECT_EQ(machine->irqLine, -1);
  machine->irqLine = 0;
  startLine(*machine, 224);
  EXPECT_EQ(machine->irqLine, 0);
}

TEST_F(VdpTest, LateFrameInterruptComesBackAfterAnEarlyAcknowledge) {
  vdp.registers[1] = 0x20;
  for (bool late : {false, true}) {
    SCOPED_TRACE(late ? "late quirk" : "no quirk");
    machine->quirks.lateFrameInterrupt = late;
    startLine(*machine, 192);
    readStatusPort(*machine);
    startLine(*machine, 193);
    EXPECT_EQ(machine->irqLine, late ? -1 : 0);
    EXPECT_EQ(vdp.status & 0x80, 0);  // the quirk does not set the status flag again
    readStatusPort(*machine);
  }
}

TEST_F(VdpTest, VerticalCounter) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0x00},   {218, 0xDA}, {219, 0xD5},
                                               {261, 0xFF}, {262, 0x00}, {312, 0x32}};
  for (auto [line, expected] : cases) {
    startLine(*machine, line);
    EXPECT_EQ(readVCounter(*machine), expected) << "line " << line;
  }
}

TEST_F(VdpTest, MasterSystemColourWrites) {
  setAddress(0x0021, 3);          // colour index wraps at 32
  writeDataPort(*machine, 0xC1);  // only 00BBGGRR counts: red 1
  writeDataPort(*machine, 0x3F);
  writeDataPort(*machine, 0x24);  // blue 2, green 1
  // Each level adds 0x54, so level 3 is 0xFC, with red in the top byte. Index 0x21 & 31 is 1, yet
  // the address itself counts on to 0x24.
  EXPECT_EQ(vdp.cram[1], 0x540000u);
  EXPECT_EQ(vdp.cram[2], 0xFCFCFCu);
  EXPECT_EQ(vdp.cram[3], 0x0054A8u);
  EXPECT_EQ(vdp.address, 0x0024);
}

TEST_F(VdpTest, GameGearColoursTakeTwoBytes) {
  machine->isGameGear = -1;
  setAddress(0x0042, 3);          // colour 1 of the wrapped range
  writeDataPort(*machine, 0x5A);  // green 5, red A
  // The even byte is held until the odd one arrives.
  EXPECT_EQ(vdp.cram[1], 0u);
  writeDataPort(*machine, 0xFF);  // blue F; the high nibble is ignored
  // Each nibble times 0x11 gives its channel, so red A becomes 0xAA. cram[33] staying 0 shows that
  // 0x42 wrapped at 64 bytes.
  EXPECT_EQ(vdp.cram[1], 0xAA55FFu);
  EXPECT_EQ(vdp.cram[33], 0u);
}

TEST_F(VdpTest, ResetKeepsPortStateThatThePowerOnValuesLeaveOut) {
  vdp.code = 3;
  vdp.readBuffer = 0x77;
  vdp.controlLatch = 0x12;
  vdp.vram[5] = 9;
  vdp.cram[5] = 9;
  vdp.status = 0xA0;
  machine->irqLine = -1;
  machine->frame.pixels[1234] = 0xFFFFFF;
  machine->lines.priorityLine[7] = 1;
  resetVdp(*machine);
  // Code, readBuffer and controlLatch survive the reset. Memories, status, irqLine and the frame
  // and line buffers are cleared, and the registers take the values below.
  EXPECT_EQ(vdp.code, 3);
  EXPECT_EQ(vdp.readBuffer, 0x77);
  EXPECT_EQ(vdp.controlLatch, 0x12);
  EXPECT_EQ(vdp.vram[5], 0);
  EXPECT_EQ(vdp.cram[5], 0u);
  EXPECT_EQ(vdp.status, 0);
  EXPECT_EQ(machine->irqLine, 0);
  EXPECT_EQ(machine->frame.pixels[1234], 0u);
  EXPECT_EQ(machine->lines.priorityLine[7], 0);
  const std::array<uint8_t, 17> registers = {0, 0,    0x0E, 0, 0, 0x7E, 0xFF, 0, 0,
                                             0, 0x01, 0,    0, 0, 0,    0,    0};
  EXPECT_EQ(vdp.registers, registers);
}

struct EditionVdpTest : ::testing::TestWithParam<Edition> {};

TEST_P(EditionVdpTest, FirstControlByteWaitsForTheSecond) {
  auto machine = createMachine(GetParam());
  resetVdp(*machine);
  writeControlPort(*machine, 0x00);
  writeControlPort(*machine, 0x41);  // write setup at 0100
  writeControlPort(*machine, 0x34);
  // Unlike the fixture's machine, a lone first byte leaves the address alone here.
  EXPECT_EQ(machine->vdp.address, 0x0100);
  writeDataPort(*machine, 0x99);  // still the old address
  EXPECT_EQ(machine->vdp.vram[0x0100], 0x99);

  writeControlPort(*machine, 0x34);
  writeControlPort(*machine, 0x40);
  // The data write ended the half pair, so 0x34 and 0x40 form a fresh write setup. Had 0x34 been
  // taken as a second byte, the address could not come out as 0x0034.
  EXPECT_EQ(machine->vdp.address, 0x0034);
  writeControlPort(*machine, 0x77);
  writeControlPort(*machine, 0x87);  // a register write leaves the address
  EXPECT_EQ(machine->vdp.address, 0x0034);
  EXPECT_EQ(machine->vdp.registers[7], 0x77);
}

TEST_P(EditionVdpTest, GameGearColourBytesAreMasterSystemColours) {
  auto machine = createMachine(GetParam());
  resetVdp(*machine);
  machine->isGameGear = -1;
  writeControlPort(*machine, 0x00);
  // Code 3 setup at address 0.
  writeControlPort(*machine, 0xC0);
  writeDataPort(*machine, 0x5A);  // even address: changes colour 0 at once
  writeDataPort(*machine, 0x0F);
  const auto& table =
      GetParam() == Edition::BrannockPlus ? smsColourTableBy85() : colourTables().sms;
  // Each byte is one colour masked to six bits, so 0x5A reads entry 0x1A. BrannockPlus looks up
  // the table built from 0x55 steps.
  EXPECT_EQ(machine->vdp.cram[0], table[0x1A]);
  EXPECT_EQ(machine->vdp.cram[1], table[0x0F]);
}

INSTANTIATE_TEST_SUITE_P(SmallerEditions, EditionVdpTest,
                         ::testing::Values(Edition::BrannockPlus, Edition::Halberd));

TEST(ColourTables, ChannelSteps) {
  EXPECT_EQ(colourTables().sms[0x39], 0x54A8FCu);  // blue 3, green 2, red 1
  // The 0x55-step table gives 0x55, 0xAA and 0xFF for levels 1 to 3. Game Gear entries are indexed
  // by blue, green and red nibbles, each scaled by 0x11.
  EXPECT_EQ(smsColourTableBy85()[0x39], 0x55AAFFu);
  EXPECT_EQ(colourTables().gg[0x0F80], 0x0088FFu);  // blue F, green 8, red 0
}

}  // namespace
