// The multiband dynamics view opened by a bank strip through the program's opener on a loaded
// session's input channel: its three bands bound to the channel, the window of two surface rows
// it moves over its four sections, the unit's rotaries and switches driving the right
// controllers, the touch-turn texts and paired switches, and its picture.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/ExpandedFormCalls.h"
#include "expanded_forms/forms/DynamicsMultiband.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"
#include "foundation/Upward.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_DynamicsMultibandFormTest {

namespace {

using namespace zx::dynamicsformstest;

class DynamicsMultiband : public DynamicsForms {
protected:
    // The strip opens the view for its channel with the first section multiband; the second
    // section is a gate, or a side-chain compressor for a gate mode of 2.
    TDynamicsMultibandForm* Open(int32_t Band = 0, float GateMode = 0) {
        Recall(0, 58, 1);
        Recall(3, 11, GateMode);
        Strip1->DisplayDynamicsForm(Band);
        return dynamic_cast<TDynamicsMultibandForm*>(ChannelFormGlobals().Screens[1].DynamicsForm);
    }
    using tColumns = std::array<std::pair<TComponent*, TComponent*>, 9>;
    static tColumns High(const TDynamicsMultibandForm& F) {
        return {{{nullptr, nullptr}, {F.HiCrossoverFreq, nullptr}, {F.Comp1Threshold, F.CompBand1Button},
                 {F.Comp1Attack, nullptr}, {F.Comp1Release, nullptr}, {F.Comp1Ratio, F.AutoGain1Button},
                 {F.Compressor1Gain, F.SCsolo1Button}, {nullptr, nullptr}, {nullptr, nullptr}}};
    }
    static tColumns Mid(const TDynamicsMultibandForm& F) {
        return {{{nullptr, F.CompTypeButton}, {nullptr, nullptr}, {F.Comp2Threshold, F.CompBand2Button},
                 {F.Comp2Attack, nullptr}, {F.Comp2Release, nullptr}, {F.Comp2Ratio, F.AutoGain2Button},
                 {F.Compressor2Gain, F.SCsolo2Button}, {nullptr, F.CompOnRoundButton}, {nullptr, F.CompKneeButton}}};
    }
    static tColumns Low(const TDynamicsMultibandForm& F) {
        return {{{nullptr, nullptr}, {F.LoCrossoverFreq, nullptr}, {F.CompThreshold, F.CompBandButton},
                 {F.CompAttack, nullptr}, {F.CompRelease, nullptr}, {F.CompRatio, F.AutoGainButton},
                 {F.CompressorGain, F.SCsoloButton}, {nullptr, nullptr}, {nullptr, nullptr}}};
    }
    static tColumns Second(const TDynamicsMultibandForm& F) {
        const TExpGateFrame& g = *F.GateFrame;
        return {{{nullptr, F.GateModeButton}, {nullptr, F.CompLinkButton}, {g.GateThreshold, g.GateOnRoundButton},
                 {g.GateAttack, g.GateKeyButton}, {g.GateHold, nullptr}, {g.GateRelease, nullptr},
                 {g.GateRange, g.GateKeySoloButton}, {g.CentreFreq, nullptr}, {g.FreqWidth, nullptr}}};
    }
    void ExpectRow(int32_t Row, int32_t FirstColumn, const tColumns& Columns) {
        for (int32_t k = 0; k < 9; ++k) {
            EXPECT_EQ(RotaryControl(Row, FirstColumn + k), Columns[static_cast<size_t>(k)].first) << "row " << Row << " rotary " << k;
            EXPECT_EQ(SwitchControl(Row, FirstColumn + k), Columns[static_cast<size_t>(k)].second) << "row " << Row << " switch " << k;
        }
    }
};

// The strip's request opens the multiband view through the program's opener, bound to the
// strip's channel: the three bands, the crossovers and the second section's gate row.
TEST_F(DynamicsMultiband, TheStripOpensTheViewBoundToItsChannel) {
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->MainChannelForm, Strip1);
    EXPECT_TRUE(f->IsMultiBand);
    EXPECT_EQ(f->Width(), 765);
    EXPECT_EQ(f->CompFrame, nullptr);
    EXPECT_EQ(f->DesserFrame, nullptr);
    ASSERT_NE(f->GateFrame, nullptr);
    EXPECT_EQ(f->GateFrame->Top(), 220);
    const struct {
        tIndicator32* Control;
        uint8_t Parameter, Band;
    } bound[] = {{f->Comp1Threshold, 14, 1}, {f->Comp2Threshold, 14, 2}, {f->CompThreshold, 14, 0},
                 {f->CompBand1Button, 3, 1}, {f->SCsolo2Button, 24, 2}, {f->AutoGainButton, 59, 0},
                 {f->HiCrossoverFreq, 5, 1}, {f->LoCrossoverFreq, 5, 0}, {f->DynamicsGR2Meter38, 12, 2},
                 {f->DynamicsMultiInMeter51, 48, 0}, {f->GateFrame->GateThreshold, 14, 3}};
    for (const auto& b : bound) {
        SCOPED_TRACE(b.Control->Name());
        EXPECT_EQ(b.Control->TagController, Input->FindController(5, b.Band, b.Parameter));
    }
    EXPECT_EQ(f->MonoGRMeters[1], f->DynamicsGR1Meter38);
    EXPECT_EQ(f->MonoGRMeters[2], f->DynamicsGR2Meter38);
    EXPECT_FALSE(f->DynamicsInMeter51->Visible());
    EXPECT_TRUE(f->DynamicsMultiInMeter51->Visible());
    EXPECT_EQ(f->Comp1ExpIndicator->Left(), f->CompExpIndicator->Left());
    // A recalled knee and crossover reach their displays.
    Recall(0, 15, 1);
    EXPECT_EQ(f->MedKneeReadout->DisabledColour(), 0x0000FFu);
    EXPECT_EQ(f->KneeIndicator->Top(), f->HardKneeReadout->Top() + 2 + 11);
    Recall(1, 5, 2500);
    EXPECT_EQ(f->HiCrossoverFreqReadoutLabel->Caption(), "kHz");
    f->Close();
}

