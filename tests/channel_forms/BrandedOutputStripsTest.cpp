// The aux and matrix strips of a console with Tamblor processing, wired as the program is with a
// surface emulator on 127.0.0.1: their shorter output frames below the processing view switch,
// made by the surface layer's path and drawn against reviewed pictures; the aux strip's talk
// rows on the strip's channel keys and knobs, its row LCD slots byte for byte, its mute on the
// fader section, its talk knobs handed to the touch-turn encoder on the centre screen; and the
// route label of both strips listening to the members' routes while it shows the channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/AuxChannelVantle.h"
#include "channel_forms/forms/AuxOutputVantleFram.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MatrixChannelVantle.h"
#include "channel_forms/forms/MatrixOutputVantleFram.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SharedState.h"
#include "foundation/Upward.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/channel_forms/OutputStripSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_BrandedOutputStripsTest {

namespace {

using namespace zx::stripformstest;
using testsupport::TalkingAux;

std::string Bounds(const TControl& C) {
    return std::to_string(C.Left()) + "," + std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
           std::to_string(C.Height());
}

// The control's centre on the form.
TPoint CentreOnForm(const TControl& Form, const TControl& Control) {
    TPoint p{Control.Width() / 2, Control.Height() / 2};
    for (const TControl* c = &Control; c && c != &Form; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    return p;
}

void Touch(TControl& Form, const TControl& Control) {
    const TPoint p = CentreOnForm(Form, Control);
    SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
    SimulateTouch(Form, TTouchAction::Up, p.X, p.Y);
    Settle();
    testsupport::SettleChanges();
}

// The first output of the group kind with that many legs whose fader module cannot talk.
tChannel* QuietOutput(uint8_t Kind, uint8_t StereoMode) {
    for (uint16_t n = 0; n < 256; ++n) {
        tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(Kind << 8 | n));
        const auto* fader = c ? dynamic_cast<const tFaderModule*>(c->FaderModule) : nullptr;
        if (c && c->DataRec.StereoMode == StereoMode && !(fader && fader->IsTalkValid())) return c;
    }
    return nullptr;
}

// ---- The frames ----

// Both branded frames are the plain ones 42 pixels shorter: the meters that much shorter, every
// control below them that much higher, and a black and a white sub symbol in the plain one's
// place, the black one in use.
TEST(BrandedOutputFrames, AreThePlainFramesFortyTwoPixelsShorter) {
    TOwned<TMatrixOutputVantleFrame> matrix = MakeOwned<TMatrixOutputVantleFrame>(nullptr);
    TOwned<TAuxOutputVantleFrame> aux = MakeOwned<TAuxOutputVantleFrame>(nullptr);
    EXPECT_EQ(Bounds(*matrix), "0,0 140x342");
    EXPECT_EQ(Bounds(*aux), "0,0 140x342");
    EXPECT_EQ(Bounds(*matrix->BackgroundBevel), "0,0 85x342");
    EXPECT_EQ(Bounds(*aux->BackgroundBevel), "0,0 85x342");
    struct tCase {
        const char* Name;
        const TControl* Control;
        const char* Bounds;
    } const cases[] = {
        // Above the meters nothing moves.
        {"matrix unfold", matrix->UnfoldButton, "7,2 70x20"},
        {"matrix left over", matrix->LeftOverIndicator, "21,26 9x6"},
        {"matrix left meter", matrix->LeftMatrixMeter, "21,33 9x177"},
        {"matrix sub meter", matrix->SubMatrixMeter, "78,33 7x177"},
        {"matrix left label", matrix->LeftMeterLabel, "23,209 12x10"},
        {"matrix black sub symbol", matrix->SubMeterBlackSymbol, "79,212 5x5"},
        {"matrix white sub symbol", matrix->SubMeterWhiteSymbol, "79,212 5x5"},
        {"matrix output", matrix->FXOutputButton, "7,222 70x20"},
        {"matrix ext", matrix->ExternalButton, "5,222 35x20"},
        {"matrix hard frame", matrix->HardMuteBevel, "44,247 35x14"},
        {"matrix mute", matrix->MuteButton, "6,248 33x12"},
        {"matrix hard", matrix->KillButton, "45,248 33x12"},
        {"matrix CG mute", matrix->CGMuteButton, "6,265 33x12"},
        {"matrix total", matrix->FaderTotReadout, "49,265 21x12"},
        {"matrix name", matrix->ChannelLabel, "4,282 76x20"},
        {"matrix route", matrix->OutputRouteLabel, "18,304 64x9"},
        {"matrix CGs", matrix->ControlGroupsLabel, "20,314 62x9"},
        {"matrix gang", matrix->GangButton, "6,325 33x12"},
        {"matrix safe", matrix->SafeButton, "45,325 33x12"},
        {"aux left meter", aux->LeftAuxMeter, "21,33 9x125"},
        {"aux left label", aux->LeftMeterLabel, "23,157 12x10"},
        {"aux black sub symbol", aux->SubMeterBlackSymbol, "79,160 5x5"},
        {"aux level", aux->TalkSendGain, "5,168 27x27"},
        {"aux level readout", aux->TalkSendReadout, "35,173 21x12"},
        {"aux dim", aux->TalkDimGain, "36,193 23x23"},
        {"aux TALK", aux->TalkToAuxButton, "3,197 33x17"},
        {"aux output", aux->FXOutputButton, "7,222 70x20"},
        {"aux mute", aux->MuteButton, "6,248 33x12"},
        {"aux total dB", aux->FaderTotdBLabel, "70,268 12x10"},
        {"aux name", aux->ChannelLabel, "4,282 76x20"},
        {"aux safe", aux->SafeButton, "45,325 33x12"},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.Control, nullptr) << c.Name;
        EXPECT_EQ(Bounds(*c.Control), c.Bounds) << c.Name;
    }
    for (TOutputSectionFrame* f : {static_cast<TOutputSectionFrame*>(matrix.get()), static_cast<TOutputSectionFrame*>(aux.get())}) {
        EXPECT_EQ(f->SubMeterSymbol, f->SubMeterBlackSymbol) << f->Name();
        EXPECT_FALSE(f->SubMeterBlackSymbol->Visible());
        EXPECT_FALSE(f->SubMeterWhiteSymbol->Visible());
        EXPECT_EQ(f->SubMeterBlackSymbol->Name(), "SubMeterBlackSymbol");
        EXPECT_EQ(f->SubMeterWhiteSymbol->Name(), "SubMeterWhiteSymbol");
    }
    EXPECT_EQ(matrix->LeftMatrixMeter->Name(), "LeftMatrixMeter");
    EXPECT_EQ(aux->LeftAuxMeter->Name(), "LeftAuxMeter");
    // The talk area is split in two halves over the height of the pair; the key takes none.
    EXPECT_EQ(aux->TalkSendGain->TouchRect, (TRect{0, 168, 42, 216}));
    EXPECT_EQ(aux->TalkDimGain->TouchRect, (TRect{42, 168, 85, 216}));
    EXPECT_EQ(aux->TalkToAuxButton->TouchRect, TRect{});
}

