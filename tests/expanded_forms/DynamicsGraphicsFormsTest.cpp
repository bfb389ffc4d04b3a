// The dynamics graphics forms on a loaded session's input channel, wired as the program is: their
// invisible knobs bound to the dynamics controllers, mouse drags and touches on the graphs
// stepping those controllers by the dragged pixels in raw steps (held at 0, 255 and the other
// filter), the range slider, the gate's mode caption, the filters graph per channel, the
// multiband form's band colours and shared knee, and the forms' pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expanded_forms/forms/CompressorGraphics.h"
#include "expanded_forms/forms/CompressorSCGraphics.h"
#include "expanded_forms/forms/DeEsserGraphics.h"
#include "expanded_forms/forms/GateGraphics.h"
#include "expanded_forms/forms/MultibandCompGraphics.h"
#include "foundation/Controller.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/CompressorGraphs.h"
#include "ui/EQCurve.h"
#include "ui/EQGraphs.h"
#include "ui/EnvelopeGraphs.h"
#include "ui/FiltersInteractive.h"
#include "ui/GateGraphs.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_DynamicsGraphicsFormsTest {

namespace {

using namespace zx::dynamicsformstest;

class GraphicsForms : public DynamicsForms {
protected:
    // The form as the graph window makes it, bound to input 0100, in a window of its own at the
    // origin so that the mouse and touches reach it, drawn once.
    template <class TForm_> TForm_& Open() {
        auto* f = CreateForm<TForm_>(Form);
        f->SetChannel(Input);
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        f->Show();
        Settle();
        Redraw(*f);
        return *f;
    }
    // Deferred graph redraws done, then the window painted (the points' touch areas follow).
    static void Redraw(TChannelForm& F) {
        while (EQGraphList().Service_Changes()) {
        }
        MainThreadQueue().Drain();
        F.Invalidate();
        F.PaintNow();
    }
    // The knob's value as its controller holds it after the change went through.
    float Model(const tIndicator32& Knob) const {
        const tController* k = Knob.TagController;
        return k ? k->OutputValue : NAN;
    }
    static void MouseDrag(TControl& C, TPoint From, std::initializer_list<TPoint> Moves) {
        SimulateMouse(C, TMouseAction::Down, mbLeft, From.X, From.Y);
        TPoint last = From;
        for (const TPoint& p : Moves) {
            SimulateMouse(C, TMouseAction::Move, mbLeft, p.X, p.Y);
            last = p;
        }
        SimulateMouse(C, TMouseAction::Up, mbLeft, last.X, last.Y);
        Settle();
    }
    // The same with a finger on the form, in the control's co-ordinates.
    static void TouchDrag(TControl& C, TPoint From, std::initializer_list<TPoint> Moves) {
        SimulateTouch(C, TTouchAction::Down, From.X, From.Y);
        TPoint last = From;
        for (const TPoint& p : Moves) {
            SimulateTouch(C, TTouchAction::Move, p.X, p.Y);
            last = p;
        }
        SimulateTouch(C, TTouchAction::Up, last.X, last.Y);
        Settle();
    }
    static TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // The knob at raw position Raw through the model.
    void Put(tIndicator32& Knob, int32_t Raw) {
        ASSERT_NE(Knob.TagController, nullptr) << Knob.Name();
        Knob.TagController->SetFromSnapshot(true, Knob.FindCurveValue(Raw));
        Settle();
        ASSERT_EQ(Knob.Value(), Raw) << Knob.Name();
    }
    // After a drag: the knob moved to Raw and its controller holds that raw step's value.
    void ExpectStep(const tIndicator32& Knob, int32_t Raw) {
        EXPECT_EQ(Knob.Value(), Raw) << Knob.Name();
        EXPECT_EQ(Knob.GetCurveValueIndex(Model(Knob)), Raw) << Knob.Name() << " holds " << Model(Knob);
    }
};

struct tBinding {
    const char* Control;
    uint8_t Band, Parameter;
};

// Every bound control of a form, by name, on the dynamics controller (band, parameter).
void ExpectBindings(TChannelForm& F, tChannel& Ch, const std::vector<tBinding>& Bindings) {
    for (const tBinding& b : Bindings) {
        SCOPED_TRACE(b.Control);
        auto* c = dynamic_cast<tIndicator32*>(F.FindComponent(b.Control));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TagController, Ch.FindController(5, b.Band, b.Parameter));
        EXPECT_NE(c->TagController, nullptr);
    }
}

