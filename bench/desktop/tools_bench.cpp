// The memory tools' costs: one refresh of the memory editor (sixteen rows, as at every frame
// end while it is open) and one value search that lists all 8192 addresses. Runs headless:
//   QT_QPA_PLATFORM=offscreen morvell_tools_benchmarks
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>
#include <random>

#include "core/machine.h"
#include "host/platform/modeless_dialog.h"
#include "tools/memory_tools.h"

namespace {

struct ToolsBench {
  std::unique_ptr<Machine> machine = createMachine();
  std::unique_ptr<MemoryTools> tools = createMemoryTools(*machine, {}, nullptr);
  ToolsBench() { openMemoryEditor(*tools); }
};

void scramble(Machine& machine, std::mt19937& random) {
  for (auto& byte : machine.memory.systemRam) byte = static_cast<uint8_t>(random());
}

// Every row's text changes, as on a frame of a game that rewrites its whole view.
void BM_MemoryEditorRefresh(benchmark::State& state) {
  ToolsBench bench;
  std::mt19937 random(1);
  for (auto _ : state) {
    state.PauseTiming();
    scramble(*bench.machine, random);
    state.ResumeTiming();
    refreshMemoryEditor(*bench.tools);
  }
}
BENCHMARK(BM_MemoryEditorRefresh)->Unit(benchmark::kMicrosecond);

// The same, with the rows painted at once instead of at the next event pass.
void BM_MemoryEditorRefreshPainted(benchmark::State& state) {
  ToolsBench bench;
  std::mt19937 random(1);
  for (auto _ : state) {
    state.PauseTiming();
    scramble(*bench.machine, random);
    state.ResumeTiming();
    refreshMemoryEditor(*bench.tools);
    bench.tools->editor.window->repaint();
  }
}
BENCHMARK(BM_MemoryEditorRefreshPainted)->Unit(benchmark::kMicrosecond);

void BM_ValueSearchAllAddresses(benchmark::State& state) {
  ToolsBench bench;
  bench.machine->memory.systemRam.fill(0x5A);
  openValueSearch(*bench.tools);
  bench.tools->search.text1->setText("5A");
  for (auto _ : state) {
    searchValue(*bench.tools);
    benchmark::DoNotOptimize(bench.tools->search.list1->count());
  }
  state.counters["results"] = bench.tools->search.list1->count();
}
BENCHMARK(BM_ValueSearchAllAddresses)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The headless platform says at every raise() that it cannot; the figures are what counts.
  if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
    qputenv("QT_LOGGING_RULES", "*.warning=false");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
