// The input strip's handlers, on the strip the surface layer makes for a loaded session, wired as
// the program is: each key, knob and slider driven by a real touch or mouse click sends what it
// should to its controller (or opens the routing instead); the tallies, labels and meters follow
// the model; the talk key's hold; polarity's states; analog gain or trim by the routed socket; and
// the assigned strip's dynamics reaching the surface emulator.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SharedState.h"
#include "foundation/Upward.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/InputStripSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_InputStripHandlersTest {

namespace {

using namespace zx::stripformstest;

// The feeds panel the strip asks for, a plain form, with the route view it was opened on.
struct tFeedsPanels : tExpandedFormCalls {
    tUpwardOverride<tExpandedFormCalls> Registered{this};
    std::vector<int32_t> Views;
    TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent* Owner) override {
        if (Kind != tExpandedPanel::ChannelFeeds) return nullptr;
        auto* f = CreateForm<TChannelForm>(Owner);
        f->SetBounds(0, 0, 300, 200);
        return f;
    }
    void PanelOpened(TTouchForm&, tExpandedPanel, TChannelForm&, int32_t Value) override { Views.push_back(Value); }
};

class InputStripHandlers : public StripForms {
protected:
    InputStripHandlers() {
        // Two mono inputs, a stereo and a 5.1 one; four mono and two stereo auxes.
        SessionRecord = treetest::SmallRec({2, 1, 0, 0, 0, 1}, {4, 2});
    }
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        Form = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        ASSERT_NE(Form, nullptr);
        Mono = Form->Channel;
        ASSERT_NE(Mono, nullptr);
        ASSERT_EQ(Mono->DataRec.StereoMode, 1);
    }
    void TearDown() override {
        Shared().ConsoleTickCounter = 0;
        ConsoleMapGlobals().BroadcastFlag = false;
        StripForms::TearDown();
    }
    void Deliver(TControl& Target, tInput How) { DeliverToStrip(*Form, Target, How); }
    tController* Controller(uint8_t Module, uint8_t Band, uint8_t Parameter, tChannel* Of = nullptr) {
        tController* k = (Of ? Of : Mono)->FindController(Module, Band, Parameter);
        EXPECT_NE(k, nullptr) << int(Module) << "/" << int(Band) << "/" << int(Parameter);
        return k;
    }
    static tChannel* ChannelOf(uint8_t Kind, uint8_t StereoMode) {
        for (uint16_t n = 0; n < 256; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(Kind << 8 | n));
                c && c->DataRec.StereoMode == StereoMode)
                return c;
        return nullptr;
    }
    tIndicator32* Row(int32_t Index, tAuxSendSlot Slot) {
        return dynamic_cast<tIndicator32*>(Form->Sends.at(static_cast<size_t>(Index)).SendComponents[Slot]);
    }
    // A route word whose socket is on the console's own input port.
    static float RouteTo(uint16_t Socket) { return std::bit_cast<float>(uint32_t{Socket} << 16); }
    // The main and the alternative input are routed alike.
    void Route(float Value) {
        for (uint8_t band : {1, 0})
            if (tController* k = Controller(mtInput, band, 0)) k->SetOutputValue(true, true, Value);
        Settle();
    }
    TInputChannelForm* Form = nullptr;
    tChannel* Mono = nullptr;
};

constexpr uint16_t AnalogLocalSocket = LocalInputPort << 8 | 1, DigitalLocalSocket = LocalInputPort << 8 | 5;