TEST_F(GraphicsForms, EachFormBindsItsControlsToTheTabledControllers) {
    auto& comp = Open<TCompressorGraphicsForm>();
    ExpectBindings(comp, *Input,
                   {{"OnButton", 0, 2}, {"ThresholdKnob", 0, 14}, {"RatioKnob", 0, 16}, {"KneeButton", 0, 15},
                    {"AttackKnob", 0, 17}, {"ReleaseKnob", 0, 18}, {"MakeupGainSlider", 0, 9},
                    {"MakeupGainReadout", 0, 9}, {"DynamicsGRMeter194", 0, 12}});
    EXPECT_EQ(comp.DynInputHMeter->TagController, Input->FindController(5, 0, 48));
    EXPECT_FALSE(comp.ThresholdKnob->Visible());
    EXPECT_EQ(comp.GateModeLabel->Caption(), "Compressor");
    EXPECT_EQ(comp.ClientWidth(), 749);
    // The touch form's creation adds its 2-pixel rim below the designed 235.
    EXPECT_EQ(comp.ClientHeight(), 235 + 2);
    EXPECT_EQ(comp.CompressorGraph->BoundsRect(), (TRect{3, 2, 280, 217}));
    EXPECT_EQ(comp.EnvelopeGraph->BoundsRect(), (TRect{408, 146, 617, 213}));
    EXPECT_FALSE(comp.EnvelopeGraph->UseHold);
    // The slider's touch area: 12 more on every side, and the readout's width to the right.
    EXPECT_EQ(comp.MakeupGainSlider->TouchRect, (TRect{664, 3, 709 + comp.MakeupGainReadout->Width(), 218}));

    auto& deesser = Open<tDeEsserGraphicsForm>();
    ExpectBindings(deesser, *Input,
                   {{"OnButton", 0, 2}, {"ThresholdKnob", 2, 14}, {"RatioKnob", 2, 16}, {"AttackKnob", 2, 17},
                    {"ReleaseKnob", 2, 18}, {"DynamicsGRMeter194", 2, 12}, {"LoFilterKnob", 0, 5},
                    {"HiFilterKnob", 1, 5}, {"LoFilterFreqReadout", 0, 5}, {"HiFilterFreqReadout", 1, 5}});
    EXPECT_EQ(deesser.KneeButton, nullptr);
    EXPECT_EQ(deesser.MakeupGainSlider, nullptr);
    EXPECT_EQ(deesser.GateModeLabel->Caption(), "De-Esser");
    EXPECT_NEAR(deesser.AttackKnob->CurveMin(), 0.00002f, 1e-9);
    EXPECT_NEAR(deesser.ReleaseKnob->CurveMax(), 0.1f, 1e-7);

    auto& gate = Open<TGateGraphicsForm>();
    ExpectBindings(gate, *Input,
                   {{"OnButton", 3, 2}, {"GateModeLabel", 3, 11}, {"ThresholdKnob", 3, 14}, {"RangeKnob", 3, 10},
                    {"AttackKnob", 3, 17}, {"HoldKnob", 3, 19}, {"ReleaseKnob", 3, 18}, {"RangeReadout", 3, 10},
                    {"LoFilterKnob", 3, 5}, {"HiFilterKnob", 2, 5}, {"HiFilterFreqReadout", 2, 5}});
    EXPECT_EQ(gate.RangeSlider->TagController, nullptr);
    EXPECT_TRUE(gate.EnvelopeGraph->UseHold);
    EXPECT_EQ(gate.GateGraph->BoundsRect(), (TRect{3, 2, 260, 214}));

    auto& sc = Open<tCompressorSCGraphicsForm>();
    ExpectBindings(sc, *Input,
                   {{"OnButton", 3, 2}, {"ThresholdKnob", 3, 14}, {"RatioKnob", 3, 16}, {"KneeButton", 3, 15},
                    {"AttackKnob", 3, 17}, {"ReleaseKnob", 3, 18}, {"MakeupGainSlider", 3, 9},
                    {"DynamicsGRMeter194", 3, 12}, {"LoFilterKnob", 3, 5}, {"HiFilterKnob", 2, 5}});
    EXPECT_EQ(sc.DynInputHMeter->TagController, Input->FindController(5, 0, 48));
}