// The 5.1 layout places the branded meters as the plain ones; a narrower layout frees the sub
// symbol in use, the unused white one stays.
TEST(BrandedOutputFrames, PositionMetersPlacesAndFreesAsThePlainFrames) {
    struct tCase {
        uint8_t Mode;
        bool SubKept;
        int32_t LeftMeter;
    } const cases[] = {{6, true, 21}, {4, false, 21}, {2, false, 37}, {1, false, 37}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        TOwned<TAuxOutputVantleFrame> aux = MakeOwned<TAuxOutputVantleFrame>(nullptr);
        aux->PositionMeters(c.Mode);
        EXPECT_EQ(aux->SubMeterSymbol != nullptr, c.SubKept);
        EXPECT_EQ(aux->SubMeterBlackSymbol != nullptr, c.SubKept);
        EXPECT_NE(aux->SubMeterWhiteSymbol, nullptr);
        ASSERT_NE(aux->LeftAuxMeter, nullptr);
        EXPECT_EQ(aux->LeftAuxMeter->Left(), c.LeftMeter);
        if (c.SubKept) { EXPECT_TRUE(aux->SubMeterSymbol->Visible()); }
        EXPECT_EQ(aux->LeftAuxMeter->Height(), 125);
    }
}

// ---- The strips on a loaded Tamblor console ----

