// Options that change how values and LCDs look, wired as the program is: the whole-millisecond
// delay tables, the delay units' redisplay, the dimmed and inverted LCD pictures, the bridge
// meter points on the bridge screen and the mouse-wheel touch turn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/OutputChannel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "session/ConsoleSession.h"
#include "platform/MainThread.h"
#include "settings/Options.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/FaderBankCallsDouble.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_OptionDisplaysTest {

namespace {

using namespace zx::mainunittest;

void Option(uint16_t SubID, int32_t Value, int32_t Index = 0) {
    CommandList().Execute(OptionsSection, SubID, Index, Value, false);
}

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class OptionDisplays : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
    }
    tChannel& First(uint8_t Type) {
        tGroup* g = Console()->FindGroup(Type);
        EXPECT_TRUE(g && g->Count() > 0) << int(Type);
        return *g->Items(0);
    }
};

float TableEnd(const tController& C) { return (*C.CurrentResponseLUT)[255]; }

// The delay option switches the tables of the delays that exist, keeping each value, and the
// aux strip's delay knob on a Theatre console follows.
TEST_F(OptionDisplays, WholeMillisecondDelaysSwitchEveryDelayTableAndKeepTheValues) {
    struct tDelay {
        const char* Name;
        tController* Control;
        float Standard;   // the end of the table without the option
    };
    std::vector<tDelay> delays = {
        {"input delay", First(ctInputs).FindController(mtDelay, 0, 8), 1.3f},
        {"aux delay", First(ctAuxOutputs).FindController(mtDelay, 0, 8), 1.3f},
        {"solo delay", First(ctSolo).FindController(mtSolo, 0, 8), 2.7f},
    };
    for (const tDelay& d : delays) {
        ASSERT_NE(d.Control, nullptr) << d.Name;
        d.Control->SetFromSnapshot(true, 0.1f);
    }
    Settle();
    ConsoleMapGlobals().TheatreFlag = true;
    auto* strip = CreateForm<TOutputChannelForm>(Form);
    strip->SetParent(Form);
    strip->SetBounds(0, 0, 85, 1105);
    strip->SetChannel(&First(ctAuxOutputs));
    strip->Show();
    tRotary32& knob = *strip->BussTrimFrame->InputDelay;
    ASSERT_EQ(knob.CurveType(), cv_Sqr);

    Option(58, 1);
    Settle();
    for (const tDelay& d : delays) {
        EXPECT_NEAR(TableEnd(*d.Control), 0.255f, 1e-5f) << d.Name;
        EXPECT_FLOAT_EQ(d.Control->OutputValue, 0.1f) << d.Name;
    }
    EXPECT_EQ(knob.CurveType(), cv_Lin);
    EXPECT_FLOAT_EQ(knob.CurveMax(), 0.255f);

    Option(58, 0);
    Settle();
    for (const tDelay& d : delays) {
        EXPECT_NEAR(TableEnd(*d.Control), d.Standard, 1e-5f) << d.Name;
        EXPECT_FLOAT_EQ(d.Control->OutputValue, 0.1f) << d.Name;
    }
    EXPECT_EQ(knob.CurveType(), cv_Sqr);
    EXPECT_FLOAT_EQ(knob.CurveMax(), 1.3f);
    strip->Free();
    ConsoleMapGlobals().TheatreFlag = false;
}

