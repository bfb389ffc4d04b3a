// The expanded dynamics view as a bank strip opens it through the program's opener on a loaded
// session, wired as the program is: the rows swapped by the mode keys, the surface and a
// recall, the hand-over to the multiband view, the meters of one to six legs, the threshold
// marks by meter standard, the filter curves, the link and key routing, the graph key, the
// auto-close countdown, a nodal channel, and the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expanded_forms/forms/DynamicsExpanded.h"
#include "expanded_forms/forms/DynamicsGraphs.h"
#include "expanded_forms/forms/DynamicsMultiband.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/Module.h"
#include "io/forms/RoutingForm.h"
#include "links/NetCon.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "snapshots/forms/PresetsForm.h"
#include "tests/NetConsolesSupport.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/EQCurve.h"
#include "ui/EQGraphs.h"
#include "ui/MeterScales.h"
#include "ui/Sliders32.h"

namespace zx::test_DynamicsViewTest {

namespace {

using namespace zx::dynamicsformstest;

constexpr uint32_t InputMeterHeader = 0x530;

class DynamicsView : public DynamicsForms {
protected:
    DynamicsView() {
        SessionType = 21;
        // Inputs: two mono, one stereo, one of 4 legs, one of 6 legs; twelve auxes; one stereo
        // group.
        SessionRecord = treetest::SmallRec({2, 1, 0, 1, 0, 1}, {8, 4}, {2, 1});
    }
    void SetUp() override {
        DynamicsForms::SetUp();
        // A screen-sized window for the views, so that touches reach them and their pop-ups.
        Host = MakeOwned<TForm>(nullptr);
        Host->SetBounds(0, 0, 1536, 768);
        Host->Show();
    }
    void TearDown() override {
        if (TDynamicsForm* f = Slot()) CloseNow(*f);
        for (TPresetsForm* p : PresetsForms())
            if (p) p->Free();
        MainThreadQueue().Drain();
        Host.reset();
        DynamicsForms::TearDown();
    }
    static TDynamicsForm* Slot() { return dynamic_cast<TDynamicsForm*>(ChannelFormGlobals().Screens[1].DynamicsForm); }
    // The strip opens the view for its channel with the sections in these modes; the view
    // stands on the host window.
    TDynamicsForm* Open(float CompMode = 0, float GateMode = 0) {
        Recall(0, 58, CompMode);
        Recall(3, 11, GateMode);
        Strip1->DisplayDynamicsForm(0);
        Settle();
        return Adopt();
    }
    TDynamicsForm* Adopt() {
        TDynamicsForm* f = Slot();
        if (!f) return nullptr;
        f->SetParent(Host.get());
        f->SetBounds(700, 500, f->Width(), f->Height());
        f->Show();
        f->BringToFront();
        return f;
    }
    // A finger on Control of the view, and off again.
    static void Tap(TDynamicsForm& F, const TControl& Control) {
        int32_t x = Control.Left() + 4, y = Control.Top() + 4;
        for (const TControl* p = Control.Parent(); p && p != &F; p = p->Parent()) x += p->Left(), y += p->Top();
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        Settle();
    }
    static void CloseNow(TChannelForm& F) {
        F.Close();
        Settle();
        MainThreadQueue().Drain();
    }
    static void Set(tChannel& C, uint8_t Band, uint8_t Parameter, float V) {
        if (tController* k = C.FindController(5, Band, Parameter)) k->SetFromSnapshot(true, V);
        Settle();
    }
    static tChannel* InputWithLegs(uint8_t Legs) {
        for (uint16_t n = 0; n < 64; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(0x0100 | n)); c && c->DataRec.StereoMode == Legs)
                return c;
        return nullptr;
    }
    static tChannel* StereoAux() {
        for (uint16_t id = 0x0500; id < 0x0600; ++id)
            if (tChannel* c = Console()->FindChannelID(id); c && c->DataRec.StereoMode == 2) return c;
        return nullptr;
    }
    TOwned<TForm> Host;
};

// The strip's request opens the view through the program's opener: bound to the strip's
// channel, with the top bar's safe key on the channel's safe and the modes' readouts; the
// close key, whose touch area is larger than the key, closes it and frees the screen's slot.
TEST_F(DynamicsView, TheStripOpensTheViewAndItsCloseKeyClosesIt) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "DynamicsForm");
    EXPECT_EQ(f->MainChannelForm, Strip1);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->SafeExpButton->TagController, Input->FindController(12, 0, 245));
    EXPECT_EQ(f->CompTypeReadout->TagController, Input->FindController(5, 0, 58));
    EXPECT_EQ(f->GateModeReadout->TagController, Input->FindController(5, 3, 11));
    EXPECT_EQ(f->CompTypeReadout->DisabledColour(), 255u);
    EXPECT_EQ(f->MultiTypeReadout->DisabledColour(), 0xC0C0C0u);
    EXPECT_EQ(f->CompTypeIndicator->Top(), f->CompTypeReadout->Top() + 3);
    EXPECT_EQ(f->CloseButton->TouchRect, (TRect{699 - 20, 8 - 8, 699 + 56 + 20, 8 + 20 + 8}));
    // A finger just left of the key still closes the view.
    SimulateTouch(*f, TTouchAction::Down, 699 - 10, 12);
    SimulateTouch(*f, TTouchAction::Up, 699 - 10, 12);
    Settle();
    MainThreadQueue().Drain();
    EXPECT_EQ(Slot(), nullptr);
}

