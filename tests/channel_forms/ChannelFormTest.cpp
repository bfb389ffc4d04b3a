// The base of the channel strip forms on a loaded session's channel, wired as the program is:
// controls bound to their controllers by message header, tallies back to the controls, a real
// mouse drag reaching the controller, unbinding, label colours, panels and processing undo.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExternalFrameCalls.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleNotices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/ResponseCurves.h"
#include "foundation/Upward.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "snapshots/Presets.h"
#include "snapshots/forms/PresetsFormCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/ChannelPanelCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/KeyPad.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchForms.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_ChannelFormTest {

using namespace zx::mainunittest;

namespace {

constexpr uint32_t FaderHeader = 12 * 256 + 33;

// A strip kind as small as can be: the fader frame, a knob of another channel addressed
// absolutely, and a control without a header.
class TTestStripForm : public TChannelForm {
public:
    explicit TTestStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        Frame = Make<TFaderMuteFrame>(this);
        Frame->SetParent(this);
        Frame->SetBounds(0, 100, 140, 338);
        MainFaderFrame = Frame;
        Frame->Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
        Other = Make<tVSlider32>(this);
        Other->SetParent(this);
        Other->SetBounds(10, 10, 40, 80);
        Other->SetResponseCurve(FaderResponseSeed);
        // Channel 0x0101's fader: channel type in byte 3, channel in byte 2.
        Other->MessageHeader = 0x01010000u | FaderHeader;
        Unbound = Make<tPXButton32>(this);
        Unbound->SetParent(this);
        Unbound->SetBounds(60, 10, 40, 40);
        // Its fader and keys take touches.
        AllowButtonTouch = true;
        AllowFaderTouch = true;
    }
    TFaderMuteFrame* Frame = nullptr;
    tVSlider32* Other = nullptr;
    tPXButton32* Unbound = nullptr;
};

int32_t TallyCount(const tController& C) { return C.Tallys ? C.Tallys->Count() : 0; }

class ChannelForm : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0100);
        Ch2 = Console()->FindChannelID(0x0101);
        ASSERT_TRUE(Ch && Ch2);
        Fader = Ch->FindController(12, 0, 33);
        Fader2 = Ch2->FindController(12, 0, 33);
        ASSERT_TRUE(Fader && Fader2);
        Strip = CreateForm<TTestStripForm>(Form);
        Strip->SetBounds(0, 0, 140, 600);
        Strip->Show();
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        MainFormFixture::TearDown();
    }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    tChannel *Ch = nullptr, *Ch2 = nullptr;
    tController *Fader = nullptr, *Fader2 = nullptr;
    TTestStripForm* Strip = nullptr;
};

TEST_F(ChannelForm, SetChannelBindsEveryControlByItsHeaderOnceAndNilUnbindsThem) {
    const int32_t before = TallyCount(*Fader), before2 = TallyCount(*Fader2);
    Fader->SetOutputValue(true, true, -10.0f);
    Strip->SetChannel(Ch);
    // The fader inside the frame is found by recursion; the knob's header names another channel.
    EXPECT_EQ(Strip->Frame->Fader->TagController, Fader);
    EXPECT_EQ(Strip->Other->TagController, Fader2);
    EXPECT_EQ(Strip->Unbound->TagController, nullptr);
    EXPECT_EQ(TallyCount(*Fader), before + 1);
    EXPECT_EQ(TallyCount(*Fader2), before2 + 1);
    EXPECT_NEAR(Strip->Frame->Fader->CurveValue(), Fader->Value, 0.6f);
    ASSERT_TRUE(Ch->ChannelForms);
    EXPECT_GE(Ch->ChannelForms->IndexOf(Strip), 0);
    // Again on the same channel: rebound, still one tally each.
    Strip->SetChannel(Ch);
    EXPECT_EQ(TallyCount(*Fader), before + 1);
    EXPECT_EQ(Ch->ChannelForms->IndexOf(Strip), Ch->ChannelForms->Count() - 1);
    // Another channel: the fader follows it and leaves the old one.
    Strip->SetChannel(Ch2);
    EXPECT_EQ(Strip->Frame->Fader->TagController, Fader2);
    EXPECT_EQ(TallyCount(*Fader), before);
    EXPECT_EQ(TallyCount(*Fader2), before2 + 2);
    EXPECT_LT(Ch->ChannelForms->IndexOf(Strip), 0);
    Strip->SetChannel(nullptr);
    EXPECT_EQ(Strip->Frame->Fader->TagController, nullptr);
    EXPECT_EQ(Strip->Other->TagController, nullptr);
    EXPECT_EQ(TallyCount(*Fader2), before2);
    EXPECT_LT(Ch2->ChannelForms->IndexOf(Strip), 0);
    // Unbound, a moved fader changes nothing.
    const float was = Fader2->NextValue;
    Strip->Frame->Fader->SetValue(200);
    Strip->Frame->Fader->Change();
    Settle();
    EXPECT_EQ(Fader2->NextValue, was);
}