// A control bound to a delay is told its value again when its group's units change (and, for
// the beats per bar, only when the group shows beats).
TEST_F(OptionDisplays, DelayUnitsRedisplayTheDelaysOfTheirGroups) {
    struct tCounter : tDrawnControl {
        int32_t Count = 0;
        void SetValue(float) override { ++Count; }
        void SetCaption(const std::string&) override { ++Count; }
    };
    tController* input = First(ctInputs).FindController(mtDelay, 0, 24);
    tController* aux = First(ctAuxOutputs).FindController(mtDelay, 0, 24);
    ASSERT_TRUE(input && aux);
    tCounter inputShown, auxShown;
    input->Tallys->AddObject(&inputShown);
    aux->Tallys->AddObject(&auxShown);
    struct tCase {
        uint16_t SubID;
        int32_t Value;
        bool Input, Aux;
    };
    const tCase cases[] = {
        {90, 1, true, false},   // inputs in feet
        {91, 3, false, true},   // outputs in beats
        {90, 5, false, false},  // no sixth unit
        {89, 4, false, true},   // beats per bar: only the outputs show beats
        {89, 1, false, false},  // out of range
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SubID << "=" << c.Value);
        inputShown.Count = auxShown.Count = 0;
        // The beats per bar are the options panel's own: it calls the handler.
        if (c.SubID == 89) SetChannelDisplayOption(nullptr, 89, 0, c.Value, false);
        else Option(c.SubID, c.Value);
        Settle();
        EXPECT_EQ(inputShown.Count > 0, c.Input);
        EXPECT_EQ(auxShown.Count > 0, c.Aux);
    }
    input->Tallys->RemoveObject(&inputShown);
    aux->Tallys->RemoveObject(&auxShown);
}

// Rounded dB readouts: the controls of values in dB are told their values again, others not.
TEST_F(OptionDisplays, RoundedDBReadoutsRedisplayTheValuesInDB) {
    struct tCounter : tDrawnControl {
        int32_t Count = 0;
        void SetValue(float) override { ++Count; }
        void SetCaption(const std::string&) override { ++Count; }
    };
    tChannel& input = First(ctInputs);
    tController* level = nullptr;
    tController* other = nullptr;
    for (tModule* m : input)
        for (tController* c : *m) {
            if (!c || !c->Lib) continue;
            if (!level && c->Lib->Units.str() == "dB") level = c;
            if (!other && c->Lib->Units.str().empty() && c->Lib->DataType == 0) other = c;
        }
    ASSERT_TRUE(level && other);
    tCounter levelShown, otherShown;
    level->Tallys->AddObject(&levelShown);
    other->Tallys->AddObject(&otherShown);
    Option(27, 1);
    Settle();
    EXPECT_GT(levelShown.Count, 0);
    EXPECT_EQ(otherShown.Count, 0);
    level->Tallys->RemoveObject(&levelShown);
    other->Tallys->RemoveObject(&otherShown);
}

// Dim and invert reach the LCD pictures, from the option and from a loaded session, and every
// surface's bank LCDs are drawn again with its current bank put back.
TEST_F(OptionDisplays, DimAndInvertReachTheLCDPicturesAndRedrawTheBanks) {
    testsupport::tFaderBankCallsDouble banks;
    Option(5, 1);
    EXPECT_TRUE(LCDImageOptions().DimLCDButtons);
    EXPECT_FALSE(LCDImageOptions().InvertLCDImage);
    Option(8, 1);
    EXPECT_TRUE(LCDImageOptions().InvertLCDImage);
    const int32_t screens = static_cast<int32_t>(ChannelFormGlobals().Screens.size());
    ASSERT_GT(screens, 1);
    std::vector<std::string> expected;
    for (int32_t s = 0; s < screens; ++s) {
        const tBankLayoutRec* l = tFaderBanks::SurfaceLayout(s);
        if (!l) continue;
        expected.push_back("DisplayLayerAndBankLCDs(" + std::to_string(s) + ")");
        expected.push_back("SwitchSurfaceBank(" + std::to_string(s) + "," +
                           std::to_string(l->CurrentBank[static_cast<size_t>(l->CurrentLayer)]) + ")");
    }
    ASSERT_FALSE(expected.empty());
    banks.Calls.clear();
    Option(5, 0);
    EXPECT_FALSE(LCDImageOptions().DimLCDButtons);
    std::vector<std::string> surfaceCalls;
    for (const std::string& c : banks.Calls)
        if (c.rfind("Display", 0) == 0 || c.rfind("SwitchSurfaceBank", 0) == 0) surfaceCalls.push_back(c);
    EXPECT_EQ(surfaceCalls, expected);

    // A session saved with both bits set brings them back; one without clears them.
    tConsoleRec rec = RecFor(14, 0, 0);
    rec.LCDoptions = 0x0A;
    LCDImageOptions() = {};
    // Writing a session leaves no running session: the converter's load starts one of the
    // file's model, then the console loads it.
    const std::string lcd = WriteSession("lcd.ses", 14, rec);
    Form->LoadSession(lcd);
    ASSERT_EQ(LoadConsoleSession(lcd), 0);
    EXPECT_TRUE(LCDImageOptions().DimLCDButtons);
    EXPECT_TRUE(LCDImageOptions().InvertLCDImage);
    const std::string plain = WriteSession("plain.ses", 14);
    Form->LoadSession(plain);
    ASSERT_EQ(LoadConsoleSession(plain), 0);
    EXPECT_FALSE(LCDImageOptions().DimLCDButtons);
    EXPECT_FALSE(LCDImageOptions().InvertLCDImage);
}

