// The keys and displays of the bridge strips wired as the program is: a touch on a key or
// fader changes the console's controller, a change on the console draws the strip again, the
// macro keys recall their macros and follow the surface's keys, the dynamics view follows the
// compressor and gate, and the screen shows channel macro forms instead of meters.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "macros/ChMacroData.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/forms/ChMacroButtons.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_BridgeStripPartsTest {

using namespace zx;
using namespace zx::testing;

namespace {

class BridgeStripParts : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
            {.Inputs = {4, 1}, .Auxes = {1, 1}, .Groups = {}, .ControlGroups = 2}));
        EmptyLayout();
    }
    void TearDown() override {
        for (int32_t s = 0; s <= HighestLayoutSurface; ++s)
            if (TBridgeForm* f = BridgeScreen(s)) f->Free();
        Flush();
        Surfaces().clear();
        TouchFixture::TearDown();
    }
    tChannel& Of(uint8_t Type, int32_t n) { return *Console()->FindGroup(Type)->Items(n); }
    static void PlaceBank(int32_t Side, int32_t Layer, int32_t Key, const std::vector<tChannel*>& Channels) {
        tChannelBankRec* b = ChannelBanks()->CreateBank(nullptr);
        for (size_t i = 0; i < Channels.size(); ++i) b->ChannelIDs[i] = Channels[i]->DataRec.ID;
        Session().ConsoleLayout.Layout(Side).Slots[static_cast<size_t>(Layer)][static_cast<size_t>(Key - 1)] =
            static_cast<int16_t>(b->Key);
    }
    static void EmptyLayout() {
        RecreateChannelBanks();
        for (int32_t side = -1; side <= 6; ++side) {
            tBankLayoutRec& l = Session().ConsoleLayout.Layout(side);
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 0;
            l.BridgeLayerMode.fill(0);
        }
    }
    // A form of a kind on the main window, showing the channel.
    TBridgeChannelForm* Strip(tBridgeFormKind Kind, tChannel* C) {
        TBridgeChannelForm* f = CreateBridgeChannelForm(Main, Kind);
        f->SetParent(Main);
        f->SetBounds(300, 100, f->Width(), f->Height());
        f->SetChannel(C);
        f->Show();
        Forms.push_back(f);
        return f;
    }
    // A change made on the console, processed as the main loop does.
    static void SetFromConsole(tController& C, float V) {
        C.SetFromSurface(false, V);
        Settle();
    }
    // The console again with a multi-channel group: the multi joins Members inputs 0, 1, ...
    tChannel& MultiOf(int32_t Members) {
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
            {.Inputs = {6, 1}, .Auxes = {1, 1}, .Groups = {}, .ControlGroups = 2, .MultiGroups = 1}));
        EmptyLayout();
        tChannel& multi = Of(ctMultis, 0);
        for (int32_t n = 0; n < Members; ++n) JoinMultiChannel(Of(ctInputs, n), multi.DataRec.ID, n);
        EXPECT_EQ(GetMultiCount(multi), Members);
        return multi;
    }
    std::vector<TBridgeChannelForm*> Forms;
};

// The value a controller has after the console processed its changes.
float ValueOf(tController& C) { return C.OutputValue; }


TEST(BridgeGateLights, TheYellowLevelHalvesTheDistanceFromOpen) {
    const struct {
        int32_t Value, Level;
    } cases[] = {{255, 7}, {254, 7}, {253, 6}, {252, 6}, {250, 5}, {240, 4}, {128, 1}, {0, 0}, {-5, 0}, {300, 7}};
    for (const auto& c : cases) EXPECT_EQ(GateYellowLevel(c.Value), c.Level) << c.Value;
    EXPECT_EQ(BridgeDynamicsHeaders(false).GateEnable, 197890u);
    EXPECT_EQ(BridgeDynamicsHeaders(true).CompGainReduction, 7436u);
    EXPECT_EQ(BridgeDynamicsHeaders(true).CompMode, 0u) << "the branded view has no compressor mode";
}