// Every key, knob and slider of the strip, driven as a finger or the mouse drives it: the
// controller it changes and what it becomes; an insert or the direct output without a route stays
// off and opens the feeds panel on its view instead; the gang key only shows the gang.
TEST_F(InputStripHandlers, EachKeyKnobAndSliderSendsItsChange) {
    Form->AllowButtonTouch = true;
    Form->AllowFaderTouch = true;
    // The input has a source routed.
    Route(RouteTo(DigitalLocalSocket));
    tFeedsPanels feeds;
    // Where the strip shows the direct output's key.
    Form->BussRoutingFrame->DirectButton->SetVisible(true);
    ASSERT_TRUE(Form->InputFrame->AltInputButton->Enabled());
    // The broadcast extension shows the talk-to-direct section (over the last send row).
    auto broadcast = [&] {
        ConsoleMapGlobals().BroadcastFlag = true;
        Form->CheckPannerType();
        ASSERT_TRUE(Form->TalkDirectFrame->Visible());
    };

    enum tBecomes { Set, Toggles, Moves };
    struct tRow {
        const char* Widget;
        std::function<tIndicator32*()> Control;
        tInput Input;
        uint8_t Module, Band, Parameter;
        tBecomes Becomes;
        float Value;              // for Set
        int32_t FeedsView = -1;   // the feeds panel opened on this view instead
        std::function<void()> Before = {};
    };
    TInputChannelForm& f = *Form;
    const tRow rows[] = {
        {"InputFrame.PhaseButton", [&] { return f.InputFrame->PhaseButton; }, tInput::Tap, mtInput, 0, 2, Set, 1},
        {"InputFrame.BigInputTrim", [&] { return f.InputFrame->BigInputTrim; }, tInput::TurnUp, mtInput, 0, 1, Moves, 0},
        {"InputFrame.AltInputButton", [&] { return f.InputFrame->AltInputButton; }, tInput::Tap, mtInput, 0, 14, Set, 1},
        {"FiltersFrame.HiFilterButton", [&] { return f.FiltersFrame->HiFilterButton; }, tInput::Tap, mtInputFilters, 0,
         3, Toggles, 0},
        {"FiltersFrame.LoFilterFreq", [&] { return f.FiltersFrame->LoFilterFreq; }, tInput::TurnUp, mtInputFilters, 1, 5,
         Moves, 0},
        {"InsertAFrame.InsertButton", [&] { return f.InsertAFrame->InsertButton; }, tInput::Tap, mtInsert, 0, 2, Set, 0,
         1},
        {"InsertBFrame.InsertButton", [&] { return f.InsertBFrame->InsertButton; }, tInput::Tap, mtInsert, 1, 2, Set, 0,
         2},
        {"EQFrame.EQOnButton", [&] { return f.EQFrame->EQOnButton; }, tInput::Tap, mtEQ, 0, 2, Toggles, 0},
        {"CompressorFrame.CompOnButton", [&] { return f.CompressorFrame->CompOnButton; }, tInput::Tap, mtDynamics, 0, 2,
         Toggles, 0},
        {"CompressorFrame.CompGain", [&] { return f.CompressorFrame->CompGain; }, tInput::TurnUp, mtDynamics, 0, 56,
         Moves, 0},
        {"GateFrame.GateOnButton", [&] { return f.GateFrame->GateOnButton; }, tInput::Tap, mtDynamics, 3, 2, Toggles, 0},
        {"GateFrame.GateThreshold", [&] { return f.GateFrame->GateThreshold; }, tInput::TurnUp, mtDynamics, 3, 14,
         Moves, 0},
        {"AuxSendsFrame row 2 AuxOnButton", [&] { return Row(1, asOnButton); }, tInput::Click, mtAuxSend, 1, 2, Toggles,
         0},
        {"AuxSendsFrame row 2 AuxPrePostButton", [&] { return Row(1, asPrePost); }, tInput::Click, mtAuxSend, 1, 4, Set,
         1},
        {"AuxSendsFrame row 5 AuxSendPan", [&] { return Row(4, asPan); }, tInput::MouseSlideRight, mtAuxSend, 4, 3, Moves,
         0},
        {"BussRoutingFrame.Panner", [&] { return f.BussRoutingFrame->Panner; }, tInput::SlideRight, mtPanner, 0, 35,
         Moves, 0},
        {"BussRoutingFrame.MuteButton", [&] { return f.BussRoutingFrame->MuteButton; }, tInput::Tap, mtFader, 0, 34, Set,
         1},
        {"BussRoutingFrame.KillButton", [&] { return f.BussRoutingFrame->KillButton; }, tInput::Tap, mtFader, 0, 2, Set,
         1},
        {"BussRoutingFrame.SafeButton", [&] { return f.BussRoutingFrame->SafeButton; }, tInput::Tap, mtFader, 0, 240,
         Set, 1},
        {"BussRoutingFrame.DirectButton", [&] { return f.BussRoutingFrame->DirectButton; }, tInput::Tap,
         mtOutputRouting, 0, 61, Set, 0, 0},
        {"BussRoutingFrame.GangButton", [&] { return f.BussRoutingFrame->GangButton; }, tInput::Tap, mtFader, 0, 5, Set,
         0},
        {"FaderMuteFrame.MuteButton1", [&] { return f.FaderMuteFrame->MuteButton1; }, tInput::Tap, mtFader, 0, 34,
         Toggles, 0},
        {"FaderMuteFrame.Fader", [&] { return f.FaderMuteFrame->Fader; }, tInput::TurnUp, mtFader, 0, 33, Moves, 0},
        {"TalkDirectFrame.TalkToDirectButton", [&] { return f.TalkDirectFrame->TalkToDirectButton; }, tInput::Tap,
         mtFader, 0, 31, Set, 1, -1, broadcast},
        {"TalkDirectFrame.TalkDirectGain", [&] { return f.TalkDirectFrame->TalkDirectGain; }, tInput::TurnUp, mtFader, 0,
         32, Moves, 0},
    };
    for (const tRow& r : rows) {
        SCOPED_TRACE(r.Widget);
        if (r.Before) r.Before();
        tIndicator32* c = r.Control();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->Visible());
        tController* key = Controller(r.Module, r.Band, r.Parameter);
        ASSERT_NE(key, nullptr);
        tController& k = *key;
        const float before = k.NextValue;
        tChannelFormScreen& screen = ChannelFormGlobals().Screens[Form->nWS];
        ASSERT_EQ(screen.FeedsForm, nullptr);
        Deliver(*c, r.Input);
        switch (r.Becomes) {
        case Set: EXPECT_FLOAT_EQ(k.NextValue, r.Value); break;
        case Toggles: EXPECT_FLOAT_EQ(k.NextValue, before == 0 ? 1.0f : 0.0f); break;
        case Moves: EXPECT_NE(k.NextValue, before); break;
        }
        if (r.FeedsView >= 0) {
            // The key stays off; the routing is asked for instead.
            EXPECT_EQ(c->Value(), 0);
            ASSERT_NE(screen.FeedsForm, nullptr);
            EXPECT_EQ(screen.FeedsRouteView, r.FeedsView);
            ASSERT_FALSE(feeds.Views.empty());
            EXPECT_EQ(feeds.Views.back(), r.FeedsView);
            Form->DisplayFeedsForm(r.FeedsView);
            Settle();
        }
        EXPECT_EQ(screen.FeedsForm, nullptr);
    }
    // The gang key went back to the channel's (no) gang; the phase key shows the phase; the on
    // key of the row shows the send on.
    EXPECT_EQ(f.BussRoutingFrame->GangButton->Value(), 0);
    EXPECT_EQ(f.InputFrame->PhaseButton->Value(), 1);
    EXPECT_EQ(Row(1, asOnButton)->Value(), static_cast<int32_t>(Controller(mtAuxSend, 1, 2)->NextValue));
}