class BrandedOutputStrips : public StripForms {
protected:
    BrandedOutputStrips() {
        SessionType = 21;
        SessionRecord = testsupport::AuxRec();
    }
    void TearDown() override {
        SurfaceCommandState().SecondFunctionSet = 0;
        Shared().ConsoleTickCounter = 0;
        for (TChannelForm* f : Loose) f->Free();
        Loose.clear();
        StripForms::TearDown();
    }
    // The strip the surface layer makes for Channel on strip 1 of bank B, shown.
    TChannelForm* ShowOnStrip1(tChannel* Channel) {
        EXPECT_NE(Channel, nullptr);
        if (!Channel) return nullptr;
        CloseBankStripForms(BankB);
        tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
        bank->ChannelIDs.fill(0);
        bank->ChannelIDs[0] = Channel->DataRec.ID;
        SwitchTo(0, 1);
        SwitchTo(0, 2);
        Settle();
        Drain();
        return BankStripForm(BankB, 1);
    }
    TAuxChannelVantleForm* AuxOnStrip1(uint8_t Legs) {
        return dynamic_cast<TAuxChannelVantleForm*>(ShowOnStrip1(TalkingAux(Legs)));
    }
    // A strip made apart from the banks, as the unfold makes a leg's.
    template <class F> F& Loosely(tChannel* Channel, uint8_t Mode, int32_t Screen) {
        auto* f = CreateForm<F>(Surface.get());
        Loose.push_back(f);
        f->nWS = static_cast<uint8_t>(Screen);
        f->nStrip = 2;
        f->DisplayStereoMode = Mode;
        f->SetParent(Surface.get());
        f->SetBounds(0, 0, 85, 1105);
        f->SetChannel(Channel);
        f->Show();
        return *f;
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    // Everything sent until the link is quiet, or until it ends with Tail.
    std::string SentUntil(const std::string& Tail) {
        std::string all;
        for (int32_t n = 0; n < 400 && !all.ends_with(Tail + " "); ++n) {
            const std::string b = Unit.Wire("00");
            if (b.empty()) break;
            all += b + " ";
        }
        return all;
    }
    std::vector<TChannelForm*> Loose;
};

// The surface layer makes the branded aux strip for a talking aux and the branded matrix strip
// for an output that cannot talk: the output frame below the view switch, drawn as designed.
TEST_F(BrandedOutputStrips, TheSurfaceMakesBrandedAuxStripsThatLookAsDesigned) {
    ASSERT_TRUE(VantleProcessingEnabled());
    struct tCase {
        const char* Picture;
        uint8_t Legs;
    } const cases[] = {{"vantle_aux_strip_mono", 1}, {"vantle_aux_strip_stereo", 2}, {"vantle_aux_strip_surround", 6}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        TAuxChannelVantleForm* f = AuxOnStrip1(c.Legs);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Name(), "AuxChannelVantleForm");
        EXPECT_EQ(f->DisplayStereoMode, c.Legs);
        ASSERT_NE(dynamic_cast<TAuxOutputVantleFrame*>(f->AuxOutputFrame), nullptr);
        EXPECT_EQ(Bounds(*f->AuxOutputFrame), "0,427 140x342");
        ASSERT_NE(f->VantleViewFrame, nullptr);
        EXPECT_EQ(f->VantleViewFrame->Top(), 385);
        EXPECT_EQ(f->Width(), 85);
        EXPECT_EQ(f->ChannelLabel, f->AuxOutputFrame->ChannelLabel);
        EXPECT_EQ(f->FXButton, f->AuxOutputFrame->FXOutputButton);
        testsupport::SettleChanges();
        testsupport::ExpectFramePicture(*f, c.Picture);
    }
    auto* matrix = dynamic_cast<TMatrixChannelVantleForm*>(ShowOnStrip1(QuietOutput(ctMatrixOutputs, 1)));
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(dynamic_cast<TMatrixOutputVantleFrame*>(matrix->MatrixOutputFrame), nullptr);
    EXPECT_EQ(Bounds(*matrix->MatrixOutputFrame), "0,427 140x342");
}

