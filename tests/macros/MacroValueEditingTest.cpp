// The macro editors' value rules: typed values and steps per row kind and column, the
// controllers' value cycles and tables, bank targets and the held button's schedule.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/forms/MacroValueEditing.h"
#include "tests/macros/MacroTestSupport.h"

namespace zx::test_MacroValueEditingTest {

namespace {

// A row of a registry command.
tMacroCommandRec CommandRow(uint16_t Group, uint16_t ID, uint16_t SubID, int32_t Index, int32_t Value = 0) {
    // The default Value of 0 matters to the tables below: a case that edits only the index still
    // compares the value, so 0 there means the edit left it alone.
    tMacroCommandRec r;
    r.SetCommandGroup(Group);
    tControlID id;
    id.SetIDhi(ID);
    id.SetIDlo(SubID);
    r.SetControlID(id);
    r.SetIndex(Index);
    r.SetDataType(mdtInteger);
    r.SetIntValue(Value);
    return r;
}

// A controller row from channel First to channel Last of the type.
tMacroCommandRec ControllerRow(uint8_t Type, int32_t First, int32_t Last, float Value = 0) {
    // A channel range is split over two fields: First goes into the control ID as a channel ID
    // made from type and index, while Last is kept as a plain index in the row's Index. The tests
    // therefore read the first channel back with ChannelIndexOfID and the last with Index().
    tMacroCommandRec r;
    r.SetCommandGroup(Type);
    tControlID id;
    id.Module = mtFader;
    id.Parameter = 33;
    id.SetIDhi(ChannelIDOfIndex(Type, First));
    r.SetControlID(id);
    r.SetIndex(Last);
    r.SetDataType(mdtFloat);
    r.SetFloatValue(Value);
    return r;
}

// Starts as an integer row and then takes the text, so Index still holds what the row's group puts
// there, such as the OSC device number.
tMacroCommandRec StringRow(uint16_t Group, uint16_t ID, uint16_t SubID, int32_t Index, const std::string& Text) {
    tMacroCommandRec r = CommandRow(Group, ID, SubID, Index);
    r.SetStringValue(Text);
    return r;
}

// Port counts from 0 and Channel from 1 to 16, so channel 16 of port 0 is 16 and channel 1 of port
// 1 is 17. Taking such an index apart needs 1 subtracted before dividing by 16, or channel 16
// would fall to the next port.
int32_t MIDIIndex(int32_t Port, int32_t Channel) { return Port * 16 + Channel; }
// Packs a bank target with the screen from bit 16 up, the layer in the next byte and the bank in
// the lowest: Bank(1, 2, 5) is 65536 + 512 + 5 = 66053. Screen and layer count from 0, the bank
// from 1.
int32_t Bank(int32_t Screen, int32_t Layer, int32_t Bank) { return Screen * 65536 + Layer * 256 + Bank; }

// The limits in Context are chosen so that every table below can name its edge values. Googletest
// builds a new fixture for each test, so a test may change Context without affecting the others.
class MacroValueEditing : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // Types up to 4 share one count of 48, so an input index can run past a single type. Type
        // 15 has 8 channels and the rest 16, which is why 17 is refused for an aux output.
        Context.ChannelCount = [](uint8_t Type) { return Type <= 4 ? 48 : Type == 15 ? 8 : 16; };
        Context.GPORelays = 8;
        Context.SpillSets = 24;
        Context.ControlGroups = 12;
        Context.CopyAudioPresets = 5;
        Context.MIDIPorts = 2;
        // This is the highest layer index, not a count: layers 0 to 3 exist, and a step up from 3
        // lands on 0.
        Context.HighestLayer = 3;
    }
    tValueEditContext Context;
};

