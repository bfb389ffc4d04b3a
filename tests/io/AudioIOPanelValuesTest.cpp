// What the Audio I/O panel shows for a port, worked out from rack records written by hand: the
// listed ports and their limits, the view and strip of each socket, the slot labels and their
// colours, the slot enable buttons, the detected cards and kinds and the captions built from
// numbers.
#include <gtest/gtest.h>

#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/AudioIOPanelValues.h"
#include "io/IOKinds.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AudioIOPanelValuesTest {

namespace {

class PanelValues : public ::testing::Test {
protected:
    void SetUp() override { ResetRackTable(); }
    void TearDown() override { ResetAllUnits(); }
};

TEST(PanelValuesPure, EachKindTakesItsViewAndItsStripColumns) {
    const struct {
        int32_t Rack;
        uint8_t Kind;
        tPortView View;
        int32_t InputColumns, OutputColumns;
    } cases[] = {
        {0, 0, tPortView::LocalIO, 8, 8},   {1, 2, tPortView::Rack16, 8, 8},  {1, 3, tPortView::FennRack, 8, 8},
        {1, 5, tPortView::FennRack, 8, 8},  {1, 6, tPortView::FennRack, 8, 8}, {1, 4, tPortView::WRack, 8, 8},
        {1, 11, tPortView::HVRack, 8, 8},   {1, 7, tPortView::Rack16, 6, 4},   {1, 25, tPortView::Rack16, 8, 8},
        {0, 2, tPortView::LocalIO, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rack " << c.Rack << " kind " << int(c.Kind));
        EXPECT_EQ(PortViewOf(c.Rack, c.Kind), c.View);
        EXPECT_EQ(RackInputCardColumns(c.Kind), c.InputColumns);
        EXPECT_EQ(RackOutputCardColumns(c.Kind), c.OutputColumns);
    }
}

TEST(PanelValuesPure, AddingAndRemovingPortsKeepsToTheConsolesLimits) {
    const struct {
        uint8_t Type;
        int32_t Listed;
        bool Optocore, Enabled;
    } add[] = {
        {15, 1, false, true}, {16, 1, false, true}, {17, 1, false, true}, {18, 1, false, true}, {21, 1, false, true},
        {15, 5, false, true}, {15, 6, false, false}, {17, 6, false, false}, {16, 4, false, true}, {16, 5, false, false},
        {18, 3, false, true}, {18, 4, false, false}, {18, 4, true, true},  {21, 48, false, true}, {21, 49, false, false},
        {18, 49, true, false},
    };
    for (const auto& c : add) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.Type) << " listed " << c.Listed << " optocore " << c.Optocore);
        EXPECT_EQ(AddPortEnabled(c.Type, c.Listed, c.Optocore), c.Enabled);
    }
    const struct {
        int32_t Rack;
        uint8_t Port, Type;
        bool Runs96k, Enabled;
    } remove[] = {
        {4, 7, 14, true, false}, {5, 9, 14, true, true},   {8, 3, 14, false, false}, {9, 3, 14, false, true},
        {4, 0, 14, true, true},  {4, 3, 21, false, false}, {5, 3, 21, false, true},  {5, 3, 25, false, true},
        {8, 3, 22, false, false},
    };
    for (const auto& c : remove) {
        SCOPED_TRACE(::testing::Message() << "rack " << c.Rack << " type " << int(c.Type) << " 96k " << c.Runs96k);
        EXPECT_EQ(RemovePortEnabled(c.Rack, c.Port, c.Type, c.Runs96k), c.Enabled);
    }
}

TEST(PanelValuesPure, SlotLabelsShowOnlyWhereTheRackHasSlots) {
    // Columns 0..15 as a mask of shown labels.
    const struct {
        uint8_t Kind;
        uint16_t Shown;
    } cases[] = {
        {1, 0x7F7F}, {2, 0x7F7F}, {7, 0x0F3F}, {8, 0xFFFF}, {13, 0xFFFF}, {38, 0xFFFF},
        {11, 0x0000}, {4, 0x0000}, {25, 0x0000}, {30, 0x0000}, {0, 0x0000},
    };
    for (const auto& c : cases) {
        uint16_t shown = 0;
        for (int32_t m = 0; m < 16; ++m)
            if (RackSlotLabelShown(c.Kind, m)) shown |= uint16_t(1u << m);
        EXPECT_EQ(shown, c.Shown) << "kind " << int(c.Kind);
    }
}

