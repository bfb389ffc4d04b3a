// The input channel strip on a loaded console session: its send rows copied from the aux sends
// template, the binding of a channel with the sections following its width, the controller and
// button lookups, and the whole strip as the surface layer makes it, against reviewed pictures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/DynamicsModules.h"
#include "surfaces/FaderBankCalls.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "platform/widgets/Input.h"
#include "tests/LayoutSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/SectionFrameSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_InputStripTest {

using sectionframes::SectionFrameFixture;

// Inputs of every width, the auxes and busses the case asks for.
tConsoleRec InputsRec(std::vector<uint16_t> Auxes, std::vector<uint16_t> Groups = {4, 2}) {
    return treetest::SmallRec({2, 1, 1, 1, 0, 1}, std::move(Auxes), std::move(Groups));
}

class InputStrip : public SectionFrameFixture {
protected:
    void TearDown() override {
        if (Input) Input->Free();
        SectionFrameFixture::TearDown();
    }
    // A strip made as the surface layer makes it, on a console of the record.
    TInputChannelForm& Load(tConsoleRec Rec, uint8_t ConsoleType = 14) {
        LoadConsole(ConsoleType, Rec);
        Input = CreateForm<TInputChannelForm>(Form);
        Input->SetBounds(0, 0, 85, 1105);
        return *Input;
    }
    TInputChannelForm* Input = nullptr;
};

tIndicator32* SlotOf(const tSendRec& Row, tAuxSendSlot S) { return dynamic_cast<tIndicator32*>(Row.SendComponents[S]); }

// Rows as many as the auxes up to the visible six; the surface's three aux rows get a hidden
// row each from the second row on, at help contexts past the rows.
TEST_F(InputStrip, SendRowsFollowTheAuxesUpToTheVisibleRows) {
    struct tCase {
        const char* Name;
        std::vector<uint16_t> Auxes;
        int32_t Rows, Locked;
    } const cases[] = {
        {"one aux", {1}, 1, 0},
        {"two auxes", {2}, 2, 1},
        {"four auxes", {3, 1}, 4, 3},
        {"more auxes than rows", {8}, 6, 3},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TInputChannelForm& s = Load(InputsRec(c.Auxes));
        const tGroup* auxes = Console()->FindGroup(ctAuxOutputs);
        ASSERT_NE(auxes, nullptr);
        for (int32_t i = 0; i < auxes->Count(); ++i) ASSERT_EQ(auxes->Items(i)->DataRec.ID, 0x0500 + i);
        EXPECT_EQ(s.SendCount, auxes->Count());
        EXPECT_EQ(s.MaxSendVisible, 6);
        EXPECT_EQ(s.AuxSendsFrame->Height(), 6 * 42);
        ASSERT_EQ(static_cast<int32_t>(s.Sends.size()), c.Rows);
        for (int32_t i = 0; i < c.Rows; ++i) {
            SCOPED_TRACE(i);
            const tSendRec& row = s.Sends[static_cast<size_t>(i)];
            tIndicator32* gain = SlotOf(row, asGain);
            ASSERT_NE(gain, nullptr);
            EXPECT_EQ(gain->Name(), "AuxSendGain" + std::to_string(i));
            EXPECT_EQ(gain->HelpContext, i);
            EXPECT_EQ(gain->Top(), 1 + 42 * i);
            // Level of the send to aux i; the name and the mix safe are the aux's own.
            EXPECT_EQ(gain->MessageHeader, 0x00000201u | uint32_t(i) << 16);
            EXPECT_EQ(SlotOf(row, asOnButton)->MessageHeader, 0x00000202u | uint32_t(i) << 16);
            EXPECT_EQ(SlotOf(row, asLabel)->MessageHeader, 0x05000BFFu | uint32_t(i) << 16);
            EXPECT_EQ(SlotOf(row, asMixSafe)->MessageHeader, 0x05000CF2u | uint32_t(i) << 16);
            // A touch anywhere in the row reaches the gain.
            EXPECT_EQ(gain->TouchRect, (TRect{0, gain->Top() - 1, 85, gain->Top() - 1 + 42}));
            EXPECT_TRUE(SlotOf(row, asLabel)->TouchRect.IsEmpty());
            EXPECT_EQ(row.SendComponents[asLinkPan] == nullptr, i == 0);
            if (i > 0) { EXPECT_EQ(SlotOf(row, asLinkPan)->HelpContext, i); }
        }
        for (int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const tSendRec& locked = s.LockedSends[static_cast<size_t>(k)];
            tIndicator32* gain = SlotOf(locked, asGain);
            ASSERT_EQ(gain != nullptr, k < c.Locked);
            if (!gain) continue;
            EXPECT_EQ(gain->HelpContext, c.Rows + k + 1);
            for (TControl* control : locked.SendComponents)
                if (control) {
                    EXPECT_FALSE(control->Visible()) << control->Name();
                    EXPECT_TRUE(control->Enabled()) << control->Name();
                }
        }
        Input->Free();
        Input = nullptr;
        Form->Free();
        Form = nullptr;
        Strip = nullptr;
    }
}