// The bridge screen's input strips meter the new point; outputs keep theirs until 35.
TEST_F(OptionDisplays, TheBridgeScreenMetersTheChosenPoint) {
    RecreateChannelBanks();
    for (int32_t side = -1; side <= 6; ++side) {
        tBankLayoutRec& l = Session().ConsoleLayout.Layout(side);
        for (auto& layer : l.Slots) layer.fill(-1);
        l.CurrentBank.fill(1);
        l.CurrentLayer = 0;
    }
    tChannel& input = First(ctInputs);
    tChannel& aux = First(ctAuxOutputs);
    tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
    b->ChannelIDs[0] = input.DataRec.ID;
    b->ChannelIDs[1] = aux.DataRec.ID;
    Session().ConsoleLayout.Layout(1).Slots[0][0] = static_cast<int16_t>(b->Key);
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    auto header = [&](int32_t Strip) {
        TBridgeChannelForm* f = screen->Cell(0, 1, Strip);
        return f && f->Meters[0] ? f->Meters[0]->MessageHeader & 0xFFFF : 0u;
    };
    const uint32_t auxBefore = header(2);
    struct tCase {
        uint16_t SubID;
        int32_t Value;
        uint32_t Input, Aux;
    };
    const tCase cases[] = {{34, 0, 288, auxBefore}, {34, 3, 3648, auxBefore}, {35, 1, 3648, 2864}, {35, 2, 3648, 3120}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SubID << "=" << c.Value);
        Option(c.SubID, c.Value);
        EXPECT_EQ(header(1), c.Input);
        EXPECT_EQ(header(2), c.Aux);
    }
    screen->Free();
    MainThreadQueue().Drain();
}

// The mouse-wheel touch turn reaches the strip forms, and each surface's strips let go of their
// processing and take their bank again.
TEST_F(OptionDisplays, MouseWheelTouchTurnReachesTheStripsAndRebindsTheSurfaces) {
    auto* strip = CreateForm<TChannelForm>(Form);
    strip->SetChannel(&First(ctInputs));
    ASSERT_FALSE(strip->UsesTouchTurn);
    testsupport::tFaderBankCallsDouble banks;
    Option(122, 1);
    EXPECT_TRUE(SurfaceCommandState().MouseWheelTouchTurn);
    EXPECT_TRUE(strip->UsesTouchTurn);
    bool processing = false;
    for (const std::string& c : banks.Calls) processing |= c == "UnassignSurfaceProcessing(1)";
    EXPECT_TRUE(processing);
    Option(122, 0);
    EXPECT_FALSE(strip->UsesTouchTurn);
    strip->Free();
}

} // namespace

} // namespace zx::test_OptionDisplaysTest
