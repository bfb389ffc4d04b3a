// The output strip base bound to the busses of a loaded console session: its column of frames,
// the leg and dynamics meters it keeps, frees and binds for each width, the buss number, the
// handlers of its frames driven by the model and by real touches, and its pictures for a table
// of channels against reviewed references.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Backgrounds.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputChannel.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/OutputStripSupport.h"
#include "tests/channel_forms/SectionFrameSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Scrollers32.h"
#include "ui/Sliders32.h"

namespace zx::test_OutputChannelTest {

namespace {

using namespace zx::sectionframes;

// Mono and stereo inputs; mono, stereo and 5.1 auxes and groups.
tConsoleRec OutputsRec() { return treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1}); }

class OutputChannel : public SectionFrameFixture {
protected:
    void SetUp() override {
        SectionFrameFixture::SetUp();
        LoadConsole(14, OutputsRec());
    }
    void TearDown() override {
        for (TChannelForm* f : Strips) f->Free();
        Strips.clear();
        SectionFrameFixture::TearDown();
    }
    // A strip on the main form showing Channel at the width Mode, as the surface layer makes it.
    template <class T = TOutputChannelForm> T* Show(tChannel* Channel, uint8_t Mode) {
        T* f = CreateForm<T>(Form);
        Strips.push_back(f);
        f->SetParent(Form);
        f->SetBounds(0, 0, OutputStripWidth, 1105);
        f->DisplayStereoMode = Mode;
        f->SetChannel(Channel);
        f->Show();
        return f;
    }
    static uint16_t BoundChannel(const tIndicator32* Control) {
        const tController* k = Control ? Control->TagController : nullptr;
        const tChannel* c = k ? k->GetChannel() : nullptr;
        return c ? c->DataRec.ID : 0;
    }
    std::vector<TChannelForm*> Strips;
};

std::string Bounds(const TControl& C) {
    return std::to_string(C.Left()) + "," + std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
           std::to_string(C.Height());
}

int32_t MetersOwnedBy(const TComponent& Owner) {
    int32_t n = 0;
    for (int32_t i = 0; i < Owner.ComponentCount(); ++i) n += dynamic_cast<const tVMeter32*>(Owner.Components(i)) != nullptr;
    return n;
}

