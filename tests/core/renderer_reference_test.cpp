// The renderer against a pixel-at-a-time model written straight from the rules, on random
// video memory, registers and mid-frame changes, for every edition's rule set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "core/machine.h"

namespace {

// What the model draws into; it reads everything else from the machine.
struct ModelOutput {
  std::array<uint32_t, 49409> frame{};
  // Indexed by x, which reaches fineX + 263 = 270 at most. Entries are never cleared, so cells
  // left of fineX keep the previous line's flags, as in the renderer.
  std::array<uint8_t, 271> priority{};
  // A zoomed sprite's second pixel can reach x = 256, hence 257 entries.
  std::array<uint8_t, 257> taken{};
  // Collision (20h) and overflow (40h) bits; the test clears this before each line.
  int32_t status = 0;
};

void modelBackground(const Machine& m, ModelOutput& o, int32_t line) {
  const auto& reg = m.vdp.registers;
  const auto& vram = m.vdp.vram;
  // Only the Game Gear path of a rule set that has one ignores both scroll locks.
  const bool gameGearPass = m.isGameGear && m.rules->gameGearRenderPath;
  // Name table base from register 2 bits 1–3, e.g. 0E gives 3800h.
  const int32_t nameBase = (reg[2] & 0x0E) << 10;
  int32_t y = line + reg[9];
  const int32_t fineY = y & 7;
  // y is at most 191 + 255 = 446, so one subtraction of 224 suffices. fineY comes from the
  // unwrapped y, which is the same value because 224 is a multiple of 8.
  if (y > 223) y -= 224;
  int32_t fineX = 0;
  int32_t startColumn = 0;
  if (!gameGearPass && (reg[0] & 0x40) && line < 16) {
    // no horizontal scroll
  } else if (reg[8] != 0) {
    fineX = reg[8] & 7;
    // Example: reg8 = 0x0B gives fineX 3 and startColumn 31. Column 31 is drawn at x 3–10 and
    // column 0 from x 11. Cells 0–2 are left as the previous line wrote them.
    startColumn = 32 - (reg[8] >> 3);
  }
  // 33 tiles, so the fine-scrolled row still reaches x 255; pixels past it run on into the next
  // row's cells.
  for (int32_t k = 0; k <= 32; ++k) {
    int32_t tileY = y;
    int32_t tileFineY = fineY;
    // k counts tiles as drawn, so with a fine scroll the unscrolled right part starts at x = 192 +
    // fineX.
    if (!gameGearPass && (reg[0] & 0x80) && k >= 24) {
      tileY = line;
      tileFineY = line & 7;
    }
    const int32_t column = (startColumn + k) % 32;
    // Each name entry is two bytes, so one name row is 64 bytes.
    const int32_t entry = nameBase + (tileY >> 3) * 64 + column * 2;
    const int32_t low = vram[entry];
    const int32_t high = vram[entry + 1];
    const int32_t tile = low + (high & 1) * 256;
    const bool hflip = high & 2;
    const bool vflip = high & 4;
    const int32_t palette = (high & 8) ? 16 : 0;
    const bool priority = high & 0x10;
    // Each tile is 32 bytes, with four bytes per pattern row, one per bitplane.
    const int32_t rowAddress = tile * 32 + 4 * (vflip ? 7 - tileFineY : tileFineY);
    for (int32_t n = 0; n < 8; ++n) {
      const int32_t mask = 0x80 >> n;
      int32_t ci = 0;
      for (int32_t plane = 0; plane < 4; ++plane)
        if (vram[rowAddress + plane] & mask) ci |= 1 << plane;
      const int32_t x = fineX + 8 * k + (hflip ? 7 - n : n);
      // Priority counts only over a non-zero colour, so sprites still show over colour 0 of a
      // priority tile.
      o.priority[x] = priority && ci != 0;
      // With the background layer off the pixel takes a fixed colour, but the priority flag above
      // is still recorded.
      o.frame[line * 256 + x] = m.layers.backgroundLayerEnabled
                                    ? m.vdp.cram[palette + ci]
                                    : kBackgroundColours[m.layers.backgroundColourIndex];
    }
  }
}

void modelSpritePixel(const Machine& m, ModelOutput& o, int32_t line, int32_t x, int32_t ci) {
  // A transparent or hidden sprite pixel neither draws nor collides.
  if (ci == 0 || o.priority[x]) return;
  // Under the collision rule, the first sprite to claim a cell keeps it, so the lower-numbered
  // sprite stays in front. Without the rule, later sprites overwrite earlier ones.
  if (m.rules->spriteCollision) {
    if (o.taken[x]) {
      o.status |= 0x20;
      return;
    }
    o.taken[x] = 1;
  }
  o.frame[line * 256 + x] = m.vdp.cram[16 + ci];
}

void modelSprites(const Machine& m, ModelOutput& o, int32_t line) {
  const auto& reg = m.vdp.registers;
  const auto& vram = m.vdp.vram;
  // Example: reg5 = 7E puts the table at 3F00. Y bytes start there, and X and tile pairs start 128
  // bytes later.
  const int32_t table = (reg[5] & 0x7E) << 7;
  const bool zoomed = reg[1] & 1;
  int32_t height = (reg[1] & 2) ? 16 : 8;
  if (zoomed) height *= 2;
  int32_t found = 0;
  for (int32_t i = 0; i < 64; ++i) {
    // The check sits before reading the next entry. Eight found with any entry left, even a
    // terminator, sets overflow; eight ending at entry 63 leave it clear.
    if (m.layers.limitSprites && found == 8) {
      o.status |= 0x40;
      break;
    }
    const int32_t entryY = vram[table + i];
    if (entryY == 0xD0) break;
    int32_t y = entryY + 1;
    // Example: Y byte F8 gives 249 − 256 = −7, so an 8-line sprite covers lines −7 to 0.
    if (y > 240) y -= 256;
    if (!(line >= y && line - y < height)) continue;
    // Counted before the y < 0 skip below, so sprites above the top use up the limit of eight
    // without being drawn.
    ++found;
    const int32_t row = line - y;
    int32_t x = vram[table + 128 + 2 * i];
    int32_t tile = vram[table + 129 + 2 * i];
    if (reg[0] & 0x08) x -= 8;
    if (reg[6] & 0x04) tile |= 0x100;
    if (reg[1] & 0x02) tile &= 0x1FE;
    if (y < 0) continue;
    // Zoomed, each pattern row is repeated on two lines.
    const int32_t rowAddress = tile * 32 + (zoomed ? row >> 1 : row) * 4;
    for (int32_t n = 0; n < 8; ++n) {
      const int32_t mask = 0x80 >> n;
      int32_t ci = 0;
      for (int32_t plane = 0; plane < 4; ++plane)
        if (vram[rowAddress + plane] & mask) ci |= 1 << plane;
      if (!zoomed) {
        if (x + n >= 0 && x + n <= 255) modelSpritePixel(m, o, line, x + n, ci);
      } else if (x + 2 * n <= 255) {
        if (x + 2 * n >= 0) modelSpritePixel(m, o, line, x + 2 * n, ci);
        if (x + 2 * n + 1 >= 0) modelSpritePixel(m, o, line, x + 2 * n + 1, ci);
      }
    }
  }
}

void modelLine(const Machine& m, ModelOutput& o, int32_t line) {
  const auto& reg = m.vdp.registers;
  // Collisions are tracked within one line only.
  o.taken.fill(0);
  bool shows = reg[1] & 0x40;
  // On such rule sets a Master System with register 2 bit 0 clear shows nothing and keeps the old
  // row.
  if (m.rules->displayNeedsRegister2Bit0 && !m.isGameGear && !(reg[2] & 1)) shows = false;
  if (shows) {
    modelBackground(m, o, line);
    if (m.layers.spriteLayerEnabled) modelSprites(m, o, line);
  }
  const bool blankingApplies = !m.isGameGear || m.rules->blankLeftColumnsOnGameGear;
  const bool layerAllows =
      m.layers.backgroundLayerEnabled || !m.rules->blankLeftColumnsNeedsBackgroundLayer;
  // The nine left cells take sprite-palette colour reg7 & 15 even when the display is off.
  if (blankingApplies && (reg[0] & 0x20) && layerAllows)
    for (int32_t x = 0; x < 9; ++x) o.frame[line * 256 + x] = m.vdp.cram[16 + (reg[7] & 15)];
}

// Registers drawn from values that matter: scroll locks, shift, zoom, 8x16, display bits.
void randomiseRegisters(Machine& m, std::mt19937& random) {
  auto& reg = m.vdp.registers;
  // Mask E8 keeps only the shift, left-blanking and two scroll-lock bits.
  reg[0] = static_cast<uint8_t>(random() & 0xE8);
  // Zoom and 8x16 are random; the display bit is on in 7 draws out of 8.
  reg[1] = static_cast<uint8_t>((random() & 0x03) | ((random() % 8) ? 0x40 : 0));
  // Register 2 changes in one frame out of four, so the name-table base mostly stays put.
  if (random() % 4 == 0) reg[2] = static_cast<uint8_t>(random());
  reg[5] = static_cast<uint8_t>(random());
  reg[6] = static_cast<uint8_t>(random() & 0x04);
  reg[7] = static_cast<uint8_t>(random());
  reg[8] = static_cast<uint8_t>(random());
  reg[9] = static_cast<uint8_t>(random());
}

void randomiseSpriteTable(Machine& m, std::mt19937& random) {
  const int32_t table = (m.vdp.registers[5] & 0x7E) << 7;
  // Values 64–95 match no entry, so one table in three has no terminator.
  const int32_t terminator = static_cast<int32_t>(random() % 96);  // often none
  for (int32_t i = 0; i < 64; ++i) {
    const uint32_t r = random();
    int32_t y = static_cast<int32_t>(r % 200);
    // One entry in eight gets E8–FF, which wraps above the top edge.
    if ((r >> 8) % 8 == 0) y = 0xE8 + static_cast<int32_t>((r >> 12) % 24);  // wraps at the top
    // D0 is moved to CF so that only the chosen entry ends the table.
    if (y == 0xD0) y = 0xCF;
    m.vdp.vram[table + i] = static_cast<uint8_t>(i == terminator ? 0xD0 : y);
    const uint32_t x = random();
    // Half the X bytes are 240–255, so those sprites cross the right edge.
    m.vdp.vram[table + 128 + 2 * i] = static_cast<uint8_t>((x & 1) ? 240 + (x >> 1) % 16 : x >> 1);
  }
  // The renderer is told that video RAM changed without a port write, so its kept rows are checked
  // again.
  videoMemoryReplaced(m);
}

struct EditionCase {
  Edition edition;
  bool gameGear;
};

class RendererModelTest : public ::testing::TestWithParam<std::tuple<EditionCase, RendererPath>> {};

TEST_P(RendererModelTest, FramesMatchTheModel) {
  const auto [edition, path] = GetParam();
  if (!rendererPathAvailable(path)) GTEST_SKIP() << "this processor cannot run the path";
  // The seed depends on the edition and machine kind but not on the path, so every path of one
  // rule set sees the same frames.
  std::mt19937 random(2024 + static_cast<int>(edition.edition) * 2 + edition.gameGear);
  auto m = createMachine(edition.edition);
  m->isGameGear = edition.gameGear ? -1 : 0;
  m->lines.path = path;
  resetVdp(*m);
  ModelOutput model;
  for (int32_t frame = 0; frame < 90; ++frame) {
    // New video memory now and then; between those, frames that mostly repeat the last.
    // Every other time, patterns of colours 0 to 3 only, so that most colours go unused.
    if (frame % 6 == 0) {
      // Bytes at row offsets 2 and 3 are cleared unless frame % 12 is 0, so only colours 0–3
      // occur. Using random() & random() also leaves each bit set only a quarter of the time.
      const uint8_t planes = frame % 12 == 0 ? 0xFF : 0x00;
      for (size_t address = 0; address < m->vdp.vram.size(); ++address)
        m->vdp.vram[address] =
            static_cast<uint8_t>(random() & random() & ((address & 2) ? planes : 0xFF));
      videoMemoryReplaced(*m);
      for (int32_t c = 0; c < 32; ++c) m->vdp.cram[c] = random() & 0xFFFFFF;
    }
    // Some frames flip one colour, likely in use, between two values every few lines;
    // some change the name table and scroll on most lines, so that more rows are drawn
    // than the renderer keeps.
    const int32_t flicker =
        static_cast<int32_t>(random() % 3 == 0 ? random() % 4 + (random() & 16) : -1);
    // The flicker index is 0–3 or 16–19, i.e. low colours of either palette, which the sparse
    // patterns make likely to be in use; −1 means no flicker.
    const uint32_t flickerColours[2] = {static_cast<uint32_t>(random() & 0xFFFFFF),
                                        static_cast<uint32_t>(random() & 0xFFFFFF)};
    const int32_t flickerGap = static_cast<int32_t>(random() % 4 + 1);
    const bool manyRows = random() % 5 == 0;
    randomiseRegisters(*m, random);
    randomiseSpriteTable(*m, random);
    m->layers.backgroundLayerEnabled = random() % 6 != 0;
    m->layers.spriteLayerEnabled = random() % 6 != 0;
    m->layers.backgroundColourIndex = static_cast<int32_t>(random() % 16);
    m->layers.limitSprites = random() & 1;
    for (int32_t line = 0; line < 192; ++line) {
      // Raster effects: scroll, colour and table changes between lines.
      const uint32_t r = random();
      // r % 16 uses 0, 1, 2, 5, 7 and r % 32 uses 3, 4, 6 (remainders 3, 4, 6 mod 16), so at most
      // one of these changes happens per line.
      if (r % 16 == 0) m->vdp.registers[8] = static_cast<uint8_t>(random());
      if (r % 16 == 7) m->vdp.registers[9] = static_cast<uint8_t>(random());
      if (r % 16 == 1) m->vdp.cram[random() % 32] = random() & 0xFFFFFF;
      if (r % 16 == 2) {
        m->vdp.vram[random() % 0x4000] = static_cast<uint8_t>(random());
        videoMemoryReplaced(*m);
      }
      if (r % 32 == 3) m->vdp.registers[1] ^= 0x40;
      if (r % 32 == 4) randomiseSpriteTable(*m, random);
      if (r % 16 == 5) {
        const int32_t nameBase = (m->vdp.registers[2] & 0x0E) << 10;
        // 28 name rows of 64 bytes each.
        m->vdp.vram[nameBase + random() % (28 * 64)] = static_cast<uint8_t>(random());
        videoMemoryReplaced(*m);
      }
      if (r % 32 == 6) m->vdp.registers[2] = static_cast<uint8_t>(random());
      if (flicker >= 0 && line % flickerGap == 0)
        m->vdp.cram[flicker] = flickerColours[(line / flickerGap) & 1];
      // Three lines in four move both the name table and the vertical scroll, so rows keep
      // changing.
      if (manyRows && r % 4 != 0) {
        m->vdp.registers[2] = static_cast<uint8_t>(random());
        m->vdp.registers[9] = static_cast<uint8_t>(random());
      }
      // Both status words start from zero, so the comparison covers this line's flags only.
      m->vdp.status = 0;
      model.status = 0;
      renderLine(*m, line);
      modelLine(*m, model, line);
      ASSERT_EQ(m->vdp.status, model.status) << "frame " << frame << " line " << line;
    }
    // The frame is compared only after all 192 lines, so run-on cells are checked too.
    for (size_t cell = 0; cell < model.frame.size(); ++cell)
      ASSERT_EQ(m->frame.pixels[cell], model.frame[cell])
          << "frame " << frame << " x " << cell % 256 << " y " << cell / 256;
  }
}

std::string caseName(const ::testing::TestParamInfo<RendererModelTest::ParamType>& info) {
  const char* const names[] = {"Morvell", "Morvell320", "BrannockPlus", "Halberd"};
  const auto [edition, path] = info.param;
  // Gives one name per combination: the edition's entry in names, the machine kind and the path
  // name.
  return std::string(names[static_cast<int>(edition.edition)]) +
         (edition.gameGear ? "GameGear_" : "MasterSystem_") + rendererPathName(path);
}

// Every path on every rule set; a path the processor lacks is skipped.
INSTANTIATE_TEST_SUITE_P(
    Editions, RendererModelTest,
    ::testing::Combine(::testing::Values(EditionCase{Edition::Morvell321, false},
                                         EditionCase{Edition::Morvell321, true},
                                         EditionCase{Edition::BrannockPlus, false},
                                         EditionCase{Edition::BrannockPlus, true},
                                         EditionCase{Edition::Halberd, false}),
                       ::testing::ValuesIn(kRendererPaths)),
    caseName);

}  // namespace
