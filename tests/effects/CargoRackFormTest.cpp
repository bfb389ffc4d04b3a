// The insert-rack views and their window on a loaded session with eight racks, wired as the
// program is, with the surface emulator on the master section's strips: the pictures of both
// views, touches that put a row of controls on strips 4 to 11, fader moves coming back, the
// "All" knobs, the side chain and listen keys, the meter levels of the graph; the window opened
// from a strip's route, following type changes (also from the peer console), and the surfaces
// taking its faders back.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "channel_forms/forms/ChannelRoutingCalls.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/MasterFaders.h"
#include "channel_forms/forms/StripForms.h"
#include "effects/CargoRackRecall.h"
#include "effects/forms/CargoRack.h"
#include "effects/forms/CargoRackC6Graph.h"
#include "effects/forms/CargoRackChannel.h"
#include "effects/forms/CargoRackF6Graph.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/LinkCalls.h"
#include "links/NetMessages.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/ScreenLCD.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelLCDs.h"
#include "surfaces/forms/FaderHolderCalls.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/NetConsolesSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/effects/EffectsFormsSupport.h"
#include "ui/ButtonList.h"
#include "ui/EQCurve.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_CargoRackFormTest {

using namespace zx::effectsformstest;
using namespace zx::stripformstest;

namespace {

class CargoRackViews : public EffectsForms {
protected:
    void SetUp() override {
        SessionType = 16;
        SessionRecord = RecFor(16, 0, 1);
        ASSERT_TRUE(Masters.Connect(0));
        EffectsForms::SetUp();
        if (!Console()->FindGroup(ctCargoRack)) Console()->AddCargoRack(8);
        Surface0 = MakeOwned<TSurfaceForm>(nullptr, 0);
        MotorsArrived();
        Masters.Drain();
    }
    void TearDown() override {
        SurfaceCommandState().MouseWheelTouchTurn = false;
        View.reset();
        Done();
        Surface0.reset();
        EffectsForms::TearDown();
    }
    // Rack n made an equaliser.
    static int32_t Equaliser(int32_t n) {
        RecallCargoRack(2, n, false, 1);
        Done();
        EXPECT_EQ(Rack(n).CargoRackType(), 1);
        return n;
    }
    static tChannel& Rack(int32_t n) { return *Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + n)); }
    static tController* Par(int32_t n, uint8_t Parameter, uint8_t Band = 0) {
        return Rack(n).FindController(mtCargoRackModule, Band, Parameter);
    }
    // The view of the rack's type on a window of its own, showing rack n.
    template <class T> T& Show(int32_t n) {
        View.reset();
        View = MakeOwned<TTouchForm>(nullptr);
        View->SetBounds(0, 0, 900, 640);
        View->Show();
        auto* v = CreateForm<T>(View.get());
        v->SetParent(View.get());
        v->SetBounds(0, 0, v->Width(), v->Height());
        v->Show();
        v->SetChannel(&Rack(n));
        Done();
        return *v;
    }
    static void Touch(TControl& Control, TTouchAction Action) {
        TControl* top = &Control;
        while (top->Parent()) top = top->Parent();
        const TPoint p = top->ScreenToClient(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
        SimulateTouch(*top, Action, p.X, p.Y);
        Done();
    }
    static void Tap(TControl& Control) {
        Touch(Control, TTouchAction::Down);
        Touch(Control, TTouchAction::Up);
    }
    tSurfaceSection& Master() { return *GlobalSurface()->GetFaderSection(0); }
    const TControl* OnFader(int32_t Strip) { return Master().GetFader(Strip - 1)->Bound<TControl>(); }
    // The surface fader of Strip moved to Raw by the unit.
    void MoveFader(int32_t Strip, uint8_t Raw) {
        Masters.Drain();
        const auto key = static_cast<uint8_t>(Master().GetFader(Strip - 1)->ID.ObjectID);
        char hex[32];
        std::snprintf(hex, sizeof hex, "04 32 %02x %02x %02x", key, Raw, static_cast<uint8_t>(0x04 + 0x32 + key + Raw));
        Masters.UnitSends(*S, hex);
        Settle();
    }

    testsupport::tSurfaceEmulator Masters;
    TOwned<TSurfaceForm> Surface0;
    TOwned<TTouchForm> View;
};

TEST_F(CargoRackViews, TheCompressorsColumnsAreBoundToItsBands) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    EXPECT_EQ(v.Width(), 852);
    EXPECT_EQ(v.Height(), 599);
    EXPECT_EQ(v.ChannelNumberLabel->Caption(), std::to_string(Rack(3).DataRec.nLogicalChannel) + ".");
    ASSERT_EQ(v.BandFrames.size(), 6u);
    // Screen columns 2..7: bands 4, 0, 1, 2, 3, 5.
    const int32_t order[] = {4, 0, 1, 2, 3, 5};
    for (int32_t i = 0; i < 6; ++i) {
        const TCargoRackBandFrame* f = v.BandFrames[static_cast<size_t>(order[i])];
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(f->Left(), 3 + (2 + i) * 85);
        EXPECT_EQ(f->Width(), 82);
        EXPECT_EQ(f->Band, order[i]);
        EXPECT_EQ(TChannelForm::BoundController(f->BandGainKnob), Par(3, crParGain, static_cast<uint8_t>(order[i])));
    }
    EXPECT_EQ(v.BandFrames[4]->BandNumberLabel->Caption(), "P1");
    EXPECT_EQ(TChannelForm::BoundController(v.CrossoverMidKnob), Par(3, crParFrequency, 2));
    EXPECT_EQ(TChannelForm::BoundController(v.OutputTrimFader), Par(3, crParOutputTrim));
    ASSERT_NE(v.Graph, nullptr);
    EXPECT_EQ(v.GenericGraph, v.Graph);
    EXPECT_EQ(v.Graph->Left(), v.GraphBevel->Left());
    EXPECT_EQ(v.Graph->Width(), 573);
}