TEST_F(OutputChannel, TheColumnStacksItsFramesAndTakesTheOutputsBindings) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    EXPECT_EQ(Bounds(f), "0,0 84x1105");
    // An aux has filters of its own: the filters frame takes the band-half selector's place.
    const bool filters = ChannelModuleTypes(ctAuxOutputs).find(char(mtInputFilters)) != std::string::npos;
    struct tPlace {
        const TControl* Frame;
        const char* Expected;
        bool Visible;
    } const places[] = {
        {f.BussTrimFrame, "0,0 84x85", true},         {f.FiltersPFrame, "0,85 84x52", !filters},
        {f.FiltersFrame, "0,85 140x52", filters},     {f.InsertAFrame, "0,137 84x27", true},
        {f.EQFrame, "0,164 84x76", true},             {f.CompressorFrame, "0,240 84x71", true},
        {f.GateFrame, "0,311 84x47", true},           {f.InsertBFrame, "0,358 84x27", true},
        {f.VantlePositionFrame, "0,447 84x156", false}, {f.FaderMuteFrame, "0,769 84x338", true},
    };
    for (const tPlace& p : places) {
        SCOPED_TRACE(p.Frame->Name());
        EXPECT_EQ(Bounds(*p.Frame), p.Expected);
        EXPECT_EQ(p.Frame->Visible(), p.Visible);
    }
    EXPECT_EQ(f.VantlePositionFrame->Color(), 6444629u);
    EXPECT_EQ(f.MainFaderFrame, f.FaderMuteFrame);
    EXPECT_EQ(f.FaderMuteFrame->Fader->Mark2Pos, 17);
    // The buss-trim frame: the name label across it bound to the merge route, the number hidden.
    TBussTrimFrame& trim = *f.BussTrimFrame;
    EXPECT_EQ(trim.BussLabel->Width(), 80);
    EXPECT_EQ(trim.BussLabel->MessageHeader, 0x010B00u);
    EXPECT_FALSE(trim.BussNumberLabel->Visible());
    EXPECT_FALSE(trim.BussNumberLabel->Enabled());
    EXPECT_EQ(trim.TrimGainReadout->Top(), 25);
    // Insert B is band 1 of the inserts.
    EXPECT_EQ(f.InsertAFrame->InsertButton->MessageHeader, 0x0802u);
    EXPECT_EQ(f.InsertBFrame->InsertButton->MessageHeader, 0x010802u);
    EXPECT_EQ(f.InsertBFrame->SendRouteLabel->MessageHeader, 0x0108FEu);
    EXPECT_EQ(f.InsertBFrame->ReturnRouteLabel->MessageHeader, 0x010800u);
    EXPECT_EQ(f.InsertBFrame->InsertLabel->Caption(), "insert B");
    // The fader frame's meter is the output module's, further right.
    EXPECT_EQ(f.FaderMuteFrame->InputMeter->Left(), 68);
    EXPECT_EQ(f.FaderMuteFrame->InputMeter->MessageHeader, 0x0E40u);
    EXPECT_EQ(BoundChannel(f.FaderMuteFrame->InputMeter), aux->DataRec.ID);
    // The band-half keys: neither latches; together they take every touch on their frame.
    tPXButton32& pre = *f.FiltersPFrame->EQPreInsertButton;
    tPXButton32& post = *f.FiltersPFrame->EQPostInsertButton;
    EXPECT_EQ(pre.Caption(), "eq bands 1-4");
    EXPECT_EQ(post.Caption(), "eq bands 5-8");
    EXPECT_EQ(pre.MessageHeader, 0x047Bu);
    EXPECT_EQ(post.MessageHeader, 0u);
    EXPECT_FALSE(pre.Latching());
    EXPECT_FALSE(post.Latching());
    EXPECT_EQ(pre.DisabledColour(), clSilver);
    EXPECT_EQ(pre.TouchRect, (TRect{0, 0, 80, 25}));
    EXPECT_EQ(post.TouchRect, (TRect{0, 27, 80, 52}));
    // The insert positions of the branded view carry their position value.
    const char* captions[] = {"pre-proc", "pre-EQ/dyn", "mid-EQ/dyn", "pre-fader", "post-fader"};
    const uint32_t values[] = {5, 4, 3, 2, 0};
    for (size_t i = 0; i < 5; ++i) {
        const tPXButton32* b = f.VantlePositionFrame->SelectButtons[i];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Caption(), captions[i]);
        EXPECT_EQ(b->MessageHeader, values[i]);
        EXPECT_EQ(b->Width(), 76);
    }
    const tPXButton32& note = *f.VantlePositionFrame->SelectButtons[5];
    EXPECT_EQ(Bounds(note).substr(Bounds(note).find(',')), ",123 77x33");
    EXPECT_FALSE(note.Enabled());
    EXPECT_EQ(note.CRchar, '_');
    EXPECT_EQ(note.Caption(), "inserted position_in Input/Trim_Snapshot Scope");
    EXPECT_FALSE(f.VantlePositionFrame->SelectScroller->Visible());
}