TEST_F(MacroValueEditing, BankTargetsWrapEachPartAndTheMasterSectionHasOneLayerOfFourBanks) {
    // Screens and layers wrap round, so screen -1 becomes 3 and layer -1 becomes 3. A bank out of
    // range becomes 1 from either side: 0 and 5 on screen 0, and 7 on screen 2. Screen 0 forces
    // the layer to 0, also when the screen only got there by wrapping, as {4, 1, 1} does.
    const struct {
        int8_t Screen, Layer, Bank;
        int32_t Packed;
    } cases[] = {
        {0, 2, 3, Bank(0, 0, 3)},  {0, 0, 5, Bank(0, 0, 1)},  {0, 0, 0, Bank(0, 0, 1)},  {1, 2, 5, Bank(1, 2, 5)},
        {1, 4, 6, Bank(1, 0, 6)},  {2, -1, 7, Bank(2, 3, 1)}, {4, 1, 1, Bank(0, 0, 1)},  {-1, 1, 2, Bank(3, 1, 2)},
    };
    // The parts are int8_t, which a stream prints as characters, so they are cast to int to make a
    // failure message readable.
    for (const auto& c : cases)
        EXPECT_EQ(CombineBankTarget(c.Screen, c.Layer, c.Bank, 3), c.Packed)
            << int(c.Screen) << " " << int(c.Layer) << " " << int(c.Bank);
    // Both bounds are inclusive, and one step past either end gives the opposite end. Unlike the
    // bank above, 0 goes to the top here.
    EXPECT_EQ(WrapValue(17, 1, 16), 1);
    EXPECT_EQ(WrapValue(0, 1, 16), 16);
    EXPECT_EQ(WrapValue(5, 1, 16), 5);
}

TEST_F(MacroValueEditing, TypedValuesChangeTheFieldTheirRuleNamesAndOthersLeaveIt) {
    // The last two arguments are the range that typed and stepped values are held to. Command 661
    // with 0 to 1 is treated as a switch, which accepts -1 for toggle besides its range.
    CommandList().CreateItem(660, 2, "Numbered", 206, nullptr, 0, 50);
    CommandList().CreateItem(661, 1, "Switch", 206, nullptr, 0, 1);
    // The column's meaning depends on the row's group, so the same number edits different fields:
    // column 2 is the channel of a MIDI row but the screen of a bank row. Packed fields are
    // checked as a whole, which also proves that the neighbouring part was kept.
    const struct {
        const char* Name;
        tMacroCommandRec Row;
        int32_t Column;
        const char* Text;
        int32_t Index, Value;
    } cases[] = {
        // MIDI: port letters and channels keep each other.
        {"channel 5 of port B channel 3", CommandRow(205, 3420, 144, MIDIIndex(1, 3)), 2, "5", MIDIIndex(1, 5), 0},
        {"channel 17 refused", CommandRow(205, 3420, 144, MIDIIndex(1, 3)), 2, "17", MIDIIndex(1, 3), 0},
        {"port b keeps channel 7", CommandRow(205, 3420, 144, MIDIIndex(0, 7)), 1, "B", MIDIIndex(1, 7), 0},
        {"port c beyond the board's two", CommandRow(205, 3420, 144, MIDIIndex(0, 7)), 1, "c", MIDIIndex(0, 7), 0},
        {"note number", CommandRow(205, 3420, 144, 1, 100), 3, "60", 1, (60 << 16) | 100},
        {"note 128 refused", CommandRow(205, 3420, 144, 1, 100), 3, "128", 1, 100},
        {"velocity keeps the note", CommandRow(205, 3420, 144, 1, (60 << 16) | 100), 4, "127", 1, (60 << 16) | 127},
        // Bank switches.
        {"bank 3 on the master section", CommandRow(202, 1700, 12, Bank(0, 0, 1)), 4, "3", Bank(0, 0, 3), 0},
        {"bank 5 there wraps to 1", CommandRow(202, 1700, 12, Bank(0, 0, 1)), 4, "5", Bank(0, 0, 1), 0},
        {"bank 5 on another screen keeps the layer", CommandRow(202, 1700, 12, Bank(1, 2, 1)), 4, "5", Bank(1, 2, 5), 0},
        {"layer 3 is layer index 2", CommandRow(202, 1700, 12, Bank(2, 0, 4)), 3, "3", Bank(2, 2, 4), 0},
        {"screen by name", CommandRow(202, 1700, 12, Bank(0, 0, 2)), 2, "Right", Bank(2, 0, 2), 0},
        {"unknown screen", CommandRow(202, 1700, 12, Bank(1, 1, 2)), 2, "middle", Bank(1, 1, 2), 0},
        // Numbered commands, from 1 on screen.
        {"GPO 8", CommandRow(203, 1816, 121, 1), 1, "8", 8, 0},
        {"GPO 9 refused", CommandRow(203, 1816, 121, 1), 1, "9", 1, 0},
        {"spill set 24", CommandRow(202, 1910, 220, 1), 1, "24", 24, 0},
        {"control group 13 refused", CommandRow(202, 1920, 0, 2), 1, "13", 2, 0},
        {"copy-audio preset 5 is index 4", CommandRow(208, 2012, 1, 0), 1, "5", 4, 0},
        {"solo 2 is index 1", CommandRow(203, 3201, 0, 0), 1, "2", 1, 0},
        {"screen point x", CommandRow(200, 913, 0, 5, 7), 1, "1023", 1023, 7},
        {"unreadable x is 0", CommandRow(200, 913, 0, 5, 7), 1, "left", 0, 7},
        {"screen point y 768 refused", CommandRow(200, 913, 0, 5, 7), 2, "768", 5, 7},
        {"Zurozu device", CommandRow(210, 4070, 0, 65537), 2, "10", 65536 + 10, 0},
        {"Zurozu command", CommandRow(210, 4070, 0, 65537), 3, "256", 256 * 65536 + 1, 0},
        {"OSC device", StringRow(209, 1090, 0, 2, "/a,i,1"), 4, "-1", -1, 0},
        // Registry values.
        {"clamped to the range", CommandRow(206, 660, 2, 0, 3), 4, "99", 0, 50},
        {"unreadable keeps the value", CommandRow(206, 660, 2, 0, 3), 4, "many", 0, 3},
        {"toggle", CommandRow(206, 661, 1, 0, 1), 4, "Toggle", 0, -1},
        {"off", CommandRow(206, 661, 1, 0, 1), 4, "off", 0, 0},
        {"empty is off", CommandRow(206, 661, 1, 0, 1), 4, "", 0, 0},
        {"on", CommandRow(206, 661, 1, 0, 0), 4, "1", 0, 1},
        {"other words leave it", CommandRow(206, 661, 1, 0, -1), 4, "maybe", 0, -1},
    };
    // The case is copied because the edit changes the row in place and the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        const tValueEdit e = EnterCommandValue(c.Row, c.Column, c.Text, Context);
        // A refused entry also answers veSend; the refusal shows only in the unchanged index and
        // value.
        EXPECT_EQ(e.Action, tValueEdit::veSend);
        EXPECT_EQ(c.Row.Index(), c.Index);
        // The OSC row holds a text, so only its index, the device, is compared.
        if (c.Row.DataType() == mdtInteger) { EXPECT_EQ(c.Row.IntValue(), c.Value); }
    }
}