// Both views with a few bands moved, one band bypassed and one soloed on the compressor.
TEST_F(CargoRackViews, TheViewsAsTheirPictures) {
    Par(3, crParGain, 1)->SetFromSnapshot(true, 6.0f);
    Par(3, crParRange, 2)->SetFromSnapshot(true, -9.0f);
    Par(3, crParGain, 4)->SetFromSnapshot(true, -4.0f);
    Par(3, crParBandBypass, 5)->SetFromSnapshot(true, 1.0f);
    Settle();
    auto& c6 = Show<TCargoRackC6ChannelForm>(3);
    View->Invalidate();
    const TBitmap32 p6 = c6.Snapshot();
    testsupport::ExpectMatchesReference(p6, testsupport::EffectsPicturesFolder() + "CargoRackC6View.png",
                                        p6.Width() * p6.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");

    Equaliser(4);
    Par(4, crParGain, 0)->SetFromSnapshot(true, 9.0f);
    Par(4, crParFrequency, 2)->SetFromSnapshot(true, 1000.0f);
    Par(4, crParGain, 2)->SetFromSnapshot(true, -6.0f);
    Par(4, crParRange, 2)->SetFromSnapshot(true, 6.0f);
    Settle();
    auto& f6 = Show<TCargoRackF6ChannelForm>(4);
    View->Invalidate();
    const TBitmap32 p = f6.Snapshot();
    testsupport::ExpectMatchesReference(p, testsupport::EffectsPicturesFolder() + "CargoRackF6View.png",
                                        p.Width() * p.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

// The output trim's scale has a mark every 3 dB of its -18..18 travel, and none at the tenths
// a fader otherwise gets.
TEST_F(CargoRackViews, TheOutputTrimIsGradedEvery3dB) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    View->Invalidate();
    const TBitmap32 picture = v.Snapshot();
    tVSlider32& f = *v.OutputTrimFader;
    ASSERT_EQ(f.Parent(), &v);
    // A mark is a line across the track within a pixel of the value's place.
    auto white = [&](int32_t X, int32_t Y) { return (picture.Pixel(f.Left() + X, Y) & 0xFFFFFF) == 0xFFFFFF; };
    auto marked = [&](int32_t Raw) {
        const int32_t y = f.Top() + f.TrackTop() - f.ValueToPixels(Raw);
        for (int32_t dy : {-1, 0, 1})
            if (white(f.Grad1Pos + 1, y + dy) && white(f.Grad2Pos - 2, y + dy)) return true;
        return false;
    };
    struct tGrade {
        int32_t Raw;
        bool Marked;
    } const grades[] = {{0, true},    {21, true},   {42, true},   {64, true},   {85, true},  {106, true},  {149, true},
                        {170, true},  {192, true},  {213, true},  {235, true}, {255, true},  {25, false},
                        {51, false},  {76, false},  {102, false}, {153, false}, {178, false}, {204, false},
                        {229, false}};
    for (const tGrade& g : grades) {
        SCOPED_TRACE(g.Raw);
        EXPECT_EQ(marked(g.Raw), g.Marked);
    }
    TBitmap32 trim(f.Width(), f.Height());
    picture.DrawTo(trim, 0, 0, f.BoundsRect());
    testsupport::ExpectMatchesReference(trim, testsupport::EffectsPicturesFolder() + "CargoRackOutputTrim.png", 4,
                                        "ZX_WRITE_EFFECTS_PICTURES");
}

// With the touch-turn option off, a touched control puts its row on strips 4 to 11: the "All"
// column, the six bands in screen order and the output trim, each LCD naming the control; strip
// 3 shows the rack's caption and the others are cleared. The same row again changes nothing.
TEST_F(CargoRackViews, ATouchedRowGoesOntoStripsFourToEleven) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    EXPECT_FALSE(v.FadersAssigned);
    Tap(*v.BandFrames[1]->BandThresholdFader);
    ASSERT_TRUE(v.FadersAssigned);
    EXPECT_EQ(v.AssignedRow, 0);
    const std::vector<const TControl*> row0 = {v.AllThresholdKnob,
                                               v.BandFrames[4]->BandThresholdFader,
                                               v.BandFrames[0]->BandThresholdFader,
                                               v.BandFrames[1]->BandThresholdFader,
                                               v.BandFrames[2]->BandThresholdFader,
                                               v.BandFrames[3]->BandThresholdFader,
                                               v.BandFrames[5]->BandThresholdFader,
                                               v.OutputTrimFader};
    for (int32_t s = 4; s <= 11; ++s) EXPECT_EQ(OnFader(s), row0[static_cast<size_t>(s - 4)]) << s;
    for (int32_t s : {1, 2, 3, 12}) EXPECT_EQ(OnFader(s), nullptr) << s;
    // The LCDs: channel and control; the value line but on the "All" strip.
    const std::string title = std::to_string(Rack(3).DataRec.nLogicalChannel) + ". " + Rack(3).DataRec.Title.str();
    const char* names[] = {"THRESHOLD     ALL", "THRESHOLD     P1", "THRESHOLD     1", "THRESHOLD     2",
                           "THRESHOLD     3",   "THRESHOLD     4",  "THRESHOLD     P2", "OUTPUT"};
    for (int32_t s = 4; s <= 11; ++s) {
        SCOPED_TRACE(s);
        const tSurfaceLCD& lcd = *Master().GetChannelLCD(s - 1);
        EXPECT_EQ(lcd.Context, 27);
        EXPECT_EQ(lcd.GetText(0), title);
        EXPECT_EQ(lcd.GetText(8), names[s - 4]);
        EXPECT_EQ(lcd.GetText(12).empty(), s == 4);
    }
    EXPECT_EQ(Master().GetChannelLCD(5)->GetText(12), "-20.0 dB");
    EXPECT_EQ(Master().GetChannelLCD(2)->Context, 2);
    EXPECT_EQ(Master().GetChannelLCD(2)->GetText(17), "CARGO RACK Brodek 6");
    for (int32_t s : {1, 2, 12}) EXPECT_EQ(Master().GetChannelLCD(s - 1)->Context, lcdContextClear) << s;
    // The keys: bypass-all on strip 4's mute, each band's listen and bypass on its strip.
    EXPECT_EQ(Master().GetMuteSwitch(3)->Indicator(), v.AllBypassButton);
    EXPECT_EQ(Master().GetSoloSwitch(3)->Indicator(), nullptr);
    const int32_t bands[] = {4, 0, 1, 2, 3, 5};
    for (int32_t s = 5; s <= 10; ++s) {
        const TCargoRackBandFrame* f = v.BandFrames[static_cast<size_t>(bands[s - 5])];
        EXPECT_EQ(Master().GetSoloSwitch(s - 1)->Indicator(), f->BandSoloButton) << s;
        EXPECT_EQ(Master().GetMuteSwitch(s - 1)->Indicator(), f->BandBypassButton) << s;
    }
    EXPECT_EQ(Master().GetMuteSwitch(10)->Indicator(), nullptr);

    // The same row again: nothing is drawn again.
    Master().GetChannelLCD(3)->Context = 0;
    Tap(*v.BandFrames[3]->BandThresholdFader);
    EXPECT_EQ(Master().GetChannelLCD(3)->Context, 0);
    // A gain knob's row.
    Tap(*v.BandFrames[2]->BandGainKnob);
    EXPECT_EQ(v.AssignedRow, 3);
    EXPECT_EQ(OnFader(4), v.AllGainKnob);
    EXPECT_EQ(OnFader(7), v.BandFrames[1]->BandGainKnob);
    EXPECT_EQ(Master().GetChannelLCD(6)->GetText(8), "GAIN          2");
    // The compressor's crossover row: the crossover knobs on strips 6 to 9.
    Tap(*v.CrossoverHighKnob);
    EXPECT_EQ(v.AssignedRow, 2);
    EXPECT_EQ(OnFader(5), v.BellFrequency1Knob);
    EXPECT_EQ(OnFader(8), v.CrossoverHighKnob);
    EXPECT_EQ(Master().GetChannelLCD(7)->GetText(8), "X HIGH");
    EXPECT_EQ(Master().GetChannelLCD(4)->GetText(8), "FREQUENCY P1");
    EXPECT_EQ(OnFader(4), v.KneeKnob);
    EXPECT_FALSE(Master().GetChannelLCD(3)->GetText(12).empty());
}

// The surface fader moves the control it carries, and the control's band follows; the view
// shown for another rack puts the same row of that rack on the faders.
TEST_F(CargoRackViews, FaderMovesReachTheBandsAndANewChannelKeepsTheRow) {
    const int32_t n = Equaliser(4), m = Equaliser(6);
    auto& v = Show<TCargoRackF6ChannelForm>(n);
    Tap(*v.BandFrames[2]->BandGainKnob);
    ASSERT_EQ(v.AssignedRow, 3);
    MoveFader(7, 0xf0);
    EXPECT_EQ(v.BandFrames[2]->BandGainKnob->Value(), 0xf0);
    EXPECT_GT(Par(n, crParGain, 2)->OutputValue, 12.0f);
    EXPECT_EQ(Par(n, crParGain, 1)->OutputValue, 0.0f);
    // The graph took the gain.
    EXPECT_FLOAT_EQ(v.Graph->FilterBands[2].Gain, Par(n, crParGain, 2)->OutputValue);

    v.SetChannel(&Rack(m));
    Done();
    EXPECT_TRUE(v.FadersAssigned);
    EXPECT_EQ(v.AssignedRow, 3);
    EXPECT_EQ(OnFader(7), v.BandFrames[2]->BandGainKnob);
    EXPECT_EQ(TChannelForm::BoundController(v.BandFrames[2]->BandGainKnob), Par(m, crParGain, 2));
    EXPECT_EQ(Master().GetChannelLCD(6)->GetText(0),
              std::to_string(Rack(m).DataRec.nLogicalChannel) + ". " + Rack(m).DataRec.Title.str());
    EXPECT_EQ(Master().GetChannelLCD(6)->GetText(8), "GAIN          3");
    // Taken off the faders: strips 4 to 11 let go.
    v.AssignFaders(false);
    for (int32_t s = 4; s <= 11; ++s) EXPECT_EQ(OnFader(s), nullptr) << s;
    EXPECT_EQ(Master().GetMuteSwitch(3)->Indicator(), nullptr);
}

// An "All" knob moved on strip 4's fader moves every band by the same step, cut so that no band
// leaves its range; the knob then shows the step taken.
TEST_F(CargoRackViews, AnAllKnobMovesEveryBandWithinItsRange) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    Tap(*v.AllGainKnob);
    ASSERT_EQ(v.AssignedRow, 3);
    ASSERT_EQ(OnFader(4), v.AllGainKnob);
    const struct {
        const char* Name;
        int32_t Start[6];
        uint8_t Fader;
        int32_t End[6];
        int32_t Knob;
    } cases[] = {
        // Average (5 * 128 + 250) / 6 = 148; +20 is cut to +5 by the band at 250.
        {"cut at the top", {128, 128, 250, 128, 128, 128}, 168, {133, 133, 255, 133, 133, 133}, 153},
        {"free", {100, 110, 120, 130, 140, 150}, 140, {115, 125, 135, 145, 155, 165}, 140},
        // One band at 0: a step down is cut to nothing and the knob returns.
        {"cut at the bottom", {0, 10, 10, 10, 10, 10}, 0, {0, 10, 10, 10, 10, 10}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t b = 0; b < 6; ++b) {
            tRotary32* k = v.BandFrames[static_cast<size_t>(b)]->BandGainKnob;
            k->SetValue(c.Start[b]);
            k->OnChange(k);
        }
        Settle();
        MoveFader(4, c.Fader);
        for (int32_t b = 0; b < 6; ++b) {
            EXPECT_EQ(v.BandFrames[static_cast<size_t>(b)]->BandGainKnob->Value(), c.End[b]) << b;
            EXPECT_FLOAT_EQ(Par(3, crParGain, static_cast<uint8_t>(b))->OutputValue,
                            v.BandFrames[static_cast<size_t>(b)]->BandGainKnob->CurveValue())
                << b;
        }
        EXPECT_EQ(v.AllGainKnob->Value(), c.Knob);
        EXPECT_EQ(v.AllGainPosition, c.Knob);
    }
}

