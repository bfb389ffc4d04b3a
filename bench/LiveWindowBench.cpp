// How alive the window stays through the converter's long jobs on the largest session (type
// 26 with the model extension, a show of 500 snapshots): the longest stretch between two runs
// of the event loop during the load and during the save (the smaller standard model after
// "Default Deletion"), and the CPU time of the load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Forms.h"
#include "platform/MessageProc.h"
#include "platform/Timers.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/SessionBuilder.h"

namespace {

using namespace zx;
using namespace benchsupport;
using tClock = std::chrono::steady_clock;

// The longest stretch between two expiries of a 5 ms timer while Step runs, in milliseconds.
template <class F> double LongestGap(F&& Step) {
    TOwned<TTimer> timer = MakeOwned<TTimer>(nullptr);
    timer->SetInterval(5);
    double longest = 0;
    tClock::time_point last = tClock::now();
    auto tick = [&] {
        const tClock::time_point now = tClock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    timer->OnTimer = [&](TObject*) { tick(); };
    Step();
    tick();
    return longest;
}

double CPUSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void BM_LoadSaveWindowGaps(benchmark::State& State) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zx_live_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    PrepareLargestConsole();
    const tConsoleRec rec = LargestConsoleRec();
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(kConsoleType, rec);
    ReplaceSnapshotList(nullptr);
    AddShow(SnapshotList(), 500, 8);
    sessiontest::tSessionBuilder b;
    b.ConsoleType = kConsoleType;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    const std::string source = b.Write((dir / "largest.ses").string());
    ReplaceSnapshotList(nullptr);
    ResetSession();
    std::vector<std::string> messages;
    SetMessageProc([&](const std::string& m) { messages.push_back(m); });

    Application().Initialize();
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    form->Show();
    double loadGap = 0, saveGap = 0, loadCPU = 0;
    for (auto _ : State) {
        const auto t0 = tClock::now();
        const double c0 = CPUSeconds();
        loadGap = std::max(loadGap, LongestGap([&] { form->LoadSession(source); }));
        loadCPU += CPUSeconds() - c0;
        form->SetDestConsoleType(kConsoleType, 0);
        form->DefaultDeletionsButtonChange(nullptr);
        saveGap = std::max(saveGap, LongestGap([&] { form->SaveSession((dir / "converted.ses").string()); }));
        State.SetIterationTime(std::chrono::duration<double>(tClock::now() - t0).count());
        if (!messages.empty()) {
            State.SkipWithError(messages.front().c_str());
            break;
        }
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["load_gap_ms"] = loadGap;
    State.counters["save_gap_ms"] = saveGap;
    State.counters["load_cpu_ms"] = loadCPU / n * 1000;

    benchsupport::TearDownMainWindow(form, dir);
}

} // namespace

BENCHMARK(BM_LoadSaveWindowGaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