TEST_F(GraphicsForms, TheMultibandBandsStandRightToLeftOnTheirControllerBands) {
    auto& f = Open<tMultibandCompGraphicsForm>();
    // Band 1 "hi" on controller band 1 at the right, 2 "mid" on 2, 3 "lo" on 0 at the left.
    const struct {
        const char* N;
        uint8_t Band;
        int32_t Left;
        const char* Title;
    } bands[] = {{"1", 1, 511, "hi"}, {"2", 2, 257, "mid"}, {"3", 0, 3, "lo"}};
    for (size_t k = 0; k < 3; ++k) {
        const std::string n = bands[k].N;
        SCOPED_TRACE(n);
        ExpectBindings(f, *Input,
                       {{("Threshold" + n + "Knob").c_str(), bands[k].Band, 14}, {("Ratio" + n + "Knob").c_str(), bands[k].Band, 16},
                        {("Attack" + n + "Knob").c_str(), bands[k].Band, 17}, {("Release" + n + "Knob").c_str(), bands[k].Band, 18},
                        {("MakeupGain" + n + "Slider").c_str(), bands[k].Band, 9},
                        {("MakeupGain" + n + "Readout").c_str(), bands[k].Band, 9},
                        {("BandOn" + n + "Button").c_str(), bands[k].Band, 3},
                        {("DynamicsGR" + n + "Meter110").c_str(), bands[k].Band, 12},
                        {("DynInput" + n + "HMeter130").c_str(), 0, 48}});
        EXPECT_EQ(f.CompressorGraphs[k]->Left(), bands[k].Left);
        EXPECT_EQ(f.CompressorGraphs[k]->Title(), bands[k].Title);
        EXPECT_FALSE(f.EnvelopeGraphs[k]->UseHold);
        // The readouts stand left of the sliders: the touch area widens to the left.
        const TRect s = f.MakeupGainSliders[k]->BoundsRect();
        EXPECT_EQ(f.MakeupGainSliders[k]->TouchRect,
                  (TRect{s.Left - 12 - f.MakeupGainReadouts[k]->Width(), s.Top - 12, s.Right + 12, s.Bottom + 12}));
    }
    ExpectBindings(f, *Input, {{"OnButton", 0, 2}, {"KneeButton", 0, 15}});
}

