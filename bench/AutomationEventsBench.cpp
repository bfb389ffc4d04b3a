// Storing and loading the automation events section on the largest console: N events spread
// over the faders, by number of events.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/Controller.h"
#include "foundation/ConsoleMap.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ModuleTypes.h"
#include "platform/MessageProc.h"
#include "snapshots/AutomationEvents.h"

namespace {

using namespace zx;
using namespace benchsupport;

// Every fader moves in turn, one event a frame.
std::vector<uint8_t> BuildEvents(int32_t Events) {
    // Must come first: it resets all units and sets the console type and variant, and
    // LargestConsoleRec below reads that variant for its limits.
    PrepareLargestConsole();
    Session().Console = std::make_unique<tConsole>(LargestConsoleRec(), std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, "", "", "", "");
    std::vector<tController*> faders;
    // A fader module without controller (0, 33) is left out, so the list may end up shorter than
    // the modules, or empty.
    for (tModule* m : FaderModules())
        if (tController* c = m->FindController(0, 33)) faders.push_back(c);
    tEventsList& L = EventsList();
    L.ClearEvents();
    // The bound is the list's own count, not i, and an empty fader list ends the loop before the
    // modulo could divide by zero. With 3 faders, i = 4 gives time 16, the second fader and value
    // 4.
    for (int32_t i = 0; L.EventsCount < Events && !faders.empty(); ++i)
        L.CreateEvent(i * 4, faders[static_cast<size_t>(i) % faders.size()], static_cast<float>(i % 100), 0, false);
    tPXStream S;
    StoreAutomationEvents(S);
    // The events stay in the list: the store benchmark serialises them again, the load benchmark
    // takes its expected count from them.
    return S.Bytes();
}

void Finish() {
    // Events were created on the console's controllers, so they go before the session that owns
    // the console.
    EventsList().ClearEvents();
    ResetRTControls();
    ResetSession();
    ResetModuleTypes();
    SetMessageProc(nullptr);
}

void BM_StoreAutomationEvents(benchmark::State& State) {
    const std::vector<uint8_t> stored = BuildEvents(static_cast<int32_t>(State.range(0)));
    for (auto _ : State) {
        tPXStream S;
        StoreAutomationEvents(S);
        // Compares sizes only, not contents.
        if (static_cast<size_t>(S.MaxPosition()) != stored.size()) State.SkipWithError("stored size differs");
    }
    State.counters["bytes"] = static_cast<double>(stored.size());
    Finish();
}

void BM_LoadAutomationEvents(benchmark::State& State) {
    const std::vector<uint8_t> stored = BuildEvents(static_cast<int32_t>(State.range(0)));
    const int32_t count = EventsList().EventsCount;
    for (auto _ : State) {
        // Inside the timed loop, so clearing counts towards the load time; the count check then
        // sees only what this pass loaded.
        EventsList().ClearEvents();
        tPXStream S(stored);
        if (!LoadAutomationEvents(S) || EventsList().EventsCount != count) State.SkipWithError("events lost");
    }
    State.counters["bytes"] = static_cast<double>(stored.size());
    Finish();
}

} // namespace

BENCHMARK(BM_StoreAutomationEvents)->Arg(10000)->Arg(100000)->ArgNames({"events"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAutomationEvents)->Arg(10000)->Arg(100000)->ArgNames({"events"})->Unit(benchmark::kMillisecond);
