// The expanded EQ form of a screen on the surface emulator, wired as the program is: a strip opens
// it through the panels' opener, closed it is hidden and kept; the unit's EQ encoders and keys
// drive its bands; flat, precision and classic, the gain-reduction meters, the graph window and
// its dragged points, and a presets recall that arms the screen's undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/EQExpanded.h"
#include "expanded_forms/forms/EQGraphForms.h"
#include "expanded_forms/forms/EQNodalExpanded.h"
#include "foundation/Utils.h"
#include "foundation/CommandManager.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "platform/MainThread.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "snapshots/forms/PresetsForm.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/StripFormCalls.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "expanded_forms/forms/ChannelCopyCalls.h"
#include "tests/PictureSupport.h"
#include "tests/UpwardDoubles.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/EQInteractive.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQExpandedFormTest {

namespace {

using paneltest::Tap;
using paneltest::TapAt;

constexpr uint8_t kEQ = 4, kOn = 3, kCurve = 4, kFreq = 5, kGain = 7, kGR = 12, kDynamicOn = 125, kSymmQ = 124;

// What the form asks of the channel copy panel.
struct tCopyPanelRecorder : tChannelCopyCalls {
    testsupport::tUpwardOverride<tChannelCopyCalls> Registered{this};
    std::vector<std::string> Calls;
    void CloseChannelCopyForm() override { Calls.push_back("close"); }
    void OpenChannelCopyForm(tIndicator32& Button, int32_t Scope) override {
        Calls.push_back("open " + Button.Name() + " " + std::to_string(Scope));
    }
};

// A meter that keeps the value it was given.
struct tRecordingMeter : tHMeter32 {
    using tHMeter32::tHMeter32;
    int32_t Given = -1;
    void SetValue(int32_t aValue) override {
        Given = aValue;
        tHMeter32::SetValue(aValue);
    }
};

class EQExpandedWired : public stripformstest::StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip = StripFormOn(1, 1);
        ASSERT_NE(Strip, nullptr);
        ASSERT_EQ(Strip->Channel, &Ch());
        Strip->DisplayEQForm();
        EQ = dynamic_cast<TEQExpandedForm*>(ChannelFormGlobals().Screens[1].EQForm);
        ASSERT_NE(EQ, nullptr);
        paneltest::Settle();
    }
    void TearDown() override {
        for (TPresetsForm* f : PresetsForms())
            if (f) f->Free();
        MainThreadQueue().Drain();
        StripForms::TearDown();
    }
    static tChannel& Ch() { return *Console()->FindChannelID(0x0100); }
    static tController& K(uint8_t Band, uint8_t Parameter) { return *Ch().FindController(kEQ, Band, Parameter); }
    static void Set(uint8_t Band, uint8_t Parameter, float Value) {
        K(Band, Parameter).SetFromSurfaceNow(false, Value);
        paneltest::Settle();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    // The unit turns a rotary by one step up, or presses and lets go of a key: length 4, the
    // object type, the key, the value, the sum of the bytes before.
    void UnitMessage(uint8_t Type, uint16_t Key, uint8_t Value) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "04 %02x %02x %02x %02x", Type, Key & 0xFF, Value, (4 + Type + Key + Value) & 0xFF);
        UnitSends(hex);
        paneltest::Settle();
    }
    void Turn(const tSurfaceRotary& R) { UnitMessage(0x37, R.ID.Key(), 1); }
    void Press(const tSurfaceSwitch& Sw) {
        UnitMessage(0x35, Sw.ID.Key(), 1);
        UnitMessage(0x35, Sw.ID.Key(), 0);
    }

    TChannelForm* Strip = nullptr;
    TEQExpandedForm* EQ = nullptr;
};