// A leg strip names its leg, hides gang, and shows the link key moved up beside the unfold key.
TEST_F(BrandedOutputStrips, ALegStripShowsItsLinkKeyBesideTheUnfoldKey) {
    tChannel* stereo = TalkingAux(2);
    ASSERT_NE(stereo, nullptr);
    tChannel* right = Console()->FindChannelID(stereo->DataRec.BussID);
    ASSERT_NE(right, nullptr);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        const char* Link;
        bool Gang;
    } const cases[] = {{"folded", stereo, 2, "20,3 45x17", true}, {"leg", right, 1, "35,40 45x17", false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAuxChannelVantleForm& f = Loosely<TAuxChannelVantleForm>(c.Channel, c.Mode, 1);
        TAuxOutputFrame& out = *f.AuxOutputFrame;
        EXPECT_EQ(Bounds(*out.MultiLinkButton), c.Link);
        EXPECT_EQ(out.MultiLinkButton->Visible(), !c.Gang);
        EXPECT_EQ(out.GangButton->Visible(), c.Gang);
    }
    EXPECT_EQ(Loose.back()->Name(), "AuxChannelVantleForm");
    EXPECT_EQ(dynamic_cast<TAuxChannelVantleForm*>(Loose.back())->AuxOutputFrame->LeftMeterLabel->Caption(), "R");
}

// The talk rows take the strip's channel key and knob of the row (level, dim while shift is
// held); the first strip writes the row LCD slot by slot, context 5, "*" on a locked row.
TEST_F(BrandedOutputStrips, TheTalkRowsTakeTheChannelKeysAndWriteTheRowLCDSlots) {
    TAuxChannelVantleForm* f = AuxOnStrip1(1);
    ASSERT_NE(f, nullptr);
    TAuxOutputFrame& out = *f->AuxOutputFrame;
    f->AssignedRowIDs[2] = 3102;
    tSurfaceLCD& lcd = *Section().GetAuxRowLCD(1);
    Drain();
    struct tCase {
        const char* Name;
        bool Shift, Locked;
        const TControl* Knob;
        std::string Texts;
    } const cases[] = {
        {"level", false, false, out.TalkSendGain,
         "09 80 18 06 01 54 41 4c 4b d4 "          // slot 6 "TALK"
         "0a 80 18 07 06 4c 45 56 45 4c 27 "       // slot 7 "LEVEL"
         "0b 80 18 09 01 4f 4e 2f 4f 46 46 54 "    // slot 9 "ON/OFF"
         "05 80 18 0c 01 aa"},                     // slot 12 empty
        {"dim", true, false, out.TalkDimGain, "08 80 18 07 06 44 49 4d 87"},   // slot 7 "DIM"
        {"locked", false, true, out.TalkSendGain,
         "0a 80 18 06 01 2a 54 41 4c 4b ff "       // slot 6 "*TALK"
         "0a 80 18 07 06 4c 45 56 45 4c 27"},      // slot 7 "LEVEL"
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SurfaceCommandState().SecondFunctionSet = c.Shift ? 2 : 0;
        f->AssignedRowLocked[2] = c.Locked;
        f->AssignRow(2);
        EXPECT_EQ(Section().GetChannelSwitch(2, 1)->Indicator(), out.TalkToAuxButton);
        EXPECT_EQ(Section().GetChannelRotary(2, 1)->Bound<TControl>(), c.Knob);
        EXPECT_EQ(lcd.Context, 5);
        const std::string sent = SentUntil(c.Texts);
        EXPECT_TRUE(sent.ends_with(c.Texts + " ")) << sent;
        Drain();
    }
    f->AssignedRowLocked[2] = false;
    // The trim row is the output strip's.
    f->AssignedRowIDs[1] = 2817;
    f->AssignRow(1);
    EXPECT_EQ(Section().GetChannelRotary(1, 1)->Bound<TControl>(), f->BussTrimFrame->TrimGain);
    Drain();
}

// TALK on the row's channel key by real key bytes: a short press latches, one held beyond the
// hold acts momentarily.
TEST_F(BrandedOutputStrips, TalkOnTheChannelKeyLatchesOrActsWhileHeld) {
    TAuxChannelVantleForm* f = AuxOnStrip1(1);
    ASSERT_NE(f, nullptr);
    tPXButton32& talk = *f->AuxOutputFrame->TalkToAuxButton;
    f->AssignedRowIDs[2] = 3102;
    f->AssignRow(2);
    tSurfaceSwitch* key = Section().GetChannelSwitch(2, 1);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->Indicator(), &talk);
    ASSERT_EQ(key->Key(), 81);
    tController* on = talk.TagController;
    ASSERT_NE(on, nullptr);
    Drain();
    struct tCase {
        const char* Name;
        uint32_t Released;
        bool StaysOn;
    } const cases[] = {{"short", 1020, true}, {"held", 1080, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        talk.SetValue(0);
        on->SetFromSnapshot(true, 0);
        testsupport::SettleChanges();
        Drain();
        Shared().ConsoleTickCounter = 1000;
        UnitSends("04 35 51 01 8b");   // key 81 down
        testsupport::SettleChanges();
        EXPECT_EQ(on->OutputValue, 1);
        Shared().ConsoleTickCounter = c.Released;
        UnitSends("04 35 51 00 8a");   // key 81 up
        testsupport::SettleChanges();
        EXPECT_EQ(on->OutputValue, c.StaysOn ? 1 : 0);
        Drain();
    }
}