// The side-chain and listen keys by touch: a key that is on stays on and changes nothing; the
// "All" keys set every band and light only while the bands agree.
TEST_F(CargoRackViews, SideChainAndListenKeysByTouch) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    // Without a side-chain route the external keys are off and disabled.
    EXPECT_FALSE(v.AllExternalSCButton->Enabled());
    EXPECT_FALSE(v.BandFrames[0]->ExternalSCButton->Enabled());
    Par(3, crParSideChainRoute)->SetFromSnapshot(true, std::bit_cast<float>(uint32_t{0x01010000}));
    Settle();
    ASSERT_TRUE(v.AllExternalSCButton->Enabled());
    ASSERT_TRUE(v.BandFrames[2]->ExternalSCButton->Enabled());
    auto ext = [&] {
        std::string e;
        for (int32_t b = 0; b < 6; ++b) e += Par(3, crParExternalSC, static_cast<uint8_t>(b))->OutputValue != 0 ? 'E' : 'i';
        return e;
    };
    auto split = [&] {
        std::string e;
        for (int32_t b = 0; b < 6; ++b) e += Par(3, crParSplitSC, static_cast<uint8_t>(b))->OutputValue != 0 ? 'S' : 'w';
        return e;
    };
    auto on = [](const tPXButton32* b) { return b->Value() != 0; };
    const std::string split0 = split();
    const struct {
        const char* Name;
        tPXButton32* Key;
        std::string Ext;
        bool AllInt, AllExt;
    } cases[] = {
        {"all ext", v.AllExternalSCButton, "EEEEEE", false, true},
        {"all ext again", v.AllExternalSCButton, "EEEEEE", false, true},
        {"band 2 int", v.BandFrames[2]->InternalSCButton, "EEiEEE", false, false},
        {"band 2 int again", v.BandFrames[2]->InternalSCButton, "EEiEEE", false, false},
        {"all int", v.AllInternalSCButton, "iiiiii", true, false},
        {"band 5 ext", v.BandFrames[5]->ExternalSCButton, "iiiiiE", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tap(*c.Key);
        Settle();
        EXPECT_EQ(ext(), c.Ext);
        EXPECT_TRUE(on(c.Key));
        EXPECT_EQ(on(v.AllInternalSCButton), c.AllInt);
        EXPECT_EQ(on(v.AllExternalSCButton), c.AllExt);
        for (int32_t b = 0; b < 6; ++b) {
            const TCargoRackBandFrame& f = *v.BandFrames[static_cast<size_t>(b)];
            EXPECT_NE(on(f.InternalSCButton), on(f.ExternalSCButton)) << b;
        }
        EXPECT_EQ(split(), split0);
    }
    // Split and wide, and the graph's split bands.
    Tap(*v.AllWideSCButton);
    Settle();
    EXPECT_EQ(split(), "wwwwww");
    EXPECT_TRUE(on(v.AllWideSCButton));
    Tap(*v.BandFrames[1]->SplitSCButton);
    Settle();
    EXPECT_EQ(split(), "wSwwww");
    EXPECT_FALSE(on(v.AllWideSCButton));
    EXPECT_FALSE(on(v.AllSplitSCButton));
    EXPECT_TRUE(v.Graph->FilterBands[1].Split);
    EXPECT_FALSE(v.Graph->FilterBands[0].Split);
    // Listen: the side chain or the band, one at a time.
    tController& listen = *Par(3, crParSideChainListen);
    Tap(*v.SCListenButton);
    Settle();
    EXPECT_EQ(listen.OutputValue, 1.0f);
    EXPECT_FALSE(on(v.BandListenButton));
    EXPECT_FALSE(v.Graph->BandListen);
    Tap(*v.SCListenButton);
    Settle();
    EXPECT_EQ(listen.OutputValue, 1.0f);
    EXPECT_TRUE(on(v.SCListenButton));
    Tap(*v.BandListenButton);
    Settle();
    EXPECT_EQ(listen.OutputValue, 0.0f);
    EXPECT_FALSE(on(v.SCListenButton));
    EXPECT_TRUE(v.Graph->BandListen);
    // The route goes: the external keys switch off on screen.
    Par(3, crParSideChainRoute)->SetFromSnapshot(true, 0.0f);
    Settle();
    EXPECT_FALSE(v.BandFrames[5]->ExternalSCButton->Enabled());
    EXPECT_FALSE(on(v.BandFrames[5]->ExternalSCButton));
}