// The window of two rows over the four sections, from column StartStrip - 1; moving it from
// mid/low to low/second moves the low band up and puts the gate row below from StartStrip + 1.
TEST_F(DynamicsMultiband, TheWindowPutsTwoSectionsOnTheSurfaceRows) {
    TDynamicsMultibandForm* f = Open(0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->StartStrip, 4);
    ExpectRow(1, 3, High(*f));
    ExpectRow(2, 3, Mid(*f));
    f->DisplayDynamicsForm(1);
    ExpectRow(1, 3, Mid(*f));
    ExpectRow(2, 3, Low(*f));
    f->DisplayDynamicsForm(2);
    ExpectRow(1, 3, Low(*f));
    ExpectRow(2, 3, Second(*f));
    EXPECT_EQ(RotaryControl(2, f->StartStrip + 1), f->GateFrame->GateThreshold);
    // With StartStrip 2 the sections use columns 1 to 9.
    f->StartStrip = 2;
    f->DisplayDynamicsForm(3);
    ExpectRow(1, 1, Low(*f));
    ExpectRow(2, 1, Second(*f));
    f->Close();
}

// Opened for the second section (band 3), the view starts on low and second rows; the unit's
// rotaries and switches there drive the low band and the gate, and after the window moves the
// same rotary drives the high band.
TEST_F(DynamicsMultiband, TheUnitDrivesTheSectionsTheWindowShows) {
    TDynamicsMultibandForm* f = Open(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RowAssigned, 3);
    const struct {
        int32_t Row, Column;
        uint8_t Parameter, Band;
    } knobs[] = {{1, 4, 5, 0}, {1, 5, 14, 0}, {1, 8, 16, 0}, {2, 5, 14, 3}, {2, 9, 10, 3}};
    for (const auto& k : knobs) {
        SCOPED_TRACE(std::to_string(k.Row) + "/" + std::to_string(k.Column));
        const float before = Value(k.Band, k.Parameter);
        Turn(k.Row, k.Column, 3);
        EXPECT_NE(Value(k.Band, k.Parameter), before);
    }
    const float lowOn = Value(0, 3);
    Press(1, 5);
    EXPECT_NE(Value(0, 3), lowOn);
    f->DisplayDynamicsForm(0);
    const float high = Value(1, 14);
    Turn(1, 5, -4);
    EXPECT_NE(Value(1, 14), high);
    const float allOn = Value(0, 2);
    Press(2, 10);
    EXPECT_NE(Value(0, 2), allOn);
    f->Close();
}