// The mode keys of the view, the surface's mode switches and recalls step the modes; a row is
// made again only when the mode needs the other row (gate and ducker share one). Multiband
// hands the view over to the multiband view, which hands back on the next step.
TEST_F(DynamicsView, ModeChangesSwapTheRowsAsTheModesNeed) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    enum class tBy { View, Surface, Recall };
    struct tStep {
        const char* What;
        tBy By;
        bool FirstSection;   // else the second
        float RecallValue;
        float CompMode, GateMode;
        bool NewRow;   // the section's row was made anew
    } const steps[] = {
        {"gate to ducker by the view", tBy::View, false, 0, 0, 1, false},
        {"ducker to compressor by the surface", tBy::Surface, false, 0, 0, 2, true},
        {"compressor to gate by the view", tBy::View, false, 0, 0, 0, true},
        {"gate to compressor by a recall", tBy::Recall, false, 2, 0, 2, true},
        {"compressor to de-esser by a recall", tBy::Recall, true, 2, 2, 2, true},
        {"de-esser to compressor by the surface", tBy::Surface, true, 0, 0, 2, true},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.What);
        TControl* before = s.FirstSection ? static_cast<TControl*>(f->CompFrame ? static_cast<TControl*>(f->CompFrame)
                                                                                  : f->DesserFrame)
                                          : (f->GateFrame ? static_cast<TControl*>(f->GateFrame) : f->CompSCFrame);
        switch (s.By) {
        case tBy::View: Tap(*f, s.FirstSection ? *f->CompTypeButton : *f->GateModeButton); break;
        case tBy::Surface: Press(s.FirstSection ? 1 : 2, 3); break;
        case tBy::Recall: Recall(s.FirstSection ? 0 : 3, s.FirstSection ? 58 : 11, s.RecallValue); break;
        }
        Settle();
        ASSERT_EQ(Slot(), f);
        EXPECT_EQ(Value(0, 58), s.CompMode);
        EXPECT_EQ(Value(3, 11), s.GateMode);
        EXPECT_EQ(f->CompFrame != nullptr, s.CompMode == 0);
        EXPECT_EQ(f->DesserFrame != nullptr, s.CompMode == 2);
        EXPECT_EQ(f->GateFrame != nullptr, s.GateMode < 2);
        EXPECT_EQ(f->CompSCFrame != nullptr, s.GateMode >= 2);
        TControl* after = s.FirstSection ? static_cast<TControl*>(f->CompFrame ? static_cast<TControl*>(f->CompFrame)
                                                                                 : f->DesserFrame)
                                         : (f->GateFrame ? static_cast<TControl*>(f->GateFrame) : f->CompSCFrame);
        EXPECT_EQ(after != before, s.NewRow);
        // The readout of the mode in use is red and the marker stands beside it.
        const tPXLabel32* gateChosen = std::vector<tPXLabel32*>{f->GateModeReadout, f->DuckModeReadout, f->CompModeReadout,
                                                                 f->ExpModeReadout}[static_cast<size_t>(s.GateMode)];
        EXPECT_EQ(gateChosen->DisabledColour(), 255u);
        EXPECT_EQ(f->GateModeIndicator->Top(), gateChosen->Top() + 3);
        // The surface rows follow the rows in use.
        EXPECT_EQ(SwitchControl(1, 3), f->CompTypeButton);
        EXPECT_EQ(RotaryControl(2, 5), f->GateFrame ? static_cast<TComponent*>(f->GateFrame->GateThreshold)
                                                    : f->CompSCFrame->SCCompThreshold);
    }
    // Compressor to multiband by the view: the multiband view takes the screen from the strip.
    Tap(*f, *f->CompTypeButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(Value(0, 58), 1.0f);
    auto* multi = dynamic_cast<TDynamicsMultibandForm*>(Slot());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->Channel, Input);
    EXPECT_EQ(multi->MainChannelForm, Strip1);
    // Multiband to de-esser by its surface switch (the mid section on row 1 after the hand-over):
    // the single-band view is back, with the de-esser.
    Press(1, 3);
    Settle();
    MainThreadQueue().Drain();
    EXPECT_EQ(Value(0, 58), 2.0f);
    TDynamicsForm* back = Slot();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsMultiBand);
    EXPECT_NE(back->DesserFrame, nullptr);
    EXPECT_EQ(back->MainChannelForm, Strip1);
}