// Every 10 ms the bands' gain-change meters reach the graph; the graph works its curve out again
// only when a level changed.
TEST_F(CargoRackViews, TheMeterTimerMovesTheGraphOnlyOnChange) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    EXPECT_EQ(v.AudioLevelTimer->Interval(), 10u);
    // Raw 219 is no gain change.
    for (tVMeter32* m : v.BandCVMeters) m->SetValue(219);
    const struct {
        int32_t Raw;
        float Level;
    } cases[] = {{219, 0.0f}, {255, 18.0f}, {179, -20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Raw);
        v.BandCVMeters[0]->SetValue(c.Raw);
        v.AudioLevelTimer->Fire();
        EXPECT_FLOAT_EQ(v.Graph->FilterBands[0].AudioControlLevel, c.Level);
        EXPECT_FALSE(v.Graph->RefreshRequired);
    }
    // The lowest band's gain change shows at the bottom of the range.
    EXPECT_LT(v.Graph->TotalCurve->Data[0], -150);
    // Unchanged levels: the curve is not worked out again.
    v.Graph->TotalCurve->Data[0] = 1234;
    v.AudioLevelTimer->Fire();
    EXPECT_EQ(v.Graph->TotalCurve->Data[0], 1234);
    v.BandCVMeters[0]->SetValue(219);
    v.AudioLevelTimer->Fire();
    EXPECT_NEAR(v.Graph->TotalCurve->Data[0], 0, 10);
}

// With the touch-turn option a touched control goes to the touch-turn encoder with its key and
// name, and the bands stay off the faders.
TEST_F(CargoRackViews, WithTheTouchTurnOptionATouchedControlGoesToTheEncoder) {
    auto& v = Show<TCargoRackF6ChannelForm>(Equaliser(4));
    SurfaceCommandState().MouseWheelTouchTurn = true;
    Tap(*v.BandFrames[3]->BandThresholdReadout);
    EXPECT_FALSE(v.FadersAssigned);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), v.BandFrames[3]->BandThresholdFader);
    EXPECT_EQ(v.BandFrames[3]->BandThresholdFader->MarkColour, TColor{255});
    tRotary32* q = dynamic_cast<TCargoRackF6BandFrame&>(*v.BandFrames[1]).BandQKnob;
    Tap(*q);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), q);
    EXPECT_EQ(v.BandFrames[3]->BandThresholdFader->MarkColour, TColor{0xFFFFFF});
    EXPECT_EQ(v.GetAssociatedButton(q->MessageHeader), v.BandFrames[1]->BandBypassButton);
    EXPECT_EQ(v.GetAssociatedButton(v.BandFrames[1]->BandThresholdFader->MessageHeader),
              v.BandFrames[1]->BandSoloButton);
    EXPECT_EQ(v.GetAssociatedButton(v.KneeKnob->MessageHeader), v.AllBypassButton);
    EXPECT_EQ(v.GetAssociatedButton(v.OutputTrimFader->MessageHeader), nullptr);
    EXPECT_EQ(OnFader(4), nullptr);
}