// The small rows' mute keys: a tap changes the fader module's mute, hard mute or control-group
// mute; the console's change lights or clears the key.
TEST_F(BridgeStripParts, TheSmallRowsMuteKeysAndTheConsolesMutesFollowEachOther) {
    tChannel& in = Of(ctInputs, 0);
    PlaceBank(1, 0, 1, {&in, &Of(ctControlGroups, 0)});
    Session().ConsoleLayout.Layout(1).BridgeLayerMode[0] = 1;
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* row = screen->Cell(0, 1, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->Kind, tBridgeFormKind::Small);
    EXPECT_EQ(row->Top(), BridgeSmallFormTop(1, row->Height(), screen->Height()));
    const struct {
        tPXButton32* Key;
        const char* Caption;
        uint8_t Parameter;
    } keys[] = {{row->MuteButton, "CHAN", 34}, {row->HardMuteButton, "HARD", 2}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Caption);
        ASSERT_NE(k.Key, nullptr);
        EXPECT_EQ(k.Key->Caption(), k.Caption);
        tController* c = in.FindController(mtFader, 0, k.Parameter);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(row->BoundController(*k.Key), c);
        TapControl(*row, *k.Key);
        Settle();
        EXPECT_EQ(ValueOf(*c), 1.0f) << "the tap reached the console";
        SetFromConsole(*c, 0);
        EXPECT_EQ(k.Key->Value(), 0) << "the console's change reached the key";
        SetFromConsole(*c, 1);
        EXPECT_EQ(k.Key->Value(), 1);
        SetFromConsole(*c, 0);
    }
    // The control-group mute only shows: the control groups set it.
    EXPECT_EQ(row->CGMuteButton->Caption(), "C G");
    EXPECT_EQ(row->BoundController(*row->CGMuteButton), in.FindController(mtFader, 0, 28));
    EXPECT_TRUE(row->CGMuteButton->TouchRect.IsEmpty());

    // The control group's row: its all-mute key and its fader on the 32-step curve.
    TBridgeChannelForm* cg = screen->Cell(0, 1, 2);
    ASSERT_NE(cg, nullptr);
    ASSERT_EQ(cg->Kind, tBridgeFormKind::SmallC);
    EXPECT_EQ(cg->MuteButton, nullptr);
    ASSERT_TRUE(cg->AllMuteButton && cg->CGFader);
    EXPECT_EQ(cg->AllMuteButton->Caption(), "ALL MUTE");
    tController* allMute = Of(ctControlGroups, 0).FindController(16, 0, 34);
    tController* fader = Of(ctControlGroups, 0).FindController(16, 0, 33);
    ASSERT_TRUE(allMute && fader);
    TapControl(*cg, *cg->AllMuteButton);
    Settle();
    EXPECT_EQ(ValueOf(*allMute), 1.0f);
    SetFromConsole(*fader, 20);
    EXPECT_FLOAT_EQ(cg->CGFader->CurveValue(), 20.0f);
    EXPECT_EQ(cg->CGFader->GradPositions().size(), 7u);
    EXPECT_EQ(cg->CGFader->Grad1Pos, 3);
    EXPECT_EQ(cg->CGFader->Grad2Pos, 7);
}