TEST_F(EQExpandedWired, AStripOpensTheScreensOneFormWhichCloseHidesAndKeeps) {
    EXPECT_TRUE(EQ->Visible());
    EXPECT_EQ(EQ->Channel, &Ch());
    EXPECT_EQ(EQ->MainChannelForm, Strip);
    EXPECT_EQ(EQ->nWS, 1);
    EXPECT_EQ(EQ->Width(), TEQExpandedForm::DesignedWidth);
    EXPECT_TRUE(EQ->AssignFilters);
    EXPECT_TRUE(EQ->AssignEQ);
    // An input has filters: the band-set keys stay hidden.
    EXPECT_TRUE(EQ->HiFilterFreq1->Visible());
    EXPECT_FALSE(EQ->PreInsertEQButton->Visible());
    EXPECT_EQ(EQ->PreInsertEQButton->Caption(), "eq bands 1-4");
    // The small graph stands in its place.
    ASSERT_NE(EQ->EQGraph, nullptr);
    EXPECT_EQ(EQ->EQGraph->BoundsRect(), EQ->EQGraphIndicator1->BoundsRect());

    // Any touch on the form keeps the strip's EQ pop-up open.
    Strip->EQPopupTimerCount = 5;
    Tap(*EQ, *EQ->EQGain[0]);
    EXPECT_EQ(Strip->EQPopupTimerCount, 0);

    Tap(*EQ, *EQ->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_FALSE(EQ->Visible());
    ASSERT_EQ(ChannelFormGlobals().Screens[1].EQForm, EQ);
    Strip->DisplayEQForm();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].EQForm, EQ);
    EXPECT_TRUE(EQ->Visible());
}