// The meters each width keeps, frees and binds: the compressor's mono and stereo meters or its
// surround ones, and the fader frame's leg meters through the meter slot layout, each bound to
// its leg's channel (leg k >= 2 is buss leg BussID + k - 2).
TEST_F(OutputChannel, EachWidthKeepsItsMetersBindsTheLegsAndFreesTheRestForGood) {
    struct tCase {
        const char* Name;
        uint8_t Kind, Stereo, Display;
        bool Narrow;                    // the mono and stereo compressor meters stay
        std::vector<int32_t> LegMeters; // fader meters 1..5: the leg shown, 0 freed
    } const cases[] = {
        {"mono aux", ctAuxOutputs, 1, 1, true, {0, 0, 0, 0, 0}},
        {"stereo aux", ctAuxOutputs, 2, 2, true, {2, 0, 0, 0, 0}},
        {"stereo aux unfolded", ctAuxOutputs, 2, 1, true, {0, 0, 0, 0, 0}},
        {"5.1 aux", ctAuxOutputs, 6, 6, false, {3, 2, 6, 4, 5}},
        {"stereo group", ctGroupOutputs, 2, 2, true, {2, 0, 0, 0, 0}},
        {"5.1 group", ctGroupOutputs, 6, 6, false, {3, 2, 6, 4, 5}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel* ch = ChannelOf(c.Kind, c.Stereo);
        ASSERT_NE(ch, nullptr);
        TOutputChannelForm& f = *Show(ch, c.Display);
        EXPECT_EQ(f.CopyToFolded, c.Display > 1);
        const uint16_t buss = ch->DataRec.BussID;
        for (size_t i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            const tVMeter32* m = f.FaderMuteFrame->Meters[i];
            const int32_t leg = c.LegMeters[i - 1];
            if (leg == 0) {
                EXPECT_EQ(m, nullptr);
                continue;
            }
            ASSERT_NE(m, nullptr);
            // The output module's meter of the leg.
            EXPECT_EQ(m->MessageHeader & 0xFFFF, 0x0E40u);
            EXPECT_EQ(BoundChannel(m), buss + leg - 2);
        }
        TCompressorFrame& comp = *f.CompressorFrame;
        if (c.Narrow) {
            EXPECT_NE(comp.DynamicsInMeter, nullptr);
            EXPECT_NE(comp.DynamicsGR1Meter, nullptr);
            for (const tVMeter32* m : {comp.SurroundLDynamicsInMeter, comp.SurroundCDynamicsInMeter,
                                       comp.SurroundRDynamicsInMeter, comp.SurroundLGRMeter, comp.SurroundCGRMeter,
                                       comp.SurroundRGRMeter})
                EXPECT_EQ(m, nullptr);
            EXPECT_EQ(BoundChannel(comp.DynamicsInMeter), ch->DataRec.ID);
        } else {
            // The mono and stereo meters are gone and their fields say so.
            for (const tVMeter32* m : {comp.DynamicsInMeter, comp.LeftDynamicsInMeter, comp.RightDynamicsInMeter,
                                       comp.DynamicsGR1Meter})
                EXPECT_EQ(m, nullptr);
            struct tLeg {
                const tVMeter32 *In, *Reduction;
                uint16_t ID;
            } const legs[] = {{comp.SurroundLDynamicsInMeter, comp.SurroundLGRMeter, ch->DataRec.ID},
                              {comp.SurroundCDynamicsInMeter, comp.SurroundCGRMeter, buss},
                              {comp.SurroundRDynamicsInMeter, comp.SurroundRGRMeter, uint16_t(buss + 1)},
                              {comp.SurroundSLDynamicsInMeter, comp.SurroundSLGRMeter, uint16_t(buss + 2)},
                              {comp.SurroundSRDynamicsInMeter, comp.SurroundSRGRMeter, uint16_t(buss + 3)},
                              {comp.SurroundLFEDynamicsInMeter, comp.SurroundLFEGRMeter, uint16_t(buss + 4)}};
            for (const tLeg& l : legs) {
                ASSERT_NE(l.In, nullptr);
                ASSERT_NE(l.Reduction, nullptr);
                // Each leg's left in-meter (48) and gain reduction (12) of its dynamics.
                EXPECT_EQ(l.In->MessageHeader, uint32_t{l.ID} << 16 | 0x0530u);
                EXPECT_EQ(l.Reduction->MessageHeader, uint32_t{l.ID} << 16 | 0x050Cu);
                EXPECT_EQ(BoundChannel(l.In), l.ID);
                EXPECT_EQ(BoundChannel(l.Reduction), l.ID);
            }
        }
        // What was freed is no longer among the frames' components.
        int32_t fader = 1;
        for (size_t i = 1; i <= 5; ++i) fader += f.FaderMuteFrame->Meters[i] != nullptr;
        EXPECT_EQ(MetersOwnedBy(*f.FaderMuteFrame), fader);
        EXPECT_EQ(MetersOwnedBy(*f.CompressorFrame), c.Narrow ? 4 : 12);
    }
}

// Emptied and shown again at its width, the strip binds the same meters again: what its width
// freed stays gone and nothing touches it.
TEST_F(OutputChannel, AStripShownAgainAtItsWidthBindsItsMetersAgain) {
    for (uint8_t mode : {1, 2, 6}) {
        SCOPED_TRACE(int(mode));
        tChannel* aux = ChannelOf(ctAuxOutputs, mode);
        ASSERT_NE(aux, nullptr);
        TOutputChannelForm& f = *Show(aux, mode);
        const int32_t meters = MetersOwnedBy(*f.CompressorFrame);
        f.SetChannel(nullptr);
        EXPECT_EQ(f.FaderMuteFrame->InputMeter->TagController, nullptr);
        f.SetChannel(aux);
        EXPECT_EQ(MetersOwnedBy(*f.CompressorFrame), meters);
        EXPECT_EQ(BoundChannel(f.FaderMuteFrame->InputMeter), aux->DataRec.ID);
        const tVMeter32* in = mode <= 2 ? f.CompressorFrame->DynamicsInMeter : f.CompressorFrame->SurroundLDynamicsInMeter;
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(BoundChannel(in), aux->DataRec.ID);
        f.SetMeterStandard(1);
    }
}

// The strip's frames take the background of the kind it shows: a buss leg its buss's, brightened
// like a strip narrower than its channel; selected, the assigned look, and unselected again the
// plain one.
TEST_F(OutputChannel, TheFramesTakeTheBackgroundOfTheBussTheyShow) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 2);
    ASSERT_NE(aux, nullptr);
    tChannel* leg = Console()->FindChannelID(aux->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Display;
        int32_t Kind;
    } const cases[] = {
        {"folded aux", aux, 2, ctAuxOutputs},
        {"unfolded aux", aux, 1, ctAuxOutputs + 256},
        {"buss leg", leg, 1, ctAuxOutputs + 256},
    };
    for (const tCase& c : cases) {
        TOutputChannelForm& f = *Show(c.Channel, c.Display);
        for (bool assigned : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.Name << (assigned ? " assigned" : ""));
            f.SwitchAssignHighlight(assigned);
            const TBitmap32* expected = GetFormBackground("BussTrimFrame", c.Kind, 85, false, assigned);
            const tPXBevel32& bevel = *f.BussTrimFrame->BackgroundBevel;
            ASSERT_TRUE(expected && bevel.Background());
            EXPECT_EQ(bevel.Background()->Pixel(40, 40), expected->Pixel(40, 40));
            EXPECT_EQ(f.AssignHighlighted(), assigned);
        }
    }
}