// Without auxes the row's template controls go and the strip has no rows.
TEST_F(InputStrip, AConsoleWithoutAuxesHasNoSendRows) {
    TInputChannelForm& s = Load(InputsRec({}));
    EXPECT_TRUE(s.Sends.empty());
    TAuxSendsFrame& f = *s.AuxSendsFrame;
    EXPECT_EQ(f.AuxSendGain, nullptr);
    EXPECT_EQ(f.AuxSendLabel, nullptr);
    EXPECT_EQ(f.AuxMixSafeTallyButton, nullptr);
    EXPECT_EQ(f.FindComponent("AuxSendGain"), nullptr);
    s.SetChannel(ChannelOf(ctInputs, 1));
    EXPECT_EQ(s.Channel, ChannelOf(ctInputs, 1));
}

// A mono aux's row shows "dB" and no pan; a stereo aux's row its pan, unless its KLANG key shows.
TEST_F(InputStrip, AMonoAuxRowShowsDBAndAStereoOneItsPan) {
    TInputChannelForm& s = Load(InputsRec({1, 7}));
    s.SetChannel(ChannelOf(ctInputs, 1));
    ASSERT_EQ(Console()->FindChannelID(0x0500)->DataRec.StereoMode, 1);
    const tSendRec& mono = s.Sends[0];
    const tSendRec& stereo = s.Sends[1];
    EXPECT_TRUE(SlotOf(mono, asReadoutdB)->Visible());
    EXPECT_FALSE(SlotOf(mono, asPan)->Visible());
    EXPECT_FALSE(SlotOf(mono, asPan)->OnChange);
    EXPECT_FALSE(SlotOf(stereo, asReadoutdB)->Visible());
    EXPECT_TRUE(SlotOf(stereo, asPan)->Visible());
    EXPECT_TRUE(SlotOf(stereo, asPan)->OnChange);
    // Scrolled one on, row 1 shows aux 3 (stereo) with its KLANG key lit: no pan there.
    SlotOf(stereo, asKlang)->SetVisible(true);
    s.ScrollSends(1);
    EXPECT_EQ(s.SendScrollIndex, 1);
    EXPECT_FALSE(SlotOf(stereo, asPan)->Visible());
    EXPECT_TRUE(SlotOf(mono, asPan)->Visible());
    EXPECT_FALSE(SlotOf(mono, asReadoutdB)->Visible());
}

// Scrolling points the made rows at later auxes, within the auxes there are; a locked aux row
// keeps driving its aux through its hidden row.
TEST_F(InputStrip, ScrollingRebindsTheRowsAndALockedRowKeepsItsAux) {
    TInputChannelForm& s = Load(InputsRec({9}));
    tChannel* channel = ChannelOf(ctInputs, 1);
    s.SetChannel(channel);
    ASSERT_EQ(s.Sends.size(), 6u);
    auto boundBand = [](const tSendRec& Row) {
        const tController* k = SlotOf(Row, asGain)->TagController;
        return k ? int32_t(k->ID.Band) : -1;
    };
    struct tCase {
        int32_t Direction, Index;
    } const steps[] = {{1, 1}, {10, 3}, {-1, 2}, {-10, 0}};
    for (const tCase& c : steps) {
        SCOPED_TRACE(c.Direction);
        s.ScrollSends(c.Direction);
        EXPECT_EQ(s.SendScrollIndex, c.Index);
        for (size_t i = 0; i < s.Sends.size(); ++i) EXPECT_EQ(boundBand(s.Sends[i]), c.Index + int32_t(i)) << i;
        const tController* label = SlotOf(s.Sends[0], asLabel)->TagController;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->ID.ChannelType, ctAuxOutputs);
        EXPECT_EQ(label->ID.Channel, c.Index);
    }
    // Row 1 locked to the send to aux 8 (band 7), out of view.
    s.AssignedRowIDs[1] = 1 | 2 << 8 | 7 << 16;
    s.LockAssignedRow(1, true);
    EXPECT_EQ(boundBand(s.LockedSends[0]), 7);
    EXPECT_EQ(SlotOf(s.LockedSends[0], asGain)->TagController,
              channel->FindController(mtAuxSend, 7, 1));
    s.ScrollSends(2);
    EXPECT_EQ(boundBand(s.LockedSends[0]), 7);
}

