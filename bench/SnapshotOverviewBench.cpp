// The snapshot overview on a show of 500 snapshots (largest console): the time to build the panel
// with its rows, and the time to draw one page of the grid after scrolling.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchSupport.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ModuleTypes.h"
#include "platform/widgets/Forms.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/SnapshotOverviewForm.h"

namespace {

using namespace zx;
using namespace benchsupport;
using tClock = std::chrono::steady_clock;

void BuildShow(int32_t Snapshots) {
    PrepareLargestConsole();
    ResetSnapshotGlobals();
    Session().Console = std::make_unique<tConsole>(LargestConsoleRec(100), std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, "", "", "", "");
    ReplaceSnapshotList(nullptr);
    AddShow(SnapshotList(), Snapshots, 2);
    // Marks and icons on every row, as a show has them.
    int32_t n = 0;
    for (tConsoleSnapshot* s : SnapshotList()) s->MiscScope = static_cast<uint16_t>(0x0307 + (n++ % 4));
    SnapshotList().CurrentSnapshotIndex = Snapshots / 2;
    Application().Initialize();
}

void Finish() {
    ReplaceSnapshotList(nullptr);
    ResetRTControls();
    ResetSession();
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

void BM_OverviewOpen(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    for (auto _ : State) {
        const auto t0 = tClock::now();
        SnapshotOverviewCommand(0, 1, false);
        State.SetIterationTime(std::chrono::duration<double>(tClock::now() - t0).count());
        SnapshotOverviewCommand(0, 0, false);
        // The closed panel is freed before the next one opens.
        MainThreadQueue().Drain();
    }
    State.counters["snapshots"] = static_cast<double>(SnapshotList().Count());
    Finish();
}
BENCHMARK(BM_OverviewOpen)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OverviewDrawPage(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    SnapshotOverviewCommand(0, 1, false);
    TSnapshotOverviewForm* f = SnapshotOverviewForm();
    int32_t top = 1;
    for (auto _ : State) {
        top = top + f->VisibleRowCount() > SnapshotList().Count() ? 1 : top + f->VisibleRowCount();
        f->SetTopRow(top);
        f->Grid->PaintNow();
    }
    State.counters["rows"] = static_cast<double>(f->VisibleRowCount());
    SnapshotOverviewCommand(0, 0, false);
    MainThreadQueue().Drain();
    Finish();
}
BENCHMARK(BM_OverviewDrawPage)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