// Each graph point dragged with the mouse and with a finger: the knob and its controller move
// by the dragged pixels in raw steps.
TEST_F(GraphicsForms, DragsOnTheGraphsStepTheControllersByThePixels) {
    auto& comp = Open<TCompressorGraphicsForm>();
    auto& gate = Open<TGateGraphicsForm>();
    auto& mb = Open<tMultibandCompGraphicsForm>();
    struct tCase {
        const char* Name;
        TChannelForm* Form;
        std::function<tIndicator32&()> Graph;
        std::function<TPoint()> Point;   // where the drag starts, in the graph
        tIndicator32* Knob;
        TPoint Move;                     // the finger's travel
        int32_t Steps;                   // raw steps it makes
    };
    auto plot = [](const tCompressorGraph& g) { return TPoint{g.GraphLeft + 20, 100}; };
    auto ratio = [](const tCompressorGraph& g) { return TPoint{g.GraphLeft + g.GraphWidth + 4, 60}; };
    const tCase cases[] = {
        {"threshold right", &comp, [&]() -> tIndicator32& { return *comp.CompressorGraph; },
         [&] { return plot(*comp.CompressorGraph); }, comp.ThresholdKnob, {9, 30}, 9},
        {"ratio down", &comp, [&]() -> tIndicator32& { return *comp.CompressorGraph; },
         [&] { return ratio(*comp.CompressorGraph); }, comp.RatioKnob, {0, 7}, 7},
        {"ratio up", &comp, [&]() -> tIndicator32& { return *comp.CompressorGraph; },
         [&] { return ratio(*comp.CompressorGraph); }, comp.RatioKnob, {0, -5}, -5},
        {"attack", &comp, [&]() -> tIndicator32& { return *comp.EnvelopeGraph; },
         [&] { return Middle(comp.EnvelopeGraph->ControlPointRects[0]); }, comp.AttackKnob, {6, 0}, 6},
        {"release leftwards", &comp, [&]() -> tIndicator32& { return *comp.EnvelopeGraph; },
         [&] { return Middle(comp.EnvelopeGraph->ControlPointRects[2]); }, comp.ReleaseKnob, {-8, 0}, 8},
        {"gate threshold left", &gate, [&]() -> tIndicator32& { return *gate.GateGraph; },
         [&] { return Middle(gate.GateGraph->ControlPointRect); }, gate.ThresholdKnob, {-11, 0}, -11},
        {"gate hold", &gate, [&]() -> tIndicator32& { return *gate.EnvelopeGraph; },
         [&] { return Middle(gate.EnvelopeGraph->ControlPointRects[1]); }, gate.HoldKnob, {4, 0}, 4},
        {"gate attack", &gate, [&]() -> tIndicator32& { return *gate.EnvelopeGraph; },
         [&] { return Middle(gate.EnvelopeGraph->ControlPointRects[0]); }, gate.AttackKnob, {3, 0}, 3},
        {"gate release", &gate, [&]() -> tIndicator32& { return *gate.EnvelopeGraph; },
         [&] { return Middle(gate.EnvelopeGraph->ControlPointRects[2]); }, gate.ReleaseKnob, {-5, 0}, 5},
        {"mid band threshold", &mb, [&]() -> tIndicator32& { return *mb.CompressorGraphs[1]; },
         [&] { return plot(*mb.CompressorGraphs[1]); }, mb.ThresholdKnobs[1], {12, 0}, 12},
        {"lo band ratio", &mb, [&]() -> tIndicator32& { return *mb.CompressorGraphs[2]; },
         [&] { return ratio(*mb.CompressorGraphs[2]); }, mb.RatioKnobs[2], {0, 6}, 6},
        {"hi band release", &mb, [&]() -> tIndicator32& { return *mb.EnvelopeGraphs[0]; },
         [&] { return Middle(mb.EnvelopeGraphs[0]->ControlPointRects[2]); }, mb.ReleaseKnobs[0], {-3, 0}, 3},
    };
    for (bool touch : {false, true})
        for (const tCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (touch ? " by touch" : " by mouse"));
            c.Form->BringToFront();
            Put(*c.Knob, 100);
            Redraw(*c.Form);
            const TPoint from = c.Point();
            const TPoint to{from.X + c.Move.X, from.Y + c.Move.Y};
            if (touch) TouchDrag(c.Graph(), from, {to});
            else MouseDrag(c.Graph(), from, {to});
            ExpectStep(*c.Knob, 100 + c.Steps);
        }
}

// A drag that would carry a knob beyond 0 or 255 stops it there; the graph shows the knob.
TEST_F(GraphicsForms, DragsStopAtTheEndsOfTheRawRange) {
    auto& comp = Open<TCompressorGraphicsForm>();
    tCompressorGraph& g = *comp.CompressorGraph;
    const TPoint p{g.GraphLeft + 20, 100};
    Put(*comp.ThresholdKnob, 250);
    MouseDrag(g, p, {{p.X + 4, p.Y}, {p.X + 30, p.Y}});
    ExpectStep(*comp.ThresholdKnob, 255);
    EXPECT_NEAR(g.Threshold, 0.0f, 1e-3);
    Put(*comp.ThresholdKnob, 3);
    MouseDrag(g, p, {{p.X - 10, p.Y}});
    ExpectStep(*comp.ThresholdKnob, 0);
    EXPECT_NEAR(g.Threshold, -60.0f, 1e-3);
    // Back the other way the knob moves from its end, not from where the finger went.
    MouseDrag(g, p, {{p.X - 10, p.Y}, {p.X - 4, p.Y}});
    ExpectStep(*comp.ThresholdKnob, 6);
}