// A point dragged on the graph with the mouse moves the knobs and so the rack's controllers: the
// equaliser's band stops at 20 Hz, the compressor's middle band moves the crossover above it and
// never past the high one.
TEST_F(CargoRackViews, GraphDragsMoveTheControllersWithinTheirLimits) {
    const int32_t e = Equaliser(4);
    auto& f6 = Show<TCargoRackF6ChannelForm>(e);
    tCargoRackF6Graph& g = *f6.Graph;
    const TRect r = g.FilterBands[2].TouchRect;
    const TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    SimulateMouse(g, TMouseAction::Down, mbLeft, p.X, p.Y);
    SimulateMouse(g, TMouseAction::Move, mbLeft, -300, p.Y - 40);
    SimulateMouse(g, TMouseAction::Up, mbLeft, -300, p.Y - 40);
    Settle();
    EXPECT_FLOAT_EQ(Par(e, crParFrequency, 2)->OutputValue, 20.0f);
    EXPECT_GT(Par(e, crParGain, 2)->OutputValue, 3.0f);
    EXPECT_FLOAT_EQ(g.FilterBands[2].CentreFrequency, 20.0f);

    auto& c6 = Show<TCargoRackC6ChannelForm>(3);
    tCargoRackC6Graph& c = *c6.Graph;
    const float high = Par(3, crParFrequency, 3)->OutputValue;
    const TRect b1 = c.FilterBands[1].TouchRect;
    const TPoint q{(b1.Left + b1.Right) / 2, (b1.Top + b1.Bottom) / 2};
    SimulateMouse(c, TMouseAction::Down, mbLeft, q.X, q.Y);
    SimulateMouse(c, TMouseAction::Move, mbLeft, q.X + 20, q.Y);
    SimulateMouse(c, TMouseAction::Move, mbLeft, q.X + 400, q.Y);
    SimulateMouse(c, TMouseAction::Up, mbLeft, q.X + 400, q.Y);
    Settle();
    EXPECT_GT(Par(3, crParFrequency, 2)->OutputValue, 600.0f);
    EXPECT_LE(Par(3, crParFrequency, 2)->OutputValue, high * 1.01f);
    EXPECT_FLOAT_EQ(Par(3, crParFrequency, 3)->OutputValue, high);
    EXPECT_FLOAT_EQ(Par(3, crParFrequency, 1)->OutputValue, 100.0f);
}

// A touch on the name opens its editor; a name typed there names the rack, and the partner of a
// stereo pair with it; the rack's LCDs show the new name. Another channel ends the edit.
TEST_F(CargoRackViews, TheNameEditedNamesBothRacksOfAPair) {
    RecallCargoRack(2, 2, false, 128);
    RecallCargoRack(2, 3, false, 128);
    Done();
    ASSERT_NE(Rack(2).DataRec.GangMember, 0);
    auto& v = Show<TCargoRackC6ChannelForm>(2);
    Tap(*v.AllGainKnob);
    ASSERT_TRUE(v.FadersAssigned);
    Tap(*v.ChannelNameLabel);
    tPXEdit32* editor = v.ChannelNameLabel->Editor;
    ASSERT_NE(editor, nullptr);
    SimulateKey(*editor, VK_END);
    for (int i = 0; i < 40; ++i) SimulateKey(*editor, VK_BACK);
    for (const char ch : std::string("Drums")) SimulateKey(*editor, 0, ch);
    SimulateKey(*editor, VK_RETURN, char(VK_RETURN));
    Settle();
    Application().ProcessMessages();
    EXPECT_EQ(v.ChannelNameLabel->Editor, nullptr);
    EXPECT_EQ(Rack(2).DataRec.Title.str(), "Drums");
    EXPECT_EQ(Rack(3).DataRec.Title.str(), "Drums");
    EXPECT_EQ(Master().GetChannelLCD(4)->GetText(0), std::to_string(Rack(2).DataRec.nLogicalChannel) + ". Drums");

    Tap(*v.ChannelNameLabel);
    ASSERT_NE(v.ChannelNameLabel->Editor, nullptr);
    v.SetChannel(&Rack(5));
    EXPECT_EQ(v.ChannelNameLabel->Editor, nullptr);
    EXPECT_EQ(Rack(2).DataRec.Title.str(), "Drums");
}

// The side-chain source key opens the routing pop-up on the rack's side-chain route, at the
// key's left and the view's bottom; a second touch closes it.
TEST_F(CargoRackViews, TheSourceRouteKeyTogglesTheRoutingPopUp) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    Tap(*v.SCRouteButton);
    ASSERT_NE(v.RoutingForm, nullptr);
    EXPECT_EQ(v.RoutingController, Par(3, crParSideChainRoute));
    EXPECT_EQ(ChannelRoutingCalls().RoutingFormRouteController(*v.RoutingForm), Par(3, crParSideChainRoute));
    EXPECT_EQ(v.SCRouteButton->Value(), 1);
    EXPECT_EQ(v.RoutingForm->Left(), v.Left() + v.SCRouteButton->Left() - v.RoutingForm->Width() - 6);
    EXPECT_EQ(v.RoutingForm->Top(), std::max(0, v.Height() - v.RoutingForm->Height()));
    Tap(*v.SCRouteButton);
    EXPECT_EQ(v.RoutingForm, nullptr);
    EXPECT_EQ(v.SCRouteButton->Value(), 0);
}

// The screen's presets list open on a rack follows the view to the next rack.
TEST_F(CargoRackViews, ThePresetsListFollowsTheRack) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    ExpandedFormCalls().OpenPresetsForm(&v, 0, Rack(3), mtCargoRackModule, false, 500, nullptr);
    Done();
    ASSERT_TRUE(ExpandedFormCalls().PresetsFormOpen(0));
    ASSERT_EQ(ExpandedFormCalls().PresetsFormChannel(0), &Rack(3));
    v.SetChannel(&Rack(6));
    Done();
    EXPECT_EQ(ExpandedFormCalls().PresetsFormChannel(0), &Rack(6));
    ExpandedFormCalls().ClosePresetsForm(0);
    Done();
}