// Binding seeds a control by its controller's data type: a route shows its output (0 when
// negative), a meter takes the controller's restore value as its peak, a text control the
// controller's text; a control with a value handler hears the seeding as the display echo,
// which is clear again afterwards.
TEST_F(ChannelForm, BindingSeedsEachKindOfControlByItsControllersDataType) {
    // The first controller of the channel of each data type, and the header that names it.
    std::array<tController*, 5> of{};
    std::array<uint32_t, 5> header{};
    for (uint32_t m = 1; m < 64; ++m)
        for (uint32_t b = 0; b < 4; ++b)
            for (uint32_t p = 1; p < 256; ++p)
                if (tController* k = Ch->FindController(static_cast<uint8_t>(m), static_cast<uint8_t>(b), static_cast<uint8_t>(p));
                    k && k->Lib && k->Lib->DataType < of.size() && !of[k->Lib->DataType]) {
                    of[k->Lib->DataType] = k;
                    header[k->Lib->DataType] = p | m << 8 | b << 16;
                }
    for (const uint8_t t : {1, 2, 3, 4}) ASSERT_NE(of[t], nullptr) << DataTypeName(t);
    auto label = [this](uint32_t Header) {
        auto* l = Make<tPXLabel32>(Strip);
        l->SetParent(Strip);
        l->MessageHeader = Header;
        return l;
    };
    tPXLabel32* route = label(header[2]);
    route->SetCurveValue(7);
    tPXLabel32* text = label(header[4]);
    auto* meter = Make<tVMeter32>(Strip);
    meter->SetParent(Strip);
    meter->MessageHeader = header[3];
    auto* knob = Make<tRotary32>(Strip);
    knob->SetParent(Strip);
    knob->MessageHeader = header[1];
    knob->SetCurveMin(0);
    knob->SetCurveMax(100);
    std::vector<bool> echoed;
    knob->OnValueChange = [&](TObject*) { echoed.push_back((of[1]->Changes & chDisplayEcho) != 0); };
    const float kept = of[2]->OutputValue, keptValue = of[1]->Value;
    of[1]->Value = 40;
    of[2]->OutputValue = -5;
    of[3]->RestoreValue = 12.6f;
    Strip->SetChannel(Ch);
    EXPECT_EQ(route->TagController, of[2]);
    EXPECT_EQ(route->CurveValue(), 0);
    EXPECT_EQ(meter->PeakValue(), 13);
    EXPECT_EQ(text->Caption(), GetStringValue(*of[4], false, static_cast<float>(text->Value())).str());
    EXPECT_EQ(knob->TagController, of[1]);
    ASSERT_FALSE(echoed.empty());
    EXPECT_TRUE(echoed.front());
    EXPECT_EQ(of[1]->Changes & chDisplayEcho, 0);
    EXPECT_NEAR(knob->CurveValue(), 40, 1);
    Strip->SetChannel(nullptr);
    of[2]->OutputValue = kept;
    of[1]->Value = keptValue;
}

// A folded two-leg output: copyable controls follow the leg on top, the channel's own stay on it;
// absolute headers name their channel and 0 binds nothing, and rebinding keeps one tally each.
TEST_F(ChannelForm, EachHeaderKindBindsItsControllerAlsoOnAFoldedOutput) {
    tChannel* folded = nullptr;
    for (uint16_t id = 0x0500; id < 0x0700 && !folded; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && GetMultiCount(*c) == 2 && GetMultiMember(*c, 1)) folded = c;
    ASSERT_NE(folded, nullptr);
    tChannel* top = GetMultiMember(*folded, 1);
    auto* gang = Make<tPXButton32>(Strip);
    gang->SetParent(Strip);
    gang->SetBounds(100, 10, 30, 30);
    gang->MessageHeader = 12 * 256 + 5;
    struct tCase {
        const char* Name;
        tIndicator32* Control;
        tController* Expected;
    };
    const tCase cases[] = {
        {"relative, follows the leg on top", Strip->Frame->Fader, top->FindController(12, 0, 33)},
        {"relative, the channel's own", gang, folded->FindController(12, 0, 5)},
        {"absolute", Strip->Other, Fader2},
        {"0", Strip->Unbound, nullptr},
    };
    ASSERT_NE(cases[0].Expected, nullptr);
    ASSERT_NE(cases[1].Expected, nullptr);
    ASSERT_NE(cases[0].Expected, folded->FindController(12, 0, 33));
    std::vector<int32_t> before;
    for (const tCase& c : cases) before.push_back(c.Expected ? TallyCount(*c.Expected) : 0);
    folded->DataRec.OnTopIndex = 1;
    Strip->CopyToFolded = true;
    for (int32_t bind = 1; bind <= 2; ++bind) {
        SCOPED_TRACE(bind);
        Strip->SetChannel(folded);
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].Name);
            EXPECT_EQ(cases[i].Control->TagController, cases[i].Expected);
            if (cases[i].Expected) { EXPECT_EQ(TallyCount(*cases[i].Expected), before[i] + 1); }
        }
    }
    Strip->SetChannel(nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].Expected) { EXPECT_EQ(TallyCount(*cases[i].Expected), before[i]) << cases[i].Name; }
}