// The shown channel's width lays out the sections; the compressor's meters of the other width
// stay made (the wider modes copy theirs from them), and the fader's leg meters a narrower
// channel frees are made again for a wider one.
TEST_F(InputStrip, BindingFollowsTheChannelsWidthBothWays) {
    TInputChannelForm& s = Load(InputsRec({2}));
    TCompressorFrame& c = *s.CompressorFrame;
    TFaderMuteFrame& f = *s.FaderMuteFrame;
    s.SetChannel(ChannelOf(ctInputs, 1));
    for (size_t k = 1; k < f.Meters.size(); ++k) EXPECT_EQ(f.Meters[k], nullptr) << k;
    ASSERT_NE(c.DynamicsInMeter, nullptr);
    EXPECT_NE(c.DynamicsInMeter->TagController, nullptr);
    EXPECT_EQ(f.Meters[0]->MessageHeader, 0x0130u);
    s.SetChannel(ChannelOf(ctInputs, 6));
    ASSERT_NE(c.DynamicsInMeter, nullptr);
    EXPECT_FALSE(c.DynamicsInMeter->Visible());
    EXPECT_EQ(c.DynamicsInMeter->TagController, nullptr);
    EXPECT_TRUE(c.SurroundLDynamicsInMeter->Visible());
    EXPECT_NE(c.SurroundLDynamicsInMeter->TagController, nullptr);
    // Legs 2 to 6 at their slots of the input meter block; the right leg's meter is bound.
    const uint32_t legs[] = {0x0134, 0x0132, 0x0137, 0x0135, 0x0136};
    for (size_t k = 1; k < f.Meters.size(); ++k) {
        ASSERT_NE(f.Meters[k], nullptr) << k;
        EXPECT_EQ(f.Meters[k]->MessageHeader, legs[k - 1]) << k;
    }
    EXPECT_NE(f.Meters[1]->TagController, nullptr);
    s.SetChannel(ChannelOf(ctInputs, 2));
    EXPECT_TRUE(c.LeftDynamicsInMeter->Visible());
    EXPECT_NE(c.LeftDynamicsInMeter->TagController, nullptr);
    EXPECT_EQ(c.SurroundLDynamicsInMeter->TagController, nullptr);
    ASSERT_NE(f.Meters[1], nullptr);
    EXPECT_EQ(f.Meters[1]->MessageHeader, 0x0134u);
    EXPECT_NE(f.Meters[1]->TagController, nullptr);
    for (size_t k = 2; k < f.Meters.size(); ++k) EXPECT_EQ(f.Meters[k], nullptr) << k;
    s.SetChannel(ChannelOf(ctInputs, 1));
    EXPECT_TRUE(c.DynamicsInMeter->Visible());
    EXPECT_NE(c.DynamicsInMeter->TagController, nullptr);
}

// The channel number in two digits, the section letter, the gang key among its glyphs past the
// first (none with fewer than two glyphs).
TEST_F(InputStrip, NumberSectionAndGangFollowTheChannel) {
    TInputChannelForm& s = Load(InputsRec({2}));
    tChannel* channel = ChannelOf(ctInputs, 1);
    s.SetChannel(channel);
    EXPECT_EQ(s.InputFrame->NumberLabel->Caption(), "01");
    EXPECT_EQ(s.ChannelMeterFrame->NumberLabel->Caption(), "01");
    struct tSection {
        uint8_t Section;
        const char* Shown;
    } const sections[] = {{0, ""}, {1, "A"}, {3, "C"}};
    for (const tSection& c : sections) {
        channel->DataRec.Section = c.Section;
        s.SetSectionLabel();
        EXPECT_EQ(s.BussRoutingFrame->SectionLabel->Caption(), c.Shown) << int(c.Section);
    }
    tPXButton32& gang = *s.BussRoutingFrame->GangButton;
    struct tGang {
        uint16_t Glyphs;
        uint8_t Member;
        int32_t Shown;
    } const gangs[] = {{5, 0, 0}, {5, 1, 1}, {5, 6, 2}, {2, 7, 1}, {1, 3, 0}, {0, 3, 0}};
    for (const tGang& c : gangs) {
        gang.SetNumGlyphs(c.Glyphs);
        channel->DataRec.GangMember = c.Member;
        gang.SetValue(99);
        s.BussRoutingFrameGangButtonValueChange(&gang);
        EXPECT_EQ(gang.Value(), c.Shown) << c.Glyphs << " glyphs, gang " << int(c.Member);
    }
    channel->DataRec.GangMember = 0;
}

// A compressor in multiband mode shows the reduction of its band 2; others their own.
TEST_F(InputStrip, AMultibandCompressorsReductionMeterShowsBandTwo) {
    TInputChannelForm& s = Load(InputsRec({2}));
    tChannel* channel = ChannelOf(ctInputs, 1);
    s.SetChannel(channel);
    auto* dynamics = dynamic_cast<tCompressorModule*>(channel->FindModule(mtDynamics, 0));
    ASSERT_TRUE(dynamics && dynamics->MultibandControl);
    const uint32_t meter = 0x0000050C;
    const uint32_t absolute = meter | uint32_t(channel->DataRec.ID) << 16;
    for (float multiband : {0.0f, 1.0f}) {
        dynamics->MultibandControl->OutputValue = multiband;
        for (uint32_t header : {meter, absolute}) {
            const tController* k = s.GetMessageHeaderController(header);
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->ID.Band, multiband != 0 ? 2 : 0) << std::hex << header;
            EXPECT_EQ(k->GetChannel(), channel);
        }
    }
    dynamics->MultibandControl->OutputValue = 0;
}

