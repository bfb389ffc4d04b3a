// The output strip base on its surface, wired as the program is, on a loaded session with mono,
// stereo and 5.1 busses and a surface emulator on 127.0.0.1 (channel surface 1, port 1): the
// strip stands unfolded on strip 4 of surface 1 and is its bank's assigned strip. Its rows go to
// the strip's keys and knobs, its row LCDs, dynamics LCD meters and gate lamps reach the unit
// byte for byte, and the screen's setup panel follows the assignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputChannel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/OutputStripSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/upward/ChannelPanelCallsDouble.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/SurfaceLayerUnit.h"

namespace zx::test_OutputStripSurfaceTest {

namespace {

using namespace zx::stripformstest;

constexpr int32_t OnStrip = 4;

class OutputStripSurface : public StripForms {
protected:
    OutputStripSurface() {
        // Mono and stereo inputs; mono, stereo and 5.1 auxes and groups.
        SessionRecord = treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1});
    }
    void SetUp() override {
        StripForms::SetUp();
        SwitchTo(0, 1);
        Settle();
        Drain();
    }
    void TearDown() override {
        SurfaceCommandState().SecondFunctionSet = 0;
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0;
        StripForms::TearDown();
    }
    static tChannel* ChannelOf(uint8_t Kind, uint8_t StereoMode) {
        for (uint16_t n = 0; n < 256; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(Kind << 8 | n));
                c && c->DataRec.StereoMode == StereoMode)
                return c;
        return nullptr;
    }
    // The strip on Strip of surface 1 among the unfolded strips, as the surface layer places a
    // member, and the bank's assigned strip.
    testsupport::TOutputStripKind& Place(tChannel* Channel, uint8_t Mode, int32_t Strip = OnStrip) {
        auto* f = CreateForm<testsupport::TOutputStripKind>(Surface.get());
        TSurfaceLayerForm* panel = Surface->GetUnfoldPanel();
        f->nWS = 1;
        f->nStrip = static_cast<uint8_t>(Strip);
        f->DisplayStereoMode = Mode;
        f->SetParent(panel);
        f->SetBounds(85 * (Strip - 1), 0, OutputStripWidth, 1105);
        f->SetChannel(Channel);
        const auto j = static_cast<size_t>(Strip - 1);
        Surface->UnfoldForms[j] = f;
        Surface->UnfoldFormsAlive[j] = f->AliveToken();
        panel->Show();
        f->Show();
        ChannelBanks()->Bank(BankA)->AssignedStrip = static_cast<uint8_t>(Strip);
        Settle();
        return *f;
    }
    tChannelSection& Section() { return *S->GetChannelSection(1); }
    // What the unit reads next, the length of Expected.
    std::string Wire(const std::string& Expected) { return Unit.Wire(Expected); }
    // Everything sent until the link is quiet.
    std::string Rest() {
        std::string rest;
        while (!Unit.Quiet()) rest += Unit.Wire("00") + " ";
        return rest;
    }
};

// The strip is the assigned strip only while its surface shows it in the bank's selected slot.
TEST_F(OutputStripSurface, TheStripIsAssignedInTheSelectedSlotOnly) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    EXPECT_TRUE(f.IsAssigned());
    ChannelBanks()->Bank(BankA)->AssignedStrip = OnStrip + 1;
    EXPECT_FALSE(f.IsAssigned());
    ChannelBanks()->Bank(BankA)->AssignedStrip = 0;
    EXPECT_FALSE(f.IsAssigned());
}