// On a folded aux or group buss in stereo mode 2 the dynamics parameters 48 to 55 stay on the
// buss; the other dynamics parameters (20 too, though not copyable) follow the leg on top.
TEST_F(ChannelForm, AFoldedStereoBussKeepsItsDynamics48To55AndTheRestFollowTheLegOnTop) {
    tChannel* folded = nullptr;
    for (uint16_t id = 0x0500; id < 0x0700 && !folded; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && GetMultiCount(*c) == 2 && GetMultiMember(*c, 1)) folded = c;
    ASSERT_NE(folded, nullptr);
    tChannel* top = GetMultiMember(*folded, 1);
    const uint8_t mode = folded->DataRec.StereoMode;
    folded->DataRec.OnTopIndex = 1;
    Strip->CopyToFolded = true;
    Strip->SetChannel(folded);
    struct tCase {
        uint8_t StereoMode, Parameter;
        bool OnBuss;
    };
    const tCase cases[] = {{2, 24, false}, {2, 48, true},  {2, 52, true},  {2, 55, true},
                           {2, 56, false}, {2, 20, false}, {3, 48, false}, {3, 55, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.StereoMode) + " " + std::to_string(c.Parameter));
        folded->DataRec.StereoMode = c.StereoMode;
        tController* own = folded->FindController(5, 0, c.Parameter);
        tController* onTop = top->FindController(5, 0, c.Parameter);
        ASSERT_TRUE(own && onTop);
        EXPECT_EQ(Strip->GetMessageHeaderController(5 * 256 + c.Parameter), c.OnBuss ? own : onTop);
    }
    folded->DataRec.StereoMode = mode;
    Strip->SetChannel(nullptr);
    Strip->CopyToFolded = false;
}

// A send control takes the send's level or mute, or their KLANG twins while the console's KLANG
// runs (enabled, not bypassed) and the send is in KLANG mode.
TEST_F(ChannelForm, ASendControlTakesTheKlangParametersOnlyWhileKlangRunsForTheSend) {
    tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    const uint32_t header = 0x00000200u | static_cast<uint32_t>(static_cast<uint8_t>(aux->DataRec.ID)) << 16;
    tController* mode = Ch->FindController(2, static_cast<uint8_t>(aux->DataRec.ID), 11);
    ASSERT_NE(mode, nullptr);
    uint16_t& options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint16_t kept = options;
    struct tCase {
        const char* Name;
        uint16_t Options;
        float Mode;
        int32_t Level, Mute;
    };
    const tCase cases[] = {
        {"KLANG runs, send in KLANG mode", 0x0008, 1, 12, 18},
        {"KLANG runs, send not in KLANG mode", 0x0008, 0, 1, 6},
        {"KLANG bypassed", 0x1008, 1, 1, 6},
        {"KLANG off", 0x0000, 1, 1, 6},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        options = c.Options;
        mode->OutputValue = c.Mode;
        EXPECT_EQ(Strip->GetAuxParameterID(*Ch, header, 0), c.Level);
        EXPECT_EQ(Strip->GetAuxParameterID(*Ch, header, 1), c.Mute);
    }
    mode->OutputValue = 0;
    options = kept;
}

TEST_F(ChannelForm, AControllerChangeReachesTheBoundControlsThroughTheTallies) {
    Strip->SetChannel(Ch);
    const tResponseLUT& lut = *Strip->Other->ResponseLUT();
    Fader->SetFromSnapshot(true, lut[100]);
    Settle();
    EXPECT_EQ(Strip->Frame->Fader->Value(), 100);
    Fader2->SetFromSnapshot(true, lut[180]);
    Settle();
    EXPECT_EQ(Strip->Other->Value(), 180);
    EXPECT_EQ(Strip->Frame->Fader->Value(), 100);
}

TEST_F(ChannelForm, AFingerSlidingTheFaderReachesTheController) {
    Strip->SetChannel(Ch);
    const tResponseLUT& lut = *Strip->Other->ResponseLUT();
    Fader->SetFromSnapshot(true, lut[60]);
    Settle();
    tVSlider32& f = *Strip->Frame->Fader;
    ASSERT_EQ(f.Value(), 60);
    // The fader's middle in the form: frame at (0, 100), fader at (46, 80) in the frame.
    const int32_t x = 46 + f.Width() / 2, y = 100 + 80 + f.Height() / 2;
    SimulateTouch(*Strip, TTouchAction::Down, x, y);
    SimulateTouch(*Strip, TTouchAction::Move, x, y - 40);
    SimulateTouch(*Strip, TTouchAction::Up, x, y - 40);
    Settle();
    EXPECT_EQ(Strip->TouchesCounted, 1);
    ASSERT_GT(f.Value(), 60);
    EXPECT_FLOAT_EQ(Fader->OutputValue, lut[static_cast<size_t>(f.Value())]);
    EXPECT_EQ(Strip->PrevFaderPos, f.Value());
    EXPECT_EQ(f.TouchCount, 0);
}

TEST_F(ChannelForm, ClosingTheFormLeavesItsChannelAndTallies) {
    const int32_t before = TallyCount(*Fader);
    Strip->SetChannel(Ch);
    Strip->Close();
    MainThreadQueue().Drain();
    Strip = nullptr;
    EXPECT_EQ(TallyCount(*Fader), before);
    EXPECT_EQ(Ch->ChannelForms->Count(), 0);
}

