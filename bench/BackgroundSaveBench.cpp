// The console's background save of the largest show (type 26 with the model extension, 500
// snapshots): how long the main thread is held (the serialisation) against the whole save,
// while the main thread keeps moving faders during the write; the file must still be the
// session as it was when the save was asked for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/SysTime.h"
#include "session/FileSaveThread.h"
#include "tests/session/SessionBuilder.h"

namespace {

using namespace zx;
using namespace benchsupport;
using tClock = std::chrono::steady_clock;

double Ms(tClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_BackgroundSave(benchmark::State& State) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zx_save_bench_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    PrepareLargestConsole();
    Globals().SessionFile = (dir / "_session.ses").string();
    const tConsoleRec rec = LargestConsoleRec();
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(kConsoleType, rec);
    ReplaceSnapshotList(nullptr);
    AddShow(SnapshotList(), 500, 8);
    const std::vector<tModule*> faders = FaderModules();
    const std::string file = (dir / "show.ses").string();
    // The file carries the time of its save: one fixed clock, so that the bytes taken before
    // the save can equal the file however long the serialisation takes.
    const TLocalTimeNowProc oldClock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 15, 12, 0, 0, 0}; });

    double serialise = 0, held = 0, whole = 0, moves = 0;
    float value = 0;
    for (auto _ : State) {
        const auto t0 = tClock::now();
        const std::vector<uint8_t> atSave = SessionFileBytes(fkSession);
        const auto t1 = tClock::now();
        SaveConsoleSession(file, false);
        const auto t2 = tClock::now();
        // The main thread goes on while the worker writes.
        size_t next = 0;
        while (SessionSaveThread() && !SessionSaveThread()->Terminated()) {
            tModule* m = faders[next++ % faders.size()];
            for (tController* c : *m) c->SetFromSnapshot(true, value);
            moves += 1;
        }
        WaitForSessionSave(true);
        const auto t3 = tClock::now();
        MainThreadQueue().Drain();
        value = value == 0 ? -10 : 0;
        serialise += Ms(t1 - t0);
        held += Ms(t2 - t1);
        whole += Ms(t3 - t1);
        State.SetIterationTime(Ms(t3 - t1) / 1000);
        if (ReadFileBytes(file) != atSave) State.SkipWithError("the file is not the session at the save");
    }
    const double n = static_cast<double>(State.iterations());
    State.counters["bytes"] = static_cast<double>(FileSizeOf(file));
    State.counters["serialise_ms"] = n > 0 ? serialise / n : 0;
    State.counters["main_held_ms"] = n > 0 ? held / n : 0;
    State.counters["whole_save_ms"] = n > 0 ? whole / n : 0;
    State.counters["fader_moves_during_write"] = n > 0 ? moves / n : 0;
    ReplaceSnapshotList(nullptr);
    ResetSession();
    SetLocalTimeNowProc(oldClock);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BackgroundSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
