// Creating, updating, recalling and deleting one snapshot in a show of N snapshots on the largest
// console (type 26 with the model extension), beside the cost of loading the show's store:
// each should cost in proportion to the channels it touches, not to the show's length.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "foundation/ChannelServices.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ModuleTypes.h"
#include "platform/MessageProc.h"
#include "snapshots/SnapshotData.h"

namespace {

using namespace zx;
using namespace benchsupport;

constexpr int kMovesPerSnapshot = 8;

void BuildShow(int32_t Snapshots) {
    PrepareLargestConsole();
    ResetSnapshotGlobals();
    Session().Console = std::make_unique<tConsole>(LargestConsoleRec(100), std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, "", "", "", "");
    ReplaceSnapshotList(nullptr);
    AddShow(SnapshotList(), Snapshots, kMovesPerSnapshot);
}

void Finish(benchmark::State& State) {
    State.counters["snapshots"] = static_cast<double>(SnapshotList().Count());
    State.counters["pool"] = static_cast<double>(SnapshotList().Pool->Count());
    ReplaceSnapshotList(nullptr);
    ResetRTControls();
    ResetSession();
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

// A few faders move between operations, as on a show.
void MoveFaders(size_t& Next) {
    static std::vector<tModule*> faders;
    faders = FaderModules();
    for (int k = 0; k < kMovesPerSnapshot && !faders.empty(); ++k, ++Next) {
        tModule* m = faders[Next % faders.size()];
        for (tController* c : *m) c->Value = c->OutputValue = c->Value - 0.5f;
        m->ChangedSinceSnapshot = true;
    }
}

// A new snapshot in the middle of the show, deleted again outside the timing.
void BM_CreateSnapshot(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    tSnapshotList& L = SnapshotList();
    const int32_t at = L.Count() / 2;
    L.CurrentSnapshotIndex = at - 1;
    size_t next = 0;
    for (auto _ : State) {
        State.PauseTiming();
        MoveFaders(next);
        State.ResumeTiming();
        TSnapshotDetail detail;
        L.CreateSnapshot(at, detail);
        State.PauseTiming();
        L.Delete(at);
        State.ResumeTiming();
    }
    Finish(State);
}

void BM_UpdateSnapshot(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    tSnapshotList& L = SnapshotList();
    size_t next = 0;
    for (auto _ : State) {
        State.PauseTiming();
        MoveFaders(next);
        State.ResumeTiming();
        L.UpdateSnapshot(L.Count() / 2);
    }
    Finish(State);
}

void BM_RecallSnapshot(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    tSnapshotList& L = SnapshotList();
    int32_t i = 0;
    for (auto _ : State) L.RecallSnapshot((i++ % 2) == 0 ? L.Count() / 2 : L.Count() / 2 + 1);
    Finish(State);
}

// The snapshot in the middle of the show deleted, made again outside the timing.
void BM_DeleteSnapshot(benchmark::State& State) {
    BuildShow(static_cast<int32_t>(State.range(0)));
    tSnapshotList& L = SnapshotList();
    const int32_t at = L.Count() / 2;
    size_t next = 0;
    for (auto _ : State) {
        State.PauseTiming();
        MoveFaders(next);
        L.CurrentSnapshotIndex = at - 1;
        TSnapshotDetail detail;
        L.CreateSnapshot(at, detail);
        State.ResumeTiming();
        L.DeleteSnapshot(at);
    }
    Finish(State);
}

void Arguments(benchmark::internal::Benchmark* B) {
    for (int64_t n : {50, 500}) B->Args({n});
}

} // namespace

BENCHMARK(BM_CreateSnapshot)->Apply(Arguments)->ArgNames({"snapshots"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateSnapshot)->Apply(Arguments)->ArgNames({"snapshots"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecallSnapshot)->Apply(Arguments)->ArgNames({"snapshots"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSnapshot)->Apply(Arguments)->ArgNames({"snapshots"})->Unit(benchmark::kMillisecond);