// Each row a strip can show puts its key and knob on the strip's row; anything else leaves the
// row free, but for the alternate solo on row 2 where the console shows it there.
TEST_F(OutputStripSurface, EachRowPutsItsKeyAndKnobOnTheStrip) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    TBussTrimFrame& trim = *f.BussTrimFrame;
    struct tCase {
        const char* Name;
        int32_t Row;
        uint32_t RowID;
        bool Shift, AltSolo;
        const TControl *Key, *Knob;
        int32_t DelayShown;   // -1 any, 0 the coarse knob shows, 1 the fine one
    } const cases[] = {
        {"trim", 1, 0x0B01, false, false, trim.PhaseButton, trim.TrimGain, -1},
        {"input gain is the trim", 1, 0x0101, false, false, trim.PhaseButton, trim.TrimGain, -1},
        {"coarse delay", 1, 0x0908, false, false, trim.DelayButton, trim.InputDelay, 0},
        {"coarse delay with shift is fine", 1, 0x0908, true, false, trim.DelayButton, trim.InputDelayFine, 1},
        {"fine delay", 1, 0x0917, false, false, trim.DelayButton, trim.InputDelayFine, 1},
        {"hi filter", 1, 0x0705, false, false, f.FiltersFrame->HiFilterButton, f.FiltersFrame->HiFilterFreq, -1},
        {"lo filter", 1, 0x010705, false, false, f.FiltersFrame->LoFilterButton, f.FiltersFrame->LoFilterFreq, -1},
        {"dyn 1 gain", 1, 0x0538, false, false, f.CompressorFrame->CompOnButton, f.CompressorFrame->CompGain, -1},
        {"dyn 1 threshold", 1, 0x0539, false, false, f.CompressorFrame->CompOnButton,
         f.CompressorFrame->CompThreshold, -1},
        {"branded gain counts as gain", 1, 0x0551, false, false, f.CompressorFrame->CompOnButton,
         f.CompressorFrame->CompGain, -1},
        {"gate threshold", 1, 0x03050E, false, false, f.GateFrame->GateOnButton, f.GateFrame->GateThreshold, -1},
        {"no such row", 1, 0x0D23, false, false, nullptr, nullptr, -1},
        {"row 2 free: alternate solo", 2, 0x0D23, false, true, f.FaderMuteFrame->AlternateSoloButton, nullptr, -1},
        {"row 2 gain: alternate solo", 2, 0x0538, false, true, f.FaderMuteFrame->AlternateSoloButton,
         f.CompressorFrame->CompGain, -1},
        {"row 2 gain with shift: the key", 2, 0x0538, true, true, f.CompressorFrame->CompOnButton,
         f.CompressorFrame->CompGain, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SurfaceCommandState().SecondFunctionSet = c.Shift ? 2 : 0;
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = c.AltSolo ? 8 : 0;
        f.AssignedRowIDs[static_cast<size_t>(c.Row)] = static_cast<int32_t>(c.RowID);
        f.AssignRow(c.Row);
        tSurfaceSwitch* key = Section().GetChannelSwitch(c.Row, OnStrip);
        tSurfaceRotary* knob = Section().GetChannelRotary(c.Row, OnStrip);
        ASSERT_TRUE(key && knob);
        EXPECT_EQ(key->Indicator(), c.Key);
        EXPECT_EQ(knob->Bound<TControl>(), c.Knob);
        if (c.DelayShown >= 0) {
            EXPECT_EQ(trim.InputDelay->Visible(), c.DelayShown == 0);
            EXPECT_EQ(trim.InputDelayFine->Visible(), c.DelayShown == 1);
        }
    }
}