// A stereo aux or group buss shows one set of band meters unless the folded copy is on; the
// band markers show for the first two meter standards only; a window value past the four
// sections leaves the rows as they are.
TEST_F(DynamicsMultiband, AStereoBussShowsOneSetOfMetersUnlessFolded) {
    tChannel* buss = nullptr;
    for (uint16_t id = 1280; id <= 1791 && !buss; ++id)
        if (tChannel* c = Console()->FindChannelID(id); c && c->DataRec.StereoMode == 2) buss = c;
    ASSERT_NE(buss, nullptr);
    buss->FindController(5, 0, 58)->SetFromSnapshot(true, 1);
    Settle();
    auto* f = CreateForm<TDynamicsMultibandForm>(Surface.get());
    f->AssignChannelStrip(1, 1);
    const struct {
        bool Folded;
        bool Mono, Left, Right;
    } cases[] = {{false, true, false, false}, {true, false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folded);
        f->CopyToFolded = c.Folded;
        f->SetChannel(buss);
        EXPECT_EQ(f->DynamicsMultiInMeter51->Visible(), c.Mono);
        EXPECT_EQ(f->LeftDynamicsMultiInMeter51->Visible(), c.Left);
        EXPECT_EQ(f->RightDynamicsMultiInMeter51->Visible(), c.Right);
        EXPECT_EQ(f->RightDynamicsMultiInMeter51->Left(), f->LeftDynamicsMultiInMeter51->Left() + 4);
        for (tVMeter32* m : {f->DynamicsGRMeter38, f->DynamicsGR1Meter38, f->DynamicsGR2Meter38}) EXPECT_TRUE(m->Visible());
        // The scale captions stand 8 pixels right of the low band's meter, the wide ones 1 left of that.
        EXPECT_EQ(f->GR2MeterLabel1->Left(), f->DynamicsGRMeter38->Left() + 8);
        EXPECT_EQ(f->GR1MeterLabel4->Left(), f->DynamicsGRMeter38->Left() + 7);
    }
    for (const auto& [standard, shown] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}, std::pair{5, false}}) {
        f->SetMeterStandard(standard);
        EXPECT_EQ(f->Comp1ExpIndicator->Visible(), shown) << standard;
        EXPECT_EQ(f->Comp2ExpIndicator->Visible(), shown) << standard;
    }
    f->DisplayDynamicsForm(1);
    ASSERT_EQ(RotaryControl(1, 5), f->Comp2Threshold);
    f->DisplayDynamicsForm(4);
    EXPECT_EQ(RotaryControl(1, 5), f->Comp2Threshold);
    EXPECT_EQ(RotaryControl(2, 5), f->CompThreshold);
    f->Close();
}

// A first section that stops being multiband closes the view at once and the strip asks for the
// single-band one in its place.
TEST_F(DynamicsMultiband, LeavingMultibandClosesTheViewAndAsksForTheOther) {
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    struct tAsked : tExpandedFormCalls {
        std::vector<tExpandedPanel> Made;
        TTouchForm* CreateExpandedForm(tExpandedPanel Kind, TComponent*) override {
            Made.push_back(Kind);
            return nullptr;
        }
    } asked;
    tUpwardOverride<tExpandedFormCalls> registered(&asked);
    // The view's mode readout hears the recall and hands over at once.
    Recall(0, 58, 0);
    EXPECT_EQ(asked.Made, std::vector<tExpandedPanel>{tExpandedPanel::Dynamics});
    EXPECT_EQ(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    EXPECT_FALSE(f->Visible());
}

// The scale captions of the three band meters follow the low band's meter; those of a
// side-chain compressor row below stand at the same place of the form, inside their row.
TEST_F(DynamicsMultiband, TheScaleCaptionsOfTheBandsAndTheSideChainRowLineUp) {
    TDynamicsMultibandForm* f = Open(0, 2);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->CompSCFrame, nullptr);
    f->SetGRMeterLabels(170);
    for (tPXLabel32* l : {f->GRMeterLabel1, f->GR1MeterLabel2, f->GR2MeterLabel1}) EXPECT_EQ(l->Left(), 170) << l->Name();
    for (tPXLabel32* l : {f->GRMeterLabel3, f->GR1MeterLabel4, f->GR2MeterLabel3}) EXPECT_EQ(l->Left(), 169) << l->Name();
    EXPECT_EQ(f->CompSCFrame->GRMeterLabel2->Left(), 170 - f->CompSCFrame->Left());
    EXPECT_EQ(f->CompSCFrame->GRMeterLabel4->Left(), 169 - f->CompSCFrame->Left());
    f->Close();
}

// Touch-turn texts: the band's name after the section's title, and the band's switch text.
TEST_F(DynamicsMultiband, TheTouchTurnTextsNameTheBand) {
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        uint32_t ID;
        const char *Title, *Rotary, *Switch;
    } cases[] = {{0x020509, "DYN 1 MID", "GAIN", "LISTEN"},
                 {0x00050E, "DYN 1 LOW", "THRESHOLD", "BAND ON/OFF"},
                 {0x010510, "DYN 1 HIGH", "RATIO", "AUTO-GAIN"},
                 {0x010505, "DYN 1 HIGH", "FREQUENCY", "ON/OFF"},
                 {0x03050A, "DYN 2", "RANGE", "KEY LISTEN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ID);
        std::array<std::string, 3> t{"", "", ""};
        uint32_t colour = 7;
        f->GetControllerLCDText(c.ID, t, colour);
        EXPECT_EQ(t[0], c.Title);
        EXPECT_EQ(t[1], c.Rotary);
        EXPECT_EQ(t[2], c.Switch);
        EXPECT_EQ(colour, 7u);
    }
    f->Close();
}

