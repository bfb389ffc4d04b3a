// The talkback input strip and the solo strip, made by the surface layer's path for a loaded
// console session with a surface emulator on 127.0.0.1: the talkback strip's input frame follows
// the route's socket and the input shown, its rows and processing section reach the surface;
// the solo strip lays its meters out by the solo buss's width. Both are drawn against reviewed
// pictures and touched on their keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/SoloChanstrip.h"
#include "channel_forms/forms/TalkbackInputChannel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SocketMap.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "ui/FaderFrame.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_TalkbackSoloStripTest {

namespace {

using namespace zx::stripformstest;

constexpr uint16_t TalkbackID = 0x0C00, Solo1ID = 0x0B00;
// The talk mic socket has a remotely set analog gain; socket 1B04 has none.
constexpr uint16_t GainSocket = 0x1B05, PlainSocket = 0x1B04;

constexpr uint32_t H(uint8_t Parameter, uint8_t Module, uint8_t Band = 0) {
    return uint32_t{Parameter} | uint32_t{Module} << 8 | uint32_t{Band} << 16;
}

std::string Bounds(const TControl& C) {
    return std::to_string(C.Left()) + "," + std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
           std::to_string(C.Height());
}

void Touch(TControl& Form, const TControl& Control) {
    TPoint p{Control.Width() / 2, Control.Height() / 2};
    for (const TControl* c = &Control; c && c != &Form; c = c->Parent()) {
        p.X += c->Left();
        p.Y += c->Top();
    }
    SimulateTouch(Form, TTouchAction::Down, p.X, p.Y);
    SimulateTouch(Form, TTouchAction::Up, p.X, p.Y);
    Settle();
}

class TalkbackAndSoloStrips : public StripForms {
protected:
    void TearDown() override {
        ConsoleMapGlobals().ConsoleRec.DisableOptions = 0;
        StripForms::TearDown();
    }
    // The strip of channel ID on strip 1 of bank B, shown by switching to the bank.
    TChannelForm* Show(uint16_t ID) {
        tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
        bank->ChannelIDs.fill(0);
        bank->ChannelIDs[0] = ID;
        SwitchTo(0, 2);
        Settle();
        Drain();
        return BankStripForm(BankB, 1);
    }
    TTalkbackInputChannelForm& Talkback() {
        auto* f = dynamic_cast<TTalkbackInputChannelForm*>(Show(TalkbackID));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    TSoloChanstripForm& Solo() {
        auto* f = dynamic_cast<TSoloChanstripForm*>(Show(Solo1ID));
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static tChannel& Channel(uint16_t ID) { return *Console()->FindChannelID(ID); }
    // The talkback input patched to Socket, as a recall sets it.
    static void Patch(uint16_t Socket, uint8_t Band = 0) {
        tController* route = Channel(TalkbackID).FindController(mtInput, Band, 0);
        ASSERT_NE(route, nullptr);
        route->SetFromSnapshot(true, BitsSingle(static_cast<int32_t>(uint32_t{Socket} << 16)));
        Settle();
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
};

// ---- The talkback input strip ----

TEST_F(TalkbackAndSoloStrips, TheSurfaceMakesTheTalkbackStripWithItsInputFrameAndMeter) {
    TTalkbackInputChannelForm& f = Talkback();
    EXPECT_EQ(f.Channel, &Channel(TalkbackID));
    EXPECT_EQ(f.DisplayStereoMode, 1);
    EXPECT_EQ(f.Width(), 85);
    EXPECT_EQ(Bounds(*f.InputFrame), "0,0 84x85");
    EXPECT_EQ(Bounds(*f.FiltersFrame), "0,85 140x52");
    EXPECT_TRUE(f.FiltersFrame->Visible());
    EXPECT_FALSE(f.FiltersPFrame->Visible());
    EXPECT_EQ(Bounds(*f.TalkbackMeterFrame), "0,385 140x384");
    EXPECT_EQ(f.InputFrame->NumberLabel->Caption(), "TB");
    EXPECT_EQ(f.ChannelLabel, f.TalkbackMeterFrame->ChannelLabel);
    EXPECT_EQ(f.MainFaderFrame, f.FaderMuteFrame);
    EXPECT_EQ(f.EQGraphIndicator, f.EQFrame->EQGraphIndicator);
    // Analog gain, compressor threshold and gain; the talkback input has no gate for the fourth.
    EXPECT_EQ(f.AssignedRowIDs[0], 390);
    EXPECT_EQ(f.AssignedRowIDs[1], 1337);
    EXPECT_EQ(f.AssignedRowIDs[2], 1336);
    // The buss trim goes below, hidden, and drives nothing.
    EXPECT_FALSE(f.BussTrimFrame->Visible());
    EXPECT_EQ(f.BussTrimFrame->Top(), 488);
    for (int32_t i = 0; i < f.BussTrimFrame->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<tIndicator32*>(f.BussTrimFrame->Components(i))) {
            EXPECT_EQ(c->TagController, nullptr) << c->Name();
        }
    // No fader: the fader frame keeps the LCD key and shows the input's meter.
    TFaderMuteFrame& fader = *f.FaderMuteFrame;
    for (const TControl* c : {static_cast<TControl*>(fader.Fader), static_cast<TControl*>(fader.MuteButton1),
                              static_cast<TControl*>(fader.RedInd), static_cast<TControl*>(fader.GreenInd),
                              static_cast<TControl*>(fader.GradLabel)})
        EXPECT_FALSE(c->Visible()) << c->Name();
    for (const tIndicator32* c : {static_cast<tIndicator32*>(fader.Fader), static_cast<tIndicator32*>(fader.MuteButton1),
                                  static_cast<tIndicator32*>(fader.LCDButton), fader.GreenInd,
                                  static_cast<tIndicator32*>(fader.AuxToMastersButton)})
        EXPECT_EQ(c->TagController, nullptr) << c->Name();
    const tController* meter = fader.InputMeter->TagController;
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->ID.Module, mtInput);
    EXPECT_EQ(meter->ID.Parameter, 48);
    // The tall meter shows the fader module's meter; the hidden name label the input's name.
    TTalkbackMeterFrame& m = *f.TalkbackMeterFrame;
    EXPECT_EQ(Bounds(*m.TalkbackChannelMeter), "37,32 9x237");
    ASSERT_NE(m.TalkbackChannelMeter->TagController, nullptr);
    EXPECT_EQ(m.TalkbackChannelMeter->TagController->ID.Module, mtFader);
    EXPECT_EQ(m.TalkbackChannelMeter->TagController->ID.Parameter, 48);
    ASSERT_NE(m.MeterScale, nullptr);
    EXPECT_EQ(m.MeterScale->Left() + m.MeterScale->Width(), 36);
    EXPECT_FALSE(m.ChannelLabel->Visible());
    EXPECT_FALSE(m.ChannelLabel->Enabled());
    ASSERT_NE(m.ChannelLabel->TagController, nullptr);
    EXPECT_EQ(m.ChannelLabel->TagController->ID.Module, mtInput);
    EXPECT_EQ(m.TitleLabel1->Caption(), "talkback");
    EXPECT_EQ(m.TitleLabel2->Caption(), "input");

    // Patched to each kind of socket, as reviewed.
    const struct {
        uint16_t Socket;
        const char* Picture;
    } pictures[] = {{GainSocket, "talkback_strip_analog"}, {PlainSocket, "talkback_strip_trim"}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.Picture);
        Patch(p.Socket);
        testsupport::SettleChanges();
        testsupport::ExpectFramePicture(f, p.Picture);
    }
}

// A socket with remote analog gain shows the gain knob, the small trim and gain track; any other
// the big trim. Row 0 holds the analog gain after every route change, bound as the layout has it.
TEST_F(TalkbackAndSoloStrips, TheInputLayoutFollowsTheRoutesSocket) {
    ASSERT_TRUE(IsGainSocketType(SocketType(GainSocket)));
    ASSERT_FALSE(IsGainSocketType(SocketType(PlainSocket)));
    TTalkbackInputChannelForm& f = Talkback();
    TInputFrame& in = *f.InputFrame;
    struct tCase {
        const char* Name;
        uint16_t Socket;
        bool Analog;
        const char* GainLabel;
        uint32_t Readout;
        bool AltEnabled;
    } const cases[] = {
        {"plain socket", PlainSocket, false, "trim", H(1, mtInput), true},
        {"gain socket", GainSocket, true, "analog", H(134, mtInput), true},
        {"plain socket again", PlainSocket, false, "trim", H(1, mtInput), true},
        {"unpatched", 0, false, "trim", H(1, mtInput), false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.AssignedRowIDs[0] = 257;
        Patch(c.Socket);
        for (const TControl* k : {static_cast<TControl*>(in.InputGain), static_cast<TControl*>(in.SmallInputTrim),
                                  static_cast<TControl*>(in.GainTrackButton), static_cast<TControl*>(in.TrimReadout),
                                  static_cast<TControl*>(in.TrimLabel), static_cast<TControl*>(in.GainTrackLabel)})
            EXPECT_EQ(k->Visible(), c.Analog) << k->Name();
        EXPECT_EQ(in.BigInputTrim->Visible(), !c.Analog);
        EXPECT_EQ(in.InputGainLabel->Caption(), c.GainLabel);
        EXPECT_EQ(in.InputGainReadout->MessageHeader & 0xFFFF, c.Readout);
        EXPECT_EQ(in.AltInputButton->Enabled(), c.AltEnabled);
        EXPECT_EQ(f.AssignedRowIDs[0], 390);
    }
}

// The alternative input re-addresses route, gain, phantom, pad and trims to band 1, and back; a
// touch steps the key, wrapping after Alt.
TEST_F(TalkbackAndSoloStrips, TheAlternativeInputReaddressesTheInputFrame) {
    TTalkbackInputChannelForm& f = Talkback();
    f.AllowButtonTouch = true;
    Patch(GainSocket);
    Patch(PlainSocket, 1);
    TInputFrame& in = *f.InputFrame;
    tController* mainAlt = Channel(TalkbackID).FindController(mtInput, 0, 14);
    ASSERT_NE(mainAlt, nullptr);
    struct tCase {
        uint8_t Band;
        bool Analog;
    } const cases[] = {{1, false}, {0, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Band));
        Touch(f, *in.AltInputButton);
        EXPECT_EQ(in.AltInputButton->Value(), c.Band);
        EXPECT_EQ(mainAlt->OutputValue, c.Band);
        const struct {
            const tIndicator32* Control;
            uint8_t Parameter;
        } controls[] = {{in.InputRouteLabel, 0},   {in.InputGain, 134},     {in.Phantom48Button, 131},
                        {in.InputPadChButton, 137}, {in.SmallInputTrim, 1}, {in.BigInputTrim, 1},
                        {in.TrimReadout, 1},       {in.InputGainReadout, static_cast<uint8_t>(c.Analog ? 134 : 1)}};
        for (const auto& k : controls) {
            EXPECT_EQ(k.Control->MessageHeader, H(k.Parameter, mtInput, c.Band)) << k.Control->Name();
            ASSERT_NE(k.Control->TagController, nullptr) << k.Control->Name();
            EXPECT_EQ(k.Control->TagController->ID.Band, c.Band) << k.Control->Name();
        }
        EXPECT_EQ(in.BigInputTrim->Visible(), !c.Analog);
    }
}

// The phase key has no controller of its own: a touch toggles the channel's phase through the
// phase tally, and the key shows it.
TEST_F(TalkbackAndSoloStrips, ATouchOnThePhaseKeySwitchesThePhase) {
    TTalkbackInputChannelForm& f = Talkback();
    f.AllowButtonTouch = true;
    tController* phase = Channel(TalkbackID).FindController(mtInput, 0, 2);
    ASSERT_NE(phase, nullptr);
    ASSERT_EQ(phase->OutputValue, 0);
    for (const float expected : {1.0f, 0.0f}) {
        Touch(f, *f.InputFrame->PhaseButton);
        EXPECT_EQ(phase->OutputValue, expected);
        EXPECT_EQ(f.InputFrame->PhaseButton->Value(), static_cast<int32_t>(expected));
    }
}

// Rows of the input module take the frame's keys and knobs as the layout has them; the others
// are the output strip's.
TEST_F(TalkbackAndSoloStrips, TheTalkbackRowsTakeTheInputFramesControls) {
    TTalkbackInputChannelForm& f = Talkback();
    TInputFrame& in = *f.InputFrame;
    struct tCase {
        const char* Name;
        uint16_t Socket;
        int32_t RowID;
        const TControl *Key, *Knob;
    } const cases[] = {
        {"analog gain", GainSocket, 390, in.PhaseButton, in.InputGain},
        {"trim beside the gain", GainSocket, 257, in.GainTrackButton, in.SmallInputTrim},
        {"analog gain row on a plain socket", PlainSocket, 390, in.PhaseButton, in.BigInputTrim},
        {"trim on a plain socket", PlainSocket, 257, in.PhaseButton, in.BigInputTrim},
        {"another input parameter", PlainSocket, 0x0183, nullptr, nullptr},
        {"compressor threshold", PlainSocket, 1337, f.CompressorFrame->CompOnButton, f.CompressorFrame->CompThreshold},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Patch(c.Socket);
        f.AssignedRowIDs[1] = c.RowID;
        f.AssignRowControllers(1, 1);
        EXPECT_EQ(Section().GetChannelSwitch(1, 1)->Indicator(), c.Key);
        EXPECT_EQ(Section().GetChannelRotary(1, 1)->BoundComponent(), c.Knob);
    }
    // Nothing while the touch-turn encoder serves the strip.
    f.AssignedRowIDs[1] = 390;
    f.UsesTouchTurn = true;
    f.AssignRowControllers(1, 1);
    EXPECT_EQ(Section().GetChannelRotary(1, 1)->BoundComponent(), f.CompressorFrame->CompThreshold);
    f.UsesTouchTurn = false;

    // The top row steps between analog gain and trim and the bank remembers it.
    Patch(GainSocket);
    const struct {
        int32_t Direction, RowID;
    } steps[] = {{1, 257}, {-1, 390}};
    for (const auto& s : steps) {
        f.ChangeTopRow(0, s.Direction);
        EXPECT_EQ(f.AssignedRowIDs[0], s.RowID);
        EXPECT_EQ(ChannelBanks()->Bank(BankB)->LockedRowIDs[0][0], static_cast<uint32_t>(s.RowID));
    }
    // The on/off key beside each knob, for the touch-turn encoder.
    const struct {
        uint32_t Header;
        const tIndicator32* Button;
    } associated[] = {{H(1, mtInput), in.GainTrackButton}, {H(134, mtInput), in.PhaseButton},
                      {H(14, mtDynamics, 3), f.GateFrame->GateOnButton}};
    for (const auto& a : associated) EXPECT_EQ(f.GetAssociatedButton(a.Header), a.Button) << a.Header;
    Patch(PlainSocket);
    EXPECT_EQ(f.GetAssociatedButton(H(1, mtInput)), in.PhaseButton);
}

// The input rows' LCD texts reach the unit byte for byte: "INPUT", "GAIN" or "TRIM", and the key's
// "PHASE" or "GAINTRACK".
TEST_F(TalkbackAndSoloStrips, TheInputRowsLCDReachesTheUnit) {
    TTalkbackInputChannelForm& f = Talkback();
    Patch(GainSocket);
    Drain();
    tSurfaceLCD& lcd = *Section().GetAuxRowLCD(0);
    struct tCase {
        const char* Name;
        uint32_t RowID;
        std::string Texts;
    } const cases[] = {
        {"analog gain", 390,
         "0a 80 17 06 01 49 4e 50 55 54 38 "          // slot 6 "INPUT"
         "09 80 17 07 06 47 41 49 4e cc "             // slot 7 "GAIN"
         "0a 80 17 09 01 50 48 41 53 45 1c "          // slot 9 "PHASE"
         "05 80 17 0c 01 a9"},                        // slot 12 empty
        {"trim beside the gain", 257,
         "0a 80 17 06 01 49 4e 50 55 54 38 "
         "09 80 17 07 06 54 52 49 4d e9 "             // "TRIM"
         "0e 80 17 09 01 47 41 49 4e 54 52 41 43 4b 43 "   // "GAINTRACK"
         "05 80 17 0c 01 a9"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.DisplayRowLCD(c.RowID, 1, 1);
        EXPECT_EQ(lcd.Context, 5);
        // Context, controller kind and colours come first; the texts close the row's bytes.
        std::string all;
        for (int32_t n = 0; n < 200 && !all.ends_with(c.Texts + " "); ++n) {
            const std::string b = Unit.Wire("00");
            if (b.empty()) break;
            all += b + " ";
        }
        EXPECT_TRUE(all.ends_with(c.Texts + " ")) << all;
        EXPECT_TRUE(Unit.Quiet());
    }
    // On a plain socket the gain row names the trim with the phase key.
    Patch(PlainSocket);
    f.DisplayRowLCD(390, 1, 1);
    EXPECT_EQ(lcd.GetText(7), "TRIM");
    EXPECT_EQ(lcd.GetText(9), "PHASE");
    Drain();
}

// Selected, the strip puts the input frame on the channel section; hard mute, full safe and the
// dynamics display key let go; the dynamics LCD names the talkback input.
TEST_F(TalkbackAndSoloStrips, TheProcessingSectionTakesTheInputFrame) {
    TTalkbackInputChannelForm& f = Talkback();
    TInputFrame& in = *f.InputFrame;
    tChannelSection& s = Section();
    struct tCase {
        const char* Name;
        uint16_t Socket;
        uint16_t DisableOptions;
        const TControl *AltKey, *GainKnob, *TrimKnob;
    } const cases[] = {
        {"gain socket", GainSocket, 0, in.AltInputButton, in.InputGain, in.SmallInputTrim},
        {"plain socket", PlainSocket, 0, in.AltInputButton, nullptr, in.BigInputTrim},
        {"alternative input disabled", PlainSocket, 1u << 4, nullptr, nullptr, in.BigInputTrim},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Patch(c.Socket);
        ConsoleMapGlobals().ConsoleRec.DisableOptions = c.DisableOptions;
        f.AssignModuleControllers(1);
        ASSERT_TRUE(s.GetAltInputSwitch() && s.GetPolaritySwitch() && s.GetGainTrackSwitch() && s.GetEQOnSwitch());
        EXPECT_EQ(s.GetAltInputSwitch()->Indicator(), c.AltKey);
        if (s.GetInputGainRotary()) { EXPECT_EQ(s.GetInputGainRotary()->BoundComponent(), c.GainKnob); }
        if (s.GetInputTrimRotary()) { EXPECT_EQ(s.GetInputTrimRotary()->BoundComponent(), c.TrimKnob); }
        EXPECT_EQ(s.GetPolaritySwitch()->Indicator(), in.PhaseTallyButton);
        EXPECT_EQ(s.GetGainTrackSwitch()->Indicator(), in.GainTrackButton);
        for (tSurfaceSwitch* k : {s.GetHardMuteSwitch(), s.GetFullSafeSwitch(), s.GetDynamicsDisplaySwitch()})
            if (k) { EXPECT_EQ(k->Indicator(), nullptr); }
        EXPECT_EQ(s.GetDynamicsLCD()->GetBoundTextComponent(1), f.TalkbackMeterFrame->ChannelLabel);
        EXPECT_EQ(s.GetEQOnSwitch()->Indicator(), f.EQFrame->EQOnButton);
    }
    Drain();
}

// ---- The solo strip ----

TEST_F(TalkbackAndSoloStrips, TheSurfaceMakesTheSoloStripOnTheSoloModule) {
    TSoloChanstripForm& f = Solo();
    tChannel& solo = Channel(Solo1ID);
    EXPECT_EQ(f.Channel, &solo);
    EXPECT_EQ(f.Width(), 85);
    EXPECT_EQ(f.Height(), 1105);
    EXPECT_EQ(Bounds(*f.SoloDummyFrame), "0,0 85x385");
    EXPECT_EQ(Bounds(*f.SoloOutputFrame), "0,385 85x384");
    EXPECT_EQ(Bounds(*f.FaderMuteFrame), "0,769 85x338");
    EXPECT_EQ(f.SoloDummyFrame->SoloLabel->Caption(), "solo");
    EXPECT_EQ(f.SoloDummyFrame->SoloNumberLabel->Caption(), std::to_string(solo.DataRec.nLogicalChannel));
    EXPECT_EQ(f.ChannelLabel, f.SoloOutputFrame->ChannelLabel);
    EXPECT_EQ(f.MainFaderFrame, f.FaderMuteFrame);
    EXPECT_TRUE(f.AllowButtonTouch);
    EXPECT_EQ(f.FaderMuteFrame->Fader->Mark2Pos, 17);
    TMatrixOutputFrame& out = *f.SoloOutputFrame;
    EXPECT_EQ(Bounds(*out.OutputRouteLabel), "19,364 62x9");
    EXPECT_EQ(out.OutputLabel->Top(), 364);
    // What a solo buss lacks is hidden and off.
    for (const TControl* c : {static_cast<TControl*>(out.MuteButton), static_cast<TControl*>(out.KillButton),
                              static_cast<TControl*>(out.FXOutputButton), static_cast<TControl*>(out.CGMuteButton),
                              static_cast<TControl*>(out.UnfoldButton), static_cast<TControl*>(out.AuxSendsButton),
                              static_cast<TControl*>(out.CGLabel), static_cast<TControl*>(out.ControlGroupsLabel)}) {
        EXPECT_FALSE(c->Visible()) << c->Name();
        EXPECT_FALSE(c->Enabled()) << c->Name();
    }
    // Bound to the solo module, the fader module and the output module.
    const struct {
        const tIndicator32* Control;
        uint8_t Module, Parameter;
    } bound[] = {
        {out.ChannelLabel, mtSolo, 255},   {out.FaderTotReadout, mtFader, 33}, {out.OutputRouteLabel, mtOutputRouting, 254},
        {out.Meters[olLeft], mtSolo, 48},  {out.Meters[olRight], mtSolo, 52},  {out.LeftOverIndicator, mtOutputRouting, 72},
        {out.RightOverIndicator, mtOutputRouting, 76}, {f.FaderMuteFrame->InputMeter, mtSolo, 48},
    };
    for (const auto& b : bound) {
        ASSERT_NE(b.Control, nullptr);
        ASSERT_NE(b.Control->TagController, nullptr) << b.Control->Name();
        EXPECT_EQ(b.Control->TagController->ID.Module, b.Module) << b.Control->Name();
        EXPECT_EQ(b.Control->TagController->ID.Parameter, b.Parameter) << b.Control->Name();
    }
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(f, "solo_strip_" + std::to_string(solo.DataRec.StereoMode));
}

// The meters follow the solo buss's width; a narrower buss after a wider one gets the full-width
// meters and over glyphs back.
TEST_F(TalkbackAndSoloStrips, TheSoloMetersFollowTheSoloBussesWidth) {
    TSoloChanstripForm& f = Solo();
    tChannel& solo = Channel(Solo1ID);
    const uint8_t kept = solo.DataRec.StereoMode;
    TMatrixOutputFrame& out = *f.SoloOutputFrame;
    struct tCase {
        uint8_t Mode;
        const char* LeftCaption;
        std::vector<bool> Shown;   // L C R Sl Sr LFE
        int32_t Width;
        const char* Picture;
    } const cases[] = {
        {2, "L", {true, false, true, false, false, false}, 9, nullptr},
        {6, "L", {true, true, true, true, true, true}, 7, "solo_strip_surround"},
        {2, "L", {true, false, true, false, false, false}, 9, "solo_strip_stereo_after_surround"},
        {1, "", {true, false, false, false, false, false}, 9, nullptr},
        {4, "L", {true, true, true, true, false, false}, 9, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        solo.DataRec.StereoMode = c.Mode;
        f.MeterValueChanged = f.MeterPeakValueChanged = false;
        f.SetStereoMode();
        EXPECT_TRUE(f.MeterValueChanged && f.MeterPeakValueChanged);
        EXPECT_EQ(out.LeftMeterLabel->Caption(), c.LeftCaption);
        for (size_t k = 0; k < olCount; ++k) {
            ASSERT_NE(out.Meters[k], nullptr) << k;
            EXPECT_EQ(out.Meters[k]->Visible(), c.Shown[k]) << k;
            EXPECT_EQ(out.OverIndicators[k]->Visible(), c.Shown[k]) << k;
        }
        EXPECT_EQ(out.Meters[olLeft]->Width(), c.Width);
        if (c.Width == 9) {
            EXPECT_EQ(out.Meters[olLeft]->Glyphs(), f.BigMeterGlyph);
            EXPECT_EQ(out.OverIndicators[olLeft]->Glyphs(), f.BigOverGlyph);
        }
        // The fader frame's meters follow the width, bound again.
        for (size_t k = 1; k < f.FaderMuteFrame->Meters.size(); ++k)
            if (tVMeter32* m = f.FaderMuteFrame->Meters[k]; m && k < static_cast<size_t>(c.Mode)) {
                EXPECT_NE(m->TagController, nullptr) << k;
            }
        if (c.Picture) {
            testsupport::SettleChanges();
            testsupport::ExpectFramePicture(f, c.Picture);
        }
    }
    solo.DataRec.StereoMode = kept;
}

// A solo buss has no mute and no row controls: a touch on the mute key leaves it off and sends
// nothing; the LCD key shows 2 after a press; the strip's rows let go.
TEST_F(TalkbackAndSoloStrips, TheSoloStripsMuteStaysOffAndItsRowsLetGo) {
    TSoloChanstripForm& f = Solo();
    TFaderMuteFrame& fader = *f.FaderMuteFrame;
    fader.MuteButton1->SetVisible(true);
    const tController* mute = fader.MuteButton1->TagController;
    const float was = mute ? mute->OutputValue : 0;
    Touch(f, *fader.MuteButton1);
    EXPECT_EQ(fader.MuteButton1->Value(), 0);
    if (mute) { EXPECT_EQ(mute->OutputValue, was); }
    // A press of the LCD key runs the press and leaves the key showing 2.
    fader.LCDButton->SetValue(1);
    f.FaderMuteFrameLCDButtonChange(fader.LCDButton);
    EXPECT_EQ(fader.LCDButton->Value(), 2);

    for (int32_t row = 0; row <= 3; ++row) {
        tSurfaceSwitch* key = Section().GetChannelSwitch(row, 1);
        tSurfaceRotary* knob = Section().GetChannelRotary(row, 1);
        if (!key || !knob) continue;
        f.AssignRowControllers(1, row);
        EXPECT_EQ(key->Indicator(), nullptr) << row;
        EXPECT_EQ(knob->BoundComponent(), nullptr) << row;
    }
    Drain();
}

}  // namespace

} // namespace zx::test_TalkbackSoloStripTest