// What the model changes reaches the strip's tallies, labels and meters through their handlers.
TEST_F(InputStripHandlers, TalliesLabelsAndMetersFollowTheModel) {
    TInputChannelForm& f = *Form;
    auto set = [&](uint8_t Module, uint8_t Band, uint8_t Parameter, float Value, tChannel* Of = nullptr) {
        tController* k = Controller(Module, Band, Parameter, Of);
        ASSERT_NE(k, nullptr);
        k->SetFromSnapshot(true, Value);
        Settle();
    };
    tChannel* aux2 = Console()->FindChannelID(ctAuxOutputs << 8 | 1);
    ASSERT_NE(aux2, nullptr);
    auto labelColour = [&](int32_t Index) { return Row(Index, asLabel)->Font().Color(); };
    const TColor design = f.AuxSendsFrame->LabelColour;
    const int32_t savedAudio = Mono->nAudioChannel;
    struct tRow {
        const char* Change;
        std::function<void()> Do;
        std::function<void()> Check;
    } const rows[] = {
        // The on key's glyph: on + 2 x node solo.
        {"node solo of row 2", [&] { set(mtAuxSend, 1, 10, 1); },
         [&] { EXPECT_EQ(Row(1, asOnButton)->Value(), 2 + static_cast<int32_t>(Controller(mtAuxSend, 1, 2)->NextValue)); }},
        {"send of row 2 on with node solo", [&] { set(mtAuxSend, 1, 2, 1); },
         [&] { EXPECT_EQ(Row(1, asOnButton)->Value(), 3); }},
        {"node solo of row 2 off", [&] { set(mtAuxSend, 1, 10, 0); }, [&] { EXPECT_EQ(Row(1, asOnButton)->Value(), 1); }},
        // Safes colour the send names.
        {"aux safe on", [&] { set(mtFader, 0, 242, 1); },
         [&] {
             for (int32_t i = 0; i < static_cast<int32_t>(f.Sends.size()); ++i) EXPECT_EQ(labelColour(i), SafeLabelColour);
         }},
        {"aux safe off", [&] { set(mtFader, 0, 242, 0); },
         [&] {
             for (int32_t i = 0; i < static_cast<int32_t>(f.Sends.size()); ++i) EXPECT_EQ(labelColour(i), design);
         }},
        {"aux 2 mix safe on", [&] { set(mtFader, 0, 242, 1, aux2); },
         [&] {
             EXPECT_EQ(labelColour(1), SafeLabelColour);
             EXPECT_EQ(labelColour(0), design);
         }},
        {"aux 2 mix safe off", [&] { set(mtFader, 0, 242, 0, aux2); }, [&] { EXPECT_EQ(labelColour(1), design); }},
        // Pan link marks the send's pan.
        {"pan link of row 5 on", [&] { set(mtAuxSend, 4, 5, 1); },
         [&] { EXPECT_EQ(dynamic_cast<tHSlider32*>(Row(4, asPan))->MarkColour, TColor(255)); }},
        {"pan link of row 5 off", [&] { set(mtAuxSend, 4, 5, 0); },
         [&] { EXPECT_EQ(dynamic_cast<tHSlider32*>(Row(4, asPan))->MarkColour, TColor(16777215)); }},
        // The nodal lamp's fourth glyph for an engine channel from 256 on.
        {"nodal processing, channel 255", [&] {
             Mono->nAudioChannel = 255;
             set(mtAuxSend, 1, 8, 2);
         }, [&] { EXPECT_EQ(Row(1, asNodalIndicator)->Value(), 2); }},
        {"nodal processing, channel 256", [&] {
             set(mtAuxSend, 1, 8, 0);
             Mono->nAudioChannel = 256;
             set(mtAuxSend, 1, 8, 2);
         }, [&] { EXPECT_EQ(Row(1, asNodalIndicator)->Value(), 3); }},
        // The gate's key label by the key input and the gate's mode.
        {"key input on", [&] { set(mtDynamics, 0, 55, 1); }, [&] { EXPECT_EQ(f.GateFrame->ExtKeyLabel->Caption(), "ext"); }},
        {"gate as side-chain compressor", [&] { set(mtDynamics, 3, 11, 2); },
         [&] { EXPECT_EQ(f.GateFrame->ExtKeyLabel->Caption(), "s/c"); }},
        {"key input off", [&] { set(mtDynamics, 0, 55, 0); }, [&] { EXPECT_EQ(f.GateFrame->ExtKeyLabel->Caption(), ""); }},
        // The fader frame's input meter asks the strip LCD's meters to be drawn.
        {"input meter", [&] {
             f.MeterValueChanged = false;
             set(mtInput, 0, 48, 0.5f);
             tVMeter32& m = *f.FaderMuteFrame->InputMeter;
             m.SetValue(m.Value() == 200 ? 100 : 200);
         }, [&] { EXPECT_TRUE(f.MeterValueChanged); }},
    };
    for (const tRow& r : rows) {
        SCOPED_TRACE(r.Change);
        r.Do();
        r.Check();
    }
    Mono->nAudioChannel = savedAudio;
}

