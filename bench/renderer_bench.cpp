// Time per renderLine on a busy picture: a scrolled background of mixed tiles, flips,
// palettes and priorities, and ten sprites crossing every line drawn, plain and zoomed.
// The picture repeats from frame to frame, as a still or smoothly scrolled screen does;
// the background-only cases also measure rows that change under every line.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/machine.h"
#include "core/video_fixture.h"

namespace {

using namespace video_fixture;

std::unique_ptr<Machine> makeBusyMachine(bool zoomed) {
  auto m = makeMachine();
  std::mt19937 random(1234);
  Vdp& vdp = m->vdp;
  // Patterns for tiles 0..447 (the name table and sprite table sit above them).
  for (int32_t address = 0; address < 448 * 32; ++address)
    vdp.vram[address] = static_cast<uint8_t>(random());
  for (int32_t row = 0; row < 28; ++row) {
    for (int32_t column = 0; column < 32; ++column) {
      const uint32_t r = random();
      const int32_t flags = static_cast<int32_t>((r >> 16) & (kHFlip | kVFlip | kSpritePalette)) |
                            (((r >> 24) & 7) == 0 ? kPriority : 0);
      setName(*m, column, row, static_cast<int32_t>(r % 448), flags);
    }
  }
  // Six bands of ten 8x16 sprites, one band under the next; the last four entries are off
  // screen, so the whole table is scanned on every line.
  const int32_t height = zoomed ? 32 : 16;
  for (int32_t i = 0; i < 64; ++i) {
    const int32_t y = i < 60 ? (i / 10) * height : 0xE0;
    setSprite(*m, i, (y - 1) & 0xFF, static_cast<int32_t>(random() % 240),
              static_cast<int32_t>(random() % 192));
  }
  vdp.registers[0] = 0x20;  // left columns blanked
  vdp.registers[1] = zoomed ? 0x43 : 0x42;
  vdp.registers[8] = 0x35;
  vdp.registers[9] = 0x1C;
  return m;
}

// Each renderer path this processor can run, as the benchmark's last argument.
void onEachPath(benchmark::internal::Benchmark* b, const std::vector<std::vector<int64_t>>& rest) {
  std::vector<int64_t> paths;
  for (RendererPath path : kRendererPaths)
    if (rendererPathAvailable(path)) paths.push_back(static_cast<int64_t>(path));
  auto lists = rest;
  lists.push_back(paths);
  b->ArgsProduct(lists);
}

void usePath(benchmark::State& state, Machine& m) {
  m.lines.path = static_cast<RendererPath>(state.range(1));
  state.SetLabel(rendererPathName(m.lines.path));
}

// The lines that the sprite bands cover: all 192 zoomed, the upper 96 plain.
void BM_RenderLine(benchmark::State& state) {
  const bool zoomed = state.range(0) != 0;
  auto m = makeBusyMachine(zoomed);
  usePath(state, *m);
  const int32_t lastLine = zoomed ? 191 : 95;
  int32_t line = 0;
  for (auto _ : state) {
    renderLine(*m, line);
    line = line == lastLine ? 0 : line + 1;
  }
  benchmark::DoNotOptimize(m->frame.pixels.data());
  state.SetItemsProcessed(state.iterations() * kScreenWidth);  // pixels
}
BENCHMARK(BM_RenderLine)
    ->ArgNames({"zoomed", "path"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      onEachPath(b, {{0, 1}});
    });

// Background alone, with the rows unchanged from frame to frame (change 0), a colour
// changed before every line as raster effects do (1), a name-table entry of the line's row
// changed before every line (2), or the whole row rewritten, as games that upload rows
// while scrolling do (3); on each renderer path (0 plain, 1 SSE2, 2 AVX2) this
// processor has.
void BM_RenderLineBackgroundOnly(benchmark::State& state) {
  const int64_t change = state.range(0);
  auto m = makeBusyMachine(false);
  m->layers.spriteLayerEnabled = false;
  usePath(state, *m);
  int32_t line = 0;
  uint8_t counter = 0;
  for (auto _ : state) {
    ++counter;
    const int32_t row = ((line + m->vdp.registers[9]) % 224) / 8;
    uint8_t* const names = m->vdp.vram.data() + kNameTable + row * 64;
    if (change == 1) m->vdp.cram[1] = counter;
    if (change == 2) names[2 * (counter & 31)] = counter;
    if (change == 3)
      for (int32_t j = 0; j < 32; ++j) names[2 * j] = static_cast<uint8_t>(counter + j);
    if (change >= 2) videoMemoryReplaced(*m);
    renderLine(*m, line);
    line = line == 191 ? 0 : line + 1;
  }
  benchmark::DoNotOptimize(m->frame.pixels.data());
  state.SetItemsProcessed(state.iterations() * kScreenWidth);
}
BENCHMARK(BM_RenderLineBackgroundOnly)
    ->ArgNames({"change", "path"})
    ->Apply([](benchmark::internal::Benchmark* b) {
      onEachPath(b, {{0, 1, 2, 3}});
    });

}  // namespace
