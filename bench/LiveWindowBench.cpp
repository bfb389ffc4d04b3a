// How alive the window stays through the converter's long jobs on the largest session (type
// 26 with the model extension, a show of 500 snapshots): the longest stretch between two runs
// of the event loop during the load and during the save (the smaller standard model after
// "Default Deletion"), and the CPU time of the load. The user's path as the window takes it:
// the main form's buttons clicked as the window system delivers them, the file dialogs
// answered with the file a user would pick, against a plain copy of the same file in the same
// run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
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

// A left click in the middle of a control: press and release.
void Click(TControl& C) {
    SimulateMouse(C, TMouseAction::Down, mbLeft, C.Width() / 2, C.Height() / 2);
    SimulateMouse(C, TMouseAction::Up, mbLeft, C.Width() / 2, C.Height() / 2);
}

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
    const std::string target = (dir / "converted.ses").string();
    std::string chosen;
    TFileDialogHook previousHook = SetFileDialogHook([&](TOpenDialog& D) {
        D.FileName = chosen;
        return true;
    });
    double loadGap = 0, saveGap = 0, loadCPU = 0, pathTime = 0, copyTime = 0;
    for (auto _ : State) {
        const auto t0 = tClock::now();
        const double c0 = CPUSeconds();
        chosen = source;
        loadGap = std::max(loadGap, LongestGap([&] { Click(*form->LoadSessionButton); }));
        loadCPU += CPUSeconds() - c0;
        Click(*form->Sv8Button);
        Click(*form->DefaultDeletionsButton);
        if (DestinationChoice().DestConsoleType != kConsoleType || !form->SaveSessionButton->Enabled()) {
            State.SkipWithError("the destination or Default Deletion did not take");
            break;
        }
        chosen = target;
        saveGap = std::max(saveGap, LongestGap([&] { Click(*form->SaveSessionButton); }));
        const auto t1 = tClock::now();
        CopyThroughCommittedStream(source, (dir / "copy.ses").string());
        const auto t2 = tClock::now();
        State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        pathTime += std::chrono::duration<double>(t1 - t0).count();
        copyTime += std::chrono::duration<double>(t2 - t1).count();
        if (!messages.empty()) {
            State.SkipWithError(messages.front().c_str());
            break;
        }
        if (Session().SessionFileName != target) {
            State.SkipWithError("the save did not happen");
            break;
        }
    }
    SetFileDialogHook(std::move(previousHook));
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["load_gap_ms"] = loadGap;
    State.counters["save_gap_ms"] = saveGap;
    State.counters["load_cpu_ms"] = loadCPU / n * 1000;
    State.counters["path_ms"] = pathTime / n * 1000;
    State.counters["copy_ms"] = copyTime / n * 1000;
    State.counters["ratio"] = copyTime > 0 ? pathTime / copyTime : 0;

    benchsupport::TearDownMainWindow(form, dir);
}

} // namespace

BENCHMARK(BM_LoadSaveWindowGaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
