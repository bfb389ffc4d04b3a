// Building the largest console (type 26 with the model extension) at its channel limits with
// every processing module and controller.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "modules/ModuleFactory.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "platform/MessageProc.h"

namespace {

using namespace zx;
using namespace benchsupport;

void BM_BuildLargestConsole(benchmark::State& State) {
    PrepareLargestConsole();
    const tConsoleRec rec = LargestConsoleRec();
    int64_t controllers = 0;
    for (auto _ : State) {
        Session().Console = std::make_unique<tConsole>(rec, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                       std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "",
                                                       "");
        State.PauseTiming();
        controllers = 0;
        for (const tGroup* g : *Session().Console)
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch) controllers += m->Count();
        // The queued inputs of the controllers go first: each freed controller searches the
        // queues for itself.
        ResetRTControls();
        ResetSession();
        State.ResumeTiming();
    }
    State.counters["controllers"] = static_cast<double>(controllers);
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

} // namespace

BENCHMARK(BM_BuildLargestConsole)->Unit(benchmark::kMillisecond);