// The filter points move their frequencies; the low one stops at the high one and the other way.
TEST_F(GraphicsForms, FilterPointsStopAtTheOtherFilter) {
    auto& deesser = Open<tDeEsserGraphicsForm>();
    auto& gate = Open<TGateGraphicsForm>();
    auto& sc = Open<tCompressorSCGraphicsForm>();
    for (TChannelForm* form : std::initializer_list<TChannelForm*>{&deesser, &gate, &sc}) {
        auto& f = *dynamic_cast<tGraphicsFilters*>(form);
        SCOPED_TRACE(form->Name());
        form->BringToFront();
        Put(*f.LoFilterKnob, 80);
        Put(*f.HiFilterKnob, 90);
        Redraw(*form);
        ASSERT_NE(f.FiltersGraph, nullptr);
        // Which band draws the low filter: the de-esser's first, the gate's second.
        const size_t lo = f.LowIsBand0 ? 0 : 1, hi = 1 - lo;
        const TPoint loAt = Middle(f.FiltersGraph->BandRects[lo]);
        const TPoint hiAt = Middle(f.FiltersGraph->BandRects[hi]);
        ASSERT_LT(loAt.X, hiAt.X);
        // Lo a little to the left, then far past the high filter.
        MouseDrag(*f.FiltersGraph, {loAt.X - 1, loAt.Y}, {{loAt.X - 4, loAt.Y}});
        ExpectStep(*f.LoFilterKnob, 77);
        MouseDrag(*f.FiltersGraph, {loAt.X - 4, loAt.Y}, {{loAt.X + 40, loAt.Y}});
        ExpectStep(*f.LoFilterKnob, 90);
        ExpectStep(*f.HiFilterKnob, 90);
        // Hi by touch, down past the low one, then up.
        Put(*f.LoFilterKnob, 60);
        Redraw(*form);
        const TPoint hiNow = Middle(f.FiltersGraph->BandRects[hi]);
        TouchDrag(*f.FiltersGraph, {hiNow.X + 1, hiNow.Y}, {{hiNow.X - 60, hiNow.Y}});
        ExpectStep(*f.HiFilterKnob, 60);
        ExpectStep(*f.LoFilterKnob, 60);
        Put(*f.HiFilterKnob, 90);
        Redraw(*form);
        TouchDrag(*f.FiltersGraph, {hiNow.X + 1, hiNow.Y}, {{hiNow.X + 9, hiNow.Y}});
        ExpectStep(*f.HiFilterKnob, 98);
    }
}

// The slider shows the range downwards from 0 dB; moving it sets the positive range.
TEST_F(GraphicsForms, TheRangeSliderSetsThePositiveRange) {
    auto& gate = Open<TGateGraphicsForm>();
    Recall(3, 10, 40);
    EXPECT_NEAR(gate.RangeSlider->CurveValue(), -40, 0.2);
    EXPECT_NEAR(gate.GateGraph->Range, 40, 0.2);
    EXPECT_EQ(gate.RangeReadout->Caption(), "40.0");
    // A finger on the slider's knob moves it up by 20 pixels: less range.
    const int32_t before = gate.RangeSlider->Value();
    const TRect s = gate.RangeSlider->BoundsRect();
    const TPoint knob{s.Width() / 2, gate.RangeSlider->GlyphTop() + 2};
    TouchDrag(*gate.RangeSlider, knob, {{knob.X, knob.Y - 10}, {knob.X, knob.Y - 20}});
    const float expected = -gate.RangeSlider->FindCurveValue(before + 20);
    EXPECT_EQ(gate.RangeSlider->Value(), before + 20);
    EXPECT_GT(Value(3, 10), 0.0f);
    EXPECT_NEAR(Value(3, 10), expected, 0.4);
    EXPECT_NEAR(gate.RangeKnob->CurveValue(), expected, 0.4);
    EXPECT_NEAR(gate.GateGraph->Range, expected, 0.4);
    // The readout rides beside the knob.
    EXPECT_EQ(gate.RangeReadout->Top(), gate.RangeSlider->Top() + gate.RangeSlider->GlyphTop() - 1);
    EXPECT_EQ(gate.RangeSlider->GlyphIndex(), 0);
}