// The filter readouts show their frequency with its unit; the fader total shows its value.
TEST_F(InputStripHandlers, TheFilterReadoutsCarryTheirUnitAndTheTotalItsValue) {
    TFiltersFrame& fl = *Form->FiltersFrame;
    struct tCase {
        uint8_t Band;
        float Hz;
        tPXLabel32 *Readout, *Unit;
        const char* UnitText;
    } const cases[] = {
        {0, 12000, fl.HiFilterReadout, fl.HiFilterUnitLabel, "kHz"},
        {1, 80, fl.LoFilterReadout, fl.LoFilterUnitLabel, "Hz"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Readout->Name());
        c.Readout->SetCaption("");
        c.Unit->SetCaption("");
        tController* k = Controller(mtInputFilters, c.Band, 5);
        ASSERT_NE(k, nullptr);
        k->SetOutputValue(true, true, c.Hz);
        Settle();
        EXPECT_FALSE(c.Readout->Caption().empty());
        EXPECT_EQ(c.Unit->Caption(), c.UnitText);
    }
    tPXLabel32& total = *Form->BussRoutingFrame->FaderTotReadout;
    total.SetCaption("");
    tController* k = Controller(mtFader, 0, 8);
    ASSERT_NE(k, nullptr);
    k->SetOutputValue(true, true, -10);
    Settle();
    EXPECT_EQ(total.Caption(), "-10");
}

