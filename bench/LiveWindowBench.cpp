// How alive the window stays through the converter's long jobs on the largest sessions (type
// 26 with the model extension, a show of 500 snapshots; the bench's show and the earlier,
// larger one): the longest stretch between two runs of the event loop during the first load,
// the loads over a loaded session, the choice of destination with "Default Deletion" and the
// save (which converts), bounded at 100 ms; the CPU time and peak memory. The user's path as
// the window takes it: the main form's buttons clicked as the window system delivers them,
// the file dialogs answered with the file a user would pick, against the committed-stream
// copy and the plain copy of the same file in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Measure.h"
#include "platform/Memory.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/MessageProc.h"
#include "platform/Timers.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"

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

// A left click in the middle of a control: press and release.
void Click(TControl& C) {
    SimulateMouse(C, TMouseAction::Down, mbLeft, C.Width() / 2, C.Height() / 2);
    SimulateMouse(C, TMouseAction::Up, mbLeft, C.Width() / 2, C.Height() / 2);
}

// The longest the event loop may wait during any step.
constexpr double kGapBoundMs = 100;

// Argument: the show.
void BM_LoadSaveWindowGaps(benchmark::State& State) {
    const auto show = static_cast<tShow>(State.range(0));
    State.SetLabel(ShowName(show));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zx_live_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string source = WriteShow(dir.string(), show, 500);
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
    double firstLoadGap = 0, loadGap = 0, convertGap = 0, saveGap = 0, loadCPU = 0, cpu = 0;
    double pathTime = 0, copyTime = 0, plainTime = 0;
    ReturnFreedMemory();
    ResetPeakMemory();
    int64_t firstPeak = 0;
    bool first = true;
    for (auto _ : State) {
        const auto t0 = tClock::now();
        const double c0 = ProcessCPUSeconds();
        chosen = source;
        // The first load replaces an empty session; the later ones free a loaded one.
        double& gapOfLoad = first ? firstLoadGap : loadGap;
        gapOfLoad = std::max(gapOfLoad, LongestGap([&] { Click(*form->LoadSessionButton); }));
        loadCPU += ProcessCPUSeconds() - c0;
        convertGap = std::max(convertGap, LongestGap([&] {
                                  Click(*form->Sv8Button);
                                  Click(*form->DefaultDeletionsButton);
                              }));
        if (DestinationChoice().DestConsoleType != kConsoleType || !form->SaveSessionButton->Enabled()) {
            State.SkipWithError("the destination or Default Deletion did not take");
            break;
        }
        chosen = target;
        saveGap = std::max(saveGap, LongestGap([&] { Click(*form->SaveSessionButton); }));
        const auto t1 = tClock::now();
        cpu += ProcessCPUSeconds() - c0;
        if (first) firstPeak = PeakMemoryBytes();
        first = false;
        CopyThroughCommittedStream(source, (dir / "copy.ses").string());
        const auto t2 = tClock::now();
        plainTime += PlainCopySeconds(source, (dir / "plain.ses").string());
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
    const double MiB = 1024.0 * 1024.0;
    State.counters["load1_gap_ms"] = firstLoadGap;
    State.counters["load_gap_ms"] = loadGap;
    State.counters["convert_gap_ms"] = convertGap;
    State.counters["save_gap_ms"] = saveGap;
    State.counters["load_cpu_ms"] = loadCPU / n * 1000;
    State.counters["cpu_s"] = cpu / n;
    State.counters["path_ms"] = pathTime / n * 1000;
    State.counters["copy_ms"] = copyTime / n * 1000;
    State.counters["plain_ms"] = plainTime / n * 1000;
    State.counters["ratio"] = copyTime > 0 ? pathTime / copyTime : 0;
    State.counters["plain_ratio"] = plainTime > 0 ? pathTime / plainTime : 0;
    State.counters["peak1_MiB"] = static_cast<double>(firstPeak) / MiB;
    State.counters["peak_MiB"] = static_cast<double>(PeakMemoryBytes()) / MiB;

    benchsupport::TearDownMainWindow(form, dir);
    // The window must answer within the bound through every step. A failed run shows no
    // counters: its figures go with the reason.
    const double longest = std::max({firstLoadGap, loadGap, convertGap, saveGap});
    if (longest > kGapBoundMs) {
        std::string why = "the event loop waited " + std::to_string(static_cast<int>(longest)) + " ms, over " +
                          std::to_string(static_cast<int>(kGapBoundMs)) + " ms:";
        for (const auto& [name, counter] : State.counters) {
            char value[32];
            std::snprintf(value, sizeof value, "%.4g", static_cast<double>(counter.value));
            why += " " + name + "=" + value;
        }
        State.SkipWithError(why.c_str());
    }
}

} // namespace

BENCHMARK(BM_LoadSaveWindowGaps)
    ->Arg(int(tShow::Bench))
    ->Arg(int(tShow::Earlier))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