// The buss number: the kind's prefix and the logical number; a buss leg shows its buss's, and
// "B0" once its buss is gone.
TEST_F(OutputChannel, TheBussNumberNamesTheChannelOrTheBussOfALeg) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 2);
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    ASSERT_TRUE(aux && group);
    tChannel* leg = Console()->FindChannelID(aux->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    ASSERT_EQ(leg->ChannelGroup(), ctBusses);
    const std::string auxNumber = std::string("A").append(std::to_string(aux->DataRec.nLogicalChannel));
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Display;
        std::string Expected;
    } const cases[] = {
        {"aux", aux, 2, auxNumber},
        {"group", group, 1, std::string("G").append(std::to_string(group->DataRec.nLogicalChannel))},
        {"buss leg", leg, 1, auxNumber},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOutputChannelForm& f = *Show(c.Channel, c.Display);
        EXPECT_EQ(f.BussTrimFrame->BussNumberLabel->Caption(), c.Expected);
        EXPECT_EQ(f.BussTrimFrame->BussLabel->Caption(), c.Expected);
    }
    const uint16_t kept = leg->DataRec.BussID;
    leg->DataRec.BussID = 0x05F0;   // no such aux
    EXPECT_EQ(Show(leg, 1)->BussTrimFrame->BussNumberLabel->Caption(), "B0");
    leg->DataRec.BussID = kept;
}