// The on key that lights with a turned knob.
TEST_F(InputStrip, EachKnobsAssociatedButton) {
    TInputChannelForm& s = Load(InputsRec({2}));
    s.SetChannel(ChannelOf(ctInputs, 1));
    struct tCase {
        uint32_t Header;
        tIndicator32* Button;
    } const cases[] = {
        {0x0101, s.InputFrame->PhaseButton},
        {0x0186, s.InputFrame->PhaseButton},
        {0x010201, SlotOf(s.Sends[1], asOnButton)},
        {0x0401, s.EQFrame->EQOnButton},
        {0x050E, s.CompressorFrame->CompOnButton},
        {0x03050E, s.GateFrame->GateOnButton},
        {0x1E0E, s.GateFrame->GateOnButton},
        {0x0705, s.FiltersFrame->HiFilterButton},
        {0x010705, s.FiltersFrame->LoFilterButton},
        {0x0C1E, s.TalkDirectFrame->TalkToDirectButton},
        {0x0D23, s.BussRoutingFrame->PanPosButton},
    };
    for (const tCase& c : cases) EXPECT_EQ(s.GetAssociatedButton(c.Header), c.Button) << std::hex << c.Header;
    // With the small trim shown, the trim's button is the gain tracking's.
    s.InputFrame->SmallInputTrim->SetVisible(true);
    EXPECT_EQ(s.GetAssociatedButton(0x0101), s.InputFrame->GainTrackButton);
}

// The channel meters replace the input and filters, and a touch of the input module hides them
// for the pop-up time; the timer shows them again.
TEST_F(InputStrip, TheChannelMetersGiveWayToAnInputChangeForThePopupTime) {
    TInputChannelForm& s = Load(InputsRec({2}));
    s.SetChannel(ChannelOf(ctInputs, 1));
    s.DisplayChannelMeterFrame(true);
    EXPECT_TRUE(s.ChannelMeterFrame->Visible());
    s.CheckAutoExpandFunctions(mtInput, 0);
    EXPECT_FALSE(s.ChannelMeterFrame->Visible());
    EXPECT_TRUE(s.PopupTimer->Enabled());
    const int32_t ticks = s.GainPopupTimerCount;
    ASSERT_GT(ticks, 1);
    for (int32_t t = 1; t < ticks; ++t) s.PopupTimer->OnTimer(s.PopupTimer);
    EXPECT_FALSE(s.ChannelMeterFrame->Visible());
    s.PopupTimer->OnTimer(s.PopupTimer);
    EXPECT_TRUE(s.ChannelMeterFrame->Visible());
    EXPECT_EQ(s.GainPopupTimerCount, 0);
    s.DisplayChannelMeterFrame(false);
    EXPECT_FALSE(s.ChannelMeterFrame->Visible());
    EXPECT_TRUE(s.FiltersFrame->Visible());
}

// ---- The whole strip as the surface layer makes it ----

struct tPictureCase {
    const char* Name;
    uint8_t ConsoleType;
    tConsoleRec Rec;
    uint8_t StereoMode;
    bool ObjectPanned;
};

tConsoleRec ObjectPannerRec() {
    tConsoleRec r = InputsRec({4, 2});
    r.ExternalOptions = 1 << 4;   // d&b
    return r;
}

const tPictureCase PictureCases[] = {
    {"mono", 14, InputsRec({4, 2}), 1, false},
    {"stereo", 14, InputsRec({4, 2}), 2, false},
    {"surround_51", 14, InputsRec({4, 2}, {4, 2, 0, 0, 0, 1}), 6, false},
    {"vantle_console", 21, InputsRec({4, 2}), 1, false},
    {"object_panned", 14, ObjectPannerRec(), 1, true},
};

class InputStripPictures : public stripformstest::StripForms, public ::testing::WithParamInterface<tPictureCase> {
protected:
    InputStripPictures() {
        SessionType = GetParam().ConsoleType;
        SessionRecord = GetParam().Rec;
    }
};