// The talk key latches on a short press and acts momentarily on a long one, measured on the
// console's tick count across its wrap.
TEST_F(InputStripHandlers, TheTalkKeyLatchesOnATapAndLetsGoAfterAHold) {
    Form->AllowButtonTouch = true;
    ConsoleMapGlobals().BroadcastFlag = true;
    Form->CheckPannerType();
    tPXButton32& key = *Form->TalkDirectFrame->TalkToDirectButton;
    tController* talk = Controller(mtFader, 0, 31);
    ASSERT_NE(talk, nullptr);
    const TPoint p = CentreOnForm(*Form, key);
    struct tCase {
        uint32_t Pressed, Released;
        float Talk;
    } const cases[] = {
        {1000, 1030, 1},               // a tap latches
        {1000, 1050, 1},               // 500 ms is still a tap
        {1000, 1051, 0},               // held longer: off on release
        {0xFFFFFFF0u, 0x00000010u, 1}, // 32 ticks across the wrap
        {0xFFFFFFF0u, 0x00000030u, 0}, // 64 ticks across the wrap
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pressed << " -> " << c.Released);
        talk->SetFromSnapshot(true, 0);
        Settle();
        ASSERT_EQ(key.Value(), 0);
        Shared().ConsoleTickCounter = c.Pressed;
        SimulateTouch(*Form, TTouchAction::Down, p.X, p.Y);
        Settle();
        EXPECT_EQ(Form->TalkPressedTime, c.Pressed);
        EXPECT_FLOAT_EQ(talk->NextValue, 1);
        Shared().ConsoleTickCounter = c.Released;
        SimulateTouch(*Form, TTouchAction::Up, p.X, p.Y);
        Settle();
        EXPECT_FLOAT_EQ(talk->NextValue, c.Talk);
        EXPECT_EQ(key.Value(), static_cast<int32_t>(c.Talk));
    }
}