// The row LCD of each row shows its function: context 5, the controller's kind, the border
// colour, title, function and key text; a locked row's title is starred.
TEST_F(OutputStripSurface, TheRowLCDsShowTheRowsFunctionByteForByte) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    Drain();
    struct tCase {
        const char* Name;
        uint32_t RowID;
        bool Locked;
        std::string Bytes;
    } const cases[] = {
        {"dyn 1 gain", 0x0538, false,
         "04 7e 17 05 9e "                         // context 5 on aux-row LCD 23
         "04 8e 17 04 ad "                         // controller kind 4: the dynamics gain
         "06 78 17 99 b4 00 e2 "                   // border colour 22
         "0a 80 17 06 01 44 59 4e 20 31 e4 "       // slot 6 "DYN 1"
         "09 80 17 07 06 47 41 49 4e cc "          // slot 7 "GAIN"
         "0b 80 17 09 01 4f 4e 2f 4f 46 46 53 "    // slot 9 "ON/OFF"
         "05 80 17 0c 01 a9"},                     // slot 12 empty
        {"dyn 1 threshold, locked", 0x0539, true,
         "04 7e 17 05 9e "
         "04 8e 17 03 ac "                         // kind 3: the dynamics threshold
         "06 78 17 4f a0 00 84 "                   // border colour 5
         "0b 80 17 06 01 2a 44 59 4e 20 31 0f "    // slot 6 "*DYN 1"
         "0b 80 17 07 06 54 48 52 45 53 48 7d "    // slot 7 "THRESH"
         "0b 80 17 09 01 4f 4e 2f 4f 46 46 53 "
         "05 80 17 0c 01 a9"},
        {"gate threshold", 0x03050E, false,
         "04 7e 17 05 9e "
         "04 8e 17 05 ae "                         // kind 5: the gate threshold
         "06 78 17 ce bd 00 20 "                   // border colour 21
         "0a 80 17 06 01 44 59 4e 20 32 e5 "       // slot 6 "DYN 2"
         "0b 80 17 07 06 54 48 52 45 53 48 7d "
         "0b 80 17 09 01 4f 4e 2f 4f 46 46 53 "
         "05 80 17 0c 01 a9"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f.AssignedRowLocked[1] = c.Locked;
        f.DisplayRowLCD(c.RowID, 1, 1);
        EXPECT_EQ(Wire(c.Bytes), ToHex(Hex(c.Bytes)));
        EXPECT_EQ(Rest(), "");
    }
}

// The functions whose border follows their knob's colour, read back from the LCD: trim, delays,
// filters; other IDs leave the LCD as it is, module 0 clears it.
TEST_F(OutputStripSurface, TheRowLCDNamesTrimDelayAndFilterRows) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    tSurfaceLCD& lcd = *Section().GetAuxRowLCD(0);
    struct tCase {
        uint32_t RowID;
        const char *Title, *Line2, *Key;
        uint8_t Type;
    } const cases[] = {
        {0x0B01, "INPUT", "TRIM", "PHASE", 0},          {0x0908, "DELAY", "COARSE", "ON/OFF", 11},
        {0x0917, "DELAY", "FINE", "ON/OFF", 17},        {0x0705, "FILTERS", "HI FREQ", "ON/OFF", 1},
        {0x010705, "FILTERS", "LO FREQ", "ON/OFF", 2},  {0x0D23, "FILTERS", "LO FREQ", "ON/OFF", 2},
    };
    f.AssignedRowLocked[1] = false;
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.RowID));
        f.DisplayRowLCD(c.RowID, 1, 1);
        EXPECT_EQ(lcd.Context, 5);
        EXPECT_EQ(lcd.GetText(6), c.Title);
        EXPECT_EQ(lcd.GetText(7), c.Line2);
        EXPECT_EQ(lcd.GetText(9), c.Key);
        EXPECT_EQ(lcd.ControlType(), c.Type);
    }
    // Row 2 names the alternate solo's bus on its key where the console shows it there, unless
    // shift is held.
    tSurfaceLCD& row2 = *Section().GetAuxRowLCD(1);
    const auto* fader = dynamic_cast<const tFaderModule*>(f.Channel->FaderModule);
    ASSERT_TRUE(fader && fader->AlternateSoloControl);
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 8;
    tSoloModule* solo1 = SoloModuleAt(0);
    tSoloModule* solo2 = SoloModuleAt(1);
    ASSERT_TRUE(solo1 && solo2 && solo1->DualSoloLCDControl && solo1->SoloAFLControl && solo2->SoloAFLControl);
    const float dual = solo1->DualSoloLCDControl->OutputValue;
    struct tSolo {
        float Dual, AFL1, AFL2;
        const char* Key;
    } const solos[] = {{0, 0, 1, "PFL 1"}, {0, 1, 0, "AFL 1"}, {1, 1, 0, "PFL 2"}, {1, 0, 1, "AFL 2"}};
    for (const tSolo& k : solos) {
        SCOPED_TRACE(k.Key);
        solo1->DualSoloLCDControl->OutputValue = k.Dual;
        solo1->SoloAFLControl->OutputValue = k.AFL1;
        solo2->SoloAFLControl->OutputValue = k.AFL2;
        f.DisplayRowLCD(0x0538, 1, 2);
        EXPECT_EQ(row2.GetText(9), k.Key);
    }
    solo1->DualSoloLCDControl->OutputValue = dual;
    SurfaceCommandState().SecondFunctionSet = 2;
    f.DisplayRowLCD(0x0538, 1, 2);
    EXPECT_EQ(row2.GetText(9), "ON/OFF");
    f.DisplayRowLCD(0, 1, 1);
    EXPECT_EQ(lcd.Context, lcdContextClear);
    Drain();
}