TEST_P(InputStripPictures, TheStripMatchesItsPicture) {
    const tPictureCase& c = GetParam();
    tChannel* channel = nullptr;
    for (uint16_t n = 0; n < 256 && !channel; ++n)
        if (tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(ctInputs << 8 | n));
            ch && ch->DataRec.StereoMode == c.StereoMode)
            channel = ch;
    ASSERT_NE(channel, nullptr);
    if (c.ObjectPanned) {
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Rec.ExternalOptions;
        channel->DataRec.ExternalControllers = 1 | 1 << 4;
    }
    ChannelBanks()->Bank(BankA)->ChannelIDs[0] = channel->DataRec.ID;
    SwitchTo(0, 1);
    Drain();
    auto* form = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Channel, channel);
    EXPECT_EQ(form->Width(), 85);
    EXPECT_EQ(form->Height(), 1105);
    EXPECT_EQ(form->SurroundPanFrame->Visible(), c.StereoMode == 6);
    EXPECT_EQ(form->ExternalFrame != nullptr, c.ObjectPanned);
    EXPECT_EQ(form->VantleViewFrame != nullptr, c.ConsoleType == 21);
    // Five rows beside a surround panner, an outside panner or the branded view switch.
    const int32_t rows = c.StereoMode == 6 || c.ObjectPanned || c.ConsoleType == 21 ? 5 : 6;
    EXPECT_EQ(form->MaxSendVisible, rows);
    EXPECT_EQ(form->AuxSendsFrame->Height(), rows * 42);
    stripformstest::Settle();
    form->Invalidate();
    const TBitmap32 picture = form->Snapshot();
    // The name is written in a colour its face does not have, and every caption fits its control
    // and keeps clear of its neighbours.
    ASSERT_NE(form->ChannelLabel, nullptr);
    EXPECT_FALSE(form->ChannelLabel->Caption().empty());
    EXPECT_NE(form->ChannelLabel->Font().Color(), form->ChannelLabel->Color());
    for (const std::string& f : testsupport::TextFaults(*form)) ADD_FAILURE() << f;
    testsupport::ExpectMatchesReference(picture, testsupport::InputStripPicturesFolder() + c.Name + ".png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_INPUT_STRIP_PICTURES");
}

INSTANTIATE_TEST_SUITE_P(Channels, InputStripPictures, ::testing::ValuesIn(PictureCases),
                         [](const ::testing::TestParamInfo<tPictureCase>& I) { return std::string(I.param.Name); });

// A touch anywhere in a send row reaches the row's gain: on a strip that is not selected the
// surface takes the strip's processing.
class InputStripOnSurface : public stripformstest::StripForms {};

TEST_F(InputStripOnSurface, ATouchOnASendRowsNameSelectsTheInputStrip) {
    SwitchTo(0, 1);
    Drain();
    auto* form = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
    ASSERT_NE(form, nullptr);
    ASSERT_GE(form->Sends.size(), 2u);
    tChannelBankRec& bank = *ChannelBanks()->Bank(BankA);
    bank.AssignedStrip = 3;
    Console()->LastInputChannelAssigned = nullptr;
    const tIndicator32& label = *dynamic_cast<tIndicator32*>(form->Sends[1].SendComponents[asLabel]);
    const int32_t x = form->AuxSendsFrame->Left() + label.Left() + label.Width() / 2;
    const int32_t y = form->AuxSendsFrame->Top() + label.Top() + label.Height() / 2;
    SimulateTouch(*form, TTouchAction::Down, x, y, 1);
    SimulateTouch(*form, TTouchAction::Up, x, y, 1);
    stripformstest::Settle();
    EXPECT_EQ(form->TouchesCounted, 1);
    EXPECT_EQ(Console()->LastInputChannelAssigned, form->Channel);
    EXPECT_EQ(bank.AssignedStrip, 1);
}

// More auxes than rows, for the surface's row LCDs.
class InputStripRows : public stripformstest::StripForms {
protected:
    InputStripRows() { SessionRecord = InputsRec({9}); }
    void SetUp() override {
        stripformstest::StripForms::SetUp();
        SwitchTo(0, 1);
        Drain();
        Form1 = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
        ASSERT_NE(Form1, nullptr);
        Section = S->GetChannelSection(1);
        ASSERT_NE(Section, nullptr);
        Channel1 = Form1->Channel;
        ASSERT_NE(Channel1, nullptr);
    }
    std::string RowLCD(int32_t Row) const {
        const tSurfaceLCD& lcd = *Section->GetAuxRowLCD(Row - 1);
        return lcd.GetText(6) + "|" + lcd.GetText(7) + "|" + lcd.GetText(9);
    }
    TInputChannelForm* Form1 = nullptr;
    tChannelSection* Section = nullptr;
    tChannel* Channel1 = nullptr;
};