// A change from anywhere else (a recall) redraws the graphs as a drag does.
TEST_F(GraphicsForms, ControllerChangesRedrawTheGraphs) {
    auto& comp = Open<TCompressorGraphicsForm>();
    Recall(0, 14, -30);
    Recall(0, 16, 4);
    Recall(0, 15, 2);
    Recall(0, 17, 0.01f);
    Recall(0, 18, 1.0f);
    Recall(0, 2, 1);
    EXPECT_NEAR(comp.CompressorGraph->Threshold, -30, 0.3);
    EXPECT_NEAR(comp.CompressorGraph->Ratio, 4, 0.1);
    EXPECT_EQ(comp.CompressorGraph->Knee, 2);
    EXPECT_NEAR(comp.EnvelopeGraph->AttackTime, 0.01f, 0.0005f);
    EXPECT_NEAR(comp.EnvelopeGraph->ReleaseTime, 1.0f, 0.05f);
    EXPECT_TRUE(comp.CompressorGraph->IsOn);
    EXPECT_TRUE(comp.EnvelopeGraph->IsOn);
    Recall(0, 2, 0);
    EXPECT_FALSE(comp.CompressorGraph->IsOn);
    // The make-up gain readout rides beside its slider's knob.
    Recall(0, 9, 20);
    EXPECT_EQ(comp.MakeupGainReadout->Top(), comp.MakeupGainSlider->Top() + comp.MakeupGainSlider->GlyphTop() - 1);
    EXPECT_EQ(comp.MakeupGainReadout->Caption(), "20.0");

    auto& gate = Open<TGateGraphicsForm>();
    Recall(3, 14, -45);
    Recall(3, 19, 0.5f);
    EXPECT_NEAR(gate.GateGraph->Threshold, -45, 0.3);
    EXPECT_NEAR(gate.EnvelopeGraph->HoldTime, 0.5f, 0.03f);
}