// Polarity steps through two states on a mono input and four on a stereo one (off, both legs,
// left, right), each key press by touch; the keys show the legs.
TEST_F(InputStripHandlers, PolarityStepsThroughTheStatesOfTheInputsWidth) {
    Form->AllowButtonTouch = true;
    struct tStep {
        float Phase;
        int32_t Left, Right;
    };
    struct tCase {
        uint8_t StereoMode;
        std::vector<tStep> Steps;
    } const cases[] = {
        {1, {{1, 1, 0}, {0, 0, 0}}},
        {2, {{1, 1, 1}, {2, 1, 0}, {3, 0, 1}, {0, 0, 0}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.StereoMode));
        tChannel* ch = ChannelOf(ctInputs, c.StereoMode);
        ASSERT_NE(ch, nullptr);
        Form->SetChannel(ch);
        Settle();
        tController* phase = Controller(mtInput, 0, 2, ch);
        ASSERT_NE(phase, nullptr);
        TInputFrame& in = *Form->InputFrame;
        EXPECT_EQ(in.RightPhaseButton->Visible(), c.StereoMode == 2);
        for (const tStep& s : c.Steps) {
            SCOPED_TRACE(s.Phase);
            Deliver(*in.PhaseButton, tInput::Tap);
            EXPECT_FLOAT_EQ(phase->NextValue, s.Phase);
            EXPECT_EQ(in.PhaseTallyButton->Value(), static_cast<int32_t>(s.Phase));
            EXPECT_EQ(in.PhaseButton->Value(), s.Left);
            if (c.StereoMode == 2) { EXPECT_EQ(in.RightPhaseButton->Value(), s.Right); }
        }
    }
}

// The routed socket decides between the analog gain (with the small trim) and the trim alone; no
// route disables the main/alternative key.
TEST_F(InputStripHandlers, TheRoutedSocketShowsAnalogGainOrTrim) {
    TInputFrame& in = *Form->InputFrame;
    struct tCase {
        const char* Name;
        float Route;
        bool Analog, AltEnabled;
        const char* GainLabel;
    } const cases[] = {
        {"analog socket", RouteTo(AnalogLocalSocket), true, true, "analog"},
        {"digital socket", RouteTo(DigitalLocalSocket), false, true, "trim"},
        {"no route", 0, false, false, "trim"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Route(c.Route);
        EXPECT_EQ(in.InputGain->Visible(), c.Analog);
        EXPECT_EQ(in.SmallInputTrim->Visible(), c.Analog);
        EXPECT_EQ(in.TrimReadout->Visible(), c.Analog);
        EXPECT_EQ(in.GainTrackButton->Visible(), c.Analog);
        EXPECT_EQ(in.BigInputTrim->Visible(), !c.Analog);
        EXPECT_EQ(in.InputGainLabel->Caption(), c.GainLabel);
        EXPECT_EQ(in.AltInputButton->Enabled(), c.AltEnabled);
        // The gain readouts show the analog gain or the trim of the main input.
        const uint32_t readout = SectionHeader(c.Analog ? 134 : 1, mtInput);
        EXPECT_EQ(in.InputGainReadout->MessageHeader, readout);
        EXPECT_EQ(Form->ChannelMeterFrame->InputGainReadout->MessageHeader, readout);
        EXPECT_EQ(Form->ChannelMeterFrame->InputRouteLabel->Caption(), in.InputRouteLabel->Caption());
    }
}

// Switched to the alternative input, the input section's controls take band 1.
TEST_F(InputStripHandlers, TheAlternativeInputRebindsTheInputSection) {
    TInputFrame& in = *Form->InputFrame;
    Route(RouteTo(DigitalLocalSocket));
    for (uint8_t band : {1, 0}) {
        SCOPED_TRACE(int(band));
        tController* alt = Controller(mtInput, 0, 14);
        ASSERT_NE(alt, nullptr);
        alt->SetFromSnapshot(true, band);
        Settle();
        for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.InputRouteLabel, in.BigInputTrim, in.SmallInputTrim,
                                                                    in.InputGain, in.TrimReadout,
                                                                    Form->ChannelMeterFrame->InputRouteLabel})
            EXPECT_EQ(HeaderBand(c->MessageHeader), band) << c->Name();
        EXPECT_EQ(HeaderBand(in.InputGainReadout->MessageHeader), band);
        const tController* bound = in.BigInputTrim->TagController;
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->ID.Band, band);
    }
}

