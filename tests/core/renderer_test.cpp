#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/console_bus.h"
#include "core/machine.h"
#include "core/sprite_scan.h"
#include "core/video_fixture.h"

namespace {

using namespace video_fixture;

constexpr uint32_t kOld = 0x123456;  // stands for whatever a row showed before

uint32_t spriteColour(int32_t ci) { return colourOf(16 + ci); }

void fillFrame(Machine& m, uint32_t colour) { m.frame.pixels.fill(colour); }

// Pattern row r of tile 1: pixel n has colour index (n + r) & 15, so every row differs.
void setCountingTile(Machine& m, int32_t tile) {
  for (int32_t r = 0; r < 8; ++r) {
    TileRow row{};
    for (int32_t n = 0; n < 8; ++n) row[n] = (n + r) & 15;
    setTileRow(m, tile, r, row);
  }
}

// The line as a new machine draws it (same path, same video memory, empty caches), to show
// that the kept rows of `m` held nothing stale; the new machine is left in `fresh`.
void expectLineAsDrawnAfresh(const Machine& m, int32_t line, std::unique_ptr<Machine>& fresh) {
  fresh = makeMachine();
  fresh->lines.path = m.lines.path;
  fresh->vdp.vram = m.vdp.vram;
  renderLine(*fresh, line);
  for (int32_t x = 0; x < 256; ++x)
    ASSERT_EQ(pixel(m, x, line), pixel(*fresh, x, line)) << "x " << x;
}

TEST(RendererBackground, TileRowsFlipsAndPalettes) {
  struct Case {
    const char* what;
    int32_t tile, flags;
    int32_t (*index)(int32_t n, int32_t line);  // expected colour index of pixel n
    int32_t paletteBase;
  };
  const Case cases[] = {
      {"plain", 1, 0, [](int32_t n, int32_t l) { return (n + l) & 15; }, 0},
      {"mirrored", 1, kHFlip, [](int32_t n, int32_t l) { return (7 - n + l) & 15; }, 0},
      {"upside down", 1, kVFlip, [](int32_t n, int32_t l) { return (n + 7 - l) & 15; }, 0},
      {"both flips", 1, kHFlip | kVFlip, [](int32_t n, int32_t l) { return (7 - n + 7 - l) & 15; },
       0},
      // Index 0 takes the tile's own palette colour 0, not the backdrop.
      {"sprite palette", 1, kSpritePalette, [](int32_t n, int32_t l) { return (n + l) & 15; }, 16},
      {"upper tiles", 0x101, 0, [](int32_t n, int32_t l) { return (n + l) & 15; }, 0},
  };
  for (const Case& c : cases) {
    for (int32_t line : {0, 5}) {
      SCOPED_TRACE(testing::Message() << c.what << ", line " << line);
      auto m = makeMachine();
      m->vdp.registers[7] = 0x0F;
      setCountingTile(*m, c.tile);
      setName(*m, 0, 0, c.tile, c.flags);
      renderLine(*m, line);
      for (int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(pixel(*m, n, line), colourOf(c.paletteBase + c.index(n, line))) << "x " << n;
      EXPECT_EQ(pixel(*m, 8, line), colourOf(0));
    }
  }
}

TEST(RendererBackground, DisplayOffKeepsTheRowButBlankingStillRuns) {
  auto m = makeMachine();
  fillFrame(*m, kOld);
  m->vdp.registers[1] = 0x00;
  m->vdp.registers[0] = 0x20;
  m->vdp.registers[7] = 0x03;
  renderLine(*m, 10);
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(pixel(*m, x, 10), colourOf(19)) << "x " << x;
  EXPECT_EQ(pixel(*m, 9, 10), kOld);
  EXPECT_EQ(pixel(*m, 255, 10), kOld);
  EXPECT_EQ(pixel(*m, 0, 11), kOld);

  m->layers.backgroundLayerEnabled = false;  // the blanking needs the background layer
  renderLine(*m, 20);
  EXPECT_EQ(pixel(*m, 0, 20), kOld);
}

TEST(RendererBackground, Register2Bit0GatesTheMasterSystemDisplayOnly) {
  struct Case {
    Edition edition;
    bool gameGear;
    bool draws;
  };
  const Case cases[] = {{Edition::Morvell321, false, false},
                        {Edition::Morvell321, true, true},
                        {Edition::BrannockPlus, false, true},
                        {Edition::Halberd, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edition " << int(c.edition) << " gg " << c.gameGear);
    auto m = makeMachine(c.edition, c.gameGear);
    fillTile(*m, 0, {5, 5, 5, 5, 5, 5, 5, 5});
    fillFrame(*m, kOld);
    m->vdp.registers[2] = 0x0E;
    renderLine(*m, 0);
    EXPECT_EQ(pixel(*m, 100, 0), c.draws ? colourOf(5) : kOld);
  }
}

TEST(RendererBackground, HorizontalScrollRunsOnIntoTheNextRow) {
  auto m = makeMachine();
  setTileRow(*m, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
  setTileRow(*m, 1, 1, {9, 10, 11, 12, 13, 14, 15, 1});
  setName(*m, 30, 0, 1);  // the 32nd tile drawn at scroll 0x0B, from x = 251
  fillFrame(*m, kOld);
  m->vdp.registers[8] = 0x0B;

  renderLine(*m, 0);
  EXPECT_EQ(pixel(*m, 2, 0), kOld);  // the first fineX pixels are not drawn
  EXPECT_EQ(pixel(*m, 3, 0), colourOf(0));
  for (int32_t x = 251; x < 256; ++x) EXPECT_EQ(pixel(*m, x, 0), colourOf(x - 250));
  EXPECT_EQ(pixel(*m, 0, 1), colourOf(6));

  renderLine(*m, 1);
  EXPECT_EQ(pixel(*m, 0, 1), colourOf(6));
  EXPECT_EQ(pixel(*m, 1, 1), colourOf(7));
  EXPECT_EQ(pixel(*m, 2, 1), colourOf(8));
  EXPECT_EQ(pixel(*m, 3, 1), colourOf(0));
  EXPECT_EQ(pixel(*m, 0, 2), colourOf(14));
  EXPECT_EQ(pixel(*m, 10, 2), colourOf(0));  // all 264 pixels written: up to fineX + 263
  EXPECT_EQ(pixel(*m, 11, 2), kOld);

  m->vdp.registers[0] = 0x20;  // the nine blanked columns cover the run-on
  m->vdp.registers[7] = 0x02;
  renderLine(*m, 1);
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(pixel(*m, x, 1), colourOf(18)) << "x " << x;
  EXPECT_EQ(pixel(*m, 9, 1), colourOf(0));
}

TEST(RendererBackground, TopRowsScrollLock) {
  for (bool gameGear : {false, true}) {
    SCOPED_TRACE(gameGear ? "Game Gear ignores the lock" : "Master System");
    auto m = makeMachine(Edition::Morvell321, gameGear);
    fillTile(*m, 2, {7, 7, 7, 7, 7, 7, 7, 7});
    setName(*m, 0, 1, 2);
    setName(*m, 0, 2, 2);
    m->vdp.registers[0] = 0x40;
    m->vdp.registers[8] = 0x0B;
    renderLine(*m, 15);
    renderLine(*m, 16);
    EXPECT_EQ(pixel(*m, 0 + 11, 16), colourOf(7));  // column 0 is the second tile drawn
    EXPECT_EQ(pixel(*m, 10, 16), colourOf(0));
    EXPECT_EQ(pixel(*m, 11, 15), gameGear ? colourOf(7) : colourOf(0));
    if (!gameGear) {
      EXPECT_EQ(pixel(*m, 0, 15), colourOf(7));
    }
  }
}

TEST(RendererBackground, RightColumnsScrollLock) {
  for (bool gameGear : {false, true}) {
    SCOPED_TRACE(gameGear ? "Game Gear ignores the lock" : "Master System");
    auto m = makeMachine(Edition::Morvell321, gameGear);
    fillTile(*m, 1, {1, 1, 1, 1, 1, 1, 1, 1});
    fillTile(*m, 2, {2, 2, 2, 2, 2, 2, 2, 2});
    for (int32_t column = 0; column < 32; ++column) {
      setName(*m, column, 0, 1);
      setName(*m, column, 1, 2);
    }
    m->vdp.registers[0] = 0x80;
    m->vdp.registers[9] = 8;  // one tile row down
    renderLine(*m, 0);
    EXPECT_EQ(pixel(*m, 191, 0), colourOf(2));
    EXPECT_EQ(pixel(*m, 192, 0), gameGear ? colourOf(2) : colourOf(1));
    EXPECT_EQ(pixel(*m, 255, 0), gameGear ? colourOf(2) : colourOf(1));
  }
}

TEST(RendererBackground, VerticalScrollWrapsAt224) {
  struct Case {
    int32_t scroll, line, nameRow, fineY;
  };
  const Case cases[] = {{0xE0, 0, 0, 0}, {0xDF, 0, 27, 7}, {0xFF, 191, 27, 6}, {0x10, 5, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << " line " << c.line);
    auto m = makeMachine();
    for (int32_t r = 0; r < 8; ++r) setTileRow(*m, 3, r, {r + 1, r + 1, 0, 0, 0, 0, 0, 0});
    setName(*m, 0, c.nameRow, 3);
    m->vdp.registers[9] = c.scroll;
    renderLine(*m, c.line);
    EXPECT_EQ(pixel(*m, 0, c.line), colourOf(c.fineY + 1));
  }
}

TEST(RendererBackground, ColourChangesShowOnTheNextLine) {
  auto m = makeMachine();
  fillTile(*m, 0, {1, 2, 1, 2, 1, 2, 1, 2});
  setName(*m, 1, 0, 0, kSpritePalette);
  renderLine(*m, 0);
  m->vdp.cram[2] = 0xABCDEF;  // as a loaded state would, without a port write
  m->vdp.cram[18] = 0x123123;
  renderLine(*m, 1);
  EXPECT_EQ(pixel(*m, 8, 1), colourOf(17));
  EXPECT_EQ(pixel(*m, 9, 1), 0x123123u);
  writeControlPort(*m, 0x01);
  writeControlPort(*m, 0xC0);
  writeDataPort(*m, 0x03);
  renderLine(*m, 2);
  EXPECT_EQ(pixel(*m, 1, 0), colourOf(2));
  EXPECT_EQ(pixel(*m, 0, 1), colourOf(1));
  EXPECT_EQ(pixel(*m, 1, 1), 0xABCDEFu);
  EXPECT_EQ(pixel(*m, 0, 2), 0xFC0000u);
  EXPECT_EQ(pixel(*m, 1, 2), 0xABCDEFu);
}

TEST(RendererBackground, GameGearBlankingFollowsTheEdition) {
  for (Edition edition : {Edition::Morvell321, Edition::BrannockPlus}) {
    auto m = makeMachine(edition, true);
    m->vdp.registers[0] = 0x20;
    renderLine(*m, 30);
    EXPECT_EQ(pixel(*m, 0, 30), edition == Edition::Morvell321 ? colourOf(0) : colourOf(16));
  }
}

// Sprite tiles: tile 4 row 0 counts 1..8, tile 5 row 0 counts 9..15, 1, tile 260 row 0
// counts down from 15.
struct SpriteTest : ::testing::Test {
  std::unique_ptr<Machine> m;
  void SetUp() override { prepare(Edition::Morvell321); }
  void prepare(Edition edition) {
    m = makeMachine(edition);
    setTileRow(*m, 4, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    setTileRow(*m, 4, 1, {8, 7, 6, 5, 4, 3, 2, 1});
    setTileRow(*m, 5, 0, {9, 10, 11, 12, 13, 14, 15, 1});
    setTileRow(*m, 260, 0, {15, 14, 13, 12, 11, 10, 9, 8});
    fillTile(*m, 6, {3, 3, 3, 3, 3, 3, 3, 3});
    fillTile(*m, 7, {2, 0, 2, 0, 2, 0, 2, 0});
  }
  void endTable(int32_t entry) {
    m->vdp.vram[kSpriteTable + entry] = 0xD0;
    videoMemoryReplaced(*m);
  }
  // Expects the sprite colours `indices` at x, x+1, ... of `line`.
  void expectRun(int32_t line, int32_t x, std::initializer_list<int32_t> indices) {
    for (int32_t ci : indices) {
      EXPECT_EQ(pixel(*m, x, line), spriteColour(ci)) << "x " << x << " line " << line;
      ++x;
    }
  }
};

TEST_F(SpriteTest, PositionAndPatternSelection) {
  struct Case {
    const char* what;
    int32_t reg0, reg1, reg6;
    int32_t y, x, tile, line;
    int32_t firstX;
    std::initializer_list<int32_t> indices;
  };
  const Case cases[] = {
      {"plain", 0, 0x40, 0, 9, 20, 4, 10, 19, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {"second row", 0, 0x40, 0, 9, 20, 4, 11, 20, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"shifted left", 0x08, 0x40, 0, 9, 20, 4, 10, 12, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"upper tiles", 0, 0x40, 0x04, 9, 20, 4, 10, 20, {15, 14, 13, 12, 11, 10, 9, 8}},
      {"8x16 uses an even tile", 0, 0x42, 0, 9, 20, 5, 10, 20, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"8x16 lower half", 0, 0x42, 0, 9, 20, 5, 18, 20, {9, 10, 11, 12, 13, 14, 15, 1}},
      {"Y = FF starts on line 0", 0, 0x40, 0, 0xFF, 20, 4, 0, 20, {1, 2, 3, 4}},
      {"clipped right", 0, 0x40, 0, 9, 250, 4, 10, 250, {1, 2, 3, 4, 5, 6}},
      {"clipped left", 0x08, 0x40, 0, 9, 4, 4, 10, 0, {5, 6, 7, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fillFrame(*m, kOld);
    m->vdp.registers[0] = c.reg0;
    m->vdp.registers[1] = c.reg1;
    m->vdp.registers[6] = c.reg6;
    setSprite(*m, 0, c.y, c.x, c.tile);
    endTable(1);
    renderLine(*m, c.line);
    int32_t x = c.firstX;
    for (int32_t ci : c.indices) {
      const uint32_t expected = ci == 0 ? colourOf(0) : spriteColour(ci);
      EXPECT_EQ(pixel(*m, x, c.line), expected) << "x " << x;
      ++x;
    }
    EXPECT_EQ(pixel(*m, 0, c.line + 1), colourOf(0));  // only the background ran on
  }
}

TEST_F(SpriteTest, TerminatorAndSpritesAboveTheTop) {
  setSprite(*m, 0, 0xF8, 40, 6);  // y = -7: reaches line 0 but is never drawn
  setSprite(*m, 1, 0xFF, 60, 6);
  setSprite(*m, 2, 0x01, 80, 6);
  endTable(3);
  setSprite(*m, 4, 0x01, 100, 6);  // after the terminator
  for (int32_t line = 0; line < 8; ++line) renderLine(*m, line);
  for (int32_t line = 0; line < 8; ++line) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    EXPECT_EQ(pixel(*m, 40, line), colourOf(0));
    EXPECT_EQ(pixel(*m, 60, line), spriteColour(3));
    EXPECT_EQ(pixel(*m, 80, line), line >= 2 ? spriteColour(3) : colourOf(0));
    EXPECT_EQ(pixel(*m, 100, line), colourOf(0));
  }

  endTable(0);  // a terminator first: no sprites at all
  renderLine(*m, 5);
  EXPECT_EQ(pixel(*m, 60, 5), colourOf(0));
}

TEST_F(SpriteTest, NineOnALineAllDrawnAndTheLowerNumberStaysInFront) {
  for (int32_t i = 0; i < 9; ++i) setSprite(*m, i, 9, 10 * i, 6);
  endTable(9);
  renderLine(*m, 10);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(pixel(*m, 10 * i + 7, 10), spriteColour(3));
  EXPECT_EQ(m->vdp.status & 0x20, 0);

  setSprite(*m, 9, 9, 80, 7);  // over sprite 8; its transparent pixels collide with nothing
  setSprite(*m, 10, 9, 120, 7);
  setSprite(*m, 11, 9, 120, 6);  // under sprite 10, showing through its gaps
  endTable(12);
  renderLine(*m, 10);
  expectRun(10, 80, {3, 3, 3, 3, 3, 3, 3, 3});
  expectRun(10, 120, {2, 3, 2, 3, 2, 3, 2, 3});
  EXPECT_EQ(m->vdp.status & 0x20, 0x20);
  EXPECT_EQ(readStatusPort(*m) & 0x20, 0x20);

  renderLine(*m, 11);  // row 1 of tiles 6 and 7 overlap again; each line starts afresh
  EXPECT_EQ(m->vdp.status & 0x20, 0x20);
  readStatusPort(*m);
  setSprite(*m, 9, 9, 200, 7);
  setSprite(*m, 11, 9, 160, 6);
  renderLine(*m, 12);
  EXPECT_EQ(m->vdp.status & 0x20, 0);
}

TEST_F(SpriteTest, PriorityTilesHideSpritesOnlyOverTheirColouredPixels) {
  const TileRow pattern = {0, 8, 0, 9, 0, 10, 0, 11};
  fillTile(*m, 1, pattern);
  setName(*m, 2, 1, 1, kPriority);  // x 16..23, lines 8..15
  setName(*m, 3, 1, 1);             // the same tile without priority, x 24..31
  setName(*m, 31, 1, 1, kPriority);
  setSprite(*m, 0, 9, 16, 6);
  setSprite(*m, 1, 9, 17, 6);  // overlaps sprite 0 on 17..23
  setSprite(*m, 2, 9, 25, 6);
  setSprite(*m, 3, 9, 250, 6);  // clipped at the right edge
  endTable(4);
  renderLine(*m, 10);
  for (int32_t x : {16, 17, 18, 19, 20, 21, 22, 23, 250, 251, 252, 253, 254, 255}) {
    const int32_t ci = pattern[x & 7];
    EXPECT_EQ(pixel(*m, x, 10), ci != 0 ? colourOf(ci) : spriteColour(3)) << "x " << x;
  }
  expectRun(10, 24, {3, 3, 3, 3, 3, 3, 3, 3, 3});  // no priority: sprites cover the tile
  // Sprite 1 collides with sprite 0 only where the tile is transparent.
  EXPECT_EQ(m->vdp.status & 0x20, 0x20);

  readStatusPort(*m);
  fillTile(*m, 1, {4, 4, 4, 4, 4, 4, 4, 4});
  renderLine(*m, 10);
  EXPECT_EQ(pixel(*m, 20, 10), colourOf(4));
  EXPECT_EQ(pixel(*m, 252, 10), colourOf(4));
  EXPECT_EQ(m->vdp.status & 0x20, 0);
}

// Cells left of fineX are not drawn by the line's own pass, so the priority flags there
// are those of the line above, like the pixels that ran on from it; from fineX on they are
// the line's own, also under a sprite that starts left of them.
TEST_F(SpriteTest, PriorityLeftOfTheScrollComesFromTheLineAbove) {
  fillTile(*m, 1, {4, 4, 4, 4, 4, 4, 4, 4});
  m->vdp.registers[1] = 0x41;       // zoomed: the sprite at 0 covers cells 0-15
  setName(*m, 1, 1, 1, kPriority);  // cells 13-20 too
  for (bool aboveHasPriority : {true, false}) {
    SCOPED_TRACE(aboveHasPriority ? "priority above" : "no priority above");
    endTable(0);
    m->vdp.registers[8] = 0;
    setName(*m, 0, 1, 1, aboveHasPriority ? kPriority : 0);
    renderLine(*m, 10);  // no sprites on this line
    m->vdp.registers[8] = 5;
    setName(*m, 0, 1, 1, kPriority);
    setSprite(*m, 0, 10, 0, 6);
    endTable(1);
    renderLine(*m, 11);
    for (int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(pixel(*m, x, 11), aboveHasPriority ? colourOf(4) : spriteColour(3)) << x;
    for (int32_t x = 5; x < 16; ++x) EXPECT_EQ(pixel(*m, x, 11), colourOf(4)) << x;
  }
}

TEST_F(SpriteTest, ZoomedSpritesDoubleEachPixel) {
  m->vdp.registers[1] = 0x41;
  setSprite(*m, 0, 9, 20, 4);   // zoomed rows: lines 10, 11 show pattern row 0
  setSprite(*m, 1, 9, 255, 4);  // its first column falls at 255 and 256
  setSprite(*m, 2, 29, 100, 4);
  setSprite(*m, 3, 29, 101, 4);  // overlaps sprite 2 on every second pixel
  setSprite(*m, 4, 9, 253, 5);   // under sprite 1 at 255
  endTable(5);
  fillFrame(*m, kOld);
  renderLine(*m, 11);
  expectRun(11, 20, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8});
  EXPECT_EQ(pixel(*m, 36, 11), colourOf(0));
  expectRun(11, 253, {9, 9, 1});
  EXPECT_EQ(pixel(*m, 0, 12), spriteColour(1));
  EXPECT_EQ(pixel(*m, 1, 12), colourOf(0));  // the background's own run-on
  EXPECT_EQ(readStatusPort(*m) & 0x20, 0x20);
  renderLine(*m, 12);
  expectRun(12, 20, {8, 8, 7, 7});  // pattern row 1 from the third line

  readStatusPort(*m);
  renderLine(*m, 30);
  expectRun(30, 100, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8});
  EXPECT_EQ(m->vdp.status & 0x20, 0x20);

  m->vdp.registers[0] = 0x08;  // shifted: x = -6 keeps only pixels at 0 and beyond
  setSprite(*m, 0, 39, 2, 4);
  endTable(1);
  renderLine(*m, 40);
  expectRun(40, 0, {4, 4, 5, 5, 6, 6, 7, 7, 8, 8});
  EXPECT_EQ(pixel(*m, 10, 40), colourOf(0));
}

// Sprites keep pattern rows ready to draw; a row rewritten between lines must show at once.
TEST_F(SpriteTest, APatternRowRewrittenBetweenLinesShowsOnTheNextOne) {
  m->vdp.registers[1] = 0x41;  // zoomed: lines 10 and 11 both show pattern row 0
  setSprite(*m, 0, 9, 20, 4);
  endTable(1);
  renderLine(*m, 10);
  expectRun(10, 20, {1, 1, 2, 2});
  setTileRow(*m, 4, 0, {5, 0, 0, 0, 0, 0, 0, 9});
  renderLine(*m, 11);
  expectRun(11, 20, {5, 5});
  EXPECT_EQ(pixel(*m, 22, 11), colourOf(0));
  expectRun(11, 34, {9, 9});
}

TEST_F(SpriteTest, LayerSwitches) {
  fillTile(*m, 1, {4, 4, 4, 4, 0, 0, 0, 0});
  setName(*m, 2, 1, 1, kPriority);
  setSprite(*m, 0, 9, 16, 6);
  setSprite(*m, 1, 9, 16, 6);
  endTable(2);

  m->layers.spriteLayerEnabled = false;
  renderLine(*m, 10);
  EXPECT_EQ(pixel(*m, 20, 10), colourOf(0));
  EXPECT_EQ(m->vdp.status & 0x20, 0);

  m->layers.spriteLayerEnabled = true;
  m->layers.backgroundLayerEnabled = false;
  m->layers.backgroundColourIndex = 3;
  renderLine(*m, 10);
  EXPECT_EQ(pixel(*m, 16, 10), 0x808000u);  // the tile's priority still hides the sprite
  EXPECT_EQ(pixel(*m, 20, 10), spriteColour(3));
  EXPECT_EQ(pixel(*m, 100, 10), 0x808000u);
}

TEST_F(SpriteTest, EightPerLineLimitAndOverflow) {
  struct Case {
    const char* what;
    bool limit;
    int32_t onLine;  // sprites 0.. on line 10, then entries elsewhere up to 12
    int32_t drawn;
    int32_t overflow;
  };
  const Case cases[] = {
      {"ten, limited", true, 10, 8, 0x40},
      {"eight and more entries", true, 8, 8, 0x40},
      {"seven", true, 7, 7, 0},
      {"ten, unlimited", false, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prepare(Edition::BrannockPlus);
    m->layers.limitSprites = c.limit;
    for (int32_t i = 0; i < 12; ++i) setSprite(*m, i, i < c.onLine ? 9 : 100, 10 * i, 6);
    endTable(12);
    renderLine(*m, 10);
    for (int32_t i = 0; i < c.onLine; ++i)
      EXPECT_EQ(pixel(*m, 10 * i, 10), i < c.drawn ? spriteColour(3) : colourOf(0)) << i;
    EXPECT_EQ(readStatusPort(*m) & 0x40, c.overflow);
    EXPECT_EQ(m->vdp.status & 0x40, 0);
  }

  // Eight sprites ending at entry 63: there is no further entry to examine.
  prepare(Edition::BrannockPlus);
  m->layers.limitSprites = true;
  for (int32_t i = 0; i < 64; ++i) setSprite(*m, i, i < 56 ? 100 : 9, 4 * (i - 56), 6);
  renderLine(*m, 10);
  EXPECT_EQ(pixel(*m, 4 * 7, 10), spriteColour(3));
  EXPECT_EQ(m->vdp.status & 0x40, 0);

  // A sprite above the top edge counts although it is never drawn.
  prepare(Edition::BrannockPlus);
  m->layers.limitSprites = true;
  setSprite(*m, 0, 0xF8, 0, 6);
  for (int32_t i = 1; i < 9; ++i) setSprite(*m, i, 0xFF, 10 * i, 6);
  endTable(9);
  renderLine(*m, 0);
  EXPECT_EQ(pixel(*m, 70, 0), spriteColour(3));
  EXPECT_EQ(pixel(*m, 80, 0), colourOf(0));
  EXPECT_EQ(m->vdp.status & 0x40, 0x40);
}

TEST_F(SpriteTest, HalberdDrawsTheLaterSpriteOnTopWithoutCollisions) {
  prepare(Edition::Halberd);
  setSprite(*m, 0, 9, 40, 6);
  setSprite(*m, 1, 9, 40, 7);
  endTable(2);
  renderLine(*m, 10);
  expectRun(10, 40, {2, 3, 2, 3, 2, 3, 2, 3});
  EXPECT_EQ(m->vdp.status, 0);
}

TEST(GameGearBorder, BlacksOutAllButTheWindow) {
  FrameBuffer frame;
  frame.pixels.fill(kOld);
  clearGgBorder(frame);
  const auto at = [&](int32_t x, int32_t y) { return frame.pixels[y * 256 + x]; };
  EXPECT_EQ(at(47, 100), 0u);
  EXPECT_EQ(at(100, 23), 0u);
  EXPECT_EQ(at(208, 100), 0u);
  EXPECT_EQ(at(100, 168), 0u);
  EXPECT_EQ(at(255, 192), 0u);  // the spare row too
  EXPECT_EQ(at(48, 24), kOld);
  EXPECT_EQ(at(207, 167), kOld);
  EXPECT_EQ(frame.pixels[49408], kOld);
}

// A kept row must notice any byte it was drawn from changing, and redraw that tile: on each
// path, every tile of a row in turn has one pattern byte, its tile number or its flags
// changed between two frames, and the line is compared with one drawn from scratch. A
// change missed, or credited to a neighbouring tile, leaves pixels apart, sprites' included.
TEST(RendererBackground, EveryChangedByteOfAKeptRowShows) {
  enum Change { kPatternByte, kTileNumber, kFlags };
  constexpr int32_t kLine = 3;  // name row 0, pattern row 3 (4 when upside down)
  for (RendererPath path : kRendererPaths) {
    if (!rendererPathAvailable(path)) continue;
    std::mt19937 random(77);
    auto m = makeMachine();
    m->lines.path = path;
    for (int32_t address = 0; address < 64 * 32; ++address)
      m->vdp.vram[address] = static_cast<uint8_t>(random());
    for (int32_t column = 0; column < 32; ++column)
      setName(*m, column, 0, static_cast<int32_t>(random() % 64),
              static_cast<int32_t>(random() & (kHFlip | kVFlip | kSpritePalette | kPriority)));
    m->vdp.vram[kSpriteTable + 8] = 0xD0;
    for (int32_t j = 0; j < 32; ++j) {
      // Eight sprites over the tile and its neighbours show their priority flags.
      for (int32_t k = 0; k < 8; ++k)
        setSprite(*m, k, kLine - 1, std::clamp(8 * (j + k - 4), 0, 248), 0);
      for (Change change : {kPatternByte, kTileNumber, kFlags}) {
        SCOPED_TRACE(testing::Message()
                     << rendererPathName(path) << ", tile " << j << ", change " << change);
        renderLine(*m, kLine);
        uint8_t* const entry = m->vdp.vram.data() + kNameTable + 2 * j;
        const int32_t patternRow = (entry[1] & kVFlip) ? 7 - kLine : kLine;
        if (change == kPatternByte) m->vdp.vram[entry[0] * 32 + patternRow * 4 + j % 4] ^= 0x5A;
        if (change == kTileNumber) entry[0] = static_cast<uint8_t>((entry[0] + 1) % 64);
        if (change == kFlags) entry[1] ^= kHFlip | kSpritePalette | kPriority;
        videoMemoryReplaced(*m);
        renderLine(*m, kLine);
        std::unique_ptr<Machine> fresh;
        ASSERT_NO_FATAL_FAILURE(expectLineAsDrawnAfresh(*m, kLine, fresh));
      }
    }
  }
}

// A kept row is looked at again only when a write of video RAM was noted, so every way the
// CPU writes it must note one: a line drawn after each writer rewrote the line's name row
// (and one pattern row) must match a line drawn from scratch. Builds with assertions also
// stop at a kept row that went stale unnoticed.
TEST(RendererBackground, EveryVideoRamWriterShowsOnTheNextLine) {
  constexpr int32_t kLine = 11;  // name row 1, pattern row 3
  constexpr int32_t kRow = kNameTable + 64;
  // Writes `bytes` to video RAM from `address` on, as the CPU does.
  using Writer = void (*)(Machine&, int32_t, const std::vector<uint8_t>&);
  const auto setAddress = [](Machine& m, int32_t address) {
    writeControlPort(m, address & 0xFF);
    writeControlPort(m, 0x40 | (address >> 8));
  };
  static const auto kSetAddress = +setAddress;
  struct Case {
    const char* what;
    Writer write;
  };
  const Case cases[] = {
      {"data port",
       [](Machine& m, int32_t address, const std::vector<uint8_t>& bytes) {
         kSetAddress(m, address);
         for (uint8_t b : bytes) writeDataPort(m, b);
       }},
      {"OUT to the data port",
       [](Machine& m, int32_t address, const std::vector<uint8_t>& bytes) {
         kSetAddress(m, address);
         ConsoleBus bus{m, 0};
         for (uint8_t b : bytes) bus.out(0xBE, b);
       }},
      {"OTIR from work RAM",
       [](Machine& m, int32_t address, const std::vector<uint8_t>& bytes) {
         kSetAddress(m, address);
         std::copy(bytes.begin(), bytes.end(), m.memory.systemRam.begin() + 0x100);
         ConsoleBus bus{m, 0};
         int32_t from = 0xC100;
         bus.outBytes(0xBE, from, 1, static_cast<int32_t>(bytes.size()));
       }},
      {"OTDR from the slots",
       [](Machine& m, int32_t address, const std::vector<uint8_t>& bytes) {
         kSetAddress(m, address);
         std::copy(bytes.rbegin(), bytes.rend(), m.memory.slotView.begin() + 0x2000);
         ConsoleBus bus{m, 0};
         int32_t from = 0x2000 + static_cast<int32_t>(bytes.size()) - 1;
         bus.outBytes(0xBE, from, -1, static_cast<int32_t>(bytes.size()));
       }},
      {"OTIR across the slots' end",  // read byte by byte
       [](Machine& m, int32_t address, const std::vector<uint8_t>& bytes) {
         kSetAddress(m, address);
         const int32_t from = 0xC000 - 8;
         for (size_t k = 0; k < bytes.size(); ++k) {
           const int32_t at = from + static_cast<int32_t>(k);
           if (at < 0xC000)
             m.memory.slotView[at] = bytes[k];
           else
             m.memory.systemRam[at - 0xC000] = bytes[k];
         }
         ConsoleBus bus{m, 0};
         int32_t next = from;
         bus.outBytes(0xBE, next, 1, static_cast<int32_t>(bytes.size()));
       }},
  };
  for (RendererPath path : kRendererPaths) {
    if (!rendererPathAvailable(path)) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << rendererPathName(path) << ", " << c.what);
      std::mt19937 random(5);
      auto m = makeMachine();
      m->lines.path = path;
      for (int32_t address = 0; address < 64 * 32; ++address)
        m->vdp.vram[address] = static_cast<uint8_t>(random());
      for (int32_t column = 0; column < 32; ++column) setName(*m, column, 1, column);
      renderLine(*m, kLine);
      renderLine(*m, kLine);  // from the kept row
      std::vector<uint8_t> names(64);
      for (int32_t j = 0; j < 32; ++j) {
        names[2 * j] = static_cast<uint8_t>(32 + j);
        names[2 * j + 1] = static_cast<uint8_t>(j & kHFlip);
      }
      c.write(*m, kRow, names);
      renderLine(*m, kLine);
      // Then a pattern row of a tile the row now shows.
      c.write(*m, 40 * 32 + 3 * 4, {0x81, 0x42, 0x24, 0x18});
      renderLine(*m, kLine);
      std::unique_ptr<Machine> fresh;
      ASSERT_NO_FATAL_FAILURE(expectLineAsDrawnAfresh(*m, kLine, fresh));
    }
  }
}

TEST(SpriteScan, VectorByLineAndEntryByEntryAgree) {
  std::mt19937 random(7);
  // Y values clustered where the rules change: the top wrap, the terminator, the bottom.
  const uint8_t interesting[] = {0x00, 0x01, 0x07, 0x08, 0xBE, 0xBF, 0xC0, 0xD0,
                                 0xDF, 0xE0, 0xEF, 0xF0, 0xF1, 0xF8, 0xFE, 0xFF};
  for (int round = 0; round < 300; ++round) {
    uint8_t table[64];
    for (uint8_t& y : table) {
      const uint32_t r = random();
      y = (r & 1) ? interesting[(r >> 1) % 16] : static_cast<uint8_t>(r >> 8);
      if (round % 3 != 0 && y == 0xD0) y = 0x10;  // most rounds without a terminator
    }
    for (int32_t height : {8, 16, 32}) {
      std::array<SpriteScan, kSpriteListLines> byLine;
      scanSpriteTableByLine(table, height, byLine);
      for (int32_t line = 0; line < 192; ++line) {
        const SpriteScan slow = scanSpriteTableByEntry(table, line, height);
        for (const SpriteScan fast : {scanSpriteTable(table, line, height), byLine[line]}) {
          ASSERT_EQ(fast.onLine, slow.onLine) << "line " << line << " height " << height;
          ASSERT_EQ(fast.drawable, slow.drawable) << "line " << line << " height " << height;
        }
      }
    }
  }
}

}  // namespace