// The strip's mute is the fader section's mute key of its strip; shift shows the HARD frame
// unless hard mute is disabled.
TEST_F(BrandedOutputStrips, TheMuteIsTheFaderSectionsKey) {
    TAuxChannelVantleForm* f = AuxOnStrip1(1);
    ASSERT_NE(f, nullptr);
    tSurfaceSection* faders = S->GetFaderSection(1);
    ASSERT_NE(faders, nullptr);
    tSurfaceSwitch* mute = faders->GetMuteSwitch(0);
    ASSERT_NE(mute, nullptr);
    tPXButton32 elsewhere(nullptr);
    tSurfaceAssigner::AssignSwitch(*mute, &elsewhere);
    f->AssignChannelMute(1, 1);
    EXPECT_EQ(mute->Indicator(), f->FaderMuteFrame->MuteButton1);
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint16_t kept = rec.DisableOptions;
    for (const bool disabled : {false, true}) {
        rec.DisableOptions = disabled ? uint16_t(1u << 3) : uint16_t(0);
        SurfaceCommandState().SecondFunctionSet = 2;
        f->AssignChannelMute(1, 1);
        EXPECT_EQ(f->AuxOutputFrame->HardMuteBevel->Visible(), !disabled);
    }
    rec.DisableOptions = kept;
    Drain();
}

// The branded matrix strip's mute is the fader section's key too, except for the master group and
// its legs while the console mutes them from the master section.
TEST_F(BrandedOutputStrips, TheMatrixStripLetsGoOfTheMuteForTheMasterGroup) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint16_t kept = rec.DisableOptions;
    tChannel* group = QuietOutput(ctGroupOutputs, 2);
    tChannel* other = QuietOutput(ctMatrixOutputs, 1);
    ASSERT_TRUE(group && other);
    tChannel* leg = Console()->FindChannelID(group->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    const uint8_t master = rec.MasterGroupID;
    rec.MasterGroupID = static_cast<uint8_t>(group->DataRec.ID);
    ASSERT_TRUE(IsForMasterMute(*group));
    ASSERT_TRUE(IsForMasterMute(*leg));
    tSurfaceSwitch* mute = S->GetFaderSection(1)->GetMuteSwitch(1);
    ASSERT_NE(mute, nullptr);
    tPXButton32 elsewhere(nullptr);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        bool MasterMute, Bound;
    } const cases[] = {{"master group", group, 2, true, false},   {"its leg", leg, 1, true, false},
                       {"master mute off", group, 2, false, true}, {"another output", other, 1, true, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.DisableOptions = c.MasterMute ? uint16_t(1u << 9) : uint16_t(0);
        TMatrixChannelVantleForm& f = Loosely<TMatrixChannelVantleForm>(c.Channel, c.Mode, 1);
        tSurfaceAssigner::AssignSwitch(*mute, &elsewhere);
        f.AssignChannelMute(1, 2);
        EXPECT_EQ(mute->Indicator(), c.Bound ? f.FaderMuteFrame->MuteButton1 : nullptr);
    }
    tSurfaceAssigner::AssignSwitch(*mute, nullptr);
    rec.DisableOptions = kept;
    rec.MasterGroupID = master;
    Drain();
}

