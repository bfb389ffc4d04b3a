// Building the largest console (type 26 with the model extension) at its channel limits with
// every processing module and controller: into blocks fresh from the system, or (argument 1)
// into those the previous console left in the store's pool, as a load frees the running tree
// before it builds the loaded one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleStore.h"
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
    std::optional<tConsoleStoreReuse> reuse;
    if (State.range(0) == 1) {
        // The first build fills the pool, untimed.
        reuse.emplace();
        Session().Console = std::make_unique<tConsole>(rec, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                       std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "",
                                                       "");
        ResetRTControls();
        ResetSession();
    }
    std::size_t systemBlocks = 0;
    for (auto _ : State) {
        Session().Console = std::make_unique<tConsole>(rec, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                       std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "",
                                                       "");
        State.PauseTiming();
        controllers = 0;
        for (const tGroup* g : *Session().Console)
            for (const tChannel* ch : *g)
                for (const tModule* m : *ch) controllers += m->Count();
        systemBlocks = ConsoleStoreFigures().Blocks;
        // The queued inputs of the controllers go first: each freed controller searches the
        // queues for itself.
        ResetRTControls();
        ResetSession();
        State.ResumeTiming();
    }
    State.counters["controllers"] = static_cast<double>(controllers);
    // Blocks the process held when a console was built (the pool's included).
    State.counters["store_blocks"] = static_cast<double>(systemBlocks);
    reuse.reset();
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

} // namespace

BENCHMARK(BM_BuildLargestConsole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
