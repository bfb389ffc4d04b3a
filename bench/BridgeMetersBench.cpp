// The meter bridge of the largest console with a show: every bridge screen opened on a bank of
// inputs, then frame after frame every meter on the screens gets a new level through the meter
// list and the screens are painted. Reports frames per second and CPU time per frame. Run with
// QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/Banks.h"
#include "foundation/Globals_Layout.h"
#include "foundation/RTControls.h"
#include "foundation/SessionServices.h"
#include "links/Metering.h"
#include "surfaces/FaderBanks.h"
#include "platform/widgets/Forms.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "ui/Meters32.h"

namespace {

using namespace zx;
using namespace benchsupport;

// Every surface with a bank layout has a screen: the master section's and six fader panels'.
constexpr int32_t Screens = HighestLayoutSurface + 1;

// Bank 1 of layer 0 of every screen holds the next inputs of the console, a full row each.
void PlaceInputBanks() {
    RecreateChannelBanks();
    const tGroup* inputs = Console()->FindGroup(ctInputs);
    int32_t next = 0;
    for (int32_t s = 0; s < Screens; ++s) {
        tBankLayoutRec& l = Session().ConsoleLayout.Layout(s);
        for (auto& layer : l.Slots) layer.fill(-1);
        l.CurrentBank.fill(1);
        l.CurrentLayer = 0;
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        const int32_t strips = s == 0 ? BridgeStrips : FaderPanelStrips;
        for (int32_t i = 0; i < strips && next < inputs->Count(); ++i, ++next)
            b->ChannelIDs[static_cast<size_t>(i)] = inputs->Items(next)->DataRec.ID;
        l.Slots[0][0] = static_cast<int16_t>(b->Key);
    }
}

void BM_BridgeMeterFrames(benchmark::State& State) {
    PrepareLargestConsole();
    Session().Console = std::make_unique<tConsole>(LargestConsoleRec(), std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                   std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "", "");
    AddShow(SnapshotList(), 50, 8);
    Application().Initialize();
    PlaceInputBanks();
    std::vector<TBridgeForm*> screens;
    std::vector<TBridgeChannelForm*> forms;
    std::vector<tController*> meters;
    std::vector<TWinControl*> windows;
    for (int32_t s = 0; s < Screens; ++s) {
        TBridgeForm* screen = OpenBridgeScreen(s);
        screens.push_back(screen);
        for (const auto& layer : screen->BridgeForms)
            for (const auto& bank : layer)
                for (TBridgeChannelForm* f : bank)
                    if (f) {
                        forms.push_back(f);
                        for (const tVMeter32* m : f->Meters)
                            if (m && m->Visible())
                                if (tController* c = f->BoundController(*m)) {
                                    meters.push_back(c);
                                    // A meter is drawn by the window it sits on (the strip or a
                                    // frame of it).
                                    if (std::find(windows.begin(), windows.end(), m->Parent()) == windows.end())
                                        windows.push_back(m->Parent());
                                }
                    }
    }
    if (meters.empty()) {
        State.SkipWithError("no meter on the bridge screens");
        return;
    }
    int64_t frames = 0;
    std::clock_t cpu = 0, paint = 0;
    for (auto _ : State) {
        const std::clock_t c0 = std::clock();
        const int32_t level = 40 + static_cast<int32_t>(frames * 7 % 200);
        for (size_t i = 0; i < meters.size(); ++i)
            DMAList().UpdatedMeter(*meters[i], (level + static_cast<int32_t>(i)) % 256, false, level);
        const std::clock_t p0 = std::clock();
        for (TWinControl* w : windows) w->PaintNow();
        paint += std::clock() - p0;
        cpu += std::clock() - c0;
        ++frames;
    }
    State.counters["meters"] = static_cast<double>(meters.size());
    State.counters["strips"] = static_cast<double>(forms.size());
    State.counters["windows"] = static_cast<double>(windows.size());
    State.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    State.counters["cpu_ms_per_frame"] = 1000.0 * static_cast<double>(cpu) / CLOCKS_PER_SEC / static_cast<double>(frames);
    State.counters["paint_ms_per_frame"] =
        1000.0 * static_cast<double>(paint) / CLOCKS_PER_SEC / static_cast<double>(frames);
    for (TBridgeForm* screen : screens) screen->Free();
    ResetRTControls();
    ResetSession();
}

} // namespace

BENCHMARK(BM_BridgeMeterFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
