#pragma once
// The bank strips' forms wired as the program is, on a loaded session's channels, with a
// surface emulator on 127.0.0.1 (channel surface 1, port 1) and the surface form of surface 1.
// Layer 0 bank 1 (BankA): input 0100 on strip 1, input 0101 on strip 3; bank 2 (BankB): 0101 on
// strip 2 and a channel the console lacks on strip 5. The faders of 0100 and 0101 stand at raw
// positions 200 and 7.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "macros/EncoderData.h"
#include "platform/widgets/Input.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::stripformstest {

using namespace zx::mainunittest;

inline void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class StripForms : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", SessionType, SessionRecord));
        ASSERT_NE(Console(), nullptr);
        ASSERT_TRUE(Unit.Connect(1));
        S = &AddSurface(std::make_unique<tSurface>(ChannelSections, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        Surface = MakeOwned<TSurfaceForm>(nullptr, 1);
        Surface->Show();
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        HighestLayer() = 5;
        // Layer 0 bank 1: inputs 0100 on strip 1 and 0101 on strip 3. Bank 2: 0101 on strip 2,
        // and on strip 5 a channel the console does not have.
        BankA = Place(0, 1, {{1, 0x0100}, {3, 0x0101}});
        BankB = Place(0, 2, {{2, 0x0101}, {5, 0x0FFF}});
        Fader1 = Console()->FindChannelID(0x0100)->FindController(12, 0, 33);
        Fader2 = Console()->FindChannelID(0x0101)->FindController(12, 0, 33);
        ASSERT_TRUE(Fader1 && Fader2);
        // Raw fader positions 200 and 7.
        tVSlider32 probe(nullptr);
        probe.SetResponseCurve(FaderResponseSeed);
        Fader1->SetFromSnapshot(true, (*probe.ResponseLUT())[200]);
        Fader2->SetFromSnapshot(true, (*probe.ResponseLUT())[7]);
        Lut = *probe.ResponseLUT();
        Settle();
        // The encoder rings have their colours from the start: a switch sends only the names.
        EncodersList().RefreshSurfaceEncoders(1);
        Drain();
    }
    void TearDown() override {
        Surface.reset();
        Surfaces().clear();
        Unit.Disconnect();
        MainFormFixture::TearDown();
    }
    int32_t Place(int32_t Layer, int32_t Bank, const std::vector<std::pair<int32_t, uint16_t>>& Strips) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (const auto& [strip, id] : Strips) b->ChannelIDs[static_cast<size_t>(strip - 1)] = id;
        *tFaderBanks::Slot(1, Layer, Bank) = static_cast<int16_t>(b->Key);
        return b->Key;
    }
    static void SwitchTo(int32_t Layer, int32_t Bank) {
        CommandList().Execute(FaderBanksCommandSection, fbSwitchToBank, tFaderBanks::SlotAddress(1, Layer, Bank), 0,
                              false);
    }
    void Tick() { Unit.Tick(*S); }
    void UnitSends(const std::string& HexText) { Unit.UnitSends(*S, HexText); }
    void Drain() { Unit.Drain(); }
    static void MotorsArrived() { testsupport::tSurfaceEmulator::MotorsArrived(); }

    testsupport::tSurfaceEmulator Unit;
    // The surface's channel sections (a fixture of several surfaces sets it before SetUp).
    int32_t ChannelSections = 1;
    // The console type and record of the loaded session (a fixture of another console sets
    // them before SetUp).
    uint8_t SessionType = 14;
    tConsoleRec SessionRecord = RecFor(14, 0, 1);
    tSurface* S = nullptr;
    TOwned<TSurfaceForm> Surface;
    int32_t BankA = 0, BankB = 0;
    tController *Fader1 = nullptr, *Fader2 = nullptr;
    tResponseLUT Lut{};
};

} // namespace zx::stripformstest