// On the centre screen a touch on a talk knob's half gives that knob, with TALK, to the touch-turn
// encoder, its LCD naming it; elsewhere the touch is the strip's.
TEST_F(BrandedOutputStrips, OnTheCentreScreenATalkKnobGoesToTheTouchTurnEncoder) {
    tChannel* aux = TalkingAux(1);
    ASSERT_NE(aux, nullptr);
    struct tCase {
        const char* Name;
        int32_t Screen;
        bool Dim;
        bool Turned;
    } const cases[] = {{"level on screen 0", 0, false, true},
                       {"dim on screen 0", 0, true, true},
                       {"level on screen 1", 1, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TAuxChannelVantleForm& f = Loosely<TAuxChannelVantleForm>(aux, 1, c.Screen);
        f.AllowButtonTouch = true;
        TAuxOutputFrame& out = *f.AuxOutputFrame;
        tRotary32* knob = c.Dim ? out.TalkDimGain : out.TalkSendGain;
        const float before = knob->CurveValue();
        Touch(f, *knob);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl() == knob, c.Turned);
        EXPECT_EQ(knob->CurveValue(), before);
        TouchTurnerCalls().TouchTurnerRelease(&f);
    }
    // The touch-turn LCD names the talk controls: name, parameter, key.
    TAuxChannelVantleForm& f = *dynamic_cast<TAuxChannelVantleForm*>(Loose.front());
    struct tText {
        uint32_t ID;
        std::array<std::string, 3> Texts;
    } const texts[] = {{0x0C1E, {"TALK", "LEVEL", "TALK ON/OFF"}}, {0x0C20, {"TALK", "DIM", "TALK ON/OFF"}}};
    for (const tText& t : texts) {
        std::array<std::string, 3> got;
        uint32_t colour = 0x123456;
        f.GetControllerLCDText(t.ID, got, colour);
        EXPECT_EQ(got, t.Texts) << std::hex << t.ID;
        EXPECT_EQ(colour, 0x123456u);
    }
}

// Real touches on the branded aux strip's keys: the FX output key of a strip not assigned first
// assigns it; MUTE and HARD switch their controllers and back. (TALK takes no touch: the level
// knob's half of the talk area covers it.)
TEST_F(BrandedOutputStrips, TheKeysAnswerRealTouches) {
    TAuxChannelVantleForm* f = AuxOnStrip1(1);
    ASSERT_NE(f, nullptr);
    f->AllowButtonTouch = true;
    TAuxOutputFrame& out = *f->AuxOutputFrame;
    ChannelBanks()->Bank(BankB)->AssignedStrip = 0;
    ASSERT_FALSE(f->IsAssigned());
    Touch(*f, *out.FXOutputButton);
    EXPECT_TRUE(f->IsAssigned());
    EXPECT_EQ(out.FXOutputButton->Value(), 0);
    EXPECT_EQ(TChannelForm::FindTouchedControl(f, CentreOnForm(*f, *out.TalkToAuxButton)), out.TalkSendGain);
    for (tPXButton32* key : {out.MuteButton, out.KillButton}) {
        tController* k = key->TagController;
        ASSERT_NE(k, nullptr) << key->Name();
        const float was = k->OutputValue;
        Touch(*f, *key);
        EXPECT_NE(k->OutputValue, was) << key->Name();
        Touch(*f, *key);
        EXPECT_EQ(k->OutputValue, was) << key->Name();
    }
    Drain();
}