TEST_F(MacroValueEditing, ChannelRangesAreTypedAndSteppedWithinTheTypesChannels) {
    // Typing: "from" beyond "to" moves "to", "to" below "from" moves "from".
    tMacroCommandRec r = ControllerRow(ctAuxOutputs, 3, 4);
    // Column 1 is "from" and column 2 is "to". The range 3..4 becomes 6..6 here, and typing 2 as
    // "to" next makes it 2..2.
    EnterCommandValue(r, 1, "6", Context);
    EXPECT_EQ(ChannelIndexOfID(r.ControlID()), 6);
    EXPECT_EQ(r.Index(), 6);
    EnterCommandValue(r, 2, "2", Context);
    EXPECT_EQ(ChannelIndexOfID(r.ControlID()), 2);
    EXPECT_EQ(r.Index(), 2);
    // 17 is beyond the 16 aux outputs, so the first channel stays at 2 rather than being clamped
    // to 16.
    EnterCommandValue(r, 1, "17", Context);
    EXPECT_EQ(ChannelIndexOfID(r.ControlID()), 2);
    // The inputs count all four input types together: channel 48 is an input of the third kind.
    tMacroCommandRec in = ControllerRow(ctInputs, 1, 1);
    EnterCommandValue(in, 2, "48", Context);
    EXPECT_EQ(in.Index(), 48);
    // Stepping the first input up from the last channel wraps to "*" (0), a matrix input to 1.
    tMacroCommandRec last = ControllerRow(ctInputs, 48, 48);
    StepCommandValue(last, 1, 1, Context);
    EXPECT_EQ(ChannelIndexOfID(last.ControlID()), 0);
    // Index 0 must still carry its channel type, or the row would no longer say which kind of
    // channel "*" stands for.
    EXPECT_EQ(last.ControlID().ChannelType, ctInputs);
    tMacroCommandRec matrix = ControllerRow(ctMatrixInputs, 8, 8);
    StepCommandValue(matrix, 1, 1, Context);
    EXPECT_EQ(ChannelIndexOfID(matrix.ControlID()), 1);
    // Back down from 1 wraps to 8. The last channel was 8 throughout, since the first never went
    // beyond it.
    StepCommandValue(matrix, 1, -1, Context);
    EXPECT_EQ(ChannelIndexOfID(matrix.ControlID()), 8);
    EXPECT_EQ(matrix.Index(), 8);
    // Stepping the last channel below the first moves the first down with it.
    tMacroCommandRec range = ControllerRow(ctAuxOutputs, 5, 5);
    StepCommandValue(range, 2, -1, Context);
    EXPECT_EQ(range.Index(), 4);
    EXPECT_EQ(ChannelIndexOfID(range.ControlID()), 4);
    // Moving the last channel up again leaves the first at 4: the other end is moved only when the
    // range would otherwise be reversed, so 5..5 ends as 4..5.
    StepCommandValue(range, 2, 1, Context);
    EXPECT_EQ(range.Index(), 5);
    EXPECT_EQ(ChannelIndexOfID(range.ControlID()), 4);
}