TEST(PanelValuesPure, EachStripOfTheShapedViewsShowsItsSocket) {
    // HV-Rack: 12 inputs a row; six line outputs a row, then the row's two AES outputs.
    EXPECT_EQ(HVRackInputSocket(0, 0), 0);
    EXPECT_EQ(HVRackInputSocket(3, 11), 47);
    const int32_t hvOut[4][8] = {{0, 1, 2, 3, 4, 5, 24, 25},
                                 {6, 7, 8, 9, 10, 11, 26, 27},
                                 {12, 13, 14, 15, 16, 17, 28, 29},
                                 {18, 19, 20, 21, 22, 23, 30, 31}};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t p = 0; p < 8; ++p) EXPECT_EQ(HVRackOutputSocket(r, p), hvOut[r][p]) << r << " " << p;
    EXPECT_EQ(WRackSocket(1, 3), 11);

    // FennRack slot 2: an AES i/o card (7) interleaves its inputs and outputs; an ADC card shows
    // its inputs; an empty input slot beside a DAC card shows the outputs.
    const struct {
        uint8_t In, Out;
        int32_t Position;
        tStripSocket Expected;
    } fenn[] = {
        {7, 0, 0, {false, 16}}, {7, 0, 1, {true, 16}},  {7, 0, 6, {false, 22}}, {7, 0, 7, {true, 22}},
        {22, 1, 5, {false, 21}}, {0, 1, 5, {true, 21}}, {0, 3, 0, {true, 16}},  {0, 8, 7, {true, 23}},
        {0, 2, 4, {false, 20}}, {0, 0, 4, {false, 20}},
    };
    for (const auto& c : fenn) EXPECT_EQ(FennRackStripSocket(c.In, c.Out, 2, c.Position), c.Expected) << int(c.In) << " " << c.Position;
    EXPECT_TRUE(FennRackSlotExists(5, 3));
    EXPECT_FALSE(FennRackSlotExists(6, 2));

    // The local I/O: sockets 5, 7, 13 and 15 have no strip; inputs fill columns 0-3, 8 and 10
    // row by row, outputs 4-7, 9 and 11.
    std::vector<int32_t> hidden;
    for (int32_t i = 0; i < 24; ++i)
        if (!LocalIOSocketShown(i)) hidden.push_back(i);
    EXPECT_EQ(hidden, (std::vector<int32_t>{5, 7, 13, 15, 21, 23}));
    EXPECT_EQ(LocalIOStripCell(false, 0), (tLocalIOCell{0, 0}));
    EXPECT_EQ(LocalIOStripCell(false, 5), (tLocalIOCell{10, 0}));
    EXPECT_EQ(LocalIOStripCell(false, 6), (tLocalIOCell{0, 1}));
    EXPECT_EQ(LocalIOStripCell(true, 4), (tLocalIOCell{9, 0}));
    EXPECT_EQ(LocalIOStripCell(true, 17), (tLocalIOCell{11, 2}));
}