// The compressor's crossovers stay in order when the surface fader drives one past another.
TEST_F(CargoRackViews, TheCrossoversStayInOrder) {
    auto& v = Show<TCargoRackC6ChannelForm>(3);
    Tap(*v.CrossoverLowKnob);
    ASSERT_EQ(v.AssignedRow, 2);
    ASSERT_EQ(OnFader(6), v.CrossoverLowKnob);
    MoveFader(6, 255);
    EXPECT_FLOAT_EQ(Par(3, crParFrequency, 1)->OutputValue, 250.0f);
    // The middle one driven below the low one, then above the high one.
    MoveFader(7, 0);
    EXPECT_NEAR(v.CrossoverMidKnob->CurveValue(), v.CrossoverLowKnob->CurveValue(), 2.5f);
    EXPECT_NEAR(Par(3, crParFrequency, 2)->OutputValue, 250.0f, 5.0f);
    EXPECT_NEAR(v.Graph->CrossoverFrequencies[1], 250.0f, 5.0f);
    const float high = Par(3, crParFrequency, 3)->OutputValue;
    MoveFader(7, 255);
    EXPECT_NEAR(v.CrossoverMidKnob->CurveValue(), v.CrossoverHighKnob->CurveValue(), high * 0.01f);
    EXPECT_NEAR(Par(3, crParFrequency, 2)->OutputValue, high, high * 0.02f);
    EXPECT_FLOAT_EQ(Par(3, crParFrequency, 3)->OutputValue, high);
}

// The equaliser's outer bands as shelves: the Q knob's range follows the type, and the display
// switches are kept for the next view.
TEST_F(CargoRackViews, TheEqualisersShelvesAndDisplaySwitches) {
    const int32_t n = Equaliser(4);
    auto& v = Show<TCargoRackF6ChannelForm>(n);
    auto q = [&](int32_t Band) { return dynamic_cast<TCargoRackF6BandFrame&>(*v.BandFrames[static_cast<size_t>(Band)]).BandQKnob; };
    EXPECT_FLOAT_EQ(q(0)->CurveMin(), 0.35f);
    // The outer bands' types as their keys set them (the keys are hidden as designed).
    v.UpdateQknobRange(0, 3);
    v.Graph->SetBandType(0, 3);
    EXPECT_FLOAT_EQ(q(0)->CurveMin(), 0.3f);
    EXPECT_FLOAT_EQ(q(0)->CurveMax(), 0.85f);
    EXPECT_FLOAT_EQ(v.Graph->SideChainFilters[0].EQCurve->EQCoeffs[0][2], 10.0f);
    v.UpdateQknobRange(5, 4);
    EXPECT_FLOAT_EQ(q(5)->CurveMax(), 0.85f);
    v.UpdateQknobRange(0, 1);
    EXPECT_FLOAT_EQ(q(0)->CurveMin(), 0.35f);
    EXPECT_FLOAT_EQ(q(0)->CurveMax(), 60.0f);
    // Only the outer bands and the bell and shelf types change the range.
    v.UpdateQknobRange(2, 3);
    v.UpdateQknobRange(0, 2);
    EXPECT_FLOAT_EQ(q(2)->CurveMax(), 60.0f);
    EXPECT_FLOAT_EQ(q(0)->CurveMax(), 60.0f);

    CargoRackDisplayOptions() = 0;
    Tap(*v.ShowBandGainsButton);
    EXPECT_FALSE(v.Graph->DrawBandGain_user);
    EXPECT_EQ(CargoRackDisplayOptions(), 1);
    Tap(*v.ShowRangeButton);
    EXPECT_EQ(CargoRackDisplayOptions(), 5);
    auto& next = Show<TCargoRackF6ChannelForm>(n);
    EXPECT_FALSE(next.Graph->DrawBandGain_user);
    EXPECT_FALSE(next.Graph->DrawRange_user);
    EXPECT_TRUE(next.Graph->DrawSideChains_user);
    EXPECT_EQ(next.ShowBandGainsButton->Value(), 0);
    EXPECT_EQ(next.ShowSideChainsButton->Value(), 1);
}

// Showing a rack changes none of its values, though every knob's value event hands a value that
// differs from its controller's back to it (as the touch-turn encoder's turns need).
TEST_F(CargoRackViews, ShowingARackLeavesItsValuesAsTheyWere) {
    const int32_t n = Equaliser(4);
    Par(n, crParGain, 1)->SetFromSnapshot(true, 1.234f);
    Par(n, crParFrequency, 3)->SetFromSnapshot(true, 1234.5f);
    Settle();
    auto& v = Show<TCargoRackF6ChannelForm>(n);
    Par(n, crParGain, 2)->SetFromSnapshot(true, -2.345f);
    Settle();
    EXPECT_FLOAT_EQ(Par(n, crParGain, 1)->OutputValue, 1.234f);
    EXPECT_FLOAT_EQ(Par(n, crParFrequency, 3)->OutputValue, 1234.5f);
    EXPECT_FLOAT_EQ(Par(n, crParGain, 2)->OutputValue, -2.345f);
    // A knob the encoder turned takes its controller along.
    SurfaceCommandState().MouseWheelTouchTurn = true;
    tRotary32* gain = v.BandFrames[2]->BandGainKnob;
    gain->SetValue(gain->Value() + 10);
    Settle();
    EXPECT_FLOAT_EQ(Par(n, crParGain, 2)->OutputValue, gain->CurveValue());
}

// ---- The insert-rack window ----

class CargoRackWindow : public CargoRackViews {
protected:
    void TearDown() override {
        if (TCargoRackForm* f = CargoRackHostForm()) f->Close();
        Done();
        CargoRackViews::TearDown();
    }
    static TCargoRackForm* Open(uint16_t Opener, int32_t RackNumber) {
        CommandList().Execute(CargoRackTypeCommandSection, CargoRackDisplaySubID, Opener, RackNumber + 1, false);
        Done();
        return Loose(CargoRackHostForm());
    }
};