TEST_F(MacroValueEditing, StepsWrapWithinEachRowKindsRange) {
    // The range starts at 2 here, so that a step up from 5 shows a wrap to the command's own
    // minimum and not to 0.
    CommandList().CreateItem(660, 2, "Numbered", 206, nullptr, 2, 5);
    CommandList().CreateItem(661, 1, "Switch", 206, nullptr, 0, 1);
    // Packed values must wrap inside their own part without a carry into the next. Note 127 up
    // gives note 0 and keeps the low word 9, and Zurozu device 10 up gives 1 while command 3 stays
    // in the high word. A switch runs off, on, toggle, stored as 0, 1, -1, so down from -1 is 1
    // and not the numerically next value.
    const struct {
        const char* Name;
        tMacroCommandRec Row;
        int32_t Column, Step, Index, Value;
    } cases[] = {
        {"MIDI channel 16 up is channel 1 of the port", CommandRow(205, 3420, 144, MIDIIndex(0, 16)), 2, 1,
         MIDIIndex(0, 1), 0},
        {"MIDI channel 1 down", CommandRow(205, 3420, 144, MIDIIndex(1, 1)), 2, -1, MIDIIndex(1, 16), 0},
        {"last port up is port A", CommandRow(205, 3420, 144, MIDIIndex(1, 4)), 1, 1, MIDIIndex(0, 4), 0},
        {"port A down is the last", CommandRow(205, 3420, 144, MIDIIndex(0, 4)), 1, -1, MIDIIndex(1, 4), 0},
        {"note 127 up", CommandRow(205, 3420, 144, 1, (127 << 16) | 9), 3, 1, 1, 9},
        {"value 0 down", CommandRow(205, 3420, 176, 1, (7 << 16) | 0), 4, -1, 1, (7 << 16) | 127},
        {"layer up from the highest", CommandRow(202, 1700, 12, Bank(1, 3, 2)), 3, 1, Bank(1, 0, 2), 0},
        {"bank up from 6", CommandRow(202, 1700, 12, Bank(1, 1, 6)), 4, 1, Bank(1, 1, 1), 0},
        {"screen down from the master section", CommandRow(202, 1700, 12, Bank(0, 0, 2)), 2, -1, Bank(3, 0, 2), 0},
        {"screen up onto the master section", CommandRow(202, 1700, 12, Bank(3, 2, 6)), 2, 1, Bank(0, 0, 1), 0},
        {"Zurozu device 10 up", CommandRow(210, 4070, 0, 3 * 65536 + 10), 2, 1, 3 * 65536 + 1, 0},
        {"Zurozu command 1 down", CommandRow(210, 4070, 0, 65536 + 2), 3, -1, 256 * 65536 + 2, 0},
        {"screen point x", CommandRow(200, 913, 0, 1023, 767), 1, 1, 0, 767},
        {"screen point y", CommandRow(200, 913, 0, 0, 767), 2, 1, 0, 0},
        {"solo", CommandRow(203, 3201, 0, 1), 1, 1, 0, 0},
        {"control group 1 down", CommandRow(202, 1920, 0, 1), 1, -1, 12, 0},
        {"GPO up", CommandRow(203, 1816, 122, 8), 1, 1, 1, 0},
        {"spill set down", CommandRow(202, 1910, 220, 1), 1, -1, 24, 0},
        {"copy-audio preset", CommandRow(208, 2012, 1, 0), 1, -1, 1023, 0},
        {"range 2..5 up from 5", CommandRow(206, 660, 2, 0, 5), 4, 1, 0, 2},
        {"a switch down from toggle is on", CommandRow(206, 661, 1, 0, -1), 4, -1, 0, 1},
        {"a switch up from on is toggle", CommandRow(206, 661, 1, 0, 1), 4, 1, 0, -1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        const tValueEdit e = StepCommandValue(c.Row, c.Column, c.Step, Context);
        EXPECT_EQ(e.Action, tValueEdit::veSend);
        EXPECT_EQ(c.Row.Index(), c.Index);
        // All rows of this table hold integers, so the value is compared without looking at the
        // data type.
        EXPECT_EQ(c.Row.IntValue(), c.Value);
    }
    // No MIDI port: stepping the port down does nothing.
    Context.MIDIPorts = 0;
    // With no ports there is no range to wrap in, so the row must keep port 0 and channel 4.
    tMacroCommandRec r = CommandRow(205, 3420, 144, MIDIIndex(0, 4));
    StepCommandValue(r, 1, -1, Context);
    EXPECT_EQ(r.Index(), MIDIIndex(0, 4));
}

TEST_F(MacroValueEditing, TextRowsComeBackAsTheirNewValueString) {
    // The new text is read from the returned edit, not from the row. An OSC text is address, type
    // tag and argument parted by commas, so a typed address is cut at its first comma:
    // "/New/Path,x" gives "/New/Path". With an empty row the tag comes from the command's SubID,
    // as in "/f,f,".
    const struct {
        const char* Name;
        tMacroCommandRec Row;
        int32_t Column;
        const char* Text;
        tValueEdit::tAction Action;
        const char* Result;
    } typed[] = {
        {"OSC address keeps tag and argument", StringRow(209, 1090, 0, 1, "/old,i,5"), 0, "/New/Path,x",
         tValueEdit::veString, "/New/Path,i,5"},
        {"an address on an empty float row", StringRow(209, 1090, 1, 1, ""), 0, "/f", tValueEdit::veString, "/f,f,"},
        {"integer argument", StringRow(209, 1090, 0, 1, "/a,i,5"), 3, "12", tValueEdit::veString, "/a,i,12"},
        {"unreadable integer is 0", StringRow(209, 1090, 0, 1, "/a,i,5"), 3, "x", tValueEdit::veString, "/a,i,0"},
        {"unreadable float is 0.0", StringRow(209, 1090, 1, 1, "/a,f,5"), 3, "x", tValueEdit::veString, "/a,f,0.0"},
        {"a string keeps its case", StringRow(209, 1090, 4, 1, "/a,s,b"), 3, "Hello World", tValueEdit::veString,
         "/a,s,Hello World"},
        {"address only has no argument", StringRow(209, 1090, 5, 1, "/a"), 3, "7", tValueEdit::veRefill, ""},
        {"file names in lower case", StringRow(201, 411, 0, 0, "old"), 3, "Show.Ses", tValueEdit::veString,
         "show.ses"},
        {"marker names as typed", StringRow(212, 4072, 8, 0, ""), 3, "Verse B", tValueEdit::veString, "Verse B"},
        {"system exclusive as bytes", StringRow(205, 3420, 240, 1, ""), 3, "f0 7e 01 f7", tValueEdit::veString,
         "\xf0\x7e\x01\xf7"},
    };
    for (auto c : typed) {
        SCOPED_TRACE(c.Name);
        const tValueEdit e = EnterCommandValue(c.Row, c.Column, c.Text, Context);
        EXPECT_EQ(e.Action, c.Action);
        // A refill carries no new value, so its text is not compared.
        if (c.Action == tValueEdit::veString) { EXPECT_EQ(e.Text, c.Result); }
        EXPECT_FALSE(e.InvalidMIDI);
    }
    // A broken system-exclusive message is stored anyway, with the warning asked for.
    tMacroCommandRec sysex = StringRow(205, 3420, 240, 1, "");
    // The message lacks the f0 at its start and the f7 at its end. The bytes are still returned
    // for storing, and only the InvalidMIDI flag tells the caller about it.
    const tValueEdit bad = EnterCommandValue(sysex, 3, "7e 01", Context);
    EXPECT_EQ(bad.Action, tValueEdit::veString);
    EXPECT_EQ(bad.Text, "\x7e\x01");
    EXPECT_TRUE(bad.InvalidMIDI);

    // Stepped floats are written with six decimals, while an unreadable typed one gives "0.0". An
    // argument that cannot be read is first set to 0 and uses up that step, so "x" stepped up
    // gives 0 and not 1. Integers have no lower limit at 0.
    const struct {
        const char* Name;
        const char* Old;
        uint16_t SubID;
        int32_t Step;
        const char* Result;
    } stepped[] = {
        {"integer up", "/a,i,5", 0, 1, "/a,i,6"},
        {"integer down below zero", "/a,i,0", 0, -1, "/a,i,-1"},
        {"unreadable integer becomes 0 without the step", "/a,i,x", 0, 1, "/a,i,0"},
        {"float up by a tenth", "/a,f,0.25", 1, 1, "/a,f,0.350000"},
        {"float down", "/a,f,1", 1, -1, "/a,f,0.900000"},
        {"empty float becomes 0", "/a,f,", 1, 1, "/a,f,0.000000"},
    };
    for (const auto& c : stepped) {
        SCOPED_TRACE(c.Name);
        tMacroCommandRec row = StringRow(209, 1090, c.SubID, 1, c.Old);
        const tValueEdit e = StepCommandValue(row, 3, c.Step, Context);
        EXPECT_EQ(e.Action, tValueEdit::veString);
        EXPECT_EQ(e.Text, c.Result);
    }
}

TEST_F(MacroValueEditing, TheOSCDeviceStepsThroughTheBridgesDevicesOnlyWhenTheBridgeIsThere) {
    // The row starts with device -1, and as long as Context has no AdjacentOSCDevice the step must
    // neither change it nor ask for anything to be sent.
    tMacroCommandRec row = StringRow(209, 1090, 0, -1, "/a,i,1");
    EXPECT_EQ(StepCommandValue(row, 4, 1, Context).Action, tValueEdit::veNone);
    EXPECT_EQ(row.Index(), -1);
    const std::vector<int32_t> devices{3, 7, 9};
    // Returns the nearest device ID above or below the given one, or -1 when there is none.
    // Starting found at -1 serves both directions: going up it means nothing found yet, going down
    // every real ID is greater. The devices are captured by reference, so the function is only
    // valid within this test.
    Context.AdjacentOSCDevice = [&](int32_t ID, int32_t Step) {
        int32_t found = -1;
        for (int32_t d : devices)
            if (Step > 0 ? d > ID && (found < 0 || d < found) : d < ID && d > found) found = d;
        return found;
    };
    // -1 is a stop of its own in the cycle: after 9 no device follows, so the row gets -1, and the
    // next step finds 3 again.
    const int32_t up[] = {3, 7, 9, -1, 3};
    for (int32_t expected : up) {
        StepCommandValue(row, 4, 1, Context);
        EXPECT_EQ(row.Index(), expected);
    }
    // The row is at 3, the lowest device, so a step down ends at -1 and does not wrap to 9.
    StepCommandValue(row, 4, -1, Context);
    EXPECT_EQ(row.Index(), -1);
}

// Controllers without a console: an enumerated controller's values come from its address.
struct tLoneController {
    // The controller is given the address of Lib, and Lib that of Table, so the object must stay
    // where it was built. Members are destroyed in reverse order, so Controller goes before the
    // two it was built on.
    tControllerLibrary Lib;
    tResponseLUT Table{};
    std::unique_ptr<tController> Controller;
    tLoneController(uint8_t Module, uint8_t Parameter, uint8_t Band, bool WithTable) {
        Lib.DataType = WithTable ? 1 : 0;
        if (WithTable) {
            // A fader-like table whose last entries repeat its top value.
            for (size_t i = 0; i < 256; ++i) Table[i] = i < 250 ? float(i) / 250.0f : 1.0f;
            Lib.ResponseLUT = &Table;
        }
        Controller = std::make_unique<tController>(nullptr, &Lib);
        Controller->ID.Module = Module;
        Controller->ID.Parameter = Parameter;
        Controller->ID.Band = Band;
    }
};

TEST_F(MacroValueEditing, EnumeratedControllersCycleThroughTheirValidValues) {
    Session().ConsoleType = 15;
    tLoneController aSwitch(2, 1, 0, false), twoWay(1, 0x1A, 0, false), single(4, 4, 1, false),
        multi(8, 0xE1, 0, false);
    // Seen lists the values after each step, From not included. The four controllers have the
    // values 0 and 1; 1 and 2; 1 alone; and 0, 2, 3, 4, 5 with 1 missing. Toggle, -1, is offered
    // only by the two that have exactly two values.
    const struct {
        const char* Name;
        const tController& C;
        float From;
        int32_t Step;
        std::vector<float> Seen;
    } cases[] = {
        {"a switch: toggle, off, on", *aSwitch.Controller, -1, 1, {0, 1, -1, 0}},
        {"a switch down", *aSwitch.Controller, 0, -1, {-1, 1, 0}},
        {"two positions also offer toggle", *twoWay.Controller, 1, 1, {2, -1, 1}},
        {"one position does not change", *single.Controller, 1, 1, {1, 1}},
        {"gaps are skipped", *multi.Controller, 0, 1, {2, 3, 4, 5, 0}},
        {"and down", *multi.Controller, 2, -1, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        float v = c.From;
        std::vector<float> seen;
        // Each result is the start of the next step, so one wrong value also shows in those after
        // it. The length of Seen sets the number of steps.
        for (size_t i = 0; i < c.Seen.size(); ++i) {
            SetNextControllerValue(c.C, v, c.Step);
            seen.push_back(v);
        }
        EXPECT_EQ(seen, c.Seen);
    }
}

TEST_F(MacroValueEditing, AControllerRowsValueIsSteppedOnItsTableAndTypedWithinIt) {
    tLoneController fader(mtFader, 33, 0, true);
    fader.Lib.Units = "%";
    // The row stores only a number and a control ID; the table and units come from the example
    // controller. The same one is returned for any ID, so the row's address does not matter here.
    Context.ExampleController = [&](const tControlID&) { return fader.Controller.get(); };
    tMacroCommandRec row = ControllerRow(ctAuxOutputs, 1, 1, fader.Table[249]);
    // Up from the top stays at the table's last entry; down leaves the repeated entries.
    StepCommandValue(row, 4, 1, Context);
    EXPECT_EQ(row.FloatValue(), fader.Table[255]);
    StepCommandValue(row, 4, 1, Context);
    EXPECT_EQ(row.FloatValue(), fader.Table[255]);
    // The value 1.0 stands at entries 250 to 255. A step down that only moved to the entry before
    // would find 1.0 again and seem stuck, so it has to reach 249, the first different value.
    StepCommandValue(row, 4, -1, Context);
    EXPECT_EQ(row.FloatValue(), fader.Table[249]);
    StepCommandValue(row, 4, -1, Context);
    EXPECT_EQ(row.FloatValue(), fader.Table[248]);
    StepCommandValue(row, 4, 1, Context);
    EXPECT_EQ(row.FloatValue(), fader.Table[249]);
    // Typed: off is the first entry; percentages are fractions, held within the table.
    const struct {
        // The entries run in order on one row, each starting from the value left by the one
        // before. "250" is 2.5 and is held to 1.0, "-3" is held to 0, and "loud" expects 0 only
        // because "-3" left that value.
        const char* Text;
        float Value;
    } typed[] = {{"off", 0.0f}, {"50", 0.5f}, {"250", 1.0f}, {"-3", 0.0f}, {"loud", 0.0f}};
    row.SetFloatValue(0.75f);
    for (const auto& c : typed) {
        EnterCommandValue(row, 4, c.Text, Context);
        EXPECT_FLOAT_EQ(row.FloatValue(), c.Value) << c.Text;
        // Puts a value other than 0 back, so that the next entry does not start from the result of
        // "off".
        if (std::string(c.Text) == "off") row.SetFloatValue(0.75f);
    }
    // Not a number keeps the stored value.
    row.SetFloatValue(0.75f);
    // Starting from 0.75 tells a kept value from one reset to 0, which the "loud" entry of the
    // table cannot do.
    EnterCommandValue(row, 4, "loud", Context);
    EXPECT_FLOAT_EQ(row.FloatValue(), 0.75f);
    // Without an example controller the row is only refilled; the FX channels' controller 84
    // does not step.
    Context.ExampleController = [](const tControlID&) { return nullptr; };
    EXPECT_EQ(EnterCommandValue(row, 4, "50", Context).Action, tValueEdit::veRefill);
    EXPECT_EQ(StepCommandValue(row, 4, 1, Context).Action, tValueEdit::veNone);
    // The controller is available again, so the refusals that follow come from the rows themselves
    // and not from a missing example.
    Context.ExampleController = [&](const tControlID&) { return fader.Controller.get(); };
    // A row that holds its controller's value as a text keeps it: no number is written over it.
    tMacroCommandRec text = ControllerRow(ctAuxOutputs, 1, 1);
    text.SetStringValue("Kick");
    EXPECT_EQ(EnterCommandValue(text, 4, "50", Context).Action, tValueEdit::veRefill);
    EXPECT_EQ(StepCommandValue(text, 4, 1, Context).Action, tValueEdit::veNone);
    EXPECT_EQ(text.StringValue(), "Kick");
    tMacroCommandRec fx = ControllerRow(ctFX, 1, 1, 1.0f);
    // The ID is changed in a copy and has to be written back with SetControlID to take effect in
    // the row.
    tControlID id = fx.ControlID();
    id.Parameter = 84;
    fx.SetControlID(id);
    EXPECT_EQ(StepCommandValue(fx, 4, 1, Context).Action, tValueEdit::veNone);
}

TEST_F(MacroValueEditing, TypedTextsOfAnEnumeratedControllerAreItsValueTexts) {
    tLoneController aSwitch(2, 1, 0, false);
    // The current value is set to 1 so that it differs from the 0 passed as the row's value below;
    // the result for "7" then shows which of the two was used.
    aSwitch.Controller->OutputValue = 1;
    // A switch's texts are its values' own; a number that is not a valid value gives the
    // controller's current value; other text keeps what the row held.
    const std::string offText = GetStringValue(*aSwitch.Controller, false, 0).str();
    // The text is taken from the controller instead of being written out here, and an empty one
    // would make the lookup below prove nothing.
    ASSERT_FALSE(offText.empty());
    EXPECT_EQ(GetMatchedStringValue(*aSwitch.Controller, offText, 1, Context), 0.0f);
    EXPECT_EQ(GetMatchedStringValue(*aSwitch.Controller, "1", 0, Context), 1.0f);
    EXPECT_EQ(GetMatchedStringValue(*aSwitch.Controller, "7", 0, Context), 1.0f);
    // 0.5 is no value of a switch, so getting it back shows that the row's value is handed through
    // unchanged.
    EXPECT_EQ(GetMatchedStringValue(*aSwitch.Controller, "?", 0.5f, Context), 0.5f);
}

TEST_F(MacroValueEditing, AHeldButtonIsServedAfter300MsThenFasterThenOnEveryTick) {
    // RepeatTick advances this counter through its argument and answers whether the button is
    // served on that tick, so the whole schedule depends on starting from RepeatStartCount.
    int32_t count = RepeatStartCount;
    std::vector<int32_t> served;
    for (int32_t tick = 1; tick <= 34; ++tick)
        if (RepeatTick(count)) served.push_back(tick * 50);
    // A tick counts as 50 ms, so 300 is tick 6 and the last, 1700, is tick 34. The gaps between
    // services are 300 ms once, 200 ms three times, 100 ms three times and then 50 ms, which is
    // every tick.
    const std::vector<int32_t> expected{300, 600, 800, 1000, 1200, 1300, 1400, 1500, 1550, 1600, 1650, 1700};
    EXPECT_EQ(served, expected);
}

} // namespace

} // namespace zx::test_MacroValueEditingTest