// A knob touched on a strip that uses the touch-turn encoder takes it; the strip closed, or
// moved to another channel, gives it back.
TEST_F(ChannelForm, ClosingTheFormOrChangingItsChannelGivesTheTouchTurnEncoderBack) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed" : "another channel");
        if (!Strip) {
            Strip = CreateForm<TTestStripForm>(Form);
            Strip->SetBounds(0, 0, 140, 600);
            Strip->Show();
        }
        auto* knob = Make<tRotary32>(Strip);
        knob->SetParent(Strip);
        knob->SetBounds(60, 60, 40, 40);
        ASSERT_EQ(knob->ControlType, ctlRotary);
        Strip->UsesTouchTurn = true;
        Strip->SetChannel(Ch);
        SimulateTouch(*Strip, TTouchAction::Down, 80, 80);
        SimulateTouch(*Strip, TTouchAction::Up, 80, 80);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), knob);
        if (close) {
            Strip->Close();
            MainThreadQueue().Drain();
            Strip = nullptr;
        } else {
            Strip->SetChannel(Ch2);
        }
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(ChannelForm, ReconnectControlReaddressesOneControl) {
    Strip->SetChannel(Ch);
    tController* mute = Ch->FindController(12, 0, 34);
    ASSERT_NE(mute, nullptr);
    Strip->ReconnectControl(*Strip->Unbound, 12 * 256 + 34);
    EXPECT_EQ(Strip->Unbound->TagController, mute);
    EXPECT_EQ(mute->Changes & chDisplayEcho, 0);
    Strip->ReconnectControl(*Strip->Unbound, 0);
    EXPECT_EQ(Strip->Unbound->TagController, nullptr);
}

TEST(ChannelLabelColours, EachValueHasItsColourAndOthersAreWhite) {
    const std::vector<std::pair<int32_t, TColor>> cases = {{0, 0xFFFFFF}, {1, 0x3A3ADE}, {2, 0xFDB0C4}, {3, 0xFFC0AD},
                                                           {4, 0xE1F8A6}, {5, 0xF8E1A6}, {6, 0xFFFFFF}, {-1, 0xFFFFFF}};
    for (const auto& [value, colour] : cases) EXPECT_EQ(ChannelLabelColour(value), colour) << value;
}

// A panel freed by its owner without closing (the application at its end) leaves its slot empty,
// and a slot taken over by a newer panel keeps it.
TEST_F(ChannelForm, AScreenPanelFreedWithoutClosingLeavesItsSlotEmpty) {
    tChannelFormScreen& s1 = ChannelFormGlobals().Screens[1];
    TChannelForm* older = CreateForm<TChannelForm>(Form);
    RegisterScreenForm(s1.EQForm, older);
    older->Free();
    EXPECT_EQ(s1.EQForm, nullptr);

    older = CreateForm<TChannelForm>(Form);
    RegisterScreenForm(s1.FeedsForm, older);
    TChannelForm* newer = CreateForm<TChannelForm>(Form);
    RegisterScreenForm(s1.FeedsForm, newer);
    older->Free();
    EXPECT_EQ(s1.FeedsForm, newer);
    newer->Free();
    EXPECT_EQ(s1.FeedsForm, nullptr);
}