// What each row shows on its LCD.
TEST_F(InputStripRows, TheRowLCDsNameTheirParameters) {
    TInputChannelForm& f = *Form1;
    f.AssignedRowLocked = {false, false, false, true};
    struct tCase {
        uint32_t RowID;
        const char* Shown;
    } const cases[] = {
        {0x000101, "INPUT|TRIM|PHASE"},      {0x000186, "INPUT|TRIM|PHASE"},
        {0x00050E, "DYN 1|THRESH|ON/OFF"},   {0x03050E, "DYN 2|THRESH|ON/OFF"},
        {0x000509, "DYN 1|GAIN|ON/OFF"},     {0x001D0E, "DYN 1|THRESH|ON/OFF"},
        {0x010705, "FILTERS|LO FREQ|ON/OFF"}, {0x000908, "DELAY|COARSE|ON/OFF"},
        {0x000917, "DELAY|FINE|ON/OFF"},     {0x000D23, "PANNER|PAN|PAN POS"},
        {0x000D07, "PANNER|LCR BLEND|PAN POS"}, {0x010201, "Aux 2|LEVEL|ON/OFF"},
        {0x010203, "Aux 2|PAN|"},
    };
    for (const tCase& c : cases) {
        f.DisplayRowLCD(c.RowID, 1, 1);
        EXPECT_EQ(RowLCD(1), c.Shown) << std::hex << c.RowID;
    }
    // A locked row says so.
    f.AssignedRowLocked[1] = true;
    f.DisplayRowLCD(0x070201, 1, 1);
    EXPECT_EQ(RowLCD(1), "* Aux 8|LEVEL|ON/OFF");
    f.AssignedRowLocked[1] = false;
    // Without the broadcast extension a talk row is empty: the LCD clears.
    f.DisplayRowLCD(0x000C1E, 1, 1);
    EXPECT_EQ(Section->GetAuxRowLCD(0)->Context, lcdContextClear);
}

// The strip's row rotary and key on the surface, and what they drive.
class InputStripRowBinding : public InputStripRows {
protected:
    void TearDown() override {
        SurfaceCommandState().SecondFunctionSet = 0;
        ConsoleMapGlobals().ConsoleRec.InputAssignment = 0;
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0;
        InputStripRows::TearDown();
    }
    const TControl* Knob(int32_t Row) const { return Section->GetChannelRotary(Row, 1)->Bound<TControl>(); }
    const TComponent* Key(int32_t Row) const { return Section->GetChannelSwitch(Row, 1)->Indicator(); }
    // The controller the row's knob drives, or null.
    const tController* Driven(int32_t Row) const {
        const auto* k = dynamic_cast<const tIndicator32*>(Knob(Row));
        return k ? k->TagController : nullptr;
    }
    const tController* SendLevel(uint8_t Aux) const { return Channel1->FindController(mtAuxSend, Aux, 1); }
};