// Selected, the strip takes the channel section's processing controls; a de-esser takes the
// threshold knob and leaves the gain knob free, as the dynamics mode changes.
TEST_F(OutputStripSurface, TheAssignedStripTakesTheProcessingSection) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    auto& f = Place(aux, 1);
    f.AssignModules();
    Settle();
    tChannelSection& s = Section();
    auto key = [](tSurfaceSwitch* k) { return k ? k->Indicator() : nullptr; };
    auto knob = [](tSurfaceRotary* r) { return r ? r->Bound<TControl>() : nullptr; };
    struct tCase {
        const char* Name;
        bool Present;
        const TComponent *Bound, *Expected;
    } const cases[] = {
        {"eq on", s.GetEQOnSwitch() != nullptr, key(s.GetEQOnSwitch()), f.EQFrame->EQOnButton},
        {"trim", s.GetInputTrimRotary() != nullptr, knob(s.GetInputTrimRotary()), f.BussTrimFrame->TrimGain},
        {"polarity", s.GetPolaritySwitch() != nullptr, key(s.GetPolaritySwitch()), f.BussTrimFrame->PhaseButton},
        {"input gain", s.GetInputGainRotary() != nullptr, knob(s.GetInputGainRotary()), nullptr},
        {"alternate input", s.GetAltInputSwitch() != nullptr, key(s.GetAltInputSwitch()), nullptr},
        {"dyn 1 on", s.GetDynamicsOnSwitch(0) != nullptr, key(s.GetDynamicsOnSwitch(0)), f.CompressorFrame->CompOnButton},
        {"dyn 2 on", s.GetDynamicsOnSwitch(1) != nullptr, key(s.GetDynamicsOnSwitch(1)), f.GateFrame->GateOnButton},
        {"dyn 1 threshold", s.GetDynamicsThreshRotary(0) != nullptr, knob(s.GetDynamicsThreshRotary(0)),
         f.CompressorFrame->CompThreshold},
        {"dyn 1 gain", s.GetDynamicsGainRotary() != nullptr, knob(s.GetDynamicsGainRotary()), f.CompressorFrame->CompGain},
        {"dyn 2 threshold", s.GetDynamicsThreshRotary(1) != nullptr, knob(s.GetDynamicsThreshRotary(1)),
         f.GateFrame->GateThreshold},
        {"insert A", s.GetInsertSwitch(0) != nullptr, key(s.GetInsertSwitch(0)), f.InsertAFrame->InsertButton},
        {"insert B", s.GetInsertSwitch(1) != nullptr, key(s.GetInsertSwitch(1)), f.InsertBFrame->InsertButton},
    };
    int32_t present = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.Present) continue;
        ++present;
        EXPECT_EQ(c.Bound, c.Expected);
    }
    EXPECT_GE(present, 8);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedStrip, OnStrip);
    // The compressor becomes a de-esser: its threshold on the knob, no gain.
    tController* multi = aux->FindController(mtDynamics, 0, 58);
    ASSERT_NE(multi, nullptr);
    multi->SetFromSnapshot(true, 2);
    Settle();
    ASSERT_TRUE(f.CompressorFrame->IsDesser());
    if (s.GetDynamicsThreshRotary(0)) {
        EXPECT_EQ(knob(s.GetDynamicsThreshRotary(0)), f.CompressorFrame->DesserThreshold);
    }
    if (s.GetDynamicsGainRotary()) { EXPECT_EQ(knob(s.GetDynamicsGainRotary()), nullptr); }
    multi->SetFromSnapshot(true, 0);
    Settle();
}

