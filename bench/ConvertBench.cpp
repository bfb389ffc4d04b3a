// The converter's main road on the largest session (type 26 with the model extension, a show
// of 500 snapshots), as the user takes it: load, the smaller standard model of the same
// console as destination with "Default Deletion", save; against copying the same file's
// bytes in the same run, through the committed stream a save writes with and plainly (read
// and write, the floor). Both shows: the bench's and the earlier, larger one, with a send per
// aux on every input that the deletion cuts. Also how the bench's show grows with the
// snapshots (100, 250, 500) and the mono inputs (25, 50, 100 % of the model's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/Channel.h"
#include "foundation/ChannelRelease.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/Measure.h"
#include "platform/Memory.h"
#include "platform/widgets/Forms.h"
#include "platform/MessageProc.h"
#include "session/forms/ChannelGrid.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"

namespace {

using namespace zx;
using namespace benchsupport;
using tClock = std::chrono::steady_clock;

constexpr int32_t kSnapshots = 500;

double Seconds(tClock::duration d) { return std::chrono::duration<double>(d).count(); }

// The destination: the model's standard variant, which has fewer channels of most kinds.
constexpr uint8_t kDestExtension = 0;

// Whether the grid lets the session be saved for its destination, as the Save button does.
bool SaveAllowed() {
    TChannelGridForm* grid = MainUnit().ChannelGridForm;
    return grid && grid->CheckLegal();
}

int64_t ControllersOfConsole() {
    int64_t controllers = 0;
    if (tConsole* console = Console())
        for (const tGroup* g : *console)
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch) controllers += m->Count();
    return controllers;
}

// Arguments: snapshots, mono inputs in percent of the model's, the show.
void BM_LoadConvertSave(benchmark::State& State) {
    const int32_t snapshots = static_cast<int32_t>(State.range(0));
    const int32_t inputPercent = static_cast<int32_t>(State.range(1));
    const auto show = static_cast<tShow>(State.range(2));
    State.SetLabel(ShowName(show));
    // A folder of this run's own: two benchmark runs side by side must not remove each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zx_convert_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string source = WriteShow(dir.string(), show, snapshots, inputPercent);
    const std::string target = (dir / "converted.ses").string();
    const std::string copy = (dir / "copy.ses").string();
    const std::string plain = (dir / "plain.ses").string();
    std::vector<std::string> messages;
    SetMessageProc([&](const std::string& m) { messages.push_back(m); });

    Application().Initialize();
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    double convertTime = 0, copyTime = 0, plainTime = 0, cpu = 0;
    int64_t controllers = 0;
    int32_t ganged = 0;
    // The peak from here: the show's building is not the conversion's.
    ReturnFreedMemory();
    ResetPeakMemory();
    int64_t firstPeak = 0;
    const uint64_t walks = GangListWalks();
    for (auto _ : State) {
        const double c0 = ProcessCPUSeconds();
        const auto t0 = tClock::now();
        form->LoadSession(source);
        if (controllers == 0) {
            controllers = ControllersOfConsole();
            ganged = GangedInputs();
        }
        // The bench's show is legal for its own model, as the real window requires before it
        // saves; the earlier one is legal only for the destination, after the deletion.
        if (show == tShow::Bench && !SaveAllowed()) {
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
        cpu += ProcessCPUSeconds() - c0;
        if (firstPeak == 0) firstPeak = PeakMemoryBytes();
        CopyThroughCommittedStream(source, copy);
        const auto t2 = tClock::now();
        plainTime += PlainCopySeconds(source, plain);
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
    const double MiB = 1024.0 * 1024.0;
    State.counters["MB"] = static_cast<double>(FileSizeOf(source)) / 1e6;
    State.counters["controllers"] = static_cast<double>(controllers);
    // The earlier show's inputs come ganged from its file; the bench's show has no gangs.
    State.counters["ganged_inputs"] = ganged;
    State.counters["controllers_after"] = static_cast<double>(ControllersOfConsole());
    // Gang lists walked to let modules go, a run: a list per gang and module type, however
    // many of its members go.
    State.counters["gang_walks"] = n > 0 ? static_cast<double>(GangListWalks() - walks) / n : 0;
    // What the converted console's tree takes from the system: a few hundred blocks.
    State.counters["store_blocks"] = static_cast<double>(Session().Store.Figures().Blocks);
    State.counters["convert_ms"] = n > 0 ? convertTime / n * 1000 : 0;
    State.counters["copy_ms"] = n > 0 ? copyTime / n * 1000 : 0;
    State.counters["plain_ms"] = n > 0 ? plainTime / n * 1000 : 0;
    State.counters["ratio"] = copyTime > 0 ? convertTime / copyTime : 0;
    State.counters["plain_ratio"] = plainTime > 0 ? convertTime / plainTime : 0;
    State.counters["cpu_s"] = n > 0 ? cpu / n : 0;
    // The first load, and the most of any (the later ones load over a loaded session).
    State.counters["peak1_MiB"] = static_cast<double>(firstPeak) / MiB;
    State.counters["peak_MiB"] = static_cast<double>(PeakMemoryBytes()) / MiB;

    benchsupport::TearDownMainWindow(form, dir);
}

} // namespace

// Both shows first, then the growth of the bench's show by snapshots and by inputs.
BENCHMARK(BM_LoadConvertSave)
    ->Args({kSnapshots, 100, int(tShow::Bench)})
    ->Args({kSnapshots, 100, int(tShow::Earlier)})
    ->Args({100, 100, int(tShow::Bench)})
    ->Args({250, 100, int(tShow::Bench)})
    ->Args({kSnapshots, 25, int(tShow::Bench)})
    ->Args({kSnapshots, 50, int(tShow::Bench)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
