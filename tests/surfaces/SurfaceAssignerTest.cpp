// The surface assigner wired as the program is, against a surface emulator on 127.0.0.1 (the
// master unit, port 0): the emulator's fader moves, touches, keys and turns reach the controls
// bound to them and through them their controllers; a controller's changes come back to the
// emulator as the bytes written out here; an unbound strip sends and changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/RTControls.h"
#include "platform/MainThread.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/upward/MacroCallsDouble.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Sliders32.h"
#include "ui/TouchForms.h"

namespace zx::test_SurfaceAssignerTest {

namespace {

using namespace zx::testing;

class SurfaceAssigner : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        ASSERT_TRUE(Unit.Connect());
        // Three channel sections: the third one's processing controls sit on the master unit.
        S = &AddSurface(std::make_unique<tSurface>(3, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        M = S->MasterSection();
        Drain();
        Fader = Make<tVSlider32>(Main);
        Fader->SetParent(Main);
        Fader->SetBounds(10, 100, 40, 300);
        // The strip form's change handler: the control's value goes to its controller.
        Fader->OnChange = [this](TObject*) { FaderCtl.SetFromSurface(false, static_cast<float>(Fader->Value())); };
        Fader->TagController = &FaderCtl;
        Mute = Make<tPXButton32>(Main);
        Mute->SetParent(Main);
        Mute->SetBounds(10, 10, 40, 40);
        Mute->TagController = &MuteCtl;
    }
    void TearDown() override {
        Surfaces().clear();
        Unit.Disconnect();
        TouchFixture::TearDown();
    }
    // The emulator's frame reaches the surface (a few ticks after it is handed to the link).
    void UnitSends(const std::string& HexText) { Unit.UnitSends(*S, HexText); }
    void Drain() { Unit.Drain(); }
    void Change(tController& C, float V) {
        C.SetFromSnapshot(true, V);
        Settle();
    }

    static tControllerLibrary& Def() {
        static tControllerLibrary lib;
        return lib;
    }
    testsupport::tSurfaceEmulator Unit;
    tSurface* S = nullptr;
    tMasterSection* M = nullptr;
    tController FaderCtl{nullptr, &Def()}, MuteCtl{nullptr, &Def()};
    tVSlider32* Fader = nullptr;
    tPXButton32* Mute = nullptr;
};

TEST_F(SurfaceAssigner, AStripBoundTakesFaderMovesInAndSendsItsControllersChangesOut) {
    Fader->SetValue(100);
    tSurfaceAssigner::AssignFader(M->GetFader(0), false, Fader);
    tSurfaceAssigner::AssignSwitch(M->GetMuteSwitch(0), Mute);
    // The motor goes to the control's position; the mute lamp is off already.
    EXPECT_EQ(Unit.Wire("04 32 00 64 9a"), "04 32 00 64 9a");
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_TRUE(FaderCtl.Tallys->HasSurfaceFader());

    // In: the emulator moves fader 0 to 200.
    UnitSends("04 32 00 c8 fe");
    EXPECT_EQ(Fader->Value(), 200);
    EXPECT_EQ(FaderCtl.Value, 200.0f);

    // Out: the controllers change; fader 0 goes to 50 and the mute lamp lights.
    Change(FaderCtl, 50);
    EXPECT_EQ(Unit.Wire("04 32 00 32 68"), "04 32 00 32 68");
    Change(MuteCtl, 1);
    EXPECT_EQ(Unit.Wire("05 35 00 17 0f 60"), "05 35 00 17 0f 60");
    EXPECT_TRUE(Unit.Quiet());

    // A touched fader is not moved by its controller; the next change after the release is.
    UnitSends("04 33 00 01 38");
    EXPECT_EQ(Fader->TouchCount, 1);
    Change(FaderCtl, 80);
    EXPECT_TRUE(Unit.Quiet());
    UnitSends("04 33 00 00 37");
    EXPECT_EQ(Fader->TouchCount, 0);
    Change(FaderCtl, 90);
    EXPECT_EQ(Unit.Wire("04 32 00 5a 90"), "04 32 00 5a 90");

    // The mute key presses the button.
    int presses = 0;
    Mute->OnTouch = [&](TObject*) { ++presses; };
    UnitSends("04 35 17 01 51");
    EXPECT_EQ(presses, 1);
}

TEST_F(SurfaceAssigner, AnUnboundStripSendsAndChangesNothing) {
    Fader->SetValue(100);
    tSurfaceAssigner::AssignFader(M->GetFader(0), false, Fader);
    tSurfaceAssigner::AssignSwitch(M->GetMuteSwitch(0), Mute);
    Change(MuteCtl, 1);
    EXPECT_EQ(Unit.Wire("04 32 00 64 9a  05 35 00 17 0f 60"), "04 32 00 64 9a 05 35 00 17 0f 60");

    // Unbinding strip 1 puts the lamp out and nothing more.
    tSurfaceAssigner::UnassignChannelStrip(0, 1);
    EXPECT_EQ(Unit.Wire("05 35 00 17 00 51"), "05 35 00 17 00 51");
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_FALSE(FaderCtl.Tallys->HasSurfaceFader());
    EXPECT_EQ(GetUserObject(M->GetFader(0)), nullptr);

    const float before = FaderCtl.Value;
    for (const char* move : {"04 32 00 c8 fe", "04 32 05 c8 03", "04 33 00 01 38"}) {
        SCOPED_TRACE(move);
        UnitSends(move);
        EXPECT_EQ(Fader->Value(), 100);
        EXPECT_EQ(Fader->TouchCount, 0);
        EXPECT_EQ(FaderCtl.Value, before);
    }
    Change(FaderCtl, 30);
    Change(MuteCtl, 0);
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(SurfaceAssigner, RotaryTurnsStayWithinTheControlsRangeAndTheRingTakesItsColour) {
    auto* knob = Make<tRotary32>(Main);
    knob->SetParent(Main);
    knob->SetBounds(100, 10, 40, 40);
    knob->SetColor(0x00F08010);   // $00BBGGRR
    knob->SetNumGlyphs(2);        // the second draws the knob as surface-assigned
    int changes = 0;
    knob->OnChange = [&](TObject*) { ++changes; };
    tSurfaceRotary* r = M->GetTouchTurnRotary();
    tSurfaceAssigner::AssignRotary(r, knob);
    // The ring in 4-bit red, green, blue; the knob draws as surface-assigned.
    EXPECT_EQ(Unit.Wire("07 37 00 46 01 08 0f 9c"), "07 37 00 46 01 08 0f 9c");
    EXPECT_EQ(knob->GlyphIndex(), 1);

    struct {
        int32_t From;
        const char* Turn;
        int32_t To;
    } const rows[] = {
        {253, "04 37 46 05 86", 255},
        {1, "04 37 46 fd 7e", 0},
        {100, "04 37 46 81 02", 0},
        {100, "04 37 46 7f 00", 227},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Turn);
        knob->SetValue(row.From);
        const int before = changes;
        UnitSends(row.Turn);
        EXPECT_EQ(knob->Value(), row.To);
        EXPECT_EQ(changes, before + 1);
    }

    // Unbound, the ring goes dark and the knob loses its look.
    tSurfaceAssigner::AssignRotary(r, nullptr);
    EXPECT_EQ(Unit.Wire("07 37 00 46 00 00 00 84"), "07 37 00 46 00 00 00 84");
    EXPECT_EQ(knob->GlyphIndex(), 0);
}

TEST_F(SurfaceAssigner, KeysReleaseWhatTheyHoldWhenReboundAndASliderKeyRestoresTheDefault) {
    tSurfaceSwitch* key = M->GetMuteSwitch(1);
    auto* other = Make<tPXButton32>(Main);
    TouchCounts held, next;
    held.Bind(*Mute);
    next.Bind(*other);
    tSurfaceAssigner::AssignSwitch(key, Mute);
    UnitSends("04 35 18 01 52");
    EXPECT_EQ(held.Touch, 1);
    tSurfaceAssigner::AssignSwitch(key, other);
    EXPECT_EQ(held.Release, 1);
    EXPECT_EQ(next.Touch, 0);
    EXPECT_FALSE(MuteCtl.Tallys->Count() > 0);

    // A key bound to a slider puts its controller back to the default on the press only.
    Def().DefaultValue = 0;
    FaderCtl.DefaultValue = 0;
    Change(FaderCtl, 120);
    tSurfaceAssigner::AssignSwitch(key, Fader);
    int notified = 0;
    key->OnNotify = [&](tSurfaceObject&) { ++notified; };
    tSurfaceAssigner::SimulateSwitch(key);
    Settle();
    EXPECT_EQ(FaderCtl.Value, 0.0f);
    EXPECT_EQ(notified, 2);
}

TEST_F(SurfaceAssigner, AKeyBoundTwiceToOneButtonGivesTheButtonItsOwnHandlerBack) {
    using THandler = void (*)(TObject*);
    static int own;
    own = 0;
    const THandler handler = [](TObject*) { ++own; };
    Mute->OnValueChange = handler;
    tSurfaceSwitch* key = M->GetMuteSwitch(1);
    tSurfaceAssigner::AssignSwitch(key, Mute);
    tSurfaceAssigner::AssignSwitch(key, Mute);
    EXPECT_EQ(key->Indicator(), Mute);
    Mute->SetValue(1);
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(key->LED);

    tSurfaceAssigner::UnassignSwitch(key);
    EXPECT_EQ(key->Indicator(), nullptr);
    const THandler* back = Mute->OnValueChange.target<THandler>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, handler);
    Mute->SetValue(0);
    EXPECT_EQ(own, 2);
}

TEST_F(SurfaceAssigner, AnLCDTouchPressesTheMastersSoloKeyOfTheLCDsStrip) {
    TouchCounts counts;
    counts.Bind(*Mute);
    tSurfaceAssigner::AssignSwitch(M->GetSoloSwitch(2), Mute);
    tSurfaceLCD* lcd = M->GetChannelLCD(2);
    tSurfaceAssigner::AssignLCD(lcd, 1, Fader);
    ASSERT_TRUE(lcd->OnChange);
    lcd->Touched = true;
    lcd->OnChange(*lcd);
    lcd->Touched = false;
    lcd->OnChange(*lcd);
    EXPECT_EQ(counts.Touch, 1);
    EXPECT_EQ(counts.Release, 1);
    EXPECT_TRUE(lcd->InTallys(FaderCtl));
    tSurfaceAssigner::AssignLCD(lcd, 1, nullptr);
    EXPECT_FALSE(lcd->InTallys(FaderCtl));
}

TEST_F(SurfaceAssigner, ObjectsAndControlsMayGoInEitherOrderWhileBound) {
    auto* gone = Make<tVSlider32>(Main);
    gone->TagController = &FaderCtl;
    tSurfaceAssigner::AssignFader(M->GetFader(2), false, gone);
    gone->Free();
    // The fader's control went without unbinding: moves are ignored.
    const float before = FaderCtl.Value;
    UnitSends("04 32 02 40 78");
    EXPECT_EQ(FaderCtl.Value, before);

    // The surface goes while its objects stand in the controllers' tally lists.
    tSurfaceAssigner::AssignSwitch(M->GetMuteSwitch(0), Mute);
    Surfaces().clear();
    EXPECT_EQ(MuteCtl.Tallys->Count(), 0);
    EXPECT_EQ(FaderCtl.Tallys->Count(), 0);
    Change(MuteCtl, 1);

    // A controller that goes leaves no entry behind in the object.
    S = &AddSurface(std::make_unique<tSurface>(0, true));
    S->AYTTimerCount = 100000;
    {
        tController brief(nullptr, &Def());
        auto* c = Make<tPXButton32>(Main);
        c->TagController = &brief;
        tSurfaceAssigner::AssignLed(S->MasterSection()->GetSoloLed(0), c);
        EXPECT_TRUE(S->MasterSection()->GetSoloLed(0)->InTallys(brief));
    }
    Surfaces().clear();
}

TEST_F(SurfaceAssigner, CompressorMeterLevelsAndGateLampsGoToTheDynamicsLCD) {
    tSurfaceLCD* lcd = S->GetChannelSection(3)->GetDynamicsLCD();
    lcd->Context = lcdContextDynamics;
    // Meter message: 145 + meter, the LCD's number 36, the level.
    struct {
        int32_t Dynamics;
        uint8_t Value;
        const char* Wire;
    } const rows[] = {
        {0, 218, "04 91 24 ff b8"}, {0, 237, "04 91 24 80 39"}, {0, 255, "04 91 24 00 b9"},
        {1, 237, "04 92 24 80 3a"}, {2, 215, "04 92 24 80 3a"}, {2, 174, "04 92 24 ff b9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Wire);
        tSurfaceAssigner::SendCompressorMeter(3, row.Dynamics, row.Value);
        EXPECT_EQ(Unit.Wire(row.Wire), ToHex(Hex(row.Wire)));
    }
    // Red, yellow and green as bits 0, 1 and 2 of meter 1's message.
    tSurfaceAssigner::SendGateLEDs(3, true, true, false);
    EXPECT_EQ(Unit.Wire("04 92 24 05 bf"), "04 92 24 05 bf");
    tSurfaceAssigner::SendCompressorMeter(2, 0, 0);   // its LCD has no link here
    tSurfaceAssigner::SendCompressorMeter(9, 0, 0);   // no such section
    EXPECT_TRUE(Unit.Quiet());
}

TEST_F(SurfaceAssigner, AChannelSectionsProcessingIsUnboundWholeAndItsDynamicsLCDCleared) {
    tChannelSection& c = *S->GetChannelSection(3);
    auto* knob = Make<tRotary32>(Main);
    knob->SetColor(0x000000FF);
    Mute->SetValue(1);
    tSurfaceAssigner::AssignRotary(c.GetInputGainRotary(), knob);
    tSurfaceAssigner::AssignSwitch(c.GetEQOnSwitch(), Mute);
    tSurfaceAssigner::AssignLCD(c.GetDynamicsLCD(), 2, Mute);
    EXPECT_EQ(Unit.Wire("07 37 00 44 0f 00 00 91  05 35 00 2f 0f 78"), "07 37 00 44 0f 00 00 91 05 35 00 2f 0f 78");
    EXPECT_TRUE(MuteCtl.Tallys->Count() == 2);

    tSurfaceAssigner::UnassignChannelProcessing(3);
    // The ring and the lamp go out; the four encoders show their default encoders again (ring
    // colour $FF0F4B, the name in encoder LCD 37's slots 6, 7, 9 and 10); then the LCD: border,
    // background, context 18.
    const std::string wire =
        "07 37 00 44 00 00 00 82  05 35 00 2f 00 69"
        "  07 37 00 4b 04 00 0f 9c  0a 80 25 06 01 41 75 78 20 31 35"
        "  07 37 00 4c 04 00 0f 9d  0a 80 25 07 01 41 75 78 20 32 37"
        "  07 37 00 4d 04 00 0f 9e  0a 80 25 09 01 41 75 78 20 33 3a"
        "  07 37 00 4e 04 00 0f 9f  0a 80 25 0a 01 41 75 78 20 34 3c"
        "  06 78 24 00 00 00 a2  06 7a 24 00 00 00 a4  04 7e 24 12 b8";
    EXPECT_EQ(Unit.Wire(wire), ToHex(Hex(wire)));
    EXPECT_TRUE(Unit.Quiet());
    EXPECT_EQ(MuteCtl.Tallys->Count(), 0);
    EXPECT_EQ(c.GetInputGainRotary()->Bound<TControl>(), nullptr);
    EXPECT_EQ(c.GetEQOnSwitch()->Indicator(), nullptr);
    tSurfaceAssigner::UnassignChannelProcessing(0);   // no channel section
    tSurfaceAssigner::UnassignChannelProcessing(4);
    EXPECT_TRUE(Unit.Quiet());
}

TEST(SurfaceFaderLockOut, FaderInputStaysOffForTwentyTicksAfterTheLastRequest) {
    WireProgram();
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
    tSurfaceAssigner::DisableFaderInput(1);
    for (int32_t t = 0; t < 10; ++t) tSurfaceAssigner::Service_DisabledFaders();
    tSurfaceAssigner::DisableFaderInput(0);
    EXPECT_TRUE(s.GetFaderSection(1)->GetFaderInputDisabled());
    for (int32_t t = 0; t < 19; ++t) tSurfaceAssigner::Service_DisabledFaders();
    EXPECT_TRUE(s.GetFaderSection(0)->GetFaderInputDisabled());
    EXPECT_TRUE(s.GetFaderSection(1)->GetFaderInputDisabled());
    tSurfaceAssigner::Service_DisabledFaders();
    EXPECT_FALSE(s.GetFaderSection(0)->GetFaderInputDisabled());
    EXPECT_FALSE(s.GetFaderSection(1)->GetFaderInputDisabled());
    EXPECT_EQ(SurfaceAssignerState().DisableFaderInputCount, 0);
    Surfaces().clear();
}

// A controller's change shows on the LCD line bound to it: the value with its unit and the
// controller's type on the value line; an idle strip fader is not echoed; a name line bound to a
// control of no strip form is left alone.
TEST_F(SurfaceAssigner, AControllersChangeReachesTheLCDLineBoundToIt) {
    tSurfaceLCD* lcd = S->GetChannelSection(3)->GetDynamicsLCD();
    struct tRow {
        const char* Name;
        uint8_t Module, Parameter, DataType;
        bool Touched;
        float Value;
        std::string Wire;   // empty: nothing is sent
    };
    const std::vector<tRow> rows = {
        // Text to slot 12 (style 0): "12 " (no unit in this definition); controller type 0.
        {"input gain", 1, 1, 1, false, 12.0f, "08 80 24 0c 00 31 32 20 3b  04 8e 24 00 b6"},
        {"idle fader", 12, 33, 1, false, -10.0f, ""},
        // "-10", controller type 23 (a fader level).
        {"held fader", 12, 33, 1, true, -10.0f, "08 80 24 0c 00 2d 31 30 46  04 8e 24 17 cd"},
        // A switch shows its switch text ("PLAY" of an automation mode) and no controller type.
        {"switch", 10, 1, 0, false, 2.0f, "09 80 24 0c 00 50 4c 41 59 ef"},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.Name);
        tControllerLibrary def;
        def.DataType = row.DataType;
        tController c(nullptr, &def);
        c.ID.Module = row.Module;
        c.ID.Parameter = row.Parameter;
        if (row.Touched) c.States |= rsTouched;
        auto* knob = Make<tRotary32>(Main);
        knob->TagController = &c;
        tSurfaceAssigner::AssignLCD(lcd, 3, knob);
        Change(c, row.Value);
        if (row.Wire.empty()) EXPECT_TRUE(Unit.Quiet());
        else EXPECT_EQ(Unit.Wire(row.Wire), ToHex(Hex(row.Wire)));
        tSurfaceAssigner::AssignLCD(lcd, 3, nullptr);
    }
    // A name line of a control that belongs to no strip form: nothing is drawn.
    tSurfaceAssigner::AssignLCD(lcd, 1, Fader);
    Change(FaderCtl, 30.0f);
    EXPECT_TRUE(Unit.Quiet());
    tSurfaceAssigner::AssignLCD(lcd, 1, nullptr);
}

// The encoders of a channel section and their keys reach the encoder list with the surface they
// belong to: the master unit's port counts as the centre surface 3 while its form is shown.
TEST_F(SurfaceAssigner, EncoderTurnsAndKeysReachTheEncodersWithTheirSurface) {
    testsupport::tMacroCallsDouble macros;
    std::vector<std::string> calls;
    macros.OnReceiveEncoderRotary = [&](int32_t s, int32_t i, int32_t steps) {
        calls.push_back("turn " + std::to_string(s) + " " + std::to_string(i) + " " + std::to_string(steps));
    };
    macros.OnReceiveEncoderSwitch = [&](int32_t s, int32_t i, bool down) {
        calls.push_back("key " + std::to_string(s) + " " + std::to_string(i) + (down ? " down" : " up"));
    };
    // Encoder 2 (object 77) turned by 5, then by -3; key of encoder 1 (object 61) pressed.
    UnitSends("04 37 4d 05 8d");
    UnitSends("04 37 4d fd 85");
    UnitSends("04 35 3d 01 77");
    UnitSends("04 35 3d 00 76");
    EXPECT_EQ(calls, (std::vector<std::string>{"turn 0 2 5", "turn 0 2 -3", "key 0 1 down", "key 0 1 up"}));
    calls.clear();
    TOwned<TSurfaceForm> centre = MakeOwned<TSurfaceForm>(nullptr, 3);
    centre->Show();
    UnitSends("04 37 4b 01 87");
    EXPECT_EQ(calls, (std::vector<std::string>{"turn 3 0 1"}));
}

// A touch on the unit's own screen reaches its surface form as a touch message.
TEST_F(SurfaceAssigner, ATouchOnTheUnitsScreenReachesItsSurfaceFormAsATouchMessage) {
    TOwned<TSurfaceForm> side = MakeOwned<TSurfaceForm>(nullptr, 0);
    std::vector<std::pair<uintptr_t, intptr_t>> got;
    side->SetMessageHandler(umTouchScreen, [&](TMessage& M) { got.emplace_back(M.WParam, M.LParam); });
    // x 272, y 32, touched.
    UnitSends("07 3b 10 01 20 00 01 74");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 1u);
    EXPECT_EQ(got[0].second, 272 + 32 * 65536);
}

// The master section's macro assign key and macro bank keys reach the macros.
TEST_F(SurfaceAssigner, MacroAssignAndBankKeysReachTheMacros) {
    testsupport::tMacroCallsDouble macros;
    std::vector<std::string> calls;
    macros.OnAssignButtonPress = [&](bool down) { calls.push_back(down ? "assign down" : "assign up"); };
    macros.OnBankButtonPress = [&](int32_t i, bool down) {
        calls.push_back("bank " + std::to_string(i) + (down ? " down" : " up"));
    };
    // Assign key (object 136), bank key 3 (object 140).
    UnitSends("04 35 88 01 c2");
    UnitSends("04 35 88 00 c1");
    UnitSends("04 35 8c 01 c6");
    EXPECT_EQ(calls, (std::vector<std::string>{"assign down", "assign up", "bank 3 down"}));
}

}  // namespace

} // namespace zx::test_SurfaceAssignerTest