// The top row steps to the trim (down) or the coarse delay (up) and binds it at once.
TEST_F(OutputStripSurface, TheTopRowStepsBetweenTrimAndDelay) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    f.AssignedRowIDs[0] = 0x0B01;
    for (int32_t direction : {1, -1, 1}) {
        SCOPED_TRACE(direction);
        f.ChangeTopRow(1, direction);
        EXPECT_EQ(f.AssignedRowIDs[1], direction > 0 ? 0x0908 : 0x0B01);
        EXPECT_EQ(Section().GetChannelRotary(1, OnStrip)->Bound<TControl>(),
                  direction > 0 ? static_cast<TControl*>(f.BussTrimFrame->InputDelay)
                                : static_cast<TControl*>(f.BussTrimFrame->TrimGain));
        // This console keeps its own gain row.
        EXPECT_EQ(f.AssignedRowIDs[0], 0x0B01);
    }
}

// The gate lamps of the assigned strip on the dynamics LCD (object 36), driven by the gate's
// meter: red while the gate is shut, yellow while it opens, green once it is open; all dark
// while the section works as a compressor.
TEST_F(OutputStripSurface, TheGateLampsReachTheDynamicsLCD) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    auto& f = Place(aux, 1);
    f.AssignDynamicsModuleControllers(1);
    Drain();
    tController* gateMeter = aux->FindController(mtDynamics, 3, 13);
    tController* mode = aux->FindController(mtDynamics, 3, 11);
    ASSERT_TRUE(gateMeter && mode);
    struct tCase {
        float Meter, Mode;
        const char* Bytes;   // [146, 36, red + 2 yellow + 4 green]
    } const cases[] = {
        {200, 0, "04 92 24 02 bc"},
        {255, 0, "04 92 24 06 c0"},
        {0, 0, "04 92 24 01 bb"},
        {200, 2, "04 92 24 00 ba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        mode->SetFromSnapshot(true, c.Mode);
        Settle();
        Drain();
        gateMeter->SetOutputValue(true, true, c.Meter);
        Settle();
        EXPECT_EQ(Wire(c.Bytes), ToHex(Hex(c.Bytes)));
    }
    // Not the assigned strip: nothing.
    mode->SetFromSnapshot(true, 0);
    Settle();
    ChannelBanks()->Bank(BankA)->AssignedStrip = OnStrip + 1;
    Drain();
    gateMeter->SetOutputValue(true, true, 255);
    Settle();
    EXPECT_TRUE(Unit.Quiet());
}

// The gain reduction of a mono compressor goes to the dynamics LCD's first meter: its top 36
// steps over the meter, halves to even; below 219 nothing shows.
TEST_F(OutputStripSurface, AMonoCompressorsReductionReachesTheDynamicsLCD) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    f.AssignDynamicsModuleControllers(1);
    Drain();
    struct tCase {
        int32_t Value;
        const char* Bytes;   // [145, 36, level]
    } const cases[] = {
        {218, "04 91 24 ff b8"}, {255, "04 91 24 00 b9"},
        {249, "04 91 24 2a e3"},   // 42.5 goes to 42
        {219, "04 91 24 ff b8"},
        {237, "04 91 24 80 39"},   // 127.5 goes to 128
    };
    tVMeter32& meter = *f.CompressorFrame->DynamicsGR1Meter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        meter.SetValue(c.Value);
        EXPECT_EQ(Wire(c.Bytes), ToHex(Hex(c.Bytes)));
    }
}

// A 5.1 compressor's legs on the dynamics LCD: six reduction meters in the order L, R, C, LFE,
// SL, SR, each level rounded halves to even.
TEST_F(OutputStripSurface, ASurroundCompressorsLegsReachTheDynamicsLCDInItsOrder) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 6), 6);
    f.AssignDynamicsModuleControllers(1);
    Drain();
    TCompressorFrame& c = *f.CompressorFrame;
    ASSERT_EQ(c.DynamicsGR1Meter, nullptr);
    // L 255 -> 0, R 249 -> 42 (42.5), C 243 -> 85, LFE 218 -> 255, SL 237 -> 128 (127.5).
    c.SurroundLGRMeter->SetValue(255);
    c.SurroundRGRMeter->SetValue(249);
    c.SurroundCGRMeter->SetValue(243);
    c.SurroundLFEGRMeter->SetValue(218);
    c.SurroundSLGRMeter->SetValue(237);
    Drain();
    // SR 225 -> 212 (212.5): [145, 36, six levels].
    c.SurroundSRGRMeter->SetValue(225);
    const std::string bytes = "09 91 24 00 2a 55 ff 80 d4 90";
    EXPECT_EQ(Wire(bytes), ToHex(Hex(bytes)));
}

