// Storing and loading the snapshot sections (snapshot list and session snapshot) of a
// show of N snapshots on the largest console (type 26 with the model extension), by
// number of snapshots and by number of input channels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "platform/MessageProc.h"
#include "snapshots/SnapshotData.h"

namespace {

using namespace zx;
using namespace benchsupport;

// Channels whose fader moves between two snapshots (a fresh Fader-Mute module snapshot
// each); everything else is shared with the previous snapshot.
constexpr int kMovesPerSnapshot = 8;

void Prepare() {
    PrepareLargestConsole();
    ResetSnapshotGlobals();
}

// A console and a show of Snapshots snapshots, stored once as the two sections.
struct tShow {
    int64_t Channels = 0;
    int64_t PoolMembers = 0;
    std::vector<uint8_t> Sections;
};

void StoreSections(tPXStream& S, const tSnapshotList& L, const tConsoleSnapshot& Session) {
    S.WriteObjectID(SnapshotListObjectID);
    L.Store(S);
    S.WriteObjectID(ConsoleSnapshotObjectID);
    Session.Store(S);
}

std::vector<uint8_t> StoredSections(const tSnapshotList& L, const tConsoleSnapshot& Session) {
    tPXStream S;
    StoreSections(S, L, Session);
    return S.Bytes();
}

// Builds the running console and store for (snapshots, input percent).
std::unique_ptr<tConsoleSnapshot> BuildShow(int32_t Snapshots, int32_t InputPercent, tShow& Show) {
    Prepare();
    Session().Console = std::make_unique<tConsole>(LargestConsoleRec(InputPercent), std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, "", "", "", "");
    ReplaceSnapshotList(nullptr);
    tSnapshotList& L = SnapshotList();
    AddShow(L, Snapshots, kMovesPerSnapshot);
    auto session = tConsoleSnapshot::Create(&L, nullptr, 0, false, true, true, false);
    Show.Channels = 0;
    for (const tGroup* g : *Console()) Show.Channels += g->Count();
    Show.PoolMembers = L.Pool->Count();
    Show.Sections = StoredSections(L, *session);
    return session;
}

void Counters(benchmark::State& State, const tShow& Show) {
    State.counters["channels"] = static_cast<double>(Show.Channels);
    State.counters["pool"] = static_cast<double>(Show.PoolMembers);
    State.counters["bytes"] = static_cast<double>(Show.Sections.size());
}

void Finish() {
    ReplaceSnapshotList(nullptr);
    ResetRTControls();
    ResetSession();
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

void BM_StoreSnapshotSections(benchmark::State& State) {
    tShow show;
    auto session = BuildShow(static_cast<int32_t>(State.range(0)), static_cast<int32_t>(State.range(1)), show);
    for (auto _ : State) {
        tPXStream S;
        StoreSections(S, SnapshotList(), *session);
        if (static_cast<size_t>(S.MaxPosition()) != show.Sections.size()) State.SkipWithError("stored size differs");
    }
    // Storing again gives the same bytes.
    if (StoredSections(SnapshotList(), *session) != show.Sections) State.SkipWithError("stored sections differ");
    Counters(State, show);
    session.reset();
    Finish();
}

void BM_LoadSnapshotSections(benchmark::State& State) {
    tShow show;
    BuildShow(static_cast<int32_t>(State.range(0)), static_cast<int32_t>(State.range(1)), show);
    for (auto _ : State) {
        tPXStream S(show.Sections);
        S.CheckObjectID(SnapshotListObjectID, "SnapshotList");
        std::unique_ptr<tSnapshotList> L = tSnapshotList::Load(S);
        S.CheckObjectID(ConsoleSnapshotObjectID, "SessionSnapshot");
        std::unique_ptr<tConsoleSnapshot> session = tConsoleSnapshot::Load(S, L.get());
        if (L->Count() != State.range(0)) State.SkipWithError("snapshots lost");
        // Freeing the loaded store is part of replacing the running one.
        session.reset();
        L.reset();
    }
    Counters(State, show);
    Finish();
}

void Arguments(benchmark::internal::Benchmark* B) {
    for (int64_t n : {100, 250, 500}) B->Args({n, 100});
    for (int64_t percent : {25, 50}) B->Args({500, percent});
}

} // namespace

BENCHMARK(BM_StoreSnapshotSections)->Apply(Arguments)->ArgNames({"snapshots", "inputs%"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSnapshotSections)->Apply(Arguments)->ArgNames({"snapshots", "inputs%"})->Unit(benchmark::kMillisecond);