// Binding the view to a channel whose first section is multiband closes it and has the strip
// open its view again.
TEST_F(DynamicsView, AMultibandChannelClosesTheViewAndTheStripOpensAnother) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    Set(*other, 0, 58, 1);
    f->SetChannel(other);
    Settle();
    EXPECT_FALSE(f->Visible());
    ASSERT_NE(Slot(), nullptr);
    EXPECT_NE(Slot(), f);
    EXPECT_EQ(Slot()->Channel, Input);
}

// Showing another channel ends the listening of the one left: its compressor listens and its
// key solo go off; the new channel's stay.
TEST_F(DynamicsView, LeavingAChannelEndsItsListening) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    for (tChannel* c : {Input, other}) {
        Set(*c, 0, 24, 1);
        Set(*c, 0, 23, 1);
    }
    ASSERT_EQ(Value(0, 24), 1.0f);
    ASSERT_EQ(Value(0, 23), 1.0f);
    f->SetChannel(other);
    Settle();
    EXPECT_EQ(Value(0, 24), 0.0f);
    EXPECT_EQ(Value(0, 23), 0.0f);
    EXPECT_EQ(other->FindController(5, 0, 24)->NextValue, 1.0f);
    EXPECT_EQ(other->FindController(5, 0, 23)->NextValue, 1.0f);
}