// The two macro keys of a strip recall the channel's macros, light the surface's key while
// touched, and follow the strip's two channel-macro keys of the surface.
TEST_F(BridgeStripParts, TheMacroKeysRecallTheChannelsMacrosAndFollowTheSurfaceKeys) {
    ::testsupport::tMacroCallsDouble macros;
    std::vector<std::pair<tChannel*, tListItem*>> recalled;
    macros.OnRecallChMacro = [&](tChannel& C, tListItem& M, int32_t) { recalled.push_back({&C, &M}); };
    for (const char* name : {"Vox", "Kick"}) ChMacrosList().CreateItem(ChMacrosList().Count(), 0, false)->Name = name;
    tChannel& in = Of(ctInputs, 1);
    in.DataRec.ButtonMacros[0] = tItemRef{ChMacrosList().ChMacro(1), {}};
    in.DataRec.ButtonMacros[1] = tItemRef{ChMacrosList().ChMacro(0), {}};
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    tChannelSection* section = surface.GetChannelSection(1);
    ASSERT_NE(section, nullptr);
    PlaceBank(1, 0, 1, {&Of(ctInputs, 0), &Of(ctInputs, 2), &in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* f = screen->Cell(0, 1, 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ChMacroButton1->MessageHeader, 3287u);
    EXPECT_EQ(f->ChMacroButton2->MessageHeader, 3288u);
    tSurfaceSwitch* key1 = section->GetChannelMacroSwitch(0, 2);
    tSurfaceSwitch* key2 = section->GetChannelMacroSwitch(1, 2);
    ASSERT_TRUE(key1 && key2);
    EXPECT_EQ(key1->Indicator(), f->ChMacroButton1);
    EXPECT_EQ(key2->Indicator(), f->ChMacroButton2);

    const TPoint p = Centre(*f->ChMacroButton1);
    SimulateTouch(*f, TTouchAction::Down, p.X, p.Y);
    ASSERT_NE(key1->Led(), nullptr);
    EXPECT_EQ(key1->Led()->Brightness(), 15) << "lit while touched";
    SimulateTouch(*f, TTouchAction::Up, p.X, p.Y);
    EXPECT_EQ(key1->Led()->Brightness(), 0);
    EXPECT_EQ(f->ChMacroButton1->Value(), 0);
    ASSERT_EQ(recalled.size(), 1u);
    EXPECT_EQ(recalled[0].first, &in);
    EXPECT_EQ(recalled[0].second, ChMacrosList().ChMacro(1));
    // The surface's second key recalls the second macro.
    tSurfaceAssigner::SimulateSwitch(key2);
    ASSERT_EQ(recalled.size(), 2u);
    EXPECT_EQ(recalled[1].second, ChMacrosList().ChMacro(0));
    // A key without a macro recalls nothing.
    TapControl(*screen->Cell(0, 1, 1), *screen->Cell(0, 1, 1)->ChMacroButton1);
    EXPECT_EQ(recalled.size(), 2u);

    // Closed, the strip leaves the surface keys and its grid cell.
    f->Close();
    Flush();
    EXPECT_EQ(screen->Cell(0, 1, 3), nullptr);
    EXPECT_EQ(key1->Indicator(), nullptr);
    EXPECT_EQ(key2->Indicator(), nullptr);
}

// The dynamics view follows the compressor and gate of the console and a tap on its compressor
// key switches the console's compressor.
TEST_F(BridgeStripParts, TheDynamicsViewFollowsTheCompressorAndGate) {
    tChannel& in = Of(ctInputs, 4);   // stereo
    TBridgeChannelForm* f = Strip(tBridgeFormKind::FullDyn, &in);
    tController& comp = *in.FindController(5, 0, 2);
    tController& compMode = *in.FindController(5, 0, 58);
    tController& gate = *in.FindController(5, 3, 2);
    tController& gateMode = *in.FindController(5, 3, 11);
    tController& gateInd = *in.FindController(5, 3, 13);
    EXPECT_EQ(f->BoundController(*f->CompLabel), &comp);
    EXPECT_EQ(f->BoundController(*f->GateRedInd), &gateInd);
    SetFromConsole(comp, 0);
    SetFromConsole(gate, 0);
    EXPECT_FALSE(f->ViewButton->Visible()) << "no dynamics on: no view key";
    for (tVMeter32* m : f->CompMeters) EXPECT_FALSE(m->Visible());

    SetFromConsole(comp, 1);
    EXPECT_TRUE(f->ViewButton->Visible());
    EXPECT_EQ(f->ViewButton->Caption(), "ZX");
    const struct {
        int32_t Mode;
        std::array<int32_t, 3> Lefts;   // 0: hidden
        int32_t LabelsLeft;
        const char* Caption;
    } modes[] = {{0, {65, 0, 0}, 54, "comp"}, {1, {60, 74, 67}, 49, "comp"}, {2, {0, 0, 65}, 54, "desser"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.Mode);
        SetFromConsole(compMode, static_cast<float>(m.Mode));
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(f->CompMeters[i]->Visible(), m.Lefts[i] != 0) << i;
            if (m.Lefts[i]) {
                EXPECT_EQ(f->CompMeters[i]->Left(), m.Lefts[i]) << i;
            }
        }
        EXPECT_EQ(f->CompScaleLabels[0]->Left(), m.LabelsLeft);
        EXPECT_EQ(f->CompScaleLabels[3]->Caption(), "18-");
        EXPECT_EQ(f->CompLabel->Caption(), m.Caption);
    }

    SetFromConsole(gate, 1);
    const struct {
        int32_t Mode;
        const char* Caption;
        bool Lights, Meter;
    } gates[] = {{0, "gate", true, false}, {1, "duck", true, false}, {2, "comp", false, true}};
    for (const auto& g : gates) {
        SCOPED_TRACE(g.Mode);
        SetFromConsole(gateMode, static_cast<float>(g.Mode));
        EXPECT_EQ(f->GateLabel->Caption(), g.Caption);
        EXPECT_EQ(f->GateYellowInd->Visible(), g.Lights);
        EXPECT_EQ(f->GateMeter->Visible(), g.Meter);
    }
    SetFromConsole(gateMode, 0);
    SetFromConsole(gateInd, 255);
    EXPECT_EQ(f->GateGreenInd->Color(), clLime);
    SetFromConsole(gateInd, 0);
    EXPECT_EQ(f->GateRedInd->Color(), clRed);
    EXPECT_NE(f->GateGreenInd->Color(), clLime);

    // A tap on the compressor key switches the console's compressor off.
    TapControl(*f, *f->CompLabel);
    Settle();
    EXPECT_EQ(ValueOf(comp), 0.0f);
    for (tVMeter32* m : f->CompMeters) EXPECT_FALSE(m->Visible());

    // The view key switches to the branded processing's controllers.
    TapControl(*f, *f->ViewButton);
    EXPECT_TRUE(f->ViewingVantle);
    EXPECT_EQ(f->ViewButton->Caption(), "M");
    EXPECT_EQ(f->ViewButton->Color(), clYellow);
    EXPECT_EQ(f->CompLabel->MessageHeader, 7426u);
    EXPECT_EQ(f->GateModeInd->MessageHeader, 7691u);
    EXPECT_EQ(f->GRLabel->MessageHeader, 0u);
    f->SwitchProcessingView(false);
    EXPECT_EQ(f->CompLabel->MessageHeader, 1282u);
}

// Delay, tube and direct out show while they are on; the right meters only for two legs.
TEST_F(BridgeStripParts, DelayTubeAndDirectOutShowWhileTheyAreOn) {
    const struct {
        int32_t Input;
        bool Wide;
    } cases[] = {{0, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        tChannel& in = Of(ctInputs, c.Input);
        TBridgeChannelForm* f = Strip(tBridgeFormKind::FullDyn, &in);
        tController& delayOn = *in.FindController(mtDelay, 0, 7);
        tController& tubeOn = *in.FindController(mtInput, 0, 19);
        tController& directOn = *in.FindController(mtOutputRouting, 0, 61);
        for (tController* k : {&delayOn, &tubeOn, &directOn}) SetFromConsole(*k, 0);
        EXPECT_FALSE(f->DelayReadout->Visible());
        EXPECT_FALSE(f->TubeMeters[0]->Visible());
        EXPECT_FALSE(f->DirectOutMeters[0]->Visible());
        for (tController* k : {&delayOn, &tubeOn, &directOn}) SetFromConsole(*k, 1);
        EXPECT_TRUE(f->DelayReadout->Visible());
        EXPECT_TRUE(f->DelayUnitLabel->Visible());
        EXPECT_EQ(f->DelayUnitLabel->Caption(), "uS");
        EXPECT_TRUE(f->TubeMeters[0]->Visible());
        EXPECT_EQ(f->TubeMeters[1]->Visible(), c.Wide);
        EXPECT_TRUE(f->DirectOutMeters[0]->Visible());
        EXPECT_EQ(f->DirectOutMeters[1]->Visible(), c.Wide);
        EXPECT_EQ(f->MeterLabels[0]->Visible(), c.Wide) << "leg labels only for two legs";
        EXPECT_EQ(f->BoundController(*f->TubeMeters[0]), in.FindController(mtInput, 0, 88));
    }
}

// The talk key shows on aux strips only and switches the aux's talk.
TEST_F(BridgeStripParts, TheTalkKeyShowsOnAuxStripsAndSwitchesTheTalk) {
    TBridgeChannelForm* input = Strip(tBridgeFormKind::FullDyn, &Of(ctInputs, 0));
    EXPECT_FALSE(input->TalkToAuxButton->Visible());
    for (tBridgeFormKind kind : {tBridgeFormKind::FullDyn, tBridgeFormKind::Master1}) {
        SCOPED_TRACE(int(kind));
        tChannel& aux = Of(ctAuxOutputs, 0);
        TBridgeChannelForm* f = Strip(kind, &aux);
        ASSERT_NE(f->TalkToAuxButton, nullptr);
        EXPECT_TRUE(f->TalkToAuxButton->Visible());
        EXPECT_EQ(f->TalkToAuxButton->Caption(), "TALK");
        tController& talk = *aux.FindController(mtFader, 0, 31);
        SetFromConsole(talk, 0);
        TapControl(*f, *f->TalkToAuxButton);
        Settle();
        EXPECT_EQ(ValueOf(talk), 1.0f);
        SetFromConsole(talk, 0);
        EXPECT_EQ(f->TalkToAuxButton->Value(), 0);
    }
    EXPECT_EQ(Strip(tBridgeFormKind::Full1, &Of(ctAuxOutputs, 0))->TalkToAuxButton, nullptr);
}

// An input routed from a socket of ports 27..76 binds the socket integration indicators; the
// dynamics strip carries the wireless indicator the program makes.
TEST_F(BridgeStripParts, SocketIntegrationFollowsTheInputRoute) {
    tChannel& in = Of(ctInputs, 0);
    const struct {
        uint32_t Route;
        bool Bound;
    } cases[] = {{0x1E020000u, true}, {0x1B000000u, true}, {0x4D010000u, false}, {0x1A010000u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Route);
        in.DataRec.InputRoute = static_cast<int32_t>(c.Route);
        TBridgeChannelForm* f = Strip(tBridgeFormKind::FullDyn, &in);
        EXPECT_EQ(f->SocketIntegrationTypeInd->MessageHeader, c.Bound ? c.Route + 4552 : 0u);
        EXPECT_EQ(f->SocketIntegrationIDInd->MessageHeader, c.Bound ? c.Route + 4553 : 0u);
        ASSERT_NE(f->ZurozuIndicator, nullptr) << "wired, the dynamics strip has the indicator";
        EXPECT_EQ(f->ZurozuIndicator->Parent(), f);
        EXPECT_FALSE(f->ZurozuIndicator->Visible());
    }
    EXPECT_EQ(Strip(tBridgeFormKind::Full1, &in)->ZurozuIndicator, nullptr);
}

// A stereo aux's route label follows its members' output routes: a member re-routed shows its
// over at once.
TEST_F(BridgeStripParts, AWideAuxsRouteLabelFollowsItsMembersRoutes) {
    tChannel& aux = Of(ctAuxOutputs, 1);
    ASSERT_EQ(aux.DataRec.StereoMode, 2);
    TBridgeChannelForm* f = Strip(tBridgeFormKind::FullDyn, &aux);
    EXPECT_EQ(f->RouteTallies.size(), static_cast<size_t>(GetMultiCount(aux) - 1));
    tChannel& mono = Of(ctAuxOutputs, 0);
    TBridgeChannelForm* g = Strip(tBridgeFormKind::FullDyn, &mono);
    EXPECT_TRUE(g->RouteTallies.empty());
    EXPECT_EQ(g->ChannelRouteLabel->MessageHeader, 3838u);
    EXPECT_EQ(Strip(tBridgeFormKind::FullDyn, &Of(ctInputs, 0))->ChannelRouteLabel->MessageHeader, 256u);
}

// While the screen shows no meters its strips are channel macro forms in their own grid.
TEST_F(BridgeStripParts, AScreenWithoutMetersShowsChannelMacroForms) {
    ::testsupport::tMacroCallsDouble macros;
    int32_t recalls = 0;
    macros.OnRecallChMacro = [&](tChannel&, tListItem&, int32_t) { ++recalls; };
    ChMacrosList().CreateItem(0, 0, false)->Name = "Vox";
    tChannel& in = Of(ctInputs, 2);
    in.DataRec.ButtonMacros[0] = tItemRef{ChMacrosList().ChMacro(0), {}};
    PlaceBank(1, 0, 1, {&Of(ctInputs, 0), &in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->Cell(0, 1, 1), nullptr);
    screen->ShowMeters = false;
    screen->RebuildBridgeScreen();
    EXPECT_EQ(screen->Cell(0, 1, 1), nullptr) << "no meter forms";
    for (int32_t s = 1; s <= FaderPanelStrips; ++s) {
        tChMacroButtonsForm* m = screen->MacroCell(0, 1, s);
        ASSERT_NE(m, nullptr) << s;
        EXPECT_EQ(m->Left(), BridgeSmallFormLeft(s, screen->Scale)) << s;
        EXPECT_EQ(m->Top(), BridgeTop);
        EXPECT_EQ(m->MeterViewType, tMeterViewType::channelMacros);
        EXPECT_TRUE(m->Visible());
    }
    tChMacroButtonsForm* second = screen->MacroCell(0, 1, 2);
    EXPECT_EQ(second->Channel, &in);
    EXPECT_EQ(second->Buttons[0]->Caption(), "Vox");
    TapControl(*second, *second->Buttons[0]);
    EXPECT_EQ(recalls, 1);
    // Closed, a form clears its cell; the rebuild makes it again.
    second->Close();
    Flush();
    EXPECT_EQ(screen->MacroCell(0, 1, 2), nullptr);
    screen->RebuildMacroButtons();
    ASSERT_NE(screen->MacroCell(0, 1, 2), nullptr);
    EXPECT_TRUE(screen->Refreshed);
    screen->CloseBridgeForms();
    Flush();
    EXPECT_EQ(screen->MacroCell(0, 1, 2), nullptr);
}

// On a screen scaled wider the channel macro forms are 86 × scale wide (rounded), and their
// keys move right by a quarter of the width gained while the background widens; a touch finds
// a key where it moved to.
TEST_F(BridgeStripParts, AScaledScreenWidensItsMacroFormsAndMovesTheirKeys) {
    ::testsupport::tMacroCallsDouble macros;
    int32_t recalls = 0;
    macros.OnRecallChMacro = [&](tChannel&, tListItem&, int32_t) { ++recalls; };
    ChMacrosList().CreateItem(0, 0, false)->Name = "Vox";
    tChannel& in = Of(ctInputs, 1);
    in.DataRec.ButtonMacros[1] = tItemRef{ChMacrosList().ChMacro(0), {}};
    PlaceBank(1, 0, 1, {&Of(ctInputs, 0), &in, &Of(ctInputs, 2), &Of(ctInputs, 3), &Of(ctInputs, 4)});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    screen->ShowMeters = false;
    const struct {
        float Scale;
        int32_t Width, Shift, Strip2Left, Strip5Left;
    } cases[] = {{1.0f, 86, 0, 87, 343}, {1.2f, 103, 4, 104, 411}, {1.25f, 108, 6, 108, 428}, {1.5f, 129, 11, 130, 514}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scale);
        screen->Scale = c.Scale;
        screen->RebuildMacroButtons();
        Flush();
        tChMacroButtonsForm* first = screen->MacroCell(0, 1, 1);
        tChMacroButtonsForm* second = screen->MacroCell(0, 1, 2);
        tChMacroButtonsForm* fifth = screen->MacroCell(0, 1, 5);
        ASSERT_TRUE(first && second && fifth);
        EXPECT_EQ(first->Left(), 1);
        EXPECT_EQ(second->Left(), c.Strip2Left);
        EXPECT_EQ(fifth->Left(), c.Strip5Left);
        for (tChMacroButtonsForm* m : {first, second, fifth}) {
            EXPECT_EQ(m->Width(), c.Width);
            for (size_t k = 0; k < m->Buttons.size(); ++k) EXPECT_EQ(m->Buttons[k]->Left(), 1 + c.Shift) << k;
            EXPECT_GE(m->BackgroundBevel->Width(), m->Width()) << "the background still fills the strip";
        }
        const tChMacroButton& key = *second->Buttons[1];
        EXPECT_EQ(key.Caption(), "Vox");
        const int32_t before = recalls;
        Tap(*second, key.Left() + 2, key.Top() + key.Height() / 2);
        EXPECT_EQ(recalls, before + 1);
    }
}

// The meter strips of a scaled screen are widened the same way: their labels and keys move
// right by a quarter of the width gained, the background widens, and the meters stand where
// the rescaled table puts them.
TEST_F(BridgeStripParts, AScaledScreenMovesTheBridgeStripsControlsAndWidensTheirBackground) {
    tChannel& in = Of(ctInputs, 0);
    in.DataRec.StereoMode = 3;
    PlaceBank(1, 0, 1, {&in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    const struct {
        float Scale;
        int32_t Width, Shift, Meter1Left;
    } cases[] = {{1.0f, 86, 0, 27}, {1.5f, 129, 11, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scale);
        screen->Scale = c.Scale;
        screen->RebuildBridgeScreen();
        Flush();
        TBridgeChannelForm* f = screen->Cell(0, 1, 1);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->Kind, tBridgeFormKind::Full1);
        EXPECT_EQ(f->Width(), c.Width);
        EXPECT_EQ(f->ChannelNumberLabel->Left(), 2 + c.Shift);
        EXPECT_EQ(f->ChannelLabel->Left(), 2 + c.Shift);
        EXPECT_EQ(f->ChMacroButton1->Left(), 2 + c.Shift);
        EXPECT_GE(f->BackgroundBevel->Width(), f->Width());
        // Slot 1 of a three-leg channel: 26 + 1, rescaled about the meter's middle.
        EXPECT_EQ(f->Meters[0]->Left(), c.Meter1Left);
    }
    in.DataRec.StereoMode = 1;
}

// A strip whose channel changed its stereo mode is made again in its cell, of the kind the
// new mode needs.
TEST_F(BridgeStripParts, RefreshingAStripRemakesItsCell) {
    tChannel& in = Of(ctInputs, 0);
    PlaceBank(1, 0, 1, {&in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* before = screen->Cell(0, 1, 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Kind, tBridgeFormKind::FullDyn);
    in.DataRec.StereoMode = 6;
    screen->RefreshBridgeStrip(*before);
    Flush();
    TBridgeChannelForm* after = screen->Cell(0, 1, 1);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Kind, tBridgeFormKind::Full5);
    EXPECT_TRUE(after->Visible());
    in.DataRec.StereoMode = 1;
}

// A press on a strip's body gives its strip form the surface's processing, unless the strip
// is the bank's assigned one already.
TEST_F(BridgeStripParts, APressOnAStripAssignsItsModules) {
    ::testsupport::tStripFormCallsDouble strips;
    std::vector<std::array<int32_t, 3>> assigned;
    strips.OnAssignModules = [&](int32_t Bank, int32_t S, int32_t Strip) {
        assigned.push_back({Bank, S, Strip});
        return true;
    };
    PlaceBank(1, 0, 1, {&Of(ctInputs, 0), &Of(ctInputs, 1)});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    const int32_t bank = tFaderBanks::CurrentBankIndex(1);
    ASSERT_GE(bank, 0);
    ChannelBanks()->Bank(bank)->AssignedStrip = 1;
    TBridgeChannelForm* first = screen->Cell(0, 1, 1);
    TBridgeChannelForm* second = screen->Cell(0, 1, 2);
    ASSERT_TRUE(first && second);
    Tap(*first, 30, 150);
    EXPECT_TRUE(assigned.empty()) << "the assigned strip keeps the processing";
    Tap(*second, 30, 150);
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned[0], (std::array<int32_t, 3>{bank, 1, 2}));
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), &Of(ctInputs, 1));
}

// The eleven-meter kinds mark the sub meter with its symbol in place of its leg label.
TEST_F(BridgeStripParts, TheSubMeterCarriesTheLFESymbol) {
    tChannel& in = Of(ctInputs, 0);
    in.DataRec.StereoMode = 6;
    TBridgeChannelForm* f = Strip(tBridgeFormKind::Full5, &in);
    ASSERT_NE(f->LFESymbol, nullptr);
    EXPECT_EQ(f->LFESymbol->Caption(), "LFE");
    EXPECT_TRUE(f->LFESymbol->Visible());
    EXPECT_FALSE(f->MeterLabels[LFESlot - 1]->Visible());
    // 5.1 in surround order: the sub meter takes slot 6's place, one pixel left (48).
    EXPECT_EQ(f->LFESymbol->Left(), 48 - 3);
    in.DataRec.StereoMode = 2;
    f->SetStereoMode();
    EXPECT_FALSE(f->LFESymbol->Visible()) << "no sub meter in stereo";
    in.DataRec.StereoMode = 1;
    EXPECT_EQ(Strip(tBridgeFormKind::Full1, &in)->LFESymbol, nullptr);
}

// The channel label takes its face from the label colour of its channel, as the strips do:
// the console's change recolours the strip on the screen, a dark face gets a white name, and a
// strip left without a channel keeps no colour.
TEST_F(BridgeStripParts, TheChannelLabelTakesTheFaceOfTheChannelsLabelColour) {
    tChannel& in = Of(ctInputs, 0);
    ASSERT_NE(in.LabelColourControl, nullptr);
    PlaceBank(1, 0, 1, {&in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* f = screen->Cell(0, 1, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ChannelLabel->Color(), clWhite);
    const struct {
        int32_t Value;
        TColor Face, Name;
    } cases[] = {{1, 0x3A3ADE, clWhite}, {2, 0xFDB0C4, clBlack}, {3, 0xFFC0AD, clBlack},
                 {4, 0xE1F8A6, clBlack}, {5, 0xF8E1A6, clBlack}, {6, clWhite, clBlack},
                 {3, 0xFFC0AD, clBlack}, {0, clWhite, clBlack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        SetFromConsole(*in.LabelColourControl, static_cast<float>(c.Value));
        EXPECT_EQ(f->ChannelLabel->Color(), c.Face);
        EXPECT_EQ(f->ChannelLabel->Font().Color(), c.Name);
        EXPECT_EQ(f->ChannelLabel->Caption(), in.DataRec.Title.str()) << "the name stays";
    }
    // A strip made while the colour is set shows it at once; emptied, it goes white.
    SetFromConsole(*in.LabelColourControl, 4);
    TBridgeChannelForm* made = Strip(tBridgeFormKind::Full1, &in);
    EXPECT_EQ(made->ChannelLabel->Color(), 0xE1F8A6);
    made->SetChannel(nullptr);
    EXPECT_EQ(made->ChannelLabel->Color(), clWhite);
    EXPECT_EQ(made->ChannelLabel->Caption(), "");
    SetFromConsole(*in.LabelColourControl, 1);
    EXPECT_EQ(made->ChannelLabel->Color(), clWhite) << "an emptied strip hears no more of the channel";
    SetFromConsole(*in.LabelColourControl, 0);
}

// A pair shown on one strip (a two-member multi-channel) takes the colour of its member on top.
TEST_F(BridgeStripParts, APairsLabelTakesTheColourOfItsMemberOnTop) {
    tChannel& multi = MultiOf(2);
    tChannel& first = Of(ctInputs, 0);
    tChannel& second = Of(ctInputs, 1);
    multi.DataRec.OnTopIndex = 1;
    SetFromConsole(*first.LabelColourControl, 2);
    SetFromConsole(*second.LabelColourControl, 5);
    PlaceBank(1, 0, 1, {&multi});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* f = screen->Cell(0, 1, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->CopyToFolded);
    EXPECT_EQ(f->ChannelLabel->Color(), 0xF8E1A6);
    SetFromConsole(*first.LabelColourControl, 3);
    EXPECT_EQ(f->ChannelLabel->Color(), 0xF8E1A6) << "the member below does not colour it";
    SetFromConsole(*second.LabelColourControl, 1);
    EXPECT_EQ(f->ChannelLabel->Color(), 0x3A3ADE);
}

// A multi-channel's small row lights each of its three mute keys while any member has that mute
// set: members muted one by one, and all at once by the multi's own mute. The keys only show:
// a tap on them changes no member.
TEST_F(BridgeStripParts, AMultiChannelsSmallRowShowsTheMutesOfAllItsMembers) {
    tChannel& multi = MultiOf(3);
    PlaceBank(1, 0, 1, {&multi, &Of(ctInputs, 4)});
    Session().ConsoleLayout.Layout(1).BridgeLayerMode[0] = 1;
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* row = screen->Cell(0, 1, 1);
    TBridgeChannelForm* other = screen->Cell(0, 1, 2);
    ASSERT_TRUE(row && other);
    ASSERT_EQ(row->Kind, tBridgeFormKind::Small);
    ASSERT_EQ(row->Channel, &multi);
    auto member = [&](int32_t n, uint8_t Parameter) -> tController& {
        tController* c = Of(ctInputs, n).FindController(mtFader, 0, Parameter);
        EXPECT_NE(c, nullptr) << n << " " << int(Parameter);
        return *c;
    };
    auto keys = [&] {
        return std::array<int32_t, 3>{row->MuteButton->Value(), row->HardMuteButton->Value(), row->CGMuteButton->Value()};
    };
    for (tPXButton32* k : {row->MuteButton, row->HardMuteButton, row->CGMuteButton})
        EXPECT_EQ(row->BoundController(*k), nullptr) << k->Caption();
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{0, 0, 0}));

    // One member after another: a key stays lit while any member has its mute.
    SetFromConsole(member(1, 34), 1);
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{1, 0, 0}));
    SetFromConsole(member(2, 2), 1);
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{1, 1, 0}));
    SetFromConsole(member(0, 34), 1);
    SetFromConsole(member(1, 34), 0);
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{1, 1, 0})) << "member 1 still mutes";
    SetFromConsole(member(0, 34), 0);
    SetFromConsole(member(2, 2), 0);
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(other->MuteButton->Value(), 0) << "another strip's key is its own channel's";

    // The multi's own mute sets every member's at once; the row follows it both ways.
    tController* all = multi.FindController(16, 0, 34);
    ASSERT_NE(all, nullptr);
    SetFromConsole(*all, 1);
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(member(n, 34).OutputValue, 1.0f) << n;
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{1, 0, 0}));
    SetFromConsole(*all, 0);
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(member(n, 34).OutputValue, 0.0f) << n;
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{0, 0, 0}));

    // The keys only show: a tap leaves every member as it was, and the key the members' state.
    TapControl(*row, *row->MuteButton);
    Settle();
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(member(n, 34).OutputValue, 0.0f) << n;
    EXPECT_EQ(keys(), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(other->MuteButton->Value(), 0);
}