// The input meter of the assigned strip's compressor on the dynamics LCD: 135 .. 255 over
// 0 .. 255, levels then peaks.
TEST_F(OutputStripSurface, TheCompressorsInputMeterReachesTheDynamicsLCD) {
    auto& f = Place(ChannelOf(ctAuxOutputs, 1), 1);
    f.AssignDynamicsModuleControllers(1);
    Drain();
    tVMeter32& in = *f.CompressorFrame->DynamicsInMeter;
    struct tCase {
        int32_t Value, Peak;
        const char* Bytes;   // [140, 36, level] then [141, 36, peak]
    } const cases[] = {
        {200, 230, "04 8c 24 8a 3e 04 8d 24 ca 7f"},   // 138.125 -> 138, 201.875 -> 202
        {135, 255, "04 8c 24 00 b4 04 8d 24 ff b4"},
        {100, 136, "04 8c 24 00 b4 04 8d 24 02 b7"},   // 2.125 -> 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        in.SetPeakValue(c.Peak);
        in.SetValue(c.Value == 200 ? 201 : 200);
        Drain();
        in.SetValue(c.Value);
        EXPECT_EQ(Wire(c.Bytes), ToHex(Hex(c.Bytes)));
    }
}

// The setup panel of the screen follows the assignment: a strip of the same type takes it, a
// related one (an aux and its legs) opens it again, any other closes it.
TEST_F(OutputStripSurface, TheSetupPanelFollowsTheAssignedStrip) {
    struct tSetupPanels : testsupport::tChannelPanelCallsDouble {
        TTouchForm* CreateSetupForm(TComponent* Owner, uint8_t GroupKind) override {
            Calls.push_back("Setup " + std::to_string(GroupKind));
            auto* panel = CreateForm<TChannelForm>(Owner);
            panel->SetBounds(0, 0, PanelWidth, PanelHeight);
            return panel;
        }
    } panels;
    tChannel* aux = ChannelOf(ctAuxOutputs, 2);
    tChannel* other = ChannelOf(ctAuxOutputs, 1);
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    ASSERT_TRUE(aux && other && group);
    tChannel* leg = Console()->FindChannelID(aux->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    TTouchForm*& setup = ChannelFormGlobals().Screens[1].SetupForm;
    auto& first = Place(aux, 2, 2);
    first.DisplaySetupForm();
    ASSERT_NE(setup, nullptr);
    auto shows = [&] { return dynamic_cast<TChannelForm*>(setup) ? dynamic_cast<TChannelForm*>(setup)->Channel : nullptr; };
    EXPECT_EQ(shows(), aux);
    struct tStep {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        bool Reopened, Open;
    } const steps[] = {
        {"another aux takes it", other, 1, false, true},
        {"a leg of an aux: opened again", leg, 1, true, true},
        {"a group: closed", group, 1, false, false},
    };
    int32_t strip = 3;
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        TTouchForm* before = setup;
        panels.Calls.clear();
        auto& f = Place(s.Channel, s.Mode, strip++);
        f.AssignModules();
        Settle();
        EXPECT_EQ(setup != nullptr, s.Open);
        if (!s.Open) continue;
        EXPECT_EQ(shows(), s.Channel);
        EXPECT_EQ(setup != before, s.Reopened);
        EXPECT_EQ(panels.Calls.size(), s.Reopened ? 1u : 0u);
        // The strip is the bank's selected strip now.
        EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedStrip, f.nStrip);
    }
}

}  // namespace

} // namespace zx::test_OutputStripSurfaceTest