// Meters and over lamps programmed by signal index: legs 1 .. width - 1 are the buss legs; an
// over lamp shows only for a signal routed to an output socket.
TEST_F(OutputChannel, ProgrammedMetersAndOversFollowTheLegsAndTheirRoutes) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 2);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 2);
    auto* meter = Make<tVMeter32>(&f);
    meter->SetParent(&f);
    auto* over = Make<tIndicator32>(&f);
    over->SetParent(&f);
    f.ProgramMeter(1, meter);
    EXPECT_EQ(meter->MessageHeader, uint32_t{aux->DataRec.BussID} << 16 | 0x0E40u);
    EXPECT_EQ(BoundChannel(meter), aux->DataRec.BussID);
    for (int32_t n : {0, 2, -1}) {
        f.ProgramMeter(n, meter);
        EXPECT_EQ(meter->MessageHeader, 0u) << n;
        EXPECT_EQ(meter->TagController, nullptr) << n;
    }
    f.ProgramMeter(1, nullptr);
    f.ProgramOver(1, nullptr);
    // Not routed to a socket: hidden and unbound.
    f.ProgramOver(0, over);
    EXPECT_FALSE(over->Visible());
    EXPECT_EQ(over->MessageHeader, 0u);
    // Routed to output socket 3 of the local outputs (port 78): the over flag of that socket.
    tChannel* socket = nullptr;
    for (uint16_t n = 0; n < 64 && !socket; ++n) socket = Console()->FindChannelID(static_cast<uint16_t>(78 << 8 | n));
    if (!socket) GTEST_SKIP() << "the session has no output sockets";
    ASSERT_NE(aux->OutputSockets, nullptr);
    const int32_t route = static_cast<int32_t>(uint32_t{socket->DataRec.ID} << 16);
    aux->OutputSockets->Add(route);
    f.ProgramOver(0, over);
    EXPECT_TRUE(over->Visible());
    EXPECT_EQ(over->MessageHeader, static_cast<uint32_t>(route) + 4680u);
    // Signal 1 is the leg, which is routed nowhere; signal 2 lies past the width.
    for (int32_t n : {1, 2}) {
        f.ProgramOver(n, over);
        EXPECT_FALSE(over->Visible()) << n;
    }
}

// A multiband compressor's reduction shows on band 2's meter; every other header and a plain
// compressor resolve as the base does.
TEST_F(OutputChannel, TheReductionMeterOfAMultibandCompressorReadsBandTwo) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    tController* multiband = aux->FindController(mtDynamics, 0, 58);
    ASSERT_NE(multiband, nullptr);
    const uint32_t absolute = uint32_t{aux->DataRec.ID} << 16 | 0x050C;
    for (float on : {0.0f, 1.0f}) {
        SCOPED_TRACE(on);
        multiband->OutputValue = on;
        const uint8_t band = on != 0 ? 2 : 0;
        EXPECT_EQ(f.GetMessageHeaderController(0x050C), aux->FindController(mtDynamics, band, 12));
        EXPECT_EQ(f.GetMessageHeaderController(0x01050C), aux->FindController(mtDynamics, on != 0 ? 2 : 1, 12));
        EXPECT_EQ(f.GetMessageHeaderController(absolute), aux->FindController(mtDynamics, band, 12));
        // Band 3 (the gate) never moves.
        EXPECT_EQ(f.GetMessageHeaderController(0x03050C), aux->FindController(mtDynamics, 3, 12));
    }
    multiband->OutputValue = 0;
}