// A strip's route to a rack opens the window on that rack; 0 closes it only for the strip
// that opened it.
TEST_F(CargoRackWindow, TheStripsRouteOpensTheWindowOnItsRack) {
    EXPECT_EQ(CargoRackHostForm(), nullptr);
    EXPECT_FALSE(CargoRackFadersAssigned());
    SwitchTo(0, 1);
    Settle();
    TChannelForm* strip = StripFormOn(1, 1);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->Channel, nullptr);
    const uint16_t opener = strip->Channel->DataRec.ID;
    // Port 24 (the insert racks), rack channel 3 in the second byte.
    strip->Display_GEQ_FX_Waves(0, uint32_t{24} << 24 | uint32_t{3} << 16, 1);
    Done();
    TCargoRackForm* w = Loose(CargoRackHostForm());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OpenedBy, opener);
    ASSERT_NE(w->RackForm, nullptr);
    EXPECT_NE(dynamic_cast<TCargoRackC6ChannelForm*>(w->RackForm), nullptr);
    EXPECT_EQ(w->RackForm->Channel, &Rack(3));
    EXPECT_EQ(w->RackForm->Left(), TCargoRackForm::RackListWidth + 2);
    EXPECT_EQ(w->RackForm->Top(), w->TitleBevel->Top() + w->TitleBevel->Height());
    EXPECT_EQ(w->TypeNameLabel->Caption(), "Brodek 6");
    EXPECT_EQ(w->RackList->SelectIndex, 3);
    ASSERT_EQ(w->RackList->SelectList.size(), 8u);
    EXPECT_EQ(w->RackList->SelectList[3].Text,
              std::to_string(Rack(3).DataRec.nLogicalChannel) + ". " + Rack(3).DataRec.Title.str());
    EXPECT_EQ(w->DestructiveButton->Value() + w->Solo1Button->Value() + w->Solo2Button->Value(), 1);

    // Another strip's 0 leaves it; the opener's 0 closes it.
    CommandList().Execute(CargoRackTypeCommandSection, CargoRackDisplaySubID, opener + 1, 0, false);
    Done();
    EXPECT_EQ(CargoRackHostForm(), w);
    strip->Display_GEQ_FX_Waves(0, uint32_t{24} << 24 | uint32_t{3} << 16, 0);
    Done();
    EXPECT_EQ(CargoRackHostForm(), nullptr);
}

// A touched rack in the list shows its view, of its own type; a renamed rack renames its list
// button; the listen destination shows on its keys.
TEST_F(CargoRackWindow, TheListPicksTheRackAndFollowsItsName) {
    Equaliser(5);
    TCargoRackForm* w = Open(0x0100, 2);
    ASSERT_NE(w, nullptr);
    const std::string number = std::to_string(Rack(5).DataRec.nLogicalChannel) + ". ";
    tPXButton32* five = nullptr;
    for (tPXButton32* b : w->RackList->SelectButtons)
        if (b && b->Visible() && b->Caption() == number + Rack(5).DataRec.Title.str()) five = b;
    ASSERT_NE(five, nullptr);
    Tap(*five);
    ASSERT_NE(w->RackForm, nullptr);
    EXPECT_NE(dynamic_cast<TCargoRackF6ChannelForm*>(w->RackForm), nullptr);
    EXPECT_EQ(w->RackForm->Channel, &Rack(5));
    EXPECT_EQ(w->TypeNameLabel->Caption(), "Tovu 6");
    EXPECT_EQ(w->RackList->SelectIndex, 5);

    SetChannelName(Rack(5), "Vox comp");
    Settle();
    EXPECT_EQ(w->RackList->SelectList[5].Text, number + "Vox comp");
    const struct {
        float Value;
        int32_t Destructive, Solo1, Solo2;
    } cases[] = {{2, 0, 0, 1}, {3, 0, 1, 1}, {0, 1, 0, 0}, {1, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        Par(5, 25)->SetFromSnapshot(true, c.Value);
        Settle();
        EXPECT_EQ(w->DestructiveButton->Value(), c.Destructive);
        EXPECT_EQ(w->Solo1Button->Value(), c.Solo1);
        EXPECT_EQ(w->Solo2Button->Value(), c.Solo2);
    }
}

// The channel the rack is inserted on names the send label and the rack's list button.
TEST_F(CargoRackWindow, TheInsertedOnChannelNamesTheLabels) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->SendChannelLabel->Caption(), "");
    tChannel& input = *Console()->FindChannelID(0x0100);
    Par(3, 0)->SetFromSnapshot(true, std::bit_cast<float>(uint32_t{0x01000001}));
    Settle();
    EXPECT_EQ(w->SendChannelLabel->Caption(), input.DataRec.Title.str());
    const std::string caption = w->SendChannelCaptionLabel->Caption();
    EXPECT_EQ(caption.substr(caption.size() - 5), "ins A");
    EXPECT_NE(caption.find(std::string(" ").append(std::to_string(input.DataRec.nLogicalChannel)).append(" ")), std::string::npos);
    EXPECT_EQ(w->RackList->SelectList[3].Text, std::to_string(Rack(3).DataRec.nLogicalChannel) + ". " +
                                                   Rack(3).DataRec.Title.str() + " - " + input.DataRec.Title.str());
    Par(3, 0)->SetFromSnapshot(true, 0.0f);
    Settle();
    EXPECT_EQ(w->SendChannelLabel->Caption(), "");
    EXPECT_EQ(w->SendChannelCaptionLabel->Caption(), "");
}

// A rack type change of the shown rack (a preset's, or one from the peer console) swaps the view
// for the new type's and puts the same row back on the faders.
TEST_F(CargoRackWindow, ATypeChangeSwapsTheViewAndKeepsTheFaders) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    Tap(*w->RackForm->BandFrames[0]->BandRangeKnob);
    ASSERT_TRUE(w->RackForm->FadersAssigned);
    ASSERT_EQ(w->RackForm->AssignedRow, 4);
    EXPECT_TRUE(CargoRackFadersAssigned());
    CommandList().Execute(CargoRackTypeCommandSection, 2, 3, 1, false);
    Done();
    ASSERT_EQ(Rack(3).CargoRackType(), 1);
    auto* f6 = dynamic_cast<TCargoRackF6ChannelForm*>(w->RackForm);
    ASSERT_NE(f6, nullptr);
    EXPECT_EQ(f6->Channel, &Rack(3));
    EXPECT_EQ(w->TypeNameLabel->Caption(), "Tovu 6");
    EXPECT_TRUE(f6->FadersAssigned);
    EXPECT_EQ(f6->AssignedRow, 4);
    EXPECT_EQ(OnFader(5), f6->BandFrames[0]->BandRangeKnob);
    EXPECT_EQ(Master().GetChannelLCD(2)->GetText(17), "CARGO RACK Tovu 6");
    // Another rack's change leaves the view.
    CommandList().Execute(CargoRackTypeCommandSection, 2, 6, 1, false);
    Done();
    EXPECT_EQ(w->RackForm, f6);
}