// A plain bevel on a strip (the decoration a design may carry) is no meter even with a slot
// number: placing the meters leaves it where it is and hides it, with a channel or without; the
// strip's background bevel, its labels and its macro keys stay as they are.
TEST_F(BridgeStripParts, PlainBevelsAreNoMetersAndShowOnlyAsTheStripsLabelsOrKeys) {
    tChannel& in = Of(ctInputs, 0);
    const struct {
        tBridgeFormKind Kind;
        tChannel* Channel;
        bool Keys;
    } cases[] = {{tBridgeFormKind::Full1, &in, true},  {tBridgeFormKind::FullDyn, &in, true},
                 {tBridgeFormKind::Small, &in, true},  {tBridgeFormKind::Blank, nullptr, false},
                 {tBridgeFormKind::Full5, nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        TBridgeChannelForm* f = Strip(c.Kind, nullptr);
        auto* decoration = Make<tPXBevel32>(f);
        decoration->SetParent(f);
        decoration->HelpContext = 1;
        decoration->SetBounds(3, 100, 9, 9);
        ASSERT_EQ(decoration->ControlType, ctlBevel);
        decoration->SetVisible(true);
        f->SetChannel(c.Channel);
        EXPECT_FALSE(decoration->Visible());
        EXPECT_EQ(decoration->Left(), 3) << "not placed as the slot's meter";
        EXPECT_TRUE(f->BackgroundBevel->Visible());
        EXPECT_TRUE(f->ChannelLabel->Visible());
        EXPECT_TRUE(f->ChannelNumberLabel->Visible());
        EXPECT_EQ(f->ChMacroButton1->Visible(), c.Keys);
        EXPECT_EQ(f->ChMacroButton2->Visible(), c.Keys);
        if (f->Separator_Bevel) {
            EXPECT_FALSE(f->Separator_Bevel->Visible());
        }
        // Shown again by hand, the next placing hides it again.
        decoration->SetVisible(true);
        f->SetStereoMode();
        EXPECT_FALSE(decoration->Visible());
    }
}

std::string BridgePicturesFolder() {
    return ::testsupport::TestFolder("ZX_BRIDGE_PICTURES_DIR", "../tests/surfaces/bridge_pictures");
}

// The strips as drawn: a dynamics strip with compressor, gate, delay, tube and direct out on,
// and the small rows.
TEST_F(BridgeStripParts, TheStripsMatchTheReviewedPictures) {
    tChannel& in = Of(ctInputs, 4);
    TBridgeChannelForm* dyn = Strip(tBridgeFormKind::FullDyn, &in);
    SetFromConsole(*in.FindController(5, 0, 2), 1);
    SetFromConsole(*in.FindController(5, 3, 2), 1);
    SetFromConsole(*in.FindController(5, 3, 13), 253);
    for (auto [m, p] : {std::pair<uint8_t, uint8_t>{mtDelay, 7}, {mtInput, 19}, {mtOutputRouting, 61}})
        SetFromConsole(*in.FindController(m, 0, p), 1);
    TBridgeChannelForm* small = Strip(tBridgeFormKind::Small, &Of(ctInputs, 0));
    SetFromConsole(*Of(ctInputs, 0).FindController(mtFader, 0, 34), 1);
    TBridgeChannelForm* smallC = Strip(tBridgeFormKind::SmallC, &Of(ctControlGroups, 0));
    const struct {
        TBridgeChannelForm* Form;
        const char* Name;
    } cases[] = {{dyn, "full_dynamics"}, {small, "small_row"}, {smallC, "small_control_group"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBitmap32 shot = c.Form->Snapshot();
        ::testsupport::ExpectMatchesReference(shot, BridgePicturesFolder() + c.Name + ".png",
                                              shot.Width() * shot.Height() / 100, "ZX_WRITE_BRIDGE_PICTURES");
    }
}

// As drawn: a strip whose label carries the dark label colour (white name), and the channel
// macro keys of a screen scaled by 1.5 (moved right, the background widened to fill).
TEST_F(BridgeStripParts, TheColouredLabelAndTheScaledMacroKeysMatchTheReviewedPictures) {
    tChannel& in = Of(ctInputs, 1);
    SetFromConsole(*in.LabelColourControl, 1);
    TBridgeChannelForm* coloured = Strip(tBridgeFormKind::Full1, &in);
    ChMacrosList().CreateItem(0, 0, false)->Name = "Lead,Vox";
    in.DataRec.ButtonMacros[0] = tItemRef{ChMacrosList().ChMacro(0), {}};
    PlaceBank(1, 0, 1, {&Of(ctInputs, 0), &in});
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    screen->ShowMeters = false;
    screen->Scale = 1.5f;
    screen->RebuildMacroButtons();
    Flush();
    tChMacroButtonsForm* keys = screen->MacroCell(0, 1, 2);
    ASSERT_NE(keys, nullptr);
    const struct {
        TWinControl* Form;
        const char* Name;
    } cases[] = {{coloured, "coloured_label"}, {keys, "scaled_macro_keys"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBitmap32 shot = c.Form->Snapshot();
        ::testsupport::ExpectMatchesReference(shot, BridgePicturesFolder() + c.Name + ".png",
                                              shot.Width() * shot.Height() / 100, "ZX_WRITE_BRIDGE_PICTURES");
    }
    SetFromConsole(*in.LabelColourControl, 0);
}

} // namespace

} // namespace zx::test_BridgeStripPartsTest