TEST_F(OutputChannel, ARotaryFindsTheOnKeyThatSharesItsSurfaceSwitch) {
    tChannel* mono = ChannelOf(ctAuxOutputs, 1);
    tChannel* stereo = ChannelOf(ctAuxOutputs, 2);
    ASSERT_TRUE(mono && stereo);
    TOutputChannelForm& f = *Show(mono, 1);
    struct tCase {
        uint32_t Header;
        const tIndicator32* Expected;
    } const cases[] = {
        {0x0405, f.EQFrame->EQOnButton},
        {0x0539, f.CompressorFrame->CompOnButton},
        {0x03050E, f.GateFrame->GateOnButton},
        {0x1D0E, f.CompressorFrame->CompOnButton},
        {0x031D0E, f.GateFrame->GateOnButton},
        {0x1E0E, f.GateFrame->GateOnButton},
        {0x0705, f.FiltersFrame->HiFilterButton},
        {0x010705, f.FiltersFrame->LoFilterButton},
        {0x0908, f.BussTrimFrame->DelayButton},
        {0x0917, f.BussTrimFrame->DelayButton},
        {0x0918, nullptr},
        {0x0B01, f.BussTrimFrame->PhaseButton},
        {0x0C21, nullptr},
    };
    for (const tCase& c : cases) EXPECT_EQ(f.GetAssociatedButton(c.Header), c.Expected) << std::hex << c.Header;
    // The phase of a stereo channel has no key of its own.
    TOutputChannelForm& s = *Show(stereo, 2);
    EXPECT_EQ(s.GetAssociatedButton(0x0B01), nullptr);
    EXPECT_FALSE(s.BussTrimFrame->PhaseButton->Visible());
    EXPECT_TRUE(f.BussTrimFrame->PhaseButton->Visible());
    f.SetChannel(nullptr);
    EXPECT_EQ(f.GetAssociatedButton(0x0405), nullptr);
}

// The band-half keys by real touches: a two-way selector of the one EQ controller; a touch on
// the half already chosen keeps it.
TEST_F(OutputChannel, TheBandHalfKeysSelectOneHalfByTouch) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    // Every output of this console has filters; the selector shows for a kind without them.
    f.FiltersFrame->SetVisible(false);
    f.FiltersPFrame->SetVisible(true);
    tController* half = aux->FindController(mtEQ, 0, 123);
    ASSERT_NE(half, nullptr);
    tPXButton32& pre = *f.FiltersPFrame->EQPreInsertButton;
    tPXButton32& post = *f.FiltersPFrame->EQPostInsertButton;
    auto touch = [&](int32_t Y) {
        // On the frame, between the keys' own rectangles where their touch areas meet.
        SimulateTouch(f, TTouchAction::Down, 40, f.FiltersPFrame->Top() + Y);
        SimulateTouch(f, TTouchAction::Up, 40, f.FiltersPFrame->Top() + Y);
        Settle();
    };
    EXPECT_EQ(pre.Value(), 0);
    EXPECT_EQ(post.Value(), 1);
    struct tStep {
        int32_t Y;
        int32_t Pre, Post;
        float Model;
    } const steps[] = {{10, 1, 0, 1}, {10, 1, 0, 1}, {40, 0, 1, 0}, {40, 0, 1, 0}, {1, 1, 0, 1}, {51, 0, 1, 0}};
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Y);
        touch(s.Y);
        EXPECT_EQ(pre.Value(), s.Pre);
        EXPECT_EQ(post.Value(), s.Post);
        EXPECT_EQ(half->Value, s.Model);
    }
    // The model's value reaches both keys.
    Recall(*aux, mtEQ, 0, 123, 1);
    EXPECT_EQ(pre.Value(), 1);
    EXPECT_EQ(post.Value(), 0);
}

// An insert key with nothing patched back goes off again (the insert's routing is asked for
// instead); with a return it switches the insert.
TEST_F(OutputChannel, AnInsertWithoutAReturnStaysOff) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    f.AllowButtonTouch = true;
    for (TInsertFrame* frame : {f.InsertAFrame, f.InsertBFrame}) {
        SCOPED_TRACE(frame->Name());
        const uint8_t band = frame == f.InsertAFrame ? 0 : 1;
        tController* on = aux->FindController(mtInsert, band, 2);
        tController* ret = aux->FindController(mtInsert, band, 0);
        ASSERT_TRUE(on && ret);
        tPXButton32& key = *frame->InsertButton;
        const int32_t x = key.Left() + key.Width() / 2, y = frame->Top() + key.Top() + key.Height() / 2;
        SimulateTouch(f, TTouchAction::Down, x, y);
        SimulateTouch(f, TTouchAction::Up, x, y);
        Settle();
        EXPECT_EQ(key.Value(), 0);
        EXPECT_EQ(on->Value, 0);
        ret->OutputValue = 0x4E010000;   // a socket patched back
        SimulateTouch(f, TTouchAction::Down, x, y);
        SimulateTouch(f, TTouchAction::Up, x, y);
        Settle();
        EXPECT_EQ(key.Value(), 1);
        EXPECT_EQ(on->Value, 1);
        ret->OutputValue = 0;
    }
}