// A touched knob gives the form the touch-turn encoder; the form hidden by its CLOSE key (kept,
// not freed) and hidden by a close of its own give it back.
TEST_F(EQExpandedWired, ClosingTheHiddenFormGivesBackTheTouchTurnEncoder) {
    EQ->UsesTouchTurn = true;
    EQ->SetBounds(0, 0, EQ->Width(), EQ->Height());
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"CLOSE key", [this] { Tap(*EQ, *EQ->CloseButton); }},
        {"closed", [this] { EQ->Close(); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        EQ->Show();
        Tap(*EQ, *EQ->EQGain[0]);
        paneltest::Settle();
        ASSERT_NE(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        close();
        MainThreadQueue().Drain();
        EXPECT_FALSE(EQ->Visible());
        EXPECT_EQ(ChannelFormGlobals().Screens[1].EQForm, EQ);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(EQExpandedWired, TheUnitsEQEncodersAndKeysDriveTheBands) {
    tChannelSection& c = Section();
    for (int32_t b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(c.GetEQGainRotary(b)->Bound<TControl>(), EQ->EQGain[size_t(b)]);
        EXPECT_EQ(c.GetEQFreqRotary(b)->Bound<TControl>(), EQ->EQFreq[size_t(b)]);
        EXPECT_EQ(c.GetEQQRotary(b)->Bound<TControl>(), EQ->EQQ[size_t(b)]);
        EXPECT_EQ(c.GetEQCurveSwitch(b)->Indicator(), EQ->EQCurveButton[size_t(b)]);
    }
    EXPECT_EQ(c.GetEQOnSwitch()->Indicator(), EQ->EQOnRoundButton);
    EXPECT_EQ(c.GetFilterFreqRotary(0)->Bound<TControl>(), EQ->HiFilterFreq1);

    // Band 2's gain encoder one step up: "eq gain 2" rises, the knob follows, the ring lights.
    const float before = K(1, kGain).OutputValue;
    Turn(*c.GetEQGainRotary(1));
    EXPECT_GT(K(1, kGain).OutputValue, before);
    EXPECT_EQ(K(0, kGain).OutputValue, 0);
    EXPECT_FLOAT_EQ(EQ->EQGain[1]->CurveValue(), K(1, kGain).OutputValue);
    ASSERT_NE(c.GetEQGainRotary(1)->RGBLed(), nullptr);
    EXPECT_NE(c.GetEQGainRotary(1)->RGBLed()->Colour(), 0u);
    EXPECT_EQ(c.GetEQGainRotary(0)->RGBLed()->Colour(), 0u);
    // Band 3's frequency encoder.
    const float freq = K(2, kFreq).OutputValue;
    Turn(*c.GetEQFreqRotary(2));
    EXPECT_NE(K(2, kFreq).OutputValue, freq);
    // Band 1's curve key steps its curve; the readout names it.
    const float curve = K(0, kCurve).OutputValue;
    Press(*c.GetEQCurveSwitch(0));
    EXPECT_NE(K(0, kCurve).OutputValue, curve);
    EXPECT_EQ(EQ->CurveReadout[0]->Value(), int32_t(K(0, kCurve).OutputValue));
}

TEST_F(EQExpandedWired, FlatSetsEveryBandGainToZeroAtOnceAndGoesOff) {
    for (uint8_t b = 0; b < 4; ++b) Set(b, kGain, 3.0f * (b + 1));
    Set(0, kCurve, 1);
    Tap(*EQ, *EQ->EQFlatButton);
    paneltest::Settle();
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(K(b, kGain).OutputValue, 0) << int(b);
    EXPECT_EQ(K(0, kCurve).OutputValue, 1);
    EXPECT_EQ(EQ->EQFlatButton->Value(), 0);
    EXPECT_EQ(EQ->FlatConfirmForm, nullptr);
    // A console lock that guards the EQ leaves the gains alone; the key goes off all the same.
    Set(1, kGain, 4.5f);
    ControllerSettings().ConsoleLockState = 1;
    Ch().DataRec.SecureModules[0] |= 1u << kEQ;
    EQ->EQFlatButton->SetValue(1);
    EQ->EQFlatButtonChange(EQ->EQFlatButton);
    paneltest::Settle();
    ControllerSettings().ConsoleLockState = 0;
    Ch().DataRec.SecureModules[0] &= uint8_t(~(1u << kEQ));
    EXPECT_EQ(K(1, kGain).OutputValue, 4.5f);
    EXPECT_EQ(EQ->EQFlatButton->Value(), 0);
    // The gains' definition keeps its gang kind.
    EXPECT_EQ(K(0, kGain).Lib->GangFlag, Console()->FindChannelID(0x0101)->FindController(kEQ, 0, kGain)->Lib->GangFlag);
}

TEST_F(EQExpandedWired, PrecisionAndClassicFollowTheFourBandsAndSetThemAll) {
    const struct {
        std::array<float, 4> Symm;
        int32_t Precision, Classic;
    } cases[] = {
        {{0, 0, 0, 0}, 1, 0},
        {{1, 1, 1, 1}, 0, 1},
        {{0, 0, 0, 1}, 0, 0},
    };
    for (const auto& k : cases) {
        for (uint8_t b = 0; b < 4; ++b) Set(b, kSymmQ, k.Symm[b]);
        EXPECT_EQ(EQ->EQPrecisionButton->Value(), k.Precision);
        EXPECT_EQ(EQ->EQClassicButton->Value(), k.Classic);
    }
    // Band 4 "class" red, "prec" grey.
    EXPECT_EQ(EQ->SymmQReadout[3]->DisabledColour(), TColor(clRed));
    EXPECT_EQ(EQ->RecipQReadout[3]->DisabledColour(), TColor(0x808080));
    // "classic" sets all four; touching the lit key again leaves it lit and changes nothing.
    Tap(*EQ, *EQ->EQClassicButton);
    paneltest::Settle();
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(K(b, kSymmQ).OutputValue, 1) << int(b);
    EXPECT_EQ(EQ->EQClassicButton->Value(), 1);
    EXPECT_EQ(EQ->EQPrecisionButton->Value(), 0);
    Tap(*EQ, *EQ->EQClassicButton);
    paneltest::Settle();
    EXPECT_EQ(EQ->EQClassicButton->Value(), 1);
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(K(b, kSymmQ).OutputValue, 1) << int(b);
    Tap(*EQ, *EQ->EQPrecisionButton);
    paneltest::Settle();
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(K(b, kSymmQ).OutputValue, 0) << int(b);
}

TEST_F(EQExpandedWired, TheGainReductionMetersShowWhileABandsDynamicsIsOn) {
    EXPECT_FALSE(EQ->GRLeftMeter[2]->Visible());
    Set(2, kDynamicOn, 1);
    EXPECT_TRUE(EQ->GRLeftMeter[2]->Visible());
    EXPECT_TRUE(EQ->GRRightMeter[2]->Visible());
    EXPECT_TRUE(EQ->BandMeterLabels[2][6]->Visible());
    EXPECT_TRUE(EQ->BandMeterLabel[2]->Visible());
    EXPECT_EQ(EQ->DynamicEQButton[2]->Font().Color(), uint32_t(clRed));
    EXPECT_FALSE(EQ->GRLeftMeter[1]->Visible());
    // The scale stands around band 1's gain knob (Left 36): labels at -20 .. +38, meters at 49.
    const int32_t l = EQ->EQGain[0]->Left();
    const std::array<int32_t, 7> offsets{-20, -10, 2, 11, 20, 27, 38};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(EQ->BandMeterLabels[3][k]->Left(), l + offsets[k]) << k;
    EXPECT_EQ(EQ->GRRightMeter[0]->Left(), l + 13);
    EXPECT_EQ(EQ->GRLeftMeter[0]->Left() + EQ->GRLeftMeter[0]->Width(), l + 13);

    // The meters by the band's gain and the reduction value: full scale at most.
    const struct {
        float Gain;
        int32_t V, Left, Right;
    } meters[] = {{0, 0, 255, 255}, {6, 100, 255, 255}, {0, 240, 255, 235}, {-3, 100, 100, 0}, {-3, 0, 0, 0}};
    for (const auto& m : meters) {
        SCOPED_TRACE(std::to_string(m.Gain) + " " + std::to_string(m.V));
        Set(2, kGain, m.Gain);
        Set(2, kGR, float(m.V));
        EXPECT_EQ(EQ->GRLeftMeter[2]->Value(), m.Left);
        EXPECT_EQ(EQ->GRRightMeter[2]->Value(), m.Right);
    }
    Set(2, kDynamicOn, 0);
    EXPECT_FALSE(EQ->GRLeftMeter[2]->Visible());
    EXPECT_EQ(EQ->DynamicEQButton[2]->Font().Color(), uint32_t(clWhite));
}

TEST_F(EQExpandedWired, TheRightGainReductionMeterIsGivenNoMoreThanFullScale) {
    tRecordingMeter left(nullptr), right(nullptr);
    const struct {
        float Gain;
        int32_t V, Left, Right;
    } cases[] = {{0, 0, 255, 255}, {0, 219, 255, 255}, {0, 220, 255, 255}, {0, 255, 255, 220}, {-1, 30, 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Gain) + " " + std::to_string(c.V));
        Set(0, kGain, c.Gain);
        TEQExpandedForm::TallyGRMeter(&K(0, kGain), left, right, c.V);
        EXPECT_EQ(left.Given, c.Left);
        EXPECT_EQ(right.Given, c.Right);
    }
}

TEST_F(EQExpandedWired, CopyToAsksForTheCopyPanelAndRotariesNameTheirKeys) {
    tCopyPanelRecorder copy;
    Tap(*EQ, *EQ->EQCopyToButton);
    Tap(*EQ, *EQ->EQCopyToButton);
    EXPECT_EQ(copy.Calls, (std::vector<std::string>{"close", "open EQCopyToButton 4", "close"}));

    const struct {
        uint32_t Header;
        tIndicator32* Key;
    } keys[] = {
        {0x000407, EQ->EQOnRoundButton},          // a gain
        {0x020406, EQ->EQCurveButton[2]},         // band 3's Q
        {0x011C05, EQ->EQOnRoundButton},          // a branded EQ frequency
        {0x000705, EQ->HiFilterRoundButton},      // the hi filter
        {0x011B05, EQ->LoFilterRoundButton},      // the branded lo filter
        {0x000C21, nullptr},                      // no EQ
    };
    for (const auto& k : keys) EXPECT_EQ(EQ->GetAssociatedButton(k.Header), k.Key) << std::hex << k.Header;
    // On this console (a ZX7) shift turns the curve keys into symmetrical-Q keys and back.
    ASSERT_EQ(Session().ConsoleType, 14);
    EQ->SwitchShiftIndicators(true);
    EXPECT_EQ(EQ->EQCurveButton[0]->MessageHeader, 0x000400u | kSymmQ);
    EXPECT_EQ(EQ->EQCurveButton[3]->TagController, &K(3, kSymmQ));
    EXPECT_EQ(EQ->CurveReadout[1]->DisabledColour(), TColor(0x808080));
    EXPECT_EQ(EQ->RecipQReadout[1]->DisabledColour(), TColor(clRed));
    EXPECT_EQ(EQ->SymmQReadout[1]->DisabledColour(), TColor(clSilver));
    EQ->SwitchShiftIndicators(false);
    EXPECT_EQ(EQ->EQCurveButton[3]->TagController, &K(3, kCurve));
    EXPECT_EQ(EQ->CurveReadout[1]->DisabledColour(), TColor(clYellow));
    EXPECT_EQ(EQ->SymmQReadout[1]->DisabledColour(), TColor(0x808080));
}

TEST_F(EQExpandedWired, TheGraphWindowOpensBesideTheFormAndItsPointsAreDragged) {
    Set(0, kOn, 1);
    Set(0, kCurve, 1);
    Set(0, kFreq, 1000);
    Set(0, kGain, 6);
    EQ->SetLeft(100);
    Strip->EQPopupTimerCount = 9;
    // A touch on the small graph opens the window, a second one closes it.
    Tap(*EQ, *EQ->EQGraph);
    TEQGraphForm* g = EQ->EQGraphForm;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name(), "EQGraphForm1");
    EXPECT_TRUE(g->Visible());
    // Right of a form at 425 or less, 96 further for a channel that is no nodal processor.
    EXPECT_EQ(g->Left(), EQ->Left() + EQ->Width() + 4 + 96);
    EXPECT_EQ(g->Top(), 337);
    EXPECT_EQ(g->Width(), 460);
    EXPECT_EQ(g->Height(), 276);
    ASSERT_NE(g->EQGraph, nullptr);
    EXPECT_EQ(g->EQGraph->BoundsRect(), Rect(10, 32, 436 + 10, 229 + 32));
    // The grid under the curves: the 0 dB line in 80 80 80, the 1 kHz line in 30 30 30.
    const TGlyphStrip& grid = g->EQGraph->Glyphs();
    ASSERT_TRUE(grid && !grid->Empty());
    EXPECT_EQ(grid.get(), g->EQGraphIndicator2->Glyphs().get());
    EXPECT_EQ(g->GraphRect, Rect(15, 5, 436 - 12 + 1, 229 - 18 + 1));
    const int32_t zero = g->EQGraph->dBtoY(0), at1k = g->EQGraph->FrequencyToX(1000);
    EXPECT_EQ(grid->Pixel(at1k + 3, zero) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(grid->Pixel(at1k, zero + 20) & 0xFFFFFF, 0x303030u);
    EXPECT_EQ(grid->Pixel(g->GraphRect.Left - 1, zero) & 0xFFFFFF, 0xA8A8A8u);
    // Left of a form beyond 425.
    EQ->SetLeft(700);
    g->SetEQForm(EQ);
    EXPECT_EQ(g->Left(), 700 - 460 - 5 + 96);
    g->SetLeft(0);
    g->SetTop(0);
    MainThreadQueue().Drain();
    g->PaintNow();

    // A finger on band 1's point, slid to the graph's 40th column and the 0 dB row.
    tEQInteractive& graph = *g->EQGraph;
    const TRect r = graph.BandRects[0];
    ASSERT_FALSE(r.IsEmpty());
    const int32_t x = graph.Left() + r.Left + 18, y = graph.Top() + r.Top + 18;
    paneltest::TouchAt(*g, TTouchAction::Down, x, y);
    ASSERT_EQ(graph.BandTouched, 0);
    const int32_t zeroRow = graph.ParametricCurve->YtoView(0);
    const TPoint to{graph.Left() + graph.TouchPoint.X + 40, graph.Top() + graph.TouchPoint.Y + zeroRow};
    paneltest::TouchAt(*g, TTouchAction::Move, to.X, to.Y);
    paneltest::TouchAt(*g, TTouchAction::Up, to.X, to.Y);
    paneltest::Settle();
    EXPECT_EQ(graph.BandTouched, -1);
    EXPECT_NEAR(K(0, kGain).OutputValue, 0, 0.15);
    EXPECT_NEAR(K(0, kFreq).OutputValue, graph.ParametricCurve->FrequencyLUT[40], 0.5);
    // The strip's EQ pop-up stays while the user drags.
    EXPECT_EQ(Strip->EQPopupTimerCount, 0);

    Tap(*EQ, *EQ->EQGraph);
    MainThreadQueue().Drain();
    EXPECT_EQ(EQ->EQGraphForm, nullptr);
}

TEST_F(EQExpandedWired, TheGraphWindowResizesItsGraphAndShowsNoneWithoutAChannel) {
    EQ->EQGraphTouch(nullptr);
    TEQGraphForm* g = EQ->EQGraphForm;
    ASSERT_NE(g, nullptr);
    // Sized within 211..467 x 159..527: the graph takes the window less 24 and 47.
    for (const auto& [w, h] : {std::pair{300, 200}, {100, 100}, {600, 600}}) {
        g->SetBounds(g->Left(), g->Top(), w, h);
        const int32_t cw = std::clamp(w, 211, 467) - 24, ch = std::clamp(h, 159, 527) - 47;
        ASSERT_NE(g->EQGraph, nullptr);
        EXPECT_EQ(g->EQGraph->BoundsRect(), Rect(10, 32, 10 + cw, 32 + ch)) << w;
        EXPECT_EQ(g->GraphRect, Rect(15, 5, cw - 11, ch - 17)) << w;
        EXPECT_EQ(g->EQGraph->ParametricCurve->nSamples, cw - 12 - 16) << w;
    }
    // The EQ form without a channel: no graph, no grid, the surface's EQ section let go.
    EQ->SetChannel(nullptr);
    EXPECT_EQ(g->EQGraph, nullptr);
    EXPECT_EQ(EQ->EQGraph, nullptr);
    EXPECT_FALSE(EQ->AssignEQ);
    EXPECT_FALSE(EQ->AssignFilters);
    EQ->AssignModuleControllers(1);
    EXPECT_EQ(Section().GetEQGainRotary(0)->Bound<TControl>(), nullptr);
    EXPECT_EQ(Section().GetEQCurveSwitch(2)->Indicator(), nullptr);
    EXPECT_EQ(Section().GetFilterFreqRotary(1)->Bound<TControl>(), nullptr);
    g->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(EQ->EQGraphForm, nullptr);

    // A nodal EQ's window is named after it.
    auto* nodal = CreateForm<TEQNodalExpandedForm>(Surface.get());
    nodal->nWS = 2;
    auto* named = CreateForm<TEQGraphForm>(Surface.get(), nodal);
    EXPECT_EQ(named->Name(), "NodalEQGraphForm2");
    EXPECT_EQ(named->EQGraph, nullptr);
    named->Free();
    nodal->Free();
}

TEST_F(EQExpandedWired, AChannelWithoutFiltersShowsTheBandSetKeysAsARadioPair) {
    // The first kind of channel with an EQ and without filters.
    tChannel* aux = nullptr;
    for (int32_t type = 1; type < 32 && !aux; ++type)
        if (tGroup* g = Console()->FindGroup(uint8_t(type)); g && g->Count() > 0)
            if (tChannel* c = g->Items(0); c->FindModule(kEQ, 0) && !EQ->FiltersVisible(c)) aux = c;
    ASSERT_NE(aux, nullptr);
    ASSERT_TRUE(EQ->FiltersVisible(&Ch()));
    EQ->SetChannel(aux);
    EXPECT_TRUE(EQ->PreInsertEQButton->Visible());
    EXPECT_TRUE(EQ->PostInsertEQButton->Visible());
    EXPECT_FALSE(EQ->HiFilterFreq1->Visible());
    EXPECT_FALSE(EQ->LoFilterReadoutLabel->Visible());
    // Pre on takes post off; a touch on the lit key leaves it lit.
    for (const auto& [key, pre, post] : {std::tuple{EQ->PreInsertEQButton, 1, 0}, {EQ->PreInsertEQButton, 1, 0},
                                         {EQ->PostInsertEQButton, 0, 1}, {EQ->PostInsertEQButton, 0, 1}}) {
        Tap(*EQ, *key);
        paneltest::Settle();
        EXPECT_EQ(EQ->PreInsertEQButton->Value(), pre) << key->Name();
        EXPECT_EQ(EQ->PostInsertEQButton->Value(), post) << key->Name();
    }
}

TEST_F(EQExpandedWired, APresetsRecallLightsTheScreensUndoKeyAndLamp) {
    ReplacePresetsList(nullptr);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Ch().DataRec.ID, "EQs", false);
    tPXButton32* undo = Surface->SurfaceUndoButton;
    ASSERT_NE(undo, nullptr);
    StripFormCalls().SetScreenUndoButton(1, undo);
    ResetProcessingUndo(1, &Ch(), false);
    tSurfaceLed* lamp = Section().GetChannelUndoSwitch()->Led();
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(undo->Value(), 0);
    ASSERT_EQ(lamp->Brightness(), 0);

    Tap(*EQ, *EQ->EQPresetsButton);
    TPresetsForm* p = PresetsForms()[1];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(EQ->EQPresetsButton->Value(), 0);
    p->SetBounds(MainFormWidth + 40, 0, p->Width(), p->Height());
    const TRect cell = p->Grid->CellRect(pcName, 1);
    TapAt(*p, p->Grid->Left() + 1 + cell.Left + 5, p->Grid->Top() + 1 + cell.Top + 5);
    paneltest::Settle();
    EXPECT_EQ(undo->Value(), 1);
    EXPECT_EQ(lamp->Brightness(), 15);
    // The form's undo key goes back to the state before the recall.
    Tap(*EQ, *EQ->EQUndoButton);
    paneltest::Settle();
    EXPECT_EQ(undo->Value(), 0);
    EXPECT_EQ(lamp->Brightness(), 0);
}

TEST_F(EQExpandedWired, TheFormAndItsGraphWindowLookAsDesigned) {
    Set(0, kOn, 1);
    Set(0, kCurve, 1);
    Set(0, kFreq, 1000);
    Set(0, kGain, 6);
    Set(1, kCurve, 3);
    Set(1, kFreq, 100);
    Set(1, kGain, -12);
    Set(2, kDynamicOn, 1);
    Set(2, kGR, 200);
    K(0, 2).SetFromSurfaceNow(false, 1);
    paneltest::Settle();
    MainThreadQueue().Drain();
    // A band's frequency reads as a number over its unit, never as a bare count of hertz.
    EXPECT_EQ(EQ->FreqReadout[0]->Caption(), "1.00");
    EXPECT_EQ(EQ->FreqReadoutLabel[0]->Caption(), "kHz");
    EXPECT_EQ(EQ->FreqReadout[1]->Caption(), "100");
    EXPECT_EQ(EQ->FreqReadoutLabel[1]->Caption(), "Hz");
    // Whichever order label is dark stands on a pale face.
    EXPECT_GE(GreyLevel(EQ->DynamicsEQReadout->Color()), 128);
    EQ->SetParent(nullptr);
    EQ->Invalidate();
    const TBitmap32 form = EQ->Snapshot();
    testsupport::ExpectMatchesReference(form, testsupport::ExpandedFormsPicturesFolder() + "EQExpandedForm.png",
                                        form.Width() * form.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    EQ->EQGraphTouch(nullptr);
    TEQGraphForm* g = EQ->EQGraphForm;
    ASSERT_NE(g, nullptr);
    g->SetParent(nullptr);
    MainThreadQueue().Drain();
    g->Invalidate();
    const TBitmap32 window = g->Snapshot();
    testsupport::ExpectMatchesReference(window, testsupport::ExpandedFormsPicturesFolder() + "EQGraphForm.png",
                                        window.Width() * window.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

} // namespace

} // namespace zx::test_EQExpandedFormTest