// While a strip shows a channel its route label hears every member's output route; another
// channel or the strip's end lets them go, and a later route change reaches no freed label.
TEST_F(BrandedOutputStrips, TheRouteLabelHearsTheMembersRoutesWhileShown) {
    tChannel* aux = TalkingAux(2);
    tChannel* group = QuietOutput(ctGroupOutputs, 2);
    ASSERT_TRUE(aux && group);
    auto memberRoute = [](tChannel& C) {
        tChannel* leg = Console()->FindChannelID(C.DataRec.BussID);
        return leg ? leg->FindController(mtOutputRouting, 0, 254) : nullptr;
    };
    struct tCase {
        const char* Name;
        tChannel* Channel;
        bool Aux;
    } const cases[] = {{"aux strip", aux, true}, {"matrix strip", group, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tController* route = memberRoute(*c.Channel);
        ASSERT_NE(route, nullptr);
        const int32_t before = route->Tallys ? route->Tallys->Count() : 0;
        TChannelForm& f = c.Aux ? static_cast<TChannelForm&>(Loosely<TAuxChannelVantleForm>(c.Channel, 2, 1))
                                : static_cast<TChannelForm&>(Loosely<TMatrixChannelVantleForm>(c.Channel, 2, 1));
        EXPECT_EQ(route->Tallys->Count(), before + 1);
        // Shown again, it hears the routes once.
        f.SetChannel(c.Channel);
        EXPECT_EQ(route->Tallys->Count(), before + 1);
        f.SetChannel(TalkingAux(1));
        EXPECT_EQ(route->Tallys->Count(), before);
        f.SetChannel(c.Channel);
        EXPECT_EQ(route->Tallys->Count(), before + 1);
        Loose.pop_back();
        f.Free();
        EXPECT_EQ(route->Tallys->Count(), before);
        route->SetFromSnapshot(true, route->OutputValue + 1);
        testsupport::SettleChanges();
    }
}

// A strip still standing when a new session replaces the console lets go of the members' routes
// as their controllers go: none of them is left telling a freed tally.
TEST_F(BrandedOutputStrips, AStripOutlivingItsSessionLetsGoOfTheMembersRoutes) {
    for (const bool aux : {true, false}) {
        SCOPED_TRACE(aux ? "aux strip" : "matrix strip");
        tChannel* channel = aux ? TalkingAux(2) : QuietOutput(ctGroupOutputs, 2);
        ASSERT_NE(channel, nullptr);
        if (aux) Loosely<TAuxChannelVantleForm>(channel, 2, 1);
        else Loosely<TMatrixChannelVantleForm>(channel, 2, 1);
        MakeForm().LoadSession(WriteSession("again.ses", SessionType, SessionRecord));
        ASSERT_NE(Console(), nullptr);
        Settle();
        TChannelForm* f = Loose.back();
        Loose.pop_back();
        f->Free();
    }
}

// On a wide screen's strip (not 85 wide) a view switch widens and re-centres each new processing
// frame by the screen factor and shifts its controls: at the factor 1.0 the frames stay and their
// controls move 2 pixels right; on a standard strip nothing moves.
TEST_F(BrandedOutputStrips, AWideScreensStripShiftsTheNewFramesControls) {
    tChannel* output = QuietOutput(ctMatrixOutputs, 1);
    ASSERT_NE(output, nullptr);
    TMatrixChannelVantleForm& standard = Loosely<TMatrixChannelVantleForm>(output, 1, 1);
    TMatrixChannelVantleForm& wide = Loosely<TMatrixChannelVantleForm>(output, 1, 1);
    wide.SetWidth(106);
    for (const bool vantle : {true, false}) {
        SCOPED_TRACE(vantle ? "branded view" : "standard view");
        for (TMatrixChannelVantleForm* f : {&standard, &wide}) {
            f->ViewingVantle = vantle;
            f->DisplayVantleProcessing(vantle);
        }
        const struct {
            const char* Name;
            const TControl* Standard;
            const TControl* Wide;
        } frames[] = {{"EQ", standard.EQFrame, wide.EQFrame},
                      {"compressor", standard.CompressorFrame, wide.CompressorFrame},
                      {"gate", standard.GateFrame, wide.GateFrame},
                      {"filters", standard.FiltersFrame, wide.FiltersFrame}};
        for (const auto& fr : frames) EXPECT_EQ(Bounds(*fr.Wide), Bounds(*fr.Standard)) << fr.Name;
        const struct {
            const char* Name;
            const TControl* Standard;
            const TControl* Wide;
        } controls[] = {{"EQ on", standard.EQFrame->EQOnButton, wide.EQFrame->EQOnButton},
                        {"threshold", standard.CompressorFrame->CompThreshold, wide.CompressorFrame->CompThreshold},
                        {"gate on", standard.GateFrame->GateOnButton, wide.GateFrame->GateOnButton},
                        {"high filter", standard.FiltersFrame->HiFilterButton, wide.FiltersFrame->HiFilterButton}};
        for (const auto& c : controls) {
            EXPECT_EQ(c.Wide->Left(), c.Standard->Left() + 2) << c.Name;
            EXPECT_EQ(c.Wide->Width(), c.Standard->Width()) << c.Name;
        }
        EXPECT_EQ(wide.EQFrame->BackgroundBevel->Left(), standard.EQFrame->BackgroundBevel->Left());
        EXPECT_EQ(vantle, wide.PreAmpFrame != nullptr);
    }
}

// The branded matrix strip of a group or buss leg binds its fader again before the surface takes
// it: to the channel's send to the aux on the faders while aux-to-faders takes groups, else to its
// own fader; a matrix output keeps its fader; the surface fader then drives the on-screen one.
TEST_F(BrandedOutputStrips, TheMatrixStripsFaderFollowsAuxToFaders) {
    tChannel* group = QuietOutput(ctGroupOutputs, 2);
    tChannel* matrix = QuietOutput(ctMatrixOutputs, 1);
    tChannel* aux = TalkingAux(1);
    ASSERT_TRUE(group && matrix && aux);
    tChannel* leg = Console()->FindChannelID(group->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint8_t keptOptions = rec.MoreMiscOptions;
    const bool keptEnabled = group->DataRec.GroupAuxSendEnabled;
    rec.MoreMiscOptions |= 0x02;   // groups follow aux-to-faders
    group->DataRec.GroupAuxSendEnabled = true;
    const auto auxNumber = static_cast<uint8_t>(aux->DataRec.ID);
    const uint32_t toAux = uint32_t{auxNumber} << 16 | uint32_t{mtAuxSend} << 8 | 1;   // the send's level
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        bool AuxOnFaders;
        uint32_t Header;
    } const cases[] = {
        {"group", group, 2, false, 0x0C21},
        {"group, an aux on the faders", group, 2, true, toAux},
        {"its leg, an aux on the faders", leg, 1, true, toAux},
        {"matrix output, an aux on the faders", matrix, 1, true, 0x0C21},
    };
    tSurfaceFader* fader = S->GetFaderSection(1)->GetFader(1);
    ASSERT_NE(fader, nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if ((ActiveAuxToFadersControl() != nullptr) != c.AuxOnFaders) PickAuxToFaders(*aux);
        Settle();
        ASSERT_EQ(ActiveAuxToFadersControl() != nullptr, c.AuxOnFaders);
        TMatrixChannelVantleForm& f = Loosely<TMatrixChannelVantleForm>(c.Channel, c.Mode, 1);
        f.AssignChannelFader(1, 2);
        EXPECT_EQ(f.FaderMuteFrame->Fader->MessageHeader & 0xFFFFFFu, c.Header);
        EXPECT_EQ(fader->Bound<TControl>(), f.FaderMuteFrame->Fader);
    }
    if (ActiveAuxToFadersControl()) PickAuxToFaders(*aux);
    tSurfaceAssigner::AssignFader(fader, false, nullptr);
    rec.MoreMiscOptions = keptOptions;
    group->DataRec.GroupAuxSendEnabled = keptEnabled;
    Settle();
    Drain();
}

// The matrix strip's FX output key by real touches: a strip not assigned is assigned first; with
// no effect on the output the effect presets list is asked for, for the strip and its output
// routing module.
TEST_F(BrandedOutputStrips, TheMatrixStripsFXOutputKeyAsksForTheEffectPresets) {
    struct tPresets : tExpandedFormCalls {
        void ToggleFXPresetsForm(TChannelForm* Owner, uint32_t ModuleID, tIndicator32* Calling) override {
            Asked.push_back({Owner, ModuleID, Calling});
        }
        struct tAsk {
            TChannelForm* Owner;
            uint32_t ModuleID;
            tIndicator32* Calling;
        };
        std::vector<tAsk> Asked;
    } presets;
    tUpwardOverride<tExpandedFormCalls> above(&presets);
    tChannel* group = QuietOutput(ctGroupOutputs, 1);
    auto* f = dynamic_cast<TMatrixChannelVantleForm*>(ShowOnStrip1(group));
    ASSERT_NE(f, nullptr);
    f->AllowButtonTouch = true;
    tPXButton32& fx = *f->MatrixOutputFrame->FXOutputButton;
    ASSERT_TRUE(fx.Visible());
    ChannelBanks()->Bank(BankB)->AssignedStrip = 0;
    ASSERT_FALSE(f->IsAssigned());
    Touch(*f, fx);
    EXPECT_TRUE(f->IsAssigned());
    EXPECT_EQ(fx.Value(), 0);
    ASSERT_EQ(presets.Asked.size(), 1u);
    EXPECT_EQ(presets.Asked[0].Owner, f);
    tControlID module;
    module.SetID32(presets.Asked[0].ModuleID);
    EXPECT_EQ(module.Module, mtOutputRouting);
    EXPECT_EQ(module.Parameter, 0);
    EXPECT_EQ(module.Channel, static_cast<uint8_t>(group->DataRec.ID));
    EXPECT_EQ(presets.Asked[0].Calling, nullptr);
    Drain();
}

}  // namespace

} // namespace zx::test_BrandedOutputStripsTest