// The meters of one to six legs: mono, the stereo pair, or surround legs 0, 2, 1, 5, 3, 4 from
// left to right bound to the channel and its leg channels, with gain-reduction legs per row
// in the same order; the threshold marks beside the rightmost input leg, the scale 9 pixels
// left of the first, the gain-reduction captions after row 0's rightmost leg. A stored mode
// of eight legs shows six.
TEST_F(DynamicsView, TheMetersFollowTheChannelsLegs) {
    TDynamicsForm* f = Open(0, 2);
    ASSERT_NE(f, nullptr);
    tChannel* six = InputWithLegs(6);
    ASSERT_NE(six, nullptr);
    const int32_t m = f->MonoInputMeter->Left();
    struct tCase {
        tChannel* Channel;
        uint8_t StoredLegs;
        bool Mono, Stereo, Link;
        std::vector<int32_t> LegOffsets;   // input legs 0.. from m; empty: no surround legs
        int32_t CaptionLeg;                // row 0's leg the captions follow; -1 the mono meter
    } const cases[] = {
        {InputWithLegs(1), 1, true, false, true, {}, -1},
        {InputWithLegs(2), 2, false, true, false, {}, -1},
        {InputWithLegs(4), 4, false, false, true, {-10, 5, -3, 12}, 3},
        {six, 6, false, false, true, {-17, -2, -10, 13, 20, 5}, 4},
        {six, 8, false, false, true, {-17, -2, -10, 13, 20, 5}, 4},
        {StereoAux(), 2, true, false, true, {}, -1},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.Channel, nullptr);
        SCOPED_TRACE(std::to_string(c.Channel->DataRec.ID) + " stored " + std::to_string(c.StoredLegs));
        Set(*c.Channel, 0, 58, 0);
        Set(*c.Channel, 3, 11, 2);
        // The second leg's first section is a de-esser: its gain reduction is band 2's.
        if (c.LegOffsets.size() > 1)
            if (tChannel* leg1 = Console()->FindChannelID(c.Channel->DataRec.BussID)) Set(*leg1, 0, 58, 2);
        const uint8_t stored = c.Channel->DataRec.StereoMode;
        c.Channel->DataRec.StereoMode = c.StoredLegs;
        f->SetChannel(c.Channel);
        Settle();
        c.Channel->DataRec.StereoMode = stored;
        ASSERT_EQ(Slot(), f);
        ASSERT_TRUE(f->CompFrame && f->CompSCFrame);
        EXPECT_EQ(f->MonoInputMeter->Visible(), c.Mono);
        EXPECT_EQ(f->LeftInputMeter->Visible(), c.Stereo);
        EXPECT_EQ(f->RightInputMeter->Visible(), c.Stereo);
        EXPECT_EQ(f->CompLinkButton->Visible(), c.Link);
        EXPECT_EQ(f->LinkRouteLabel->Visible(), !c.Stereo);
        const size_t legs = c.LegOffsets.size();
        EXPECT_EQ(f->CompFrame->DynamicsGRMeter38->Visible(), legs == 0);
        int32_t rightmost = 0;
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE("leg " + std::to_string(i));
            tVMeter32* in = f->SurroundInputMeters[i];
            tVMeter32* gr0 = f->SurroundGRMeters[i];
            tVMeter32* gr3 = f->SurroundGRMeters[18 + i];
            if (i >= legs) {
                for (tVMeter32* g : {in, gr0, gr3})
                    if (g) { EXPECT_FALSE(g->Visible()); }
                continue;
            }
            ASSERT_TRUE(in && gr0 && gr3);
            EXPECT_TRUE(in->Visible());
            EXPECT_EQ(in->Left(), m + c.LegOffsets[i]);
            rightmost = std::max(rightmost, in->Left());
            const auto q = static_cast<uint16_t>(i == 0 ? c.Channel->DataRec.ID : c.Channel->DataRec.BussID + i - 1);
            EXPECT_EQ(in->MessageHeader, uint32_t{q} << 16 | InputMeterHeader);
            // Leg channels the console has give their own meters.
            tChannel* leg = Console()->FindChannelID(q);
            const uint8_t band = i == 1 && leg ? 2 : 0;
            // Parameter 12 with the band in place of the module type, the leg channel above.
            EXPECT_EQ(gr0->MessageHeader, uint32_t{q} << 16 | uint32_t{band} << 8 | 12);
            EXPECT_EQ(gr3->MessageHeader, uint32_t{q} << 16 | 3u << 8 | 12);
            if (leg) {
                EXPECT_EQ(gr0->TagController, leg->FindController(5, band, 12));
                EXPECT_EQ(gr3->TagController, leg->FindController(5, 3, 12));
            }
            EXPECT_TRUE(gr0->Visible());
            // The rows' legs keep the input legs' spacing from their own leg 0.
            EXPECT_EQ(gr0->Left() - f->SurroundGRMeters[0]->Left(), c.LegOffsets[i] - c.LegOffsets[0]);
            EXPECT_EQ(gr3->Left() - f->SurroundGRMeters[18]->Left(), c.LegOffsets[i] - c.LegOffsets[0]);
        }
        const int32_t mark = legs ? rightmost + 5 : m + 6;
        for (tVSlider32* t : {f->CompExpIndicator, f->CompSCExpIndicator}) EXPECT_EQ(t->Left(), mark);
        const tVMeter32* first = legs ? f->SurroundInputMeters[0] : c.Stereo ? f->LeftInputMeter : f->MonoInputMeter;
        EXPECT_EQ(f->MeterScale->Left(), first->Left() - 9);
        const int32_t caption = c.CaptionLeg < 0 ? f->CompFrame->DynamicsGRMeter38->Left() + 8
                                                 : f->SurroundGRMeters[static_cast<size_t>(c.CaptionLeg)]->Left() + 7;
        EXPECT_EQ(f->CompFrame->GRMeterLabel1->Left(), caption);
        EXPECT_EQ(f->CompFrame->GRMeterLabel3->Left(), caption - 1);
        EXPECT_EQ(f->CompSCFrame->GRMeterLabel2->Left(), caption);
    }
}