// The switch paired with a rotary: the band's listen, on or auto gain key, the gate's keys for
// the second section, else the all-bands switch.
TEST_F(DynamicsMultiband, EachRotaryHasItsPairedSwitch) {
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    const struct {
        uint32_t Header;
        tIndicator32* Button;
    } cases[] = {{0x020509, f->SCsolo2Button}, {0x01050E, f->CompBand1Button}, {0x000510, f->AutoGainButton},
                 {0x010505, f->CompOnRoundButton}, {0x000511, f->CompOnRoundButton},
                 {0x03050A, f->GateFrame->GateKeySoloButton}, {0x030511, f->GateFrame->GateKeyButton}};
    for (const auto& c : cases) EXPECT_EQ(f->GetAssociatedButton(c.Header), c.Button) << std::hex << c.Header;
    f->Close();
}

// A finger on the high band's on key changes the high band's controller.
TEST_F(DynamicsMultiband, AFingerOnABandKeySwitchesThatBand) {
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->SetParent(nullptr);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    const float before = Value(1, 3);
    const int32_t x = f->CompBand1Button->Left() + 5, y = f->CompBand1Button->Top() + 5;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Up, x, y);
    Settle();
    EXPECT_NE(Value(1, 3), before);
    EXPECT_EQ(Value(2, 3), 1.0f);
    f->Close();
}

// On the centre screen a finger on a band's knob hands it to the touch-turn encoder, whose LCD on
// the master unit names the channel, the section and band, the knob and its paired switch.
TEST_F(DynamicsMultiband, ATouchedKnobNamesItsBandOnTheTouchTurnLCD) {
    testsupport::tSurfaceEmulator master;
    ASSERT_TRUE(master.Connect(0));
    TDynamicsMultibandForm* f = Open();
    ASSERT_NE(f, nullptr);
    f->SetParent(nullptr);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->Show();
    f->UsesTouchTurn = true;
    master.Drain();
    const int32_t x = f->Compressor2Gain->Left() + 13, y = f->Compressor2Gain->Top() + 13;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Up, x, y);
    Settle();
    // Slot 6 in style 7 the channel's title "Ch 1", slots 7, 9 and 10 in style 1 "DYN 1 MID",
    // "GAIN" and "LISTEN": length, 80, the LCD 23, slot, style, the text, the byte sum.
    const std::string texts = "09 80 23 06 07 43 68 20 31 b5 "
                              "0e 80 23 07 01 44 59 4e 20 31 20 4d 49 44 ef "
                              "09 80 23 09 01 47 41 49 4e d5 "
                              "0b 80 23 0a 01 4c 49 53 54 45 4e 88";
    std::vector<uint8_t> got;
    const std::string want = ToHex(Hex(texts));
    testsupport::WaitUntil([&] {
        uint8_t buf[4096];
        while (master.Emulator.WaitReadable(10)) {
            const int32_t n = master.Emulator.Receive(buf, sizeof buf, 0);
            if (n <= 0) break;
            got.insert(got.end(), buf, buf + n);
        }
        return ToHex(got).find(want) != std::string::npos;
    });
    EXPECT_NE(ToHex(got).find(want), std::string::npos) << ToHex(got);
    f->Close();
    ProcessInputQueue();
    master.Disconnect();
}

// The view bound to the input channel, gate and side-chain compressor below, against its
// reviewed pictures.
TEST_F(DynamicsMultiband, TheViewMatchesItsPictures) {
    for (const auto& [mode, name] : {std::pair{0.0f, "multiband_gate"}, std::pair{2.0f, "multiband_sc_compressor"}}) {
        SCOPED_TRACE(name);
        TDynamicsMultibandForm* f = Open(0, mode);
        ASSERT_NE(f, nullptr);
        Recall(0, 15, 2);
        Recall(2, 14, -24);
        EXPECT_EQ(f->SoftKneeReadout->DisabledColour(), 0x0000FFu);
        f->SetParent(nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        ExpectDynamicsPicture(*f, name);
        f->Close();
        ProcessInputQueue();
    }
}

}  // namespace

} // namespace zx::test_DynamicsMultibandFormTest