// The gate's key label, the delay total in whole milliseconds on a theatre console, and the
// buss name with its merge input.
TEST_F(OutputChannel, TheKeyLabelTheDelayTotalAndTheMergeInputFollowTheModel) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    tPXLabel32& key = *f.GateFrame->ExtKeyLabel;
    struct tKey {
        float Key, Mode;
        const char* Caption;
    } const keys[] = {{0, 0, ""}, {1, 0, "ext"}, {1, 1, "ext"}, {1, 2, "s/c"}, {0, 2, ""}};
    for (const tKey& k : keys) {
        SCOPED_TRACE(testing::Message() << k.Key << "/" << k.Mode);
        Recall(*aux, mtDynamics, 3, 11, k.Mode);
        Recall(*aux, mtDynamics, 0, 55, k.Key);
        f.GateFrameExtKeyLabelValueChange(&key);
        EXPECT_EQ(key.Caption(), k.Caption);
    }
    // Whole milliseconds: the coarse delay's knob and the total readout.
    tConsoleMapGlobals& g = ConsoleMapGlobals();
    g.TheatreFlag = true;
    g.ConsoleRec.LCDoptions |= 0x20;
    f.SwitchDelayWholeMilliseconds();
    EXPECT_EQ(f.BussTrimFrame->InputDelay->CurveType(), cv_Lin);
    EXPECT_FLOAT_EQ(f.BussTrimFrame->InputDelay->CurveMax(), 0.255f);
    tController* total = aux->FindController(mtDelay, 0, 24);
    ASSERT_NE(total, nullptr);
    Recall(*aux, mtDelay, 0, 24, 0.012f);
    f.BussTrimFrameDelayTotalReadoutValueChange(f.BussTrimFrame->DelayTotalReadout);
    EXPECT_EQ(f.BussTrimFrame->DelayTotalReadout->Caption(), "12");
    EXPECT_EQ(f.BussTrimFrame->DelayTotalReadoutLabel->Caption(), "mS");
    g.TheatreFlag = false;
    g.ConsoleRec.LCDoptions &= ~0x20;
    f.SwitchDelayWholeMilliseconds();
    EXPECT_EQ(f.BussTrimFrame->InputDelay->CurveType(), cv_Sqr);
    EXPECT_FLOAT_EQ(f.BussTrimFrame->InputDelay->CurveMax(), 1.3f);
    f.BussTrimFrameDelayTotalReadoutValueChange(f.BussTrimFrame->DelayTotalReadout);
    EXPECT_EQ(f.BussTrimFrame->DelayTotalReadout->Caption(), "12.0");
    // No merge input: the number alone.
    tPXLabel32& name = *f.BussTrimFrame->BussLabel;
    f.BussTrimFrameBussLabelValueChange(&name);
    EXPECT_EQ(name.Caption(), std::string("A").append(std::to_string(aux->DataRec.nLogicalChannel)));
}

// The threshold marks beside the compressor's meters by the compressor's and the gate's modes.
TEST_F(OutputChannel, TheThresholdMarksFollowTheDynamicsModes) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TOutputChannelForm& f = *Show(aux, 1);
    TCompressorFrame& c = *f.CompressorFrame;
    struct tCase {
        int32_t Multi, Gate;
        const char* Visible;   // comp, comp1, comp2, desser, gate, compSC
    } const cases[] = {
        {0, 0, "100010"}, {1, 0, "111010"}, {2, 0, "000110"}, {0, 2, "100001"}, {1, 3, "111001"},
    };
    for (const tCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Multi << "/" << k.Gate);
        c.DynamicsMultiTallyButton->SetValue(k.Multi);
        f.GateFrame->GateModeTallyButton->SetValue(k.Gate);
        f.SetDynamicsIndicators();
        std::string v;
        for (const tVSlider32* m : {c.CompIndicator, c.Comp1Indicator, c.Comp2Indicator, c.DesserIndicator,
                                    c.GateIndicator, c.CompSCIndicator}) {
            v += m->Visible() ? '1' : '0';
            EXPECT_EQ(m->TrackWidth(), 0);
            EXPECT_EQ(m->Mark2Pos, 0);
        }
        EXPECT_EQ(v, k.Visible);
    }
    // A meter standard of the wider scales hides every mark.
    f.SetMeterStandard(4);
    for (const tVSlider32* m : {c.CompIndicator, c.Comp1Indicator, c.GateIndicator, c.CompSCIndicator})
        EXPECT_FALSE(m->Visible());
}