// A gain-reduction header names band 0..3's meter of the channel in its upper bits, or of the
// view's channel without one; any other parameter 12 header is an ordinary one.
TEST_F(DynamicsView, GainReductionHeadersNameTheMeterOfTheirBand) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    const struct {
        uint32_t Header;
        tController* Want;
    } cases[] = {
        {0x0101030C, other->FindController(5, 3, 12)},
        {0x0101020C, other->FindController(5, 2, 12)},
        {0x0101000C, other->FindController(5, 0, 12)},
        {0x0000020C, Input->FindController(5, 2, 12)},
        {0x0000030C, Input->FindController(5, 3, 12)},
        // Band 5 is the dynamics module type: the ordinary reading, parameter 12 of band 0.
        {0x0000050C, Input->FindController(5, 0, 12)},
        {0x0001050C, Input->FindController(5, 1, 12)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.Want, nullptr) << std::hex << c.Header;
        EXPECT_EQ(f->GetMessageHeaderController(c.Header), c.Want) << std::hex << c.Header;
    }
}

// With meter standard 0 or 1 the marks of the sections' modes show; any other hides all four.
TEST_F(DynamicsView, ThresholdMarksFollowTheMeterStandard) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        float CompMode, GateMode;
        int32_t Standard;
        bool Comp, Desser, Gate, CompSC;
    } cases[] = {
        {0, 0, 0, true, false, true, false}, {2, 1, 1, false, true, true, false}, {0, 2, 1, true, false, false, true},
        {2, 2, 0, false, true, false, true}, {0, 0, 2, false, false, false, false}, {2, 2, 5, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.CompMode) + "/" + std::to_string(c.GateMode) + " standard " + std::to_string(c.Standard));
        Recall(0, 58, c.CompMode);
        Recall(3, 11, c.GateMode);
        f->SetMeterStandard(c.Standard);
        EXPECT_EQ(f->CompExpIndicator->Visible(), c.Comp);
        EXPECT_EQ(f->DesserExpIndicator->Visible(), c.Desser);
        EXPECT_EQ(f->GateExpIndicator->Visible(), c.Gate);
        EXPECT_EQ(f->CompSCExpIndicator->Visible(), c.CompSC);
    }
}

// The key filters of the second section and the de-esser's band are drawn in their rows'
// filter indicators; the de-esser's curve is a high-pass at its low filter and a low-pass at
// its high one; a recalled filter reaches the curve.
TEST_F(DynamicsView, TheFilterCurvesFollowTheSections) {
    TDynamicsForm* f = Open(2, 0);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->DesserFrame && f->GateFrame && f->DesserEQGraph && f->GateEQGraph);
    EXPECT_EQ(f->DesserEQGraph->FiltersModule, Input->FindModule(5, 0));
    EXPECT_EQ(f->GateEQGraph->FiltersModule, Input->FindModule(5, 1));
    EXPECT_EQ(f->GateEQGraph->BoundsRect(), f->GateFrame->FiltersGraphIndicator->BoundsRect());
    EXPECT_EQ(f->GateEQGraph->Parent(), f->GateFrame);
    EXPECT_FALSE(f->GateFrame->FiltersGraphIndicator->Visible());
    ASSERT_NE(f->DesserEQGraph->BlueFiltersCurve, nullptr);
    EXPECT_EQ(f->DesserEQGraph->BlueFiltersCurve->EQCoeffs[0][1], 2.0f);
    EXPECT_EQ(f->DesserEQGraph->BlueFiltersCurve->EQCoeffs[1][1], 0.0f);
    // The key's low filter (band 2 of the second section) is the curve's first band.
    Recall(2, 5, 300);
    EQGraphList().Service_Changes();
    EXPECT_EQ(f->GateEQGraph->BlueFiltersCurve->EQCoeffs[0][2], 300.0f);
    // A compressor in the second section draws its side-chain filters the same way.
    Recall(3, 11, 2);
    Recall(0, 58, 0);
    ASSERT_NE(f->CompSCFrame, nullptr);
    EXPECT_EQ(f->DesserEQGraph, nullptr);
    ASSERT_NE(f->GateEQGraph, nullptr);
    EXPECT_EQ(f->GateEQGraph->Parent(), f->CompSCFrame);
}