TEST_F(ChannelForm, CloseExpandedFormsClosesTheScreensPanelsButTheOneKept) {
    tChannelFormScreen& s1 = ChannelFormGlobals().Screens[1];
    tChannelFormScreen& s2 = ChannelFormGlobals().Screens[2];
    RegisterScreenForm(s1.DynamicsForm, CreateForm<TChannelForm>(Form));
    RegisterScreenForm(s1.SetupForm, CreateForm<TChannelForm>(Form));
    RegisterScreenForm(s2.DynamicsForm, CreateForm<TChannelForm>(Form));
    // The screen's soft command editor, of the external control subsystem, is asked too.
    struct tSoftCommandEditors : tExternalFrameCalls {
        tUpwardOverride<tExternalFrameCalls> Registered{this};
        void CloseSoftCommandForm(int32_t Screen, const TControl* Except) override { Closed.emplace_back(Screen, Except); }
        std::vector<std::pair<int32_t, const TControl*>> Closed;
    } editors;
    CloseExpandedForms(8, nullptr);
    EXPECT_NE(s1.DynamicsForm, nullptr);
    EXPECT_TRUE(editors.Closed.empty());
    CloseExpandedForms(1, s1.SetupForm);
    EXPECT_EQ(editors.Closed, (std::vector<std::pair<int32_t, const TControl*>>{{1, s1.SetupForm}}));
    MainThreadQueue().Drain();
    EXPECT_EQ(s1.DynamicsForm, nullptr);
    EXPECT_NE(s1.SetupForm, nullptr);
    EXPECT_NE(s2.DynamicsForm, nullptr);
    CloseExpandedForms(1, nullptr);
    CloseExpandedForms(2, nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(s1.SetupForm, nullptr);
    EXPECT_EQ(s2.DynamicsForm, nullptr);
}

// Closing a surface screen's panels ends the editing of the keypads typing into that screen's
// surface form; a keypad of another window types on.
TEST_F(ChannelForm, CloseExpandedFormsEndsTheEditingOfTheSurfaceFormsKeypads) {
    TOwned<TSurfaceForm> surface = MakeOwned<TSurfaceForm>(nullptr, 1);
    surface->Show();
    auto padFor = [](TWinControl* In) {
        auto* edit = Make<TEdit>(In);
        edit->SetParent(In);
        auto* pad = CreateForm<TKeyPadForm>(In, false, kpInteger, edit, 0, 0);
        EXPECT_EQ(pad->Parent(), In);
        return std::pair{pad, edit};
    };
    const auto [onSurface, surfaceEdit] = padFor(surface.get());
    const auto [elsewhere, otherEdit] = padFor(Form);
    ASSERT_EQ(onSurface->Editor(), surfaceEdit);
    CloseExpandedForms(2, nullptr);
    CloseExpandedForms(8, nullptr);
    EXPECT_EQ(onSurface->Editor(), surfaceEdit);
    CloseExpandedForms(1, nullptr);
    EXPECT_EQ(onSurface->Editor(), nullptr);
    EXPECT_EQ(elsewhere->Editor(), otherEdit);
    elsewhere->Free();
}

TEST_F(ChannelForm, ResetProcessingUndoStoresTheChannelAndClearsUndo) {
    ASSERT_NE(Ch->UndoControl, nullptr);
    Ch->UndoControl->SetOutputValue(true, true, 1.0f);
    tPXButton32* button = Make<tPXButton32>(Form);
    button->SetValue(1);
    ChannelFormGlobals().Screens[1].UndoButton = button;
    (*UndoPresets(1))[1] = std::make_unique<tPreset>();
    ResetProcessingUndo(1, Ch, false);
    EXPECT_EQ(Ch->UndoControl->OutputValue, 0.0f);
    EXPECT_NE((*UndoPresets(1))[0], nullptr);
    EXPECT_EQ((*UndoPresets(1))[1], nullptr);
    EXPECT_EQ(button->Value(), 0);
    // Screens outside 0..7 are left alone.
    ResetProcessingUndo(8, Ch, false);
}

TEST_F(ChannelForm, APresetRecallArmsTheUndoOnlyWhereTheScreensEQFormShowsTheChannel) {
    ASSERT_NE(Ch->UndoControl, nullptr);
    tPXButton32* button = Make<tPXButton32>(Form);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[1];
    screen.UndoButton = button;
    struct tCase {
        const char* Name;
        int32_t Screen;
        bool EQForm;
        tChannel* Shown;
        float Undo;
        int32_t Button;
    };
    const tCase cases[] = {
        {"the EQ form shows the channel", 1, true, Ch, 1, 1},
        {"it shows another channel", 1, true, Ch2, 0, 0},
        {"no EQ form on the screen", 1, false, Ch, 0, 0},
        {"another screen", 2, true, Ch, 0, 0},
        {"outside the screens", 8, true, Ch, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Ch->UndoControl->SetOutputValue(true, true, 0.0f);
        button->SetValue(0);
        Strip->SetChannel(c.Shown);
        screen.EQForm = c.EQForm ? Strip : nullptr;
        // The presets form's call, as the program is wired.
        PresetsFormCalls().ArmProcessingUndo(c.Screen, *Ch, false);
        EXPECT_EQ(Ch->UndoControl->OutputValue, c.Undo);
        EXPECT_EQ(button->Value(), c.Button);
    }
    screen.EQForm = nullptr;
    screen.UndoButton = nullptr;
}

TEST_F(ChannelForm, TheUndoKeyAlternatesBetweenTheStateBeforeTheEditsAndTheEditedState) {
    ASSERT_NE(Ch->UndoControl, nullptr);
    tController* eq = nullptr;
    for (int32_t p = 1; p <= 255 && !eq; ++p)
        if (tController* k = Ch->FindController(4, 0, static_cast<uint8_t>(p)); k && k->Lib && k->Lib->Units.str() == "dB")
            eq = k;
    ASSERT_NE(eq, nullptr);
    tPXButton32* button = Make<tPXButton32>(Form);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[1];
    screen.UndoButton = button;
    struct tCase {
        const char* Name;
        bool ForEQ, ForDynamics;
        bool FaderUndone, EQUndone;
    };
    const tCase cases[] = {
        {"the whole processing", false, false, true, true},
        {"the EQ", true, false, false, true},
        {"the dynamics", false, true, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Fader->SetFromSnapshot(true, -10);
        eq->SetFromSnapshot(true, 3);
        Settle();
        // Assigned to the surface: the undo point; then edited, which arms the undo.
        ResetProcessingUndo(1, Ch, false);
        Fader->SetFromSnapshot(true, -20);
        eq->SetFromSnapshot(true, 6);
        Settle();
        Ch->UndoControl->SetOutputValue(true, true, 1);
        ToggleProcessingUndo(1, Ch, false, c.ForEQ, c.ForDynamics, false, false);
        Settle();
        EXPECT_FLOAT_EQ(Fader->OutputValue, c.FaderUndone ? -10 : -20);
        EXPECT_FLOAT_EQ(eq->OutputValue, c.EQUndone ? 3 : 6);
        EXPECT_EQ(Ch->UndoControl->OutputValue, 0);
        EXPECT_EQ(button->Value(), 0);
        // Again: back to the edited state.
        ToggleProcessingUndo(1, Ch, false, c.ForEQ, c.ForDynamics, false, false);
        Settle();
        EXPECT_FLOAT_EQ(Fader->OutputValue, -20);
        EXPECT_FLOAT_EQ(eq->OutputValue, 6);
        EXPECT_EQ(Ch->UndoControl->OutputValue, 1);
        EXPECT_EQ(button->Value(), 1);
    }
    // Nothing stored and not armed: nothing happens.
    ChannelFormGlobals().Screens[2].UndoButton = button;
    Ch->UndoControl->SetOutputValue(true, true, 0);
    ToggleProcessingUndo(2, Ch, false, false, false, false, false);
    Settle();
    EXPECT_FLOAT_EQ(Fader->OutputValue, -20);
    EXPECT_EQ(Ch->UndoControl->OutputValue, 0);
    screen.UndoButton = nullptr;
    ChannelFormGlobals().Screens[2].UndoButton = nullptr;
}

// A restructure replaces the console inside the running session state; a load swaps in another
// state. Either way no screen's undo points, the centre screen 0's too, are left.
TEST_F(ChannelForm, EveryScreensUndoPointsTheCentreTooGoWithTheConsoleTheyWereTakenOf) {
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "load" : "restructure");
        for (int32_t s : {0, 1, 7}) {
            StoreUndoPreset(s, Ch, 0);
            StoreUndoPreset(s, Ch, 1);
        }
        std::unique_ptr<tSessionState> running;
        if (load) running = SwapSession(nullptr);
        else ConsoleReplaced().Announce();
        for (int32_t s = 0; s < ChannelFormScreens; ++s) {
            const tUndoPresets* presets = FindUndoPresets(s);
            for (size_t i = 0; presets && i < presets->size(); ++i) EXPECT_EQ((*presets)[i], nullptr) << s;
        }
        if (running) SwapSession(std::move(running));
    }
    EXPECT_EQ(UndoPresets(ChannelFormScreens), nullptr);
}

TEST_F(ChannelForm, TheMultiLinkKeyShowsTheLinkGroupAmongItsGlyphs) {
    Strip->SetChannel(Ch);
    struct tCase {
        uint16_t Glyphs;
        uint8_t Group;
        int32_t Shown;
    };
    // Five glyphs: groups 1..4 show glyphs 4..1, group 5 glyph 4 again; unlinked glyph 0; a key
    // of fewer than two glyphs has nothing to cycle through.
    const tCase cases[] = {{5, 0, 0}, {5, 1, 4}, {5, 2, 3}, {5, 4, 1}, {5, 5, 4}, {2, 3, 1}, {1, 3, 0}, {0, 2, 0}};
    for (const tCase& c : cases) {
        Strip->Unbound->SetNumGlyphs(c.Glyphs);
        Ch->DataRec.MultiLinked = c.Group;
        Strip->SetMultiLinkButton(*Strip->Unbound);
        EXPECT_EQ(Strip->Unbound->Value(), c.Shown) << c.Glyphs << " " << int(c.Group);
    }
    Ch->DataRec.MultiLinked = 0;
}

TEST_F(ChannelForm, SendsOnFadersBindTheStripToTheAuxToMastersChannelsSend) {
    tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    Strip->SetChannel(Ch);
    auto* masters = CreateForm<TChannelForm>(Form);
    masters->SetChannel(Ch2);
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[0];
    screen.AuxToMastersForm = masters;
    screen.AuxToMastersIndex = 0;
    Strip->AssignChannelAuxSends(1);
    const auto band = static_cast<uint8_t>(aux->DataRec.ID);
    // Level, mute and nodal solo of Ch2's send to that aux, not the strip's own channel's.
    EXPECT_EQ(Strip->Frame->Fader->TagController, Ch2->FindController(2, band, 1));
    EXPECT_EQ(Strip->Frame->MuteButton1->TagController, Ch2->FindController(2, band, 6));
    EXPECT_EQ(Strip->Frame->LCDButton->TagController, Ch2->FindController(2, band, 10));
    EXPECT_NE(Strip->Frame->Fader->TagController, nullptr);
    // Without the form the keys let go.
    screen.AuxToMastersForm = nullptr;
    Strip->AssignChannelAuxSends(1);
    EXPECT_EQ(Strip->Frame->Fader->TagController, nullptr);
    EXPECT_EQ(Strip->Frame->MuteButton1->TagController, nullptr);
    masters->Free();
}

TEST_F(ChannelForm, SetupPanelsComeFromTheProgramsPanelOpener) {
    // Every kind but the talk busses and multis has a setup panel.
    TTouchForm* matrix = CreateSetupForm(Form, ctMatrixOutputs);
    ASSERT_NE(matrix, nullptr);
    EXPECT_NE(dynamic_cast<TChannelForm*>(matrix), nullptr);
    EXPECT_EQ(matrix->Owner(), Form);
    matrix->Free();
    for (uint8_t kind : {ctMatrixInputs, ctTalkbackInput}) {
        TTouchForm* panel = CreateSetupForm(Form, kind);
        EXPECT_NE(dynamic_cast<TChannelSetupForm*>(panel), nullptr) << int(kind);
        if (panel) panel->Free();
    }
    EXPECT_EQ(CreateSetupForm(Form, ctTalkbackOutputs), nullptr);
    TTouchForm* aux = CreateSetupForm(Form, ctAuxOutputs);
    EXPECT_NE(dynamic_cast<TBussChannelSetupForm*>(aux), nullptr);
    if (aux) aux->Free();
    TTouchForm* group = CreateSetupForm(Form, ctGroupOutputs);
    EXPECT_NE(dynamic_cast<TGroupSetupForm*>(group), nullptr);
    TTouchForm* leg = CreateSetupForm(Form, ctBusses);
    EXPECT_NE(dynamic_cast<TBussLegSetupForm*>(leg), nullptr);
    for (TTouchForm* f : {group, leg})
        if (f) f->Free();
}

// The routing pop-up as the strip asks for it: a form of 300 x 400 on its owner, and what the
// strip told it.
struct tRecordingRouting : tChannelRoutingCalls {
    TTouchForm* CreateRoutingForm(TComponent* Owner) override {
        auto* host = dynamic_cast<TWinControl*>(Owner);
        if (!host) return nullptr;
        auto* f = CreateForm<TTouchForm>(host);
        f->SetParent(host);
        f->SetBounds(0, 0, 300, 400);
        return f;
    }
    void SetRoutingFormController(TTouchForm&, tController& Route, bool ForceMono, tPXButton32* Caller) override {
        this->Route = &Route;
        this->ForceMono = ForceMono;
        if (Caller) this->Caller = Caller;
    }
    void SetRoutingFormFixedTop(TTouchForm&, bool FixedTop) override { this->FixedTop = FixedTop; }
    void SetRoutingFormRoute(TTouchForm&, int32_t aRoute) override { Routes.push_back(aRoute); }
    void Reset() {
        Route = nullptr;
        Caller = nullptr;
        ForceMono = FixedTop = false;
        Routes.clear();
    }
    tController* Route = nullptr;
    tPXButton32* Caller = nullptr;
    bool ForceMono = false, FixedTop = false;
    std::vector<int32_t> Routes;
};

// A strip on a screen-sized host with a routing key in a frame of its own: a finger on the key
// opens the pop-up on the output route beside the strip, level with the strip (the key's frame's
// container), kept above 768 pixels (738 for a group buss); a second touch closes it.
class RoutingPopup : public ChannelForm {
protected:
    void SetUp() override {
        ChannelForm::SetUp();
        // In place of the program's pop-up, which the wiring registered.
        Override.emplace(&Routing);
        Host = CreateForm<TTouchForm>(Form);
        Host->SetBounds(0, 0, 1536, 1080);
        Host->Show();
        Strip->SetParent(Host);
        auto* frame = Make<TFrame>(Strip);
        frame->SetParent(Strip);
        frame->SetBounds(0, 20, 140, 60);
        Key = Make<tPXButton32>(frame);
        Key->SetParent(frame);
        Key->SetBounds(10, 10, 60, 20);
        Key->SetLatching(true);
        Key->HelpContext = 14 * 256 + 254;   // the output route: parameter 254 of module 14, band 0
        Key->OnChange = [this](TObject* S) { Strip->RoutingButtonChange(S); };
    }
    void TearDown() override {
        if (Strip) {
            Strip->Free();
            Strip = nullptr;
        }
        Host->Free();
        ChannelForm::TearDown();
    }
    void TouchKey() {
        const int32_t x = Key->Parent()->Left() + Key->Left() + 5, y = Key->Parent()->Top() + Key->Top() + 5;
        SimulateTouch(*Strip, TTouchAction::Down, x, y);
        SimulateTouch(*Strip, TTouchAction::Up, x, y);
    }
    TTouchForm* Host = nullptr;
    tPXButton32* Key = nullptr;
    tRecordingRouting Routing;
    std::optional<tUpwardOverride<tChannelRoutingCalls>> Override;
};

TEST_F(RoutingPopup, ThePopupStandsBesideTheStripAndAboveTheLimit) {
    tChannel* group = Console()->FindChannel(ctGroupOutputs, 1);
    ASSERT_NE(group, nullptr);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        int32_t Left, Top, HostWidth;
        int32_t PopupLeft, PopupTop;
        bool FixedTop;
    };
    // The strip is 140 x 300; the pop-up 300 x 400.
    const tCase cases[] = {
        {"room left, and below the limit", Ch, 500, 100, 1536, 200, 100, true},
        {"at the limit", Ch, 500, 368, 1536, 200, 368, true},
        {"past the limit: its bottom on the strip's", Ch, 500, 369, 1536, 200, 369 + 300 - 400, false},
        {"a group buss keeps 30 pixels more", group, 500, 368, 1536, 200, 368 + 300 - 400, false},
        {"no room left: right of the strip", Ch, 100, 100, 1536, 240, 100, true},
        {"no room either side: at the right edge, lower", Ch, 100, 100, 500, 200, 128, true},
        {"no room either side, moved up: not lower", Ch, 100, 600, 500, 200, 500, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host->SetBounds(0, 0, c.HostWidth, 1080);
        Strip->SetBounds(c.Left, c.Top, 140, 300);
        Strip->SetChannel(c.Channel);
        Routing.Reset();
        TouchKey();
        ASSERT_NE(Strip->RoutingForm, nullptr);
        EXPECT_EQ(Key->Value(), 1);
        EXPECT_EQ(Routing.Route, c.Channel->FindController(14, 0, 254));
        EXPECT_EQ(Routing.Caller, Key);
        EXPECT_EQ(Strip->RoutingForm->Parent(), Host);
        EXPECT_EQ(Strip->RoutingForm->Left(), c.PopupLeft);
        EXPECT_EQ(Strip->RoutingForm->Top(), c.PopupTop);
        EXPECT_EQ(Routing.FixedTop, c.FixedTop);
        EXPECT_TRUE(Strip->RoutingForm->Visible());
        // The second touch lets the key go and closes the pop-up, which clears the strip's field.
        TouchKey();
        MainThreadQueue().Drain();
        EXPECT_EQ(Key->Value(), 0);
        EXPECT_EQ(Strip->RoutingForm, nullptr);
    }
}

// An aux or group buss shown unfolded patches one signal, folded all of its legs; the solo buss
// patches one on a broadcast console. A stereo-mode change tells the open pop-up again.
TEST_F(RoutingPopup, AnUnfoldedBussPatchesOneSignalAndAStereoModeChangeTellsThePopup) {
    tChannel* aux = Console()->FindChannel(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        bool Folded, ForceMono;
    };
    const tCase cases[] = {
        {"input", Ch, false, false},
        {"aux unfolded", aux, false, true},
        {"aux folded", aux, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Strip->CopyToFolded = c.Folded;
        Strip->SetChannel(c.Channel);
        Routing.Reset();
        TouchKey();
        ASSERT_NE(Strip->RoutingForm, nullptr);
        EXPECT_EQ(Routing.ForceMono, c.ForceMono);
        // Folding or unfolding with the pop-up open: it patches as many signals as now shown,
        // and shows the route again.
        tController* route = c.Channel->FindController(14, 0, 254);
        ASSERT_NE(route, nullptr);
        Strip->CopyToFolded = !c.Folded;
        Strip->SetStereoMode();
        const bool buss = c.Channel == aux;
        EXPECT_EQ(Routing.ForceMono, buss ? !c.ForceMono : false);
        EXPECT_EQ(Routing.Routes, std::vector<int32_t>{SingleBits(route->OutputValue)});
        TouchKey();
        MainThreadQueue().Drain();
        EXPECT_EQ(Strip->RoutingForm, nullptr);
    }
    Strip->CopyToFolded = false;
}

// The setup panels of the centre screen and of the surfaces' screens read their aliases list
// again; screens beyond the surfaces are not asked.
TEST_F(ChannelForm, TheSetupPanelsOfTheCentreAndSurfaceScreensRereadTheirAliases) {
    testsupport::tChannelPanelCallsDouble panels;
    std::array<TTouchForm*, ChannelFormScreens> setups{};
    for (size_t s = 0; s < setups.size(); ++s) {
        setups[s] = CreateForm<TTouchForm>(Form);
        ChannelFormGlobals().Screens[s].SetupForm = setups[s];
    }
    const int32_t keptCount = Globals().SurfaceCount;
    for (const int32_t surfaces : {3, 1})
        for (tChannel* channel : {Ch, static_cast<tChannel*>(nullptr)}) {
            SCOPED_TRACE(std::to_string(surfaces) + (channel ? " surfaces, a channel" : " surfaces, any channel"));
            Globals().SurfaceCount = surfaces;
            panels.AliasesRefreshed.clear();
            RefreshSetupAliasForms(channel);
            std::vector<std::pair<TTouchForm*, tChannel*>> expected;
            for (int32_t s = 0; s <= surfaces; ++s) expected.emplace_back(setups[static_cast<size_t>(s)], channel);
            EXPECT_EQ(panels.AliasesRefreshed, expected);
        }
    Globals().SurfaceCount = keptCount;
    for (size_t s = 0; s < setups.size(); ++s) {
        ChannelFormGlobals().Screens[s].SetupForm = nullptr;
        setups[s]->Free();
    }
}

// An input's fader takes the backstop curve while a backstop is set (its bound position follows
// the new curve) and the normal one when asked; a control group's fader keeps its curve.
TEST_F(ChannelForm, TheFaderTakesTheBackstopCurveOnlyOnStripsOfChannelsWithOne) {
    tChannel* group = Console()->FindChannel(ctControlGroups, 1);
    ASSERT_NE(group, nullptr);
    tVSlider32& fader = *Strip->Frame->Fader;
    auto lutOf = [](const tResponseSeed& Seed) {
        tVSlider32 probe(nullptr);
        probe.SetResponseCurve(Seed);
        return *probe.ResponseLUT();
    };
    // A backstop of 10 steps while the test runs.
    struct tBackstopSet {
        const int32_t Kept = FaderCurveBackstop();
        tBackstopSet() { SetFaderCurveBackstop(10); }
        ~tBackstopSet() { SetFaderCurveBackstop(Kept); }
    } backstopSet;
    const tResponseLUT normal = lutOf(FaderResponseSeed), backstop = lutOf(BackstopFaderSeed());
    ASSERT_NE(normal, backstop);
    Fader->SetFromSnapshot(true, normal[120]);
    Settle();
    Strip->SetChannel(Ch);
    EXPECT_EQ(*fader.ResponseLUT(), backstop);
    Strip->SetFaderResponse(false);
    EXPECT_EQ(*fader.ResponseLUT(), normal);
    EXPECT_EQ(fader.Value(), 120);
    Strip->SetChannel(group);
    Strip->SetFaderResponse(true);
    EXPECT_EQ(*fader.ResponseLUT(), normal);
    Strip->SetChannel(nullptr);
}

TEST_F(ChannelForm, LeftButtonTouchCanTakeTheMouseOffTheRotaries) {
    auto* knob = Make<tRotary32>(Strip->Frame);   // inside a frame: reached too
    knob->SetParent(Strip->Frame);
    Strip->SetLeftButtonTouch(true, false);
    EXPECT_TRUE(Strip->LeftButtonTouch);
    EXPECT_TRUE(knob->UseMouse);
    EXPECT_TRUE(Strip->Frame->Fader->UseMouse);
    Strip->SetLeftButtonTouch(true, true);
    EXPECT_FALSE(knob->UseMouse);
    EXPECT_TRUE(Strip->Frame->Fader->UseMouse);
    Strip->SetLeftButtonTouch(false, false);
    EXPECT_FALSE(Strip->LeftButtonTouch);
}

TEST_F(ChannelForm, TheProcessingViewNeedsABankOnTheScreen) {
    Strip->nWS = 7;
    Strip->ViewingVantle = false;
    Strip->SetProcessingView(true);
    EXPECT_FALSE(Strip->ViewingVantle);
}

} // namespace

} // namespace zx::test_ChannelFormTest
