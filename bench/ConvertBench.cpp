// The converter's main road on the largest session (type 26 with the model extension, a show
// of 500 snapshots), as the user takes it: load, the smaller standard model of the same
// console as destination with "Default Deletion", save; against copying the same file's
// bytes through the committed stream in the same run. Also how it grows with the snapshots
// (100, 250, 500) and the mono inputs (25, 50, 100 % of the model's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/widgets/Forms.h"
#include "platform/MessageProc.h"
#include "platform/nonbuf_filestream.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/SessionBuilder.h"

namespace {

using namespace zx;
using namespace benchsupport;
using tClock = std::chrono::steady_clock;

constexpr int32_t kSnapshots = 500;
// Channels whose fader moves between two snapshots.
constexpr int kMovesPerSnapshot = 8;

// The session file of the largest console and its show, written once.
std::string WriteLargestSession(const std::string& Folder, int32_t Snapshots, int32_t InputPercent) {
    PrepareLargestConsole();
    const tConsoleRec rec = LargestConsoleRec(InputPercent);
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(kConsoleType, rec);
    ReplaceSnapshotList(nullptr);
    tSnapshotList& L = SnapshotList();
    AddShow(L, Snapshots, kMovesPerSnapshot);
    sessiontest::tSessionBuilder b;
    b.ConsoleType = kConsoleType;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    const std::string file = b.Write(Folder + "/largest.ses");
    ReplaceSnapshotList(nullptr);
    ResetSession();
    return file;
}

double Seconds(tClock::duration d) { return std::chrono::duration<double>(d).count(); }

// The destination: the model's standard variant, which has fewer channels of most kinds.
constexpr uint8_t kDestExtension = 0;

// Whether the grid lets the session be saved for its destination, as the Save button does.
bool SaveAllowed() {
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    return grid && grid->CheckLegal();
}

// Arguments: snapshots, mono inputs in percent of the model's.
void BM_LoadConvertSave(benchmark::State& State) {
    const int32_t snapshots = static_cast<int32_t>(State.range(0));
    const int32_t inputPercent = static_cast<int32_t>(State.range(1));
    // A folder of this run's own: two benchmark runs side by side must not remove each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zx_convert_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string source = WriteLargestSession(dir.string(), snapshots, inputPercent);
    const std::string target = (dir / "converted.ses").string();
    const std::string copy = (dir / "copy.ses").string();
    std::vector<std::string> messages;
    SetMessageProc([&](const std::string& m) { messages.push_back(m); });

    Application().Initialize();
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    double convertTime = 0, copyTime = 0;
    for (auto _ : State) {
        const auto t0 = tClock::now();
        form->LoadSession(source);
        // Legal for its own model, as the real window requires before it saves.
        if (!SaveAllowed()) {
            State.SkipWithError("the loaded session is over its model's limits");
            break;
        }
        form->SetDestConsoleType(kConsoleType, kDestExtension);
        form->DefaultDeletionsButtonChange(nullptr);
        if (!SaveAllowed()) {
            State.SkipWithError("Default Deletion leaves the session over the destination's limits");
            break;
        }
        form->SaveSession(target);
        const auto t1 = tClock::now();
        CopyThroughCommittedStream(source, copy);
        const auto t2 = tClock::now();
        State.SetIterationTime(Seconds(t1 - t0));
        convertTime += Seconds(t1 - t0);
        copyTime += Seconds(t2 - t1);
        if (!messages.empty()) {
            State.SkipWithError(messages.front().c_str());
            break;
        }
        if (SnapshotList().Count() != snapshots) State.SkipWithError("snapshots lost");
    }
    const double n = static_cast<double>(State.iterations());
    State.counters["bytes"] = static_cast<double>(FileSizeOf(source));
    int64_t controllers = 0;
    if (tConsole* console = Console())
        for (const tGroup* g : *console)
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch) controllers += m->Count();
    State.counters["controllers"] = static_cast<double>(controllers);
    // What the converted console's tree takes from the system: a few hundred blocks.
    State.counters["store_blocks"] = static_cast<double>(Session().Store.Figures().Blocks);
    State.counters["copy_ms"] = n > 0 ? copyTime / n * 1000 : 0;
    State.counters["convert_ms"] = n > 0 ? convertTime / n * 1000 : 0;
    State.counters["ratio"] = copyTime > 0 ? convertTime / copyTime : 0;

    benchsupport::TearDownMainWindow(form, dir);
}

} // namespace

// The largest session first, then the growth by snapshots and by inputs.
BENCHMARK(BM_LoadConvertSave)
    ->Args({kSnapshots, 100})
    ->Args({100, 100})
    ->Args({250, 100})
    ->Args({kSnapshots, 25})
    ->Args({kSnapshots, 50})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