TEST_F(GraphicsForms, TheGateCaptionNamesGateAndDuckerOnly) {
    const struct {
        float Mode;
        const char* Caption;
    } cases[] = {{0, "Gate"}, {1, "Ducker"}, {2, "Gate"}, {1.2f, "Ducker"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        Recall(3, 11, c.Mode);
        auto& gate = Open<TGateGraphicsForm>();
        EXPECT_EQ(gate.GateModeLabel->Caption(), c.Caption);
    }
    // A mode the form does not serve leaves what it showed.
    Recall(3, 11, 1);
    auto& gate = Open<TGateGraphicsForm>();
    Recall(3, 11, 2);
    gate.SetChannel(Input);
    EXPECT_EQ(gate.GateModeLabel->Caption(), "Ducker");
}

// The filters graph is made anew for every channel, over the right module, and goes with it.
TEST_F(GraphicsForms, TheFiltersGraphFollowsTheChannel) {
    auto& deesser = Open<tDeEsserGraphicsForm>();
    ASSERT_NE(deesser.FiltersGraph, nullptr);
    EXPECT_EQ(deesser.FiltersGraph->FiltersModule, Input->FindModule(5, 0));
    EXPECT_EQ(deesser.FiltersGraph->BoundsRect(), deesser.FiltersGraphIndicator->BoundsRect());
    EXPECT_FALSE(deesser.FiltersGraphIndicator->Visible());
    // The de-esser's band between its crossovers.
    EXPECT_EQ(deesser.FiltersGraph->BlueFiltersCurve->EQCoeffs[0][1], 2);
    EXPECT_EQ(deesser.FiltersGraph->BlueFiltersCurve->EQCoeffs[1][1], 0);
    // The first band's points are the low filter's.
    EXPECT_EQ(deesser.FiltersGraph->BandBitmaps[0], deesser.DynLoFilterControlPointButton->Glyphs());
    EXPECT_EQ(deesser.FiltersGraph->BandBitmaps[1], deesser.DynLoFilterControlPointTouchedButton->Glyphs());
    EXPECT_EQ(deesser.FiltersGraph->BandBitmaps[3], deesser.DynHiFilterControlPointTouchedButton->Glyphs());

    auto& gate = Open<TGateGraphicsForm>();
    EXPECT_EQ(gate.FiltersGraph->FiltersModule, Input->FindModule(5, 1));
    EXPECT_EQ(gate.FiltersGraph->BandBitmaps[0], gate.DynHiFilterControlPointButton->Glyphs());
    EXPECT_EQ(gate.FiltersGraph->BandBitmaps[2], gate.DynLoFilterControlPointButton->Glyphs());

    tChannel* other = Console()->FindChannelID(0x0101);
    ASSERT_NE(other, nullptr);
    // A graph held by the finger when the channel changes is forgotten, not left pressed.
    SimulateTouch(*gate.FiltersGraph, TTouchAction::Down, 30, 20);
    EXPECT_EQ(gate.LastControlPressed, gate.FiltersGraph);
    gate.SetChannel(other);
    EXPECT_NE(gate.LastControlPressed, static_cast<TControl*>(gate.FiltersGraph));
    ASSERT_NE(gate.FiltersGraph, nullptr);
    EXPECT_EQ(gate.FiltersGraph->FiltersModule, other->FindModule(5, 1));
    SimulateTouch(gate, TTouchAction::Up, 440, 65);
    gate.SetChannel(nullptr);
    EXPECT_EQ(gate.FiltersGraph, nullptr);
    int32_t graphs = 0;
    for (int32_t i = 0; i < gate.ComponentCount(); ++i)
        if (dynamic_cast<tFiltersInteractive*>(gate.Components(i))) ++graphs;
    EXPECT_EQ(graphs, 0);
    EXPECT_EQ(gate.ThresholdKnob->TagController, nullptr);
}

TEST_F(GraphicsForms, MultibandBandsDrawOnOnlyWhileTheSectionAndTheBandAreOn) {
    Recall(0, 2, 0);
    for (uint8_t b : {0, 1, 2}) Recall(b, 3, 1);
    auto& f = Open<tMultibandCompGraphicsForm>();
    // With the section off every band is off, whatever its key says.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(f.CompressorGraphs[k]->IsOn) << k;
        EXPECT_FALSE(f.EnvelopeGraphs[k]->IsOn) << k;
    }
    Recall(0, 2, 1);
    for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(f.CompressorGraphs[k]->IsOn) << k;
    // A finger on the mid band's key: its colours change at once, then the model follows.
    tPXButton32& mid = *f.BandOnButtons[1];
    SimulateTouch(mid, TTouchAction::Down, 10, 10);
    EXPECT_FALSE(f.CompressorGraphs[1]->IsOn);
    EXPECT_FALSE(f.EnvelopeGraphs[1]->IsOn);
    EXPECT_TRUE(f.CompressorGraphs[0]->IsOn);
    SimulateTouch(mid, TTouchAction::Up, 10, 10);
    Settle();
    EXPECT_EQ(Value(2, 3), 0.0f);
    EXPECT_FALSE(f.CompressorGraphs[1]->IsOn);
    // The one knee serves all three graphs.
    Recall(0, 15, 1);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(f.CompressorGraphs[k]->Knee, 1) << k;
    Recall(0, 15, 2);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(f.CompressorGraphs[k]->Knee, 2) << k;
}

// The forms for a table of modes and settings against their reviewed pictures.
TEST_F(GraphicsForms, FormsMatchTheirPictures) {
    // The ducker first: a mode change sets the section's own defaults.
    Recall(3, 11, 1);
    Recall(0, 2, 1);
    Recall(0, 14, -24);
    Recall(0, 16, 4);
    Recall(0, 15, 1);
    Recall(0, 9, 6);
    Recall(2, 14, -30);
    Recall(3, 2, 1);
    Recall(3, 14, -40);
    Recall(3, 10, 30);
    Recall(1, 3, 1);
    Recall(2, 3, 0);
    {
        auto& f = Open<TCompressorGraphicsForm>();
        ExpectDynamicsPicture(f, "GraphicsCompressor");
    }
    {
        auto& f = Open<tDeEsserGraphicsForm>();
        Redraw(f);
        ExpectDynamicsPicture(f, "GraphicsDeEsser");
    }
    {
        auto& f = Open<TGateGraphicsForm>();
        Redraw(f);
        ExpectDynamicsPicture(f, "GraphicsDucker");
    }
    {
        auto& f = Open<tCompressorSCGraphicsForm>();
        Redraw(f);
        ExpectDynamicsPicture(f, "GraphicsSideChain");
    }
    {
        auto& f = Open<tMultibandCompGraphicsForm>();
        ExpectDynamicsPicture(f, "GraphicsMultiband");
    }
}

}  // namespace

} // namespace zx::test_DynamicsGraphicsFormsTest