// The SRC panel from the rack's port and what its KPX port device reports: a Dante64 port
// outside Skylane mode shows both rates and hides the switch; an answering MADI device shows
// the switch and its fault in the active label; the rates turn red on a fault or on differing
// rates the converter does not convert.
TEST(PanelValuesPure, TheSRCPanelShowsTheRatesAndTheConvertersState) {
    struct tPort {
        uint8_t Kind, PortClass, PortIndex;
    };
    const tPort dante{51, 5, 0}, dante79{79, 5, 1}, madi{33, 5, 1}, madi25{25, 5, 0}, madiOnEnginePort{33, 2, 2};
    auto reading = [](bool Skylane, uint32_t Rate, bool Converting = false, bool Fault = false, bool On = false,
                      bool Answers = true) {
        return tKPXPortReading{true, Answers, Skylane, Converting, Fault, On, Rate};
    };
    const struct {
        const char* Name;
        tPort Port;
        tKPXPortReading Reading;
        uint32_t ConsoleRate;
        bool Visible;
        const char* ConsoleText;
        const char* DeviceText;
        TColor Rates, Active;
        bool On, Button;
        int32_t PanelLeft, PanelWidth, ActiveLeft;
    } cases[] = {
        {"dante, rates agree", dante, reading(false, 48000), 48000, true, "Console SR: 48kHz", "Dante SR: 48kHz", clLime, clWhite, false, false, 587, 180, 2},
        {"dante, rounded to kHz", dante79, reading(false, 44100, false, false, true), 44100, true, "Console SR: 44kHz", "Dante SR: 44kHz", clLime, clWhite, true, false, 587, 180, 2},
        {"dante, rates differ", dante, reading(false, 96000), 48000, true, "Console SR: 48kHz", "Dante SR: 96kHz", clRed, clWhite, false, false, 587, 180, 2},
        {"dante, differing rates converted", dante, reading(false, 96000, true, false, true), 48000, true, "Console SR: 48kHz", "Dante SR: 96kHz", clLime, clWhite, true, false, 587, 180, 2},
        {"dante, fault", dante, reading(false, 48000, true, true), 48000, true, "Console SR: 48kHz", "Dante SR: 48kHz", clRed, clWhite, false, false, 587, 180, 2},
        {"dante, no device rate", dante, reading(false, 0, true), 48000, true, "Console SR: 48kHz", "", clLime, clWhite, false, false, 587, 180, 2},
        {"dante in Skylane mode", dante, reading(true, 48000), 48000, false, "", "", clLime, clWhite, false, false, 587, 180, 2},
        {"madi device", madi, reading(false, 48000, false, false, true), 48000, true, "Console SR: 48kHz", "", clLime, clWhite, true, true, 480, 70, 1},
        {"madi device in fault", madi25, reading(false, 48000, false, true), 96000, true, "Console SR: 96kHz", "", clRed, clRed, false, true, 480, 70, 1},
        {"madi device not answering", madi, reading(false, 48000, false, false, false, false), 48000, false, "", "", clLime, clWhite, false, false, 587, 180, 2},
        {"madi on an engine port", madiOnEnginePort, reading(false, 48000), 48000, false, "", "", clLime, clWhite, false, false, 587, 180, 2},
        {"a ZX Rack", {2, 2, 2}, tKPXPortReading{}, 48000, false, "", "", clLime, clWhite, false, false, 587, 180, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tRackRec R{};
        R.Kind = c.Port.Kind;
        R.PortClassByte = c.Port.PortClass;
        R.PortIndexByte = c.Port.PortIndex;
        const tKPXSRCPanel p = KPXSRCPanelOf(R, c.Reading, c.ConsoleRate);
        EXPECT_FALSE(p.Unchanged);
        EXPECT_EQ(p.Visible, c.Visible);
        EXPECT_EQ(p.PanelLeft, c.PanelLeft);
        EXPECT_EQ(p.PanelWidth, c.PanelWidth);
        EXPECT_EQ(p.ConsoleRateLeft, 80);
        EXPECT_EQ(p.DeviceRateLeft, 91);
        if (!c.Visible) continue;
        EXPECT_EQ(p.ConsoleRateText, c.ConsoleText);
        EXPECT_EQ(p.DeviceRateText, c.DeviceText);
        EXPECT_EQ(p.RateColour, c.Rates);
        EXPECT_EQ(p.ActiveColour, c.Active);
        EXPECT_EQ(p.SRCOn, c.On);
        EXPECT_EQ(p.ButtonVisible, c.Button);
        EXPECT_EQ(p.ActiveLeft, c.ActiveLeft);
    }
    // A KPX port past the two card slots, or one without its device record, leaves the panel
    // as it is.
    tRackRec R{};
    R.Kind = 51;
    R.PortClassByte = 5;
    R.PortIndexByte = 2;
    EXPECT_TRUE(KPXSRCPanelOf(R, reading(false, 48000), 48000).Unchanged);
    R.PortIndexByte = 0;
    EXPECT_TRUE(KPXSRCPanelOf(R, tKPXPortReading{}, 48000).Unchanged);
}

// Skylane mode takes "conform rack" and "default rack" away from a Dante64 port and names its
// sockets "SKYLANE"; every other port keeps them as its kind says.
TEST(PanelValuesPure, SkylaneModeHidesTheConformControlsAndNamesTheSockets) {
    const struct {
        uint8_t Kind;
        bool Skylane;
        tConformControls Controls;
    } cases[] = {
        {51, true, {false, true, false, true}},
        {51, false, {true, false, true, false}},
        {10, true, {true, false, false, false}},
        {2, true, {true, false, true, false}},
        {11, false, {true, false, true, false}},
        {43, false, {true, false, true, false}},
        {50, false, {true, false, true, false}},
        {8, false, {true, false, false, false}},
        {79, true, {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Kind) << (c.Skylane ? " skylane" : ""));
        EXPECT_EQ(ConformControlsOf(c.Kind, c.Skylane), c.Controls);
    }
    const struct {
        uint8_t Type, Kind;
        bool Skylane;
        const char* Text;
    } texts[] = {
        {51, 51, true, "SKYLANE"}, {51, 51, false, "Dnt64"}, {51, 79, false, "Dnt64"}, {26, 51, true, "Con Audio"},
        {0, 51, true, ""},         {22, 51, true, "Mic"},    {51, 15, false, ""},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(::testing::Message() << int(t.Type) << " on " << int(t.Kind));
        EXPECT_EQ(SocketCardTypeText(t.Type, t.Kind, t.Skylane), t.Text);
    }
    tRackRec R{};
    const tKPXPortReading skylane{true, true, true};
    for (uint8_t kind : {10, 51}) {
        R.Kind = kind;
        EXPECT_TRUE(SkylanePort(R, skylane));
        EXPECT_FALSE(SkylanePort(R, tKPXPortReading{true, true, false}));
    }
    R.Kind = 79;
    EXPECT_FALSE(SkylanePort(R, skylane));
}

TEST(PanelValuesPure, SplitCaptionsPadOneDigitOutputSlots) {
    EXPECT_EQ(SplitCardCaption(1), "split card 1 > 8");
    EXPECT_EQ(SplitCardCaption(2), "split card 2 > 9");
    EXPECT_EQ(SplitCardCaption(3), "split card 3 >10");
    EXPECT_EQ(SplitCardCaption(7), "split card 7 >14");
}

TEST_F(PanelValues, SlotLabelsNameTheCardAndItsOwnerInTheirColour) {
    tRackRec& R = Rack(3);
    R.Kind = 2;
    R.PortCode = 130;   // loop 1, device 2
    IOServices().OptocoreOwnID = {4, 4};
    auto slot = [&](int32_t n, uint8_t Type, uint8_t Owner, uint8_t Flags = 0) {
        R.Card(n).CardType = Type;
        R.Card(n).Owner = Owner;
        R.Card(n).Flags = Flags;
    };
    slot(1, 22, 0);           // a mic card sent to the loop
    slot(2, 22, 255);         // a mic card not sent
    slot(9, 1, 255);          // a DAC card nobody owns
    slot(10, 1, 4);           // owned by this engine
    slot(11, 1, 6);           // owned by engine 6
    slot(12, 1, 4, 0x80);     // changed since the last remap
    const struct {
        int32_t Slot;
        bool Optocore;
        tSlotLabel Expected;
    } cases[] = {
        {1, true, {"MIC", clWhite}},          {2, true, {"X  MIC", clGray}},     {9, true, {"X  DAC", clGray}},
        {10, true, {"5\xBB DAC", clWhite}},   {11, true, {"7\xBB DAC", clGray}}, {12, true, {"5\xBB DAC", clRed}},
        {3, true, {"", clWhite}},             {1, false, {"MIC", clSilver}},     {10, false, {"DAC", clSilver}},
        {3, false, {"", clSilver}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.Slot << " optocore " << c.Optocore);
        EXPECT_EQ(SlotLabelOf(R, c.Slot, c.Optocore, 4), c.Expected);
    }

    // A split card of a ZX FennRack names both its ways on two lines.
    R.Kind = 5;
    slot(1, 7, 0);
    slot(9, 7, 2);
    EXPECT_EQ(SlotLabelOf(R, 1, true, 4), (tSlotLabel{"AESIO_3\xBB AESIO", clGray}));
    slot(9, 7, 255, 0x80);
    EXPECT_EQ(SlotLabelOf(R, 1, true, 0), (tSlotLabel{"AESIO_X  AESIO", clRed}));
    slot(1, 7, 4);
    slot(9, 7, 255);
    EXPECT_EQ(SlotLabelOf(R, 1, true, 4), (tSlotLabel{"X  AESIO_X  AESIO", clGray}));

    // An HV-Rack names its rows.
    R.Kind = 11;
    EXPECT_EQ(SlotLabelOf(R, 4, false, 4).Text, "MIC");
    EXPECT_EQ(SlotLabelOf(R, 9, false, 4).Text, "OUT");
}

TEST_F(PanelValues, SlotEnableButtonsFollowTheOwnerTheLocksAndTheSplit) {
    tRackRec& R = Rack(3);
    R.Kind = 2;
    R.PortCode = 130;
    R.StreamCode = 56;
    auto slot = [&](int32_t n, uint8_t Type, uint8_t Owner, uint8_t Flags = 0) {
        R.Card(n).CardType = Type;
        R.Card(n).Owner = Owner;
        R.Card(n).Flags = Flags;
    };
    slot(1, 22, 0);
    slot(2, 22, 255);
    slot(9, 1, 4);
    slot(10, 1, 5);           // the partner engine of 4
    slot(11, 1, 6);
    slot(12, 1, 255);
    slot(13, 1, 255, sfSplit);
    const struct {
        int32_t Slot;
        bool Setup, Editable;
        tSlotEnable Expected;   // visible, down, enabled, blank
    } cases[] = {
        {1, true, true, {true, true, true, false}},    {1, false, true, {true, true, false, false}},
        {2, true, true, {true, false, true, false}},   {9, true, true, {true, true, true, false}},
        {9, true, false, {true, true, false, false}},  {10, true, true, {true, true, true, false}},
        {11, true, true, {true, false, false, false}}, {12, true, true, {true, false, true, false}},
        {13, true, true, {true, false, false, false}}, {3, true, true, {false, false, false, true}},
        {8, true, true, {false, false, false, false}}, {16, true, true, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.Slot << " setup " << c.Setup << " editable " << c.Editable);
        EXPECT_EQ(SlotEnableOf(R, 3, c.Slot, true, 4, c.Setup, c.Editable), c.Expected);
    }
    // A 64-channel link shows the blank twin of slots 8 and 16 too; a rack off the loop none.
    R.StreamCode = 64;
    EXPECT_EQ(SlotEnableOf(R, 3, 8, true, 4, true, true), (tSlotEnable{false, false, false, true}));
    EXPECT_EQ(SlotEnableOf(R, 3, 9, false, 4, true, true), tSlotEnable{});
}

TEST_F(PanelValues, TheDetectedCardsAndKindAreComparedWithTheSession) {
    tRackRec& R = Rack(2);
    R.Kind = 2;
    R.PortCode = 3;
    R.State = rsPresent;
    R.Card(1).CardType = 22;
    R.Card(2).CardType = 1;
    R.Card(3).CardType = 22;
    R.SetStatusWord(108, 2);          // a ZX Rack answers
    R.SetStatusWord(110, 0x0200);     // slot 1: a mic/line card
    R.SetStatusWord(112, 0x0100);     // slot 2: a DAC card
    auto hw = [](int32_t Slot) {
        const tHardwareSlotLabel h = HardwareSlotLabelOf(2, Slot);
        return h.Text + (h.Text.empty() ? "" : h.Colour == clLime ? " lime" : " red");
    };
    EXPECT_EQ(hw(1), "MIC lime");
    EXPECT_EQ(hw(2), "DAC lime");
    EXPECT_EQ(hw(3), "--- red");
    EXPECT_TRUE(PortMismatch(2, true));   // slot 3 differs
    R.Card(3).CardType = 0;
    EXPECT_FALSE(PortMismatch(2, true));

    // Without a valid card report nothing is compared.
    R.State = 0;
    EXPECT_EQ(hw(1), "");
    R.Card(3).CardType = 22;
    EXPECT_FALSE(PortMismatch(2, true));

    // Hardware 0 is a CorvRack: right for kind 1, a mismatch for a ZX Rack, whose detected
    // kind reads "CorvRack" once its status word answers.
    const struct {
        uint8_t Kind;
        uint16_t Hardware, Status;
        bool Mismatch;
        const char* Detected;
    } kinds[] = {
        {1, 0, 1, false, ""},       {2, 0, 1, true, "CorvRack"}, {2, 0, 0, true, ""},
        {2, 3, 0, true, "W-Rack"},  {4, 3, 0, false, ""},        {11, 9, 0, false, ""},
        {2, 133, 0, true, "Brannoc"}, {2, 9, 0, true, "HV-Rack"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(k.Kind) << " hardware " << k.Hardware);
        R = tRackRec{};
        R.Kind = k.Kind;
        R.PortCode = 3;
        R.State = rsPresent;
        R.SetStatusWord(108, k.Hardware);
        R.SetStatusWord(106, k.Status);
        EXPECT_EQ(PortMismatch(2, true), k.Mismatch);
        EXPECT_EQ(DetectedKindText(2, true, 0), k.Detected);
    }
    // A KPX card on a KPX port mismatches exactly when the box refuses it.
    R = tRackRec{};
    R.Kind = 47;
    R.PortCode = 32;
    EXPECT_TRUE(PortMismatch(2, false));
    EXPECT_FALSE(PortMismatch(2, true));
    EXPECT_EQ(DetectedKindText(2, false, 51), "KPX Dante64");
    EXPECT_EQ(DetectedKindText(2, true, 51), "");
    EXPECT_FALSE(PortMismatch(0, false));
    EXPECT_EQ(DetectedKindText(0, false, 51), "");
}

TEST_F(PanelValues, ATealCratesHardwareLabelsShowOnlyWhenItReportsACrate) {
    const struct {
        uint8_t Kind;
        uint16_t Hardware;
        bool Shown;
    } cases[] = {{8, 7, true}, {8, 2, false}, {9, 7, true}, {13, 7, true}, {2, 7, false}, {2, 2, true}};
    for (const auto& c : cases) {
        tRackRec& R = Rack(2);
        R = tRackRec{};
        R.Kind = c.Kind;
        R.PortCode = 3;
        R.State = rsPresent;
        R.SetStatusWord(108, c.Hardware);
        EXPECT_EQ(!HardwareSlotLabelOf(2, 1).Text.empty(), c.Shown) << int(c.Kind) << " " << c.Hardware;
    }
}

TEST_F(PanelValues, EnginePairsAreNamedByTheirRackOrNumber) {
    IOServices().OptocoreOwnID = {2, 2};
    EXPECT_EQ(EngineIDPairName(255), "");
    EXPECT_EQ(EngineIDPairName(2), "local (3+4)");
    EXPECT_EQ(EngineIDPairName(4), "ID 5+6");
    Rack(6).PortCode = 128 + 64 + 5;   // loop 2, the pair's second device
    EXPECT_EQ(EngineIDPairName(4), "6: (5+6)");
}

} // namespace

} // namespace zx::test_AudioIOPanelValuesTest