// A stereo aux links its two legs directly: the link key sets the route to the buss's legs.
// A mono input's link key opens the link routing form above the view instead, and a second
// press closes it.
TEST_F(DynamicsView, TheLinkKeyLinksAStereoAuxsLegsOrOpensTheLinkRouting) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    tChannel* aux = StereoAux();
    ASSERT_NE(aux, nullptr);
    f->SetChannel(aux);
    Settle();
    ASSERT_TRUE(f->CompLinkButton->Visible());
    EXPECT_EQ(SwitchControl(2, 4), f->CompLinkButton);
    tController* route = aux->FindController(5, 0, 20);
    ASSERT_NE(route, nullptr);
    // The key sets the route to the buss's legs at once, with no routing form.
    const int32_t x = f->CompLinkButton->Left() + 4, y = f->CompLinkButton->Top() + 4;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    EXPECT_EQ(f->RoutingForm, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(SingleBits(route->OutputValue)), uint32_t{aux->DataRec.BussID} << 16);
    SimulateTouch(*f, TTouchAction::Up, x, y);
    Settle();
    // A mono input's link key opens the link routing form.
    f->SetChannel(Input);
    Settle();
    Tap(*f, *f->CompLinkButton);
    MainThreadQueue().Drain();
    auto* link = dynamic_cast<TLinkRoutingForm*>(f->RoutingForm);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Routing.RouteController, Input->FindController(5, 0, 20));
    EXPECT_EQ(link->Top(), std::max(0, f->Top() - link->Height()));
    EXPECT_EQ(link->Left(), f->Left());
    EXPECT_EQ(f->CompLinkButton->Value(), 0);
    Tap(*f, *f->CompLinkButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->RoutingForm, nullptr);
}

// A route made on the link routing form reaches the route controller, the link key and its
// lamp on row 2, strip 5 of the surface, and arms the screen's undo while the screen's EQ view shows the channel.
TEST_F(DynamicsView, ARouteMadeOnTheLinkFormLightsTheLinkAndArmsTheUndo) {
    // The EQ view of the screen shows the strip's channel; the dynamics view hides it.
    Strip1->DisplayEQForm();
    Settle();
    auto* eq = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[1].EQForm);
    ASSERT_NE(eq, nullptr);
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(eq->Channel, Input);
    ASSERT_NE(Input->UndoControl, nullptr);
    ASSERT_EQ(Input->UndoControl->OutputValue, 0.0f);
    Tap(*f, *f->CompLinkButton);
    auto* link = dynamic_cast<TLinkRoutingForm*>(f->RoutingForm);
    ASSERT_NE(link, nullptr);
    auto press = [&](tPXButton32& b) {
        SimulateTouch(*link, TTouchAction::Down, b.Left() + 4, b.Top() + 4);
        SimulateTouch(*link, TTouchAction::Up, b.Left() + 4, b.Top() + 4);
        Settle();
    };
    // The first group offered, then its first free signal.
    for (tPXButton32* g : link->GroupButtons)
        if (g->Visible() && g->Enabled()) {
            press(*g);
            break;
        }
    tPXButton32* signal = nullptr;
    for (tPXButton32* b : link->SignalButtons)
        if (b->Visible() && b->Enabled() && b->Value() == 0) {
            signal = b;
            break;
        }
    ASSERT_NE(signal, nullptr) << "no signal offered to link to";
    press(*signal);
    const tController* route = Input->FindController(5, 0, 20);
    EXPECT_GT(SingleBits(route->OutputValue), 0);
    EXPECT_EQ(f->CompLinkButton->Value(), 1);
    EXPECT_EQ(Section().GetChannelSwitch(2, 5)->Led()->Brightness(), 15);
    EXPECT_NE(f->LinkRouteLabel->Caption(), "none");
    EXPECT_EQ(Input->UndoControl->OutputValue, 1.0f);
}

// The key switch with no key source routed does not switch the key on: it opens the key
// routing form on the key route controller; the route label toggles the same form.
TEST_F(DynamicsView, AKeySwitchWithNothingRoutedOpensTheKeyRouting) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GateFrame, nullptr);
    ASSERT_EQ(Input->FindController(5, 0, 22)->OutputValue, 0.0f);
    Tap(*f, *f->GateFrame->GateKeyButton);
    EXPECT_EQ(Value(0, 55), 0.0f);
    EXPECT_EQ(f->GateFrame->GateKeyButton->Value(), 0);
    auto* key = dynamic_cast<TRoutingForm*>(f->RoutingForm);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(dynamic_cast<TLinkRoutingForm*>(key), nullptr);
    EXPECT_EQ(key->Routing.RouteController, Input->FindController(5, 0, 22));
    EXPECT_EQ(key->Routing.nSurface, 1);
    EXPECT_EQ(f->GateFrame->KeyRouteLabel->Caption(), "self");
    Tap(*f, *f->GateFrame->KeyRouteLabel);
    MainThreadQueue().Drain();
    EXPECT_EQ(f->RoutingForm, nullptr);
}