// The assigned strip's gate lamps, gain reduction and compressor input reach its surface's
// dynamics LCD (object 36) byte for byte; another strip's do not.
TEST_F(InputStripHandlers, TheAssignedStripsDynamicsReachTheSurface) {
    ChannelBanks()->Bank(BankA)->AssignedStrip = 1;
    tSurfaceLCD& lcd = *S->GetChannelSection(1)->GetDynamicsLCD();
    lcd.SetContext(lcdContextDynamics);
    // The LCD names this channel's compressor.
    lcd.SetBoundTextComponent(1, Form->CompressorFrame->CompThreshold);
    Drain();
    tController* gateMeter = Controller(mtDynamics, 3, 13);
    tController* mode = Controller(mtDynamics, 3, 11);
    ASSERT_TRUE(gateMeter && mode);
    struct tGate {
        float Meter, Mode;
        const char* Bytes;   // [146, 36, red + 2 yellow + 4 green], checksum
    } const gates[] = {
        {200, 0, "04 92 24 02 bc"},
        {255, 0, "04 92 24 06 c0"},
        {0, 0, "04 92 24 01 bb"},
        {200, 2, "04 92 24 00 ba"},
    };
    for (const tGate& g : gates) {
        SCOPED_TRACE(g.Bytes);
        mode->SetFromSnapshot(true, g.Mode);
        Settle();
        Drain();
        gateMeter->SetOutputValue(true, true, g.Meter);
        Settle();
        EXPECT_EQ(Unit.Wire(g.Bytes), ToHex(Hex(g.Bytes)));
    }
    mode->SetFromSnapshot(true, 0);
    Settle();
    Drain();
    // Reduction: the top 36 steps over the meter, halves to even (127.5 -> 128).
    struct tReduction {
        int32_t Value;
        const char* Bytes;   // [145, 36, level]
    } const reductions[] = {{237, "04 91 24 80 39"}, {218, "04 91 24 ff b8"}};
    for (const tReduction& r : reductions) {
        SCOPED_TRACE(r.Bytes);
        Form->CompressorFrame->DynamicsGR1Meter->SetValue(r.Value);
        EXPECT_EQ(Unit.Wire(r.Bytes), ToHex(Hex(r.Bytes)));
    }
    // The compressor's input: 135 .. 255 over 0 .. 255 (138.125 -> 138, 201.875 -> 202), levels
    // then peaks.
    tVMeter32& in = *Form->CompressorFrame->DynamicsInMeter;
    in.SetPeakValue(230);
    in.SetValue(201);
    Drain();
    in.SetValue(200);
    const std::string meters = "04 8c 24 8a 3e 04 8d 24 ca 7f";
    EXPECT_EQ(Unit.Wire(meters), ToHex(Hex(meters)));
    // Not the assigned strip: nothing.
    ChannelBanks()->Bank(BankA)->AssignedStrip = 3;
    Drain();
    gateMeter->SetOutputValue(true, true, 200);
    Settle();
    Form->CompressorFrame->DynamicsGR1Meter->SetValue(240);
    in.SetValue(220);
    EXPECT_TRUE(Unit.Quiet());
}

}  // namespace

} // namespace zx::test_InputStripHandlersTest