// The external key beside the FX output key names the console's external system; touched, it
// goes back off.
TEST_F(OutputChannel, TheExternalKeyNamesTheExternalSystemAndSharesItsPlace) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    auto& f = *Show<testsupport::TOutputStripKind>(aux, 1);
    uint16_t& options = ConsoleMapGlobals().ConsoleRec.ExternalOptions;
    const uint16_t kept = options;
    struct tCase {
        uint16_t Options;
        const char* Caption;
    } const cases[] = {{1u << 2 | 1u << 4, "L-ISA"}, {1u << 4 | 1u << 5, "d&b"}, {1u << 5, "AFM"},
                       {1u << 6, "Meyer"},          {1u << 1, "ext"}};
    for (const tCase& c : cases) {
        options = c.Options;
        f.SwitchExternalVisible(true);
        EXPECT_EQ(f.ExtButton->Caption(), c.Caption) << c.Options;
        EXPECT_TRUE(f.ExtButton->Visible());
        EXPECT_EQ(f.FXButton->Width(), 35);
        EXPECT_EQ(f.FXButton->Left(), 43);
        EXPECT_EQ(f.FXButton->Caption(), "");
        EXPECT_EQ(f.FXButton->GlyphLeft(), 10);
    }
    options = kept;
    // A touch on the external key: nothing to show without external controllers; the key is off.
    f.AllowButtonTouch = true;
    const TPoint key{f.ExtButton->Left() + 5, OutputFrameTop + f.ExtButton->Top() + 5};
    SimulateTouch(f, TTouchAction::Down, key.X, key.Y);
    SimulateTouch(f, TTouchAction::Up, key.X, key.Y);
    EXPECT_EQ(f.ExtButton->Value(), 0);
    f.SwitchExternalVisible(false);
    EXPECT_FALSE(f.ExtButton->Visible());
    EXPECT_EQ(f.FXButton->Width(), 70);
    EXPECT_EQ(f.FXButton->Left(), 7);
    EXPECT_EQ(f.FXButton->Caption(), "    output");
    EXPECT_EQ(f.FXButton->GlyphLeft(), 5);
}

// The strip for a table of channels, drawn and compared with its reviewed picture.
TEST_F(OutputChannel, TheStripLooksAsDesignedForEachKindOfBuss) {
    tChannel* stereoAux = ChannelOf(ctAuxOutputs, 2);
    ASSERT_NE(stereoAux, nullptr);
    struct tCase {
        const char* Picture;
        tChannel* Channel;
        uint8_t Display;
    } const cases[] = {
        {"output_strip_mono_aux", ChannelOf(ctAuxOutputs, 1), 1},
        {"output_strip_stereo_aux", stereoAux, 2},
        {"output_strip_surround_aux", ChannelOf(ctAuxOutputs, 6), 6},
        {"output_strip_mono_group", ChannelOf(ctGroupOutputs, 1), 1},
        {"output_strip_stereo_group", ChannelOf(ctGroupOutputs, 2), 2},
        {"output_strip_surround_group", ChannelOf(ctGroupOutputs, 6), 6},
        {"output_strip_buss_leg", Console()->FindChannelID(stereoAux->DataRec.BussID), 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        ASSERT_NE(c.Channel, nullptr);
        TOutputChannelForm& f = *Show(c.Channel, c.Display);
        testsupport::ExpectFramePicture(f, c.Picture);
        f.Hide();
    }
}

}  // namespace

} // namespace zx::test_OutputChannelTest