// The graph key opens the graph window, keeps the screen's wish and tells a mirrored console;
// the next view on the screen opens the window with its key on; a second press closes it.
TEST_F(DynamicsView, TheGraphKeyOpensTheWindowAndTheNextViewReopensIt) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.On(net.A, [] {
        NetState().NetMirrored = true;
        NetState().MirroringMode = 2;
    });
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    net.On(net.A, [&] { Tap(*f, *f->ViewGraphButton); });
    ASSERT_NE(f->DynamicsGraphForm, nullptr);
    EXPECT_TRUE(ViewDynamicsGraph()[1]);
    // 2950 for screen 1, value 1.
    EXPECT_EQ(net.Next(net.ReceivedB).substr(0, 59), "16 00 00 00 00 00 0b 00 00 00 86 0b 01 00 00 00 01 00 00 00");
    CloseNow(*f);
    f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ViewGraphButton->Value(), 1);
    ASSERT_NE(f->DynamicsGraphForm, nullptr);
    EXPECT_NE(f->DynamicsGraphForm->CompressorGraphForm, nullptr);
    net.On(net.A, [&] { Tap(*f, *f->ViewGraphButton); });
    MainThreadQueue().Drain();
    EXPECT_EQ(f->DynamicsGraphForm, nullptr);
    EXPECT_FALSE(ViewDynamicsGraph()[1]);
    EXPECT_EQ(net.Next(net.ReceivedB).substr(0, 59), "16 00 00 00 00 00 0b 00 00 00 86 0b 01 00 00 00 00 00 00 00");
}

// While the strip's pop-up timer runs, a dynamics change restarts the auto-close countdown,
// a touch on the view cancels it, and the countdown that runs out closes the view.
TEST_F(DynamicsView, TheAutoCloseCountdownRunsOutUnlessTheViewIsTouched) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    const int32_t full = Globals().ModulePopupTime * 2 + 1;
    f->CheckAutoExpandFunctions(5, 0);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 0) << "no countdown without the strip's timer";
    Strip1->PopupTimer->SetEnabled(true);
    f->CheckAutoExpandFunctions(5, 0);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, full);
    Tap(*f, *f->BackgroundImage);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 0);
    f->CheckAutoExpandFunctions(5, 0);
    for (int32_t tick = 0; tick < full + 1 && Slot(); ++tick) Strip1->PopupTimerEvent(Strip1->PopupTimer);
    MainThreadQueue().Drain();
    EXPECT_EQ(Slot(), nullptr);
}

// The presets key opens the dynamics presets list of the screen above the view; the undo key
// takes the dynamics back to the screen's undo point, and again to the edit.
TEST_F(DynamicsView, PresetsOpenAboveTheViewAndUndoAlternatesTheDynamics) {
    // The screen's EQ view shows the channel, so that its edits arm the undo.
    Strip1->DisplayEQForm();
    Settle();
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    Tap(*f, *f->PresetsButton);
    TPresetsForm* p = PresetsForms()[1];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(f->PresetsButton->Value(), 0);
    EXPECT_LE(p->Top() + p->Height(), f->Top());
    p->Close();
    MainThreadQueue().Drain();

    Recall(0, 14, -30);
    ResetProcessingUndo(1, Input, false);
    Recall(0, 14, -12);
    ArmProcessingUndo(1, Input, false);
    Tap(*f, *f->DynUndoButton);
    EXPECT_EQ(Value(0, 14), -30.0f);
    Tap(*f, *f->DynUndoButton);
    EXPECT_EQ(Value(0, 14), -12.0f);
}

// On the centre screen (0) the view leaves the surface alone.
TEST_F(DynamicsView, OnTheCentreScreenNoSurfaceRowIsTaken) {
    auto* f = CreateForm<TDynamicsForm>(Surface.get());
    const TComponent* before = SwitchControl(1, 3);
    f->AssignChannelStrip(0, 1);
    f->SetChannel(Input);
    EXPECT_TRUE(f->UsesTouchTurn);
    EXPECT_FALSE(f->AssignedToRotaries);
    EXPECT_EQ(SwitchControl(1, 3), before);
    f->Close();
}