// A bank switch of the surface, the master faders form's bank switch and a refresh of the fader
// assignment each take the faders back; meanwhile no current bank is marked and no strip LCD
// shows a safe mark.
TEST_F(CargoRackWindow, TheSurfacesTakeTheFadersBack) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    TCargoRackChannelForm& v = *w->RackForm;
    Tap(*v.AllGainKnob);
    ASSERT_TRUE(v.FadersAssigned);
    EXPECT_TRUE(FaderHolderCalls().RackBandsOnFaders());
    Surface0->SwitchSurfaceBank(0, 2);
    Done();
    EXPECT_FALSE(v.FadersAssigned);
    EXPECT_FALSE(CargoRackFadersAssigned());
    for (int32_t s = 4; s <= 11; ++s) EXPECT_EQ(OnFader(s), nullptr) << s;

    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[0] = 0x0100;
    *tFaderBanks::Slot(0, 0, 1) = static_cast<int16_t>(bank->Key);
    TOwned<TMasterFadersForm> masters = MakeOwned<TMasterFadersForm>(nullptr);
    ASSERT_EQ(MasterFadersForm(), masters.get());
    Tap(*v.AllGainKnob);
    ASSERT_TRUE(v.FadersAssigned);
    masters->DrawCurrentBankLCD(0);
    EXPECT_EQ(masters->MarkedBankNumbers[1], 0);
    masters->SwitchMasterFadersBank(0, 1);
    Done();
    EXPECT_FALSE(v.FadersAssigned);
    const TChannelForm* strip = masters->StripForm(0, 1);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(Master().GetFader(0)->Bound<TControl>(), strip->MainFaderFrame->Fader);

    // The refresh of every surface's faders goes through the master faders form for surface 0.
    Tap(*v.BandFrames[2]->BandThresholdFader);
    ASSERT_TRUE(v.FadersAssigned);
    RefreshFaderAssignment();
    Done();
    EXPECT_FALSE(v.FadersAssigned);
    EXPECT_EQ(Master().GetFader(0)->Bound<TControl>(), strip->MainFaderFrame->Fader);
}

// The safe mark of a channel LCD mirror is left out while the rack's bands hold the faders.
TEST_F(CargoRackWindow, NoSafeMarkWhileTheRackHoldsTheFaders) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    auto* mirror = CreateForm<TChannelLCDForm>(nullptr);
    mirror->SetBounds(200, 200, 96, 96);
    mirror->Show();
    tScreenLCD lcd(0, 1);
    lcd.SetUIButton(mirror);
    auto picture = [&](const std::string& Safe) {
        lcd.SendText(4, 0, Safe);
        mirror->UpdateImage();
        return TBitmap32(*mirror->LCDBitmap);
    };
    const TBitmap32 plain = picture("");
    EXPECT_GT(testsupport::DifferingPixels(picture("!"), plain), 0);
    Tap(*w->RackForm->AllGainKnob);
    ASSERT_TRUE(w->RackForm->FadersAssigned);
    EXPECT_EQ(testsupport::DifferingPixels(picture("!"), plain), 0);
    lcd.SetUIButton(nullptr);
    mirror->Free();
}

// The console's forms closing closes the window, its bands off the faders first.
TEST_F(CargoRackWindow, TheConsolesFormsClosingClosesTheWindow) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    Tap(*w->RackForm->AllGainKnob);
    ASSERT_TRUE(CargoRackFadersAssigned());
    SessionFormCalls().CloseConsoleForms(false);
    Done();
    EXPECT_EQ(CargoRackHostForm(), nullptr);
    EXPECT_FALSE(CargoRackFadersAssigned());
    EXPECT_EQ(OnFader(4), nullptr);
}

// The racks of a session replaced under the open window take its view and their tallies along;
// the window shows the new session's racks.
TEST_F(CargoRackWindow, AReplacedSessionTakesTheViewAndItsTalliesAlong) {
    TCargoRackForm* w = Open(0x0100, 3);
    ASSERT_NE(w, nullptr);
    Tap(*w->RackForm->AllGainKnob);
    MakeForm().LoadSession(WriteSession("show.ses", SessionType, SessionRecord));
    Done();
    Application().ProcessMessages();
    ASSERT_EQ(CargoRackHostForm(), w);
    EXPECT_EQ(w->RackForm, nullptr);
    EXPECT_FALSE(CargoRackFadersAssigned());
    if (!Console()->FindGroup(ctCargoRack)) Console()->AddCargoRack(8);
    w->ShowRackChannelForm(&Rack(2));
    Done();
    ASSERT_NE(w->RackForm, nullptr);
    EXPECT_EQ(w->RackForm->Channel, &Rack(2));
}

// A rack type change sent by the peer console reaches this one's open window.
class CargoRackWindowNet : public CargoRackWindow {
protected:
    void SetUp() override {
        CargoRackWindow::SetUp();
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    testsupport::tNetConsoles Net;
};

// 445/1 done on a mirrored console with the send flag runs on the other one; that one passes
// nothing back.
TEST_F(CargoRackWindowNet, TheDisplayCommandReachesTheMirroredConsole) {
    Net.A.NetMirrored = true;
    Net.A.MirroringMode = 2;
    Net.On(Net.A, [] {
        CommandList().Execute(CargoRackTypeCommandSection, CargoRackDisplaySubID, 0x0100, 5, true);
        // Both consoles share this process: A forgets its own window (nothing drained in
        // between, so that B's run comes after).
        if (TCargoRackForm* f = CargoRackHostForm()) f->Close();
    });
    EXPECT_TRUE(testsupport::tNetConsoles::Wait([&] {
        Done();
        return CargoRackHostForm() != nullptr;
    }));
    ASSERT_NE(CargoRackHostForm(), nullptr);
    ASSERT_NE(CargoRackHostForm()->RackForm, nullptr);
    EXPECT_EQ(CargoRackHostForm()->RackForm->Channel, &Rack(4));
    EXPECT_EQ(CargoRackHostForm()->OpenedBy, 0x0100);
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

TEST_F(CargoRackWindowNet, APeersTypeChangeSwapsTheView) {
    TCargoRackForm* w = Open(0x0100, 2);
    ASSERT_NE(w, nullptr);
    Net.On(Net.A, [] { LinkCalls().NetBroadcastCommand(CargoRackTypeCommandSection, 2, 2, 1); });
    EXPECT_TRUE(testsupport::tNetConsoles::Wait([&] {
        Done();
        return Rack(2).CargoRackType() == 1;
    }));
    Done();
    EXPECT_NE(dynamic_cast<TCargoRackF6ChannelForm*>(w->RackForm), nullptr);
    EXPECT_EQ(w->TypeNameLabel->Caption(), "Tovu 6");
}

} // namespace

} // namespace zx::test_CargoRackFormTest