// Each row ID a locked row can hold puts its key and knob on the strip's row; shift exchanges
// the delay knobs and puts the routing LCR blend under the pan; a talk row without the broadcast
// extension and an ID the channel lacks leave the row free.
TEST_F(InputStripRowBinding, EachLockedRowPutsItsKeyAndKnobOnTheStrip) {
    TInputChannelForm& f = *Form1;
    TInputFrame& in = *f.InputFrame;
    struct tCase {
        const char* Name;
        uint32_t RowID;
        bool Shift;
        const TComponent* Key;
        const TControl* Knob;
    } const cases[] = {
        {"trim", 0x0101, false, in.PhaseTallyButton, in.BigInputTrim},
        {"hi filter", 0x0705, false, f.FiltersFrame->HiFilterButton, f.FiltersFrame->HiFilterFreq},
        {"lo filter", 0x010705, false, f.FiltersFrame->LoFilterButton, f.FiltersFrame->LoFilterFreq},
        {"coarse delay", 0x0908, false, in.InputDelayOnButton, in.InputCoarseDelay},
        {"coarse delay with shift", 0x0908, true, in.InputDelayOnButton, in.InputFineDelay},
        {"fine delay", 0x0917, false, in.InputDelayOnButton, in.InputFineDelay},
        {"dyn 1 gain", 0x0509, false, f.CompressorFrame->CompOnButton, f.CompressorFrame->CompGain},
        {"dyn 1 threshold", 0x050E, false, f.CompressorFrame->CompOnButton, f.CompressorFrame->CompThreshold},
        {"gate threshold", 0x03050E, false, f.GateFrame->GateOnButton, f.GateFrame->GateThreshold},
        {"pan", 0x0D23, false, f.BussRoutingFrame->PanPosButton, f.BussRoutingFrame->Panner},
        {"pan with shift", 0x0D23, true, f.BussRoutingFrame->PanPosButton, f.BussRoutingFrame->LCRBlend},
        {"talk without broadcast", 0x0C1E, false, nullptr, nullptr},
        {"no such parameter", 0x0163, false, nullptr, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SurfaceCommandState().SecondFunctionSet = c.Shift ? 2 : 0;
        f.AssignedRowIDs[1] = static_cast<int32_t>(c.RowID);
        f.AssignedRowLocked[1] = true;
        f.AssignRow(1);
        EXPECT_EQ(Key(1), c.Key);
        EXPECT_EQ(Knob(1), c.Knob);
    }
}

// Unlocked rows show the sends from the assigned send on, row 2 the next; shift puts the
// pre/post key on the row's key, raised. After a column
// scroll the assigned send can lie above the shown rows: the row is then left free instead of
// reaching before the first row.
TEST_F(InputStripRowBinding, UnlockedRowsFollowTheAssignedSendAndLetGoAboveTheShownRows) {
    TInputChannelForm& f = *Form1;
    f.AssignedRowLocked = {};
    f.SetAssignedSend(2);
    EXPECT_EQ(Driven(1), SendLevel(2));
    EXPECT_EQ(Driven(2), SendLevel(3));
    EXPECT_EQ(Key(1), f.Sends[2].OnButton());
    const auto* prePost = dynamic_cast<const tIndicator32*>(f.Sends[3].SendComponents[asPrePost]);
    const auto* readout = dynamic_cast<const tIndicator32*>(f.Sends[3].SendComponents[asReadout]);
    EXPECT_EQ(prePost->Height(), 14);
    EXPECT_EQ(prePost->Top(), readout->Top() - 1);
    SurfaceCommandState().SecondFunctionSet = 2;
    f.AssignRow(2);
    EXPECT_EQ(Key(2), prePost);
    EXPECT_EQ(prePost->Height(), 16);
    EXPECT_EQ(prePost->BorderSize(), 1);
    EXPECT_EQ(prePost->Top(), readout->Top() - 2);
    SurfaceCommandState().SecondFunctionSet = 0;
    // The send columns scrolled past the assigned send.
    f.SetAssignedSend(0);
    f.ScrollSends(3);
    ASSERT_EQ(f.SendScrollIndex, 3);
    f.AssignRow(1);
    f.AssignRow(2);
    EXPECT_EQ(Knob(1), nullptr);
    EXPECT_EQ(Knob(2), nullptr);
    EXPECT_EQ(Key(1), nullptr);
}

// A row locked to aux 8 drives it through its hidden row while aux 8 is out of view, through
// the shown row once the sends scroll it into view, and through the hidden row again when they
// scroll back; its LCD keeps naming aux 8, marked as locked.
TEST_F(InputStripRowBinding, ALockedRowKeepsItsAuxWhileTheSendsScroll) {
    TInputChannelForm& f = *Form1;
    f.AssignedRowIDs[1] = 0x070201;
    f.LockAssignedRow(1, true);
    const tController* aux8 = SendLevel(7);
    ASSERT_NE(aux8, nullptr);
    EXPECT_EQ(Knob(1), f.LockedSends[0].SendGain());
    EXPECT_EQ(Driven(1), aux8);
    f.ScrollSends(3);
    EXPECT_EQ(Knob(1), f.Sends[4].SendGain());
    EXPECT_EQ(Driven(1), aux8);
    f.ScrollSends(-3);
    EXPECT_EQ(Knob(1), f.LockedSends[0].SendGain());
    EXPECT_EQ(Driven(1), aux8);
    RefreshStripRowSwitches(1);
    EXPECT_EQ(RowLCD(1), "* Aux 8|LEVEL|ON/OFF");
}

// With "Aux To Masters on buttons" row 2's key drives the aux-to-masters key and its LCD says
// so; with the dual AFL/PFL option it drives the alternative solo instead.
TEST_F(InputStripRowBinding, RowTwosKeyTakesTheAuxToMastersOrTheAlternativeSolo) {
    TInputChannelForm& f = *Form1;
    f.AssignedRowLocked = {};
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 1u << 6;
    f.AssignRow(2);
    EXPECT_EQ(Key(2), f.FaderMuteFrame->AuxToMastersButton);
    f.DisplayRowLCD(0x010201, 1, 2);
    EXPECT_EQ(RowLCD(2), "Aux 2|LEVEL|Aux to Mast");
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 0;
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 1u << 3;
    f.AssignRow(2);
    EXPECT_EQ(Key(2), f.FaderMuteFrame->AlternateSoloButton);
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0;
    f.AssignRow(2);
    EXPECT_EQ(Key(2), f.Sends[1].OnButton());
}

// Selected, the strip puts its processing on the surface's processing section; the top row
// moves between input gain, trim and the channel meters, and on a console of type 22 row 0
// follows it.
TEST_F(InputStripRowBinding, TheSelectedStripTakesTheProcessingSectionAndTheTopRowMoves) {
    TInputChannelForm& f = *Form1;
    ChannelBanks()->Bank(BankA)->AssignedStrip = 1;
    f.AssignModules();
    EXPECT_TRUE(f.IsAssigned());
    struct tBound {
        tSurfaceObject* Object;
        const TControl* Control;
    } const bound[] = {
        {Section->GetInputTrimRotary(), f.InputFrame->BigInputTrim->Visible() ? static_cast<TControl*>(f.InputFrame->BigInputTrim)
                                                                               : f.InputFrame->SmallInputTrim},
        {Section->GetPolaritySwitch(), f.InputFrame->PhaseTallyButton},
        {Section->GetEQOnSwitch(), f.EQFrame->EQOnButton},
        {Section->GetDynamicsOnSwitch(0), f.CompressorFrame->CompOnButton},
        {Section->GetDynamicsThreshRotary(0), f.CompressorFrame->CompThreshold},
        {Section->GetDynamicsOnSwitch(1), f.GateFrame->GateOnButton},
        {Section->GetDynamicsThreshRotary(1), f.GateFrame->GateThreshold},
        {Section->GetInsertSwitch(0), f.InsertAFrame->InsertButton},
        {Section->GetInsertSwitch(1), f.InsertBFrame->InsertButton},
        {Section->GetDirectSwitch(), f.BussRoutingFrame->DirectButton},
        {Section->GetHardMuteSwitch(), f.BussRoutingFrame->KillButton},
        {Section->GetFullSafeSwitch(), f.BussRoutingFrame->SafeButton},
        {Section->GetJoystick(), f.BussRoutingFrame->Panner},
    };
    int32_t present = 0;
    for (const tBound& b : bound) {
        if (!b.Object) continue;
        ++present;
        const auto* key = dynamic_cast<tSurfaceSwitch*>(b.Object);
        const TComponent* held = key ? key->Indicator() : b.Object->BoundComponent();
        EXPECT_EQ(held, static_cast<const TComponent*>(b.Control)) << b.Object->IDtoString();
    }
    EXPECT_GE(present, 5);
    // The top row: up from the input gain shows the channel meters, down hides them again, down
    // once more goes to the trim; up from the trim is the input gain again.
    f.AssignedRowIDs[1] = 0x0186;
    f.AssignedRowIDs[0] = 0;
    f.ChangeTopRow(1, -1);
    EXPECT_TRUE(f.ChannelMeterFrame->Visible());
    EXPECT_EQ(f.AssignedRowIDs[1], 0x0186);
    f.ChangeTopRow(1, 1);
    EXPECT_FALSE(f.ChannelMeterFrame->Visible());
    EXPECT_EQ(f.AssignedRowIDs[1], 0x0186);
    f.ChangeTopRow(1, 1);
    EXPECT_EQ(f.AssignedRowIDs[1], 0x0101);
    EXPECT_EQ(f.AssignedRowIDs[0], 0);
    const uint8_t type = Session().ConsoleType;
    Session().ConsoleType = 22;
    f.ChangeTopRow(1, -1);
    Session().ConsoleType = type;
    EXPECT_EQ(f.AssignedRowIDs[1], 0x0186);
    EXPECT_EQ(f.AssignedRowIDs[0], f.AssignedRowIDs[1]);
}

// Wired as the program is: the external-control layer's call shows and hides the outside
// panner's frame on the channel's input strips (one send row fewer beside it), and the fader
// banks' call switches the processing view of the strips showing a multi-channel's member
// unfolded, not of the bank strips showing the same channel.
class InputStripWired : public stripformstest::StripForms {
protected:
    InputStripWired() { SessionRecord = ObjectPannerRec(); }
};

TEST_F(InputStripWired, TheExternalFramesAndTheMembersViewReachTheInputStrips) {
    SwitchTo(0, 1);
    Drain();
    auto* strip = dynamic_cast<TInputChannelForm*>(BankStripForm(BankA, 1));
    ASSERT_NE(strip, nullptr);
    tChannel& channel = *strip->Channel;
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 4;   // d&b
    ASSERT_EQ(strip->ExternalFrame, nullptr);
    channel.DataRec.ExternalControllers = 1 | 1 << 4;
    FormCalls().ShowExternalFrames(channel, true);
    ASSERT_NE(strip->ExternalFrame, nullptr);
    EXPECT_EQ(strip->MaxSendVisible, 5);
    EXPECT_EQ(strip->AuxSendsFrame->Height(), 5 * 42);
    channel.DataRec.ExternalControllers = 0;
    FormCalls().ShowExternalFrames(channel, false);
    EXPECT_EQ(strip->ExternalFrame, nullptr);
    EXPECT_EQ(strip->MaxSendVisible, 6);

    // The same channel shown as an unfolded member on strip 5.
    auto* member = CreateForm<TInputChannelForm>(Surface.get());
    member->nWS = 1;
    member->nStrip = 5;
    member->UnfoldedMulti = true;
    member->SetChannel(&channel);
    tChannelBankRec& bank = *ChannelBanks()->Bank(BankA);
    bank.ChannelViewOptions[4] = 0;
    FaderBankCalls().SwitchMemberProcessingView(channel, channel, true);
    EXPECT_TRUE(member->ViewingVantle);
    EXPECT_EQ(bank.ChannelViewOptions[4], 2);
    EXPECT_FALSE(strip->ViewingVantle);
    FaderBankCalls().SwitchMemberProcessingView(channel, channel, false);
    EXPECT_FALSE(member->ViewingVantle);
    EXPECT_EQ(bank.ChannelViewOptions[4], 0);
    member->Free();
}

} // namespace zx::test_InputStripTest