// The touch-turn texts and paired switches of the second section's and the de-esser's knobs.
TEST_F(DynamicsView, TouchTurnTextsAndSwitchesOfTheKnobs) {
    TDynamicsForm* f = Open(2, 0);
    ASSERT_TRUE(f && f->DesserFrame && f->GateFrame);
    const struct {
        uint32_t Header;
        const char *Title, *Rotary, *Switch;
        tIndicator32* Button;
    } cases[] = {
        {0x03050A, "DYN 2", "RANGE", "KEY LISTEN", f->GateFrame->GateKeySoloButton},
        {0x030511, "DYN 2", "ATTACK", "ON/OFF", f->GateFrame->GateKeyButton},
        {0x03050E, "DYN 2", "THRESHOLD", "ON/OFF", f->GateFrame->GateOnRoundButton},
        {0x00057F, "DYN 1", "FREQ WIDTH", "LISTEN", f->DesserFrame->DesserListenButton},
        {0x000510, "DYN 1", "RATIO", "ON/OFF", f->DesserFrame->CompOnRoundButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rotary);
        std::array<std::string, 3> texts{"", "unchanged", ""};
        uint32_t colour = 7;
        f->GetControllerLCDText(c.Header, texts, colour);
        EXPECT_EQ(texts[0], c.Title);
        EXPECT_EQ(texts[1], c.Rotary);
        EXPECT_EQ(texts[2], c.Switch);
        EXPECT_EQ(colour, 7u);
        EXPECT_EQ(f->GetAssociatedButton(c.Header), c.Button);
    }
}

// The views for a table of modes, legs and meter standards against their reviewed pictures.
TEST_F(DynamicsView, TheViewsMatchTheirPictures) {
    TDynamicsForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        const char* Name;
        float CompMode, GateMode;
        uint8_t Legs;
        int32_t Standard;
    } cases[] = {
        {"ViewCompressorGateMono", 0, 0, 1, 0},
        {"ViewDeEsserDuckerStereo", 2, 1, 2, 1},
        {"ViewCompressorSideChainFourLegs", 0, 2, 4, 0},
        {"ViewDeEsserSideChainSixLegsStandard3", 2, 2, 6, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel* ch = InputWithLegs(c.Legs);
        ASSERT_NE(ch, nullptr);
        Set(*ch, 0, 58, c.CompMode);
        Set(*ch, 3, 11, c.GateMode);
        f->SetChannel(ch);
        f->SetMeterStandard(c.Standard);
        Settle();
        EQGraphList().Service_Changes();
        EQGraphList().Service_Changes();
        ExpectDynamicsPicture(*f, c.Name);
    }
}

// On a nodal processor the view shows the node's title, binds its safe key to the node's own
// dynamics safe, hides the link switch and the key source, and keeps the rows' other controls.
TEST_F(NodalDynamicsForms, ANodalChannelHidesTheLinkAndTheKeySource) {
    TDynamicsForm& f = OpenNodal<TDynamicsForm>(NodeA);
    tChannel& node = Node(NodeA);
    EXPECT_EQ(f.Channel, &node);
    EXPECT_EQ(f.EQChannelLabel->Caption(), node.DataRec.Title.str());
    EXPECT_EQ(f.SafeExpButton->MessageHeader, 245u | 5u << 8);
    EXPECT_EQ(f.SafeExpButton->TagController, node.FindController(5, 0, 245));
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{f.CompLinkButton, f.CompLinkButtonLabel, f.LinkRouteLabel})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_FALSE(f.CompLinkButton->Enabled());
    ASSERT_NE(f.GateFrame, nullptr);
    EXPECT_FALSE(f.GateFrame->GateKeyButton->Visible());
    EXPECT_FALSE(f.GateFrame->KeyRouteLabel->Visible());
    EXPECT_TRUE(f.GateFrame->GateThreshold->Visible());
    // A plain input afterwards gets its link switch back and its safe on the channel's safe.
    f.SetChannel(&Ch(0x0100));
    EXPECT_TRUE(f.CompLinkButton->Visible());
    EXPECT_TRUE(f.CompLinkButton->Enabled());
    EXPECT_EQ(f.SafeExpButton->MessageHeader, 245u | 12u << 8);
    CloseNodal(f);
}

}  // namespace

} // namespace zx::test_DynamicsViewTest
