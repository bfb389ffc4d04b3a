// The macro editor's commands (511 and 1090): what each does to a macro's rows and conditions,
// what the editor is asked, what it refuses, what it passes on, and the OSC texts of a macro.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/ModuleLibrary.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "tests/TestHex.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_MacroEditorCommandsTest {

namespace {

// The editor as the commands see it.
struct tEditorDouble : tMacroFormCalls {
    // Having an instance in scope is all a test does to get the commands to talk to this double.
    tUpwardOverride<tMacroFormCalls> Registered{this};
    // The tests set these answers themselves. Nothing in the double changes them, so a logged
    // "open" or "close" leaves Open as it was, and each case has to set its own starting state.
    bool Open = false, OnTop = false, ConditionalOn = false;
    int32_t Macro = -1;
    // One short text per call, in the order made, so that a single comparison checks which calls
    // came, how often and with what arguments.
    std::vector<std::string> Calls;
    bool MacroEditorOpen() override { return Open; }
    bool MacroEditorOnTop() override { return OnTop; }
    int32_t EditedMacro() override { return Macro; }
    bool ConditionalTriggerEnabled() override { return ConditionalOn; }
    void OpenMacroEditor(int32_t Index) override { Calls.push_back("open " + std::to_string(Index)); }
    void CloseMacroEditorForm() override { Calls.push_back("close"); }
    void BringMacroEditorToFront() override { Calls.push_back("front"); }
    // The flags show up in the text only when set: row 1 with Refill alone reads "conditions 1
    // list", and row -1 with both reads "conditions -1 value list".
    void ConditionsChanged(int32_t Row, bool ShowValue, bool Refill) override {
        Calls.push_back("conditions " + std::to_string(Row) + (ShowValue ? " value" : "") + (Refill ? " list" : ""));
    }
    void SelectConditionRow(int32_t Row) override { Calls.push_back("row " + std::to_string(Row)); }
    void ShowTriggerPage(int32_t Page) override { Calls.push_back("page " + std::to_string(Page)); }
};

struct tOSCBridge : testsupport::tBridgeCallsDouble {
    int32_t DeviceID = -1;
    // Each part has brackets of its own so that an empty one stays visible: an address alone for
    // device 7 gives "7 [/go] [] []".
    void WriteMacroOSCCommand(int32_t Device, const std::string& Address, const std::string& Tag,
                              const std::string& Arguments) override {
        Messages.push_back(std::to_string(Device) + " [" + Address + "] [" + Tag + "] [" + Arguments + "]");
    }
    int32_t MacroOSCDeviceID() override { return DeviceID; }
};

// Appends, so in an empty list the first call makes macro 0 and the next macro 1. The commands
// address these by the upper 16 bits of their index.
tMacroRec& AddMacro() { return *MacrosList().CreateItem(MacrosList().Count()); }
// A condition on channel ID Channel (type and number from it).
tMacroTriggerRec Condition(uint16_t Channel, uint8_t Module, uint8_t Parameter, uint8_t Type, float Value) {
    tMacroTriggerRec t;
    t.ControlID.SetIDhi(Channel);
    t.ControlID.Module = Module;
    t.ControlID.Parameter = Parameter;
    t.AssignedType = Type;
    t.ConditionalValue = Value;
    return t;
}
void AddCondition(tMacroRec& M, const tMacroTriggerRec& T) {
    // A macro may have no trigger list at all, so one is made on first use. Conditions are
    // appended, which makes the order of the calls their row numbers.
    if (!M.TriggerList) M.TriggerList = std::make_unique<tTriggerList>();
    M.TriggerList->CreateItem(M.TriggerList->Count(), &T);
}

// Runs the commands against recorded network calls. Whatever a command passes on ends up as text
// in Sent, and the form of the text tells which kind of broadcast was used.
class MacroEditorCommands : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // The tests reach most of the commands by section and sub-ID through CommandList(), so the
        // entries have to be there before a test body runs.
        RegisterMacroCommands();
        Links.RecordPassedOn(Sent);
        // A broadcast with data shows its bytes as hex in brackets, so a test can compare the
        // whole record sent, as in "511/209 0 [0e 00 ...]".
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 std::span<const uint8_t> Data) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " [" +
                           ToHex(std::vector<uint8_t>(Data.begin(), Data.end())) + "]");
        };
        // The word "mirror" keeps these apart from plain broadcasts with the same numbers. The
        // unnamed bool is not recorded, so no test here checks it.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            Sent.push_back("mirror " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                           std::to_string(Index) + " " + std::to_string(Value));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 const std::string& Text) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " \"" +
                           Text + "\"");
        };
    }
    // Received as a peer sends it: the record's bytes as the command's data.
    static void Receive(uint16_t Section, uint16_t SubID, int32_t Index, const std::string& HexBytes) {
        // The string is built from an iterator range because the records are full of zero bytes;
        // building it from a C string would stop at the first one. The final false marks the
        // command as coming from a peer, so it is carried out but not passed on.
        const std::vector<uint8_t> b = Hex(HexBytes);
        CommandList().ExecuteText(Section, SubID, Index, std::string(b.begin(), b.end()), false);
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

// Looks up each command by its numbers and checks the entry's fields. The descriptions are not
// unique: 201 and 205 are both "Insert Macro command", though 205 carries a condition and 201 a
// command row, so only the numbers tell them apart.
TEST_F(MacroEditorCommands, TheEditorsCommandsAreRegisteredAsOffered) {
    const struct {
        uint16_t Section, SubID;
        const char* Description;
        bool Hidden;
        uint16_t Group;
        uint8_t DataType;
        int32_t Min, Max;
    } rows[] = {
        {511, 0, "Macro Editor panel", false, 0, 0, 0, 1},
        {511, 201, "Insert Macro command", false, 0, 0, 0, 0},
        {511, 202, "Capture Macro command", false, 0, 0, 0, 0},
        {511, 203, "Edit Macro command", false, 0, 0, 0, 0},
        {511, 204, "Remove Macro command", false, 0, 0, 0, 0},
        {511, 205, "Insert Macro command", false, 0, 0, 0, 0},
        {1090, 4, "String OSC", false, 209, 4, -1, -1},
        {1090, 0, "Integer OSC", false, 209, 4, -1, -1},
        {1090, 1, "Float OSC", false, 209, 4, -1, -1},
        {1090, 5, "Address Only OSC", false, 209, 4, -1, -1},
        {511, 207, "Conditional Macro Trigger", true, 511, 0, 0, 0},
        {511, 209, "Conditional Macro Trigger", true, 511, 0, 0, 0},
        {511, 206, "Conditional Macro Trigger", true, 511, 0, 0, 0},
        // Registered twice: a look-up finds the hidden one.
        {511, 208, "Conditional Macro Trigger", true, 511, 0, 0, 0},
        {511, 212, "Set Condtional Row", true, 511, 0, 0, 0},
        {511, 213, "Active Trigger Page", true, 511, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.Section) + "/" + std::to_string(r.SubID));
        const tCommandRec* c = CommandList().Find(r.Section, r.SubID);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroHidden, r.Hidden);
        EXPECT_EQ(c->MacroGroup, r.Group);
        EXPECT_EQ(c->DataType, r.DataType);
        EXPECT_EQ(c->MinValue, r.Min);
        EXPECT_EQ(c->MaxValue, r.Max);
        EXPECT_TRUE(c->ValueNames.empty());
    }
    // Find returns one entry per section and sub-ID, so the second 511/208 can only be seen by
    // walking the whole list. Command(i) gives null past the end, which stops the loop, and each
    // match adds 1.
    int removals = 0;
    for (int i = 0; const tCommandRec* c = CommandList().Command(i); ++i)
        removals += c->ID == 511 && c->SubID == 208;
    EXPECT_EQ(removals, 2);
}

// The value selects the action: -1 toggles, 0 closes, 1 opens and 2 brings to front, or closes if
// the editor is already on top. A toggle is mirrored as the state it led to, 1 or 0, never as -1,
// so a peer whose editor was in the other state still ends up the same. A 2 is mirrored as 2.
TEST_F(MacroEditorCommands, TheEditorPanelOpensOnItsMacroClosesTogglesAndIsMirrored) {
    tEditorDouble editor;
    const struct {
        const char* Name;
        bool Open, OnTop;
        int32_t Value;
        bool Local;
        std::vector<std::string> Calls, Sent;
    } cases[] = {
        {"toggle a closed editor", false, false, -1, true, {"open 3"}, {"mirror 511/0 3 1"}},
        {"toggle an open editor", true, false, -1, true, {"close"}, {"mirror 511/0 3 0"}},
        {"open: the macro is loaded again", true, false, 1, true, {"open 3"}, {"mirror 511/0 3 1"}},
        {"close a closed editor", false, false, 0, true, {}, {"mirror 511/0 3 0"}},
        {"front: on top closes", true, true, 2, true, {"close"}, {"mirror 511/0 3 2"}},
        {"front: behind comes forward", true, false, 2, true, {"front"}, {"mirror 511/0 3 2"}},
        {"a value without meaning", false, false, 7, true, {}, {}},
        {"from a peer", false, false, 1, false, {"open 3"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        editor.Open = c.Open;
        editor.OnTop = c.OnTop;
        editor.Calls.clear();
        Sent.clear();
        // The index, 3, is the macro to open. It turns up again in "open 3" and in the mirrored
        // command.
        CommandList().Execute(511, 0, 3, c.Value, c.Local);
        EXPECT_EQ(editor.Calls, c.Calls);
        EXPECT_EQ(Sent, c.Sent);
    }
}

// 511/201-205 from a peer carry the record as data, taken within its stated size; rows that
// are not there are refused and nothing is passed on.
TEST_F(MacroEditorCommands, ReceivedRecordsAreTakenWithinTheirSizeAndRowsNotThereAreRefused) {
    // The target is the second macro, so that the upper half of the index matters: 1 << 16 is
    // macro 1, row 0, and (1 << 16) + 1 is its row 1. A command that ignored the upper half would
    // change macro 0 instead.
    AddMacro();
    tMacroRec& m = AddMacro();
    // Size 20, group 202, command 1910/220, index 3, data type 0, value -1.
    const std::string row = "14 00 ca 00 dc 00 00 76 07 03 00 00 00 00 ff ff ff ff 00 00";
    Receive(511, 201, 1 << 16, row);
    ASSERT_EQ(m.CommandList->Count(), 1);
    // All 20 bytes are compared, including the two after the value, so the row must be held
    // exactly as it was received.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(m.CommandList->Items(0)->Bytes(), m.CommandList->Items(0)->Bytes() + 20)),
              row);
    // A stored size of 16 (a short record) is kept short and zero-filled behind.
    Receive(511, 202, (1 << 16) + 1, "10 00 ca 00 dc 00 00 76 07 05 00 00 00 00 ff ff");
    ASSERT_EQ(m.CommandList->Count(), 2);
    EXPECT_EQ(m.CommandList->Items(1)->Size(), 16);
    EXPECT_EQ(m.CommandList->Items(1)->Index(), 5);
    // Of the 16 bytes stated, 14 are size word and fixed fields, which leaves two for the value:
    // ff ff. The two missing bytes read as zero, so the value is 0x0000FFFF, 65535, and not the -1
    // that four ff bytes would give.
    EXPECT_EQ(m.CommandList->Items(1)->IntValue(), 0xFFFF);

    // Each entry breaks one rule. A stated size of 0d is 13, one below the 14 bytes of fixed
    // fields; 18 is 24, more than the 20 bytes that came; a single byte cannot hold the size word.
    // Rows 0 and 1 exist, so row 2 cannot be edited, and there is no macro 5. The first condition
    // states 14 bytes but brings 13; the second brings 14 but states 13.
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        std::string Bytes;
    } refused[] = {
        {"size below the header", 201, 1 << 16, "0d 00 ca 00 dc 00 00 76 07 03 00 00 00 00 ff ff ff ff 00 00"},
        {"size beyond the bytes", 201, 1 << 16, "18 00 ca 00 dc 00 00 76 07 03 00 00 00 00 ff ff ff ff 00 00"},
        {"one byte only", 201, 1 << 16, "14"},
        {"edit of a row not there", 203, (1 << 16) + 2, row},
        {"a macro not there", 201, 5 << 16, row},
        {"a condition shorter than its record", 205, 1 << 16, "0e 00 21 0c 00 00 01 00 00 80 3f 14 00"},
        {"a condition of a stated size below 14", 205, 1 << 16, "0d 00 21 0c 00 00 01 00 00 80 3f 14 00 00"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Name);
        Receive(511, r.SubID, r.Index, r.Bytes);
        EXPECT_EQ(m.CommandList->Count(), 2);
        // No list and an empty list both count as no condition, since a refused one may leave
        // either.
        EXPECT_FALSE(m.TriggerList && m.TriggerList->Count() > 0);
    }
    // Local removals of rows that are not there pass nothing on.
    CommandList().Execute(511, 204, (1 << 16) + 2, 0, true);
    // The record handed in is a valid one, taken from row 0, so only the missing row 7 can be the
    // reason for the refusal.
    MacroCommandListCommand(mcEditCommand, (1 << 16) + 7, m.CommandList->Items(0), true);
    EXPECT_EQ(m.CommandList->Count(), 2);
    // Sent has not been cleared since the start of the test, so this also covers the records
    // received above: what a peer sends is not sent on.
    EXPECT_TRUE(Sent.empty());

    // A condition: size 14, fader 33 of input 1 (channel ID 256), value 1.0, rises above.
    Receive(511, 205, 1 << 16, "0e 00 21 0c 00 00 01 00 00 80 3f 14 00 00");
    ASSERT_TRUE(m.TriggerList);
    ASSERT_EQ(m.TriggerList->Count(), 1);
    EXPECT_EQ(m.TriggerList->Items(0)->ChannelID(), 256);
    EXPECT_EQ(m.TriggerList->Items(0)->ConditionalValue, 1.0f);
    EXPECT_EQ(m.TriggerList->Items(0)->AssignedType, 20);
}

// The type in the upper byte of the row's channel ID decides the module stored. For types 5, 6, 7
// and 0x10, mtInput becomes mtBussTrim for the parameters tried from 32 to 55, while 31 and 56
// keep mtInput. For types 0x0A and 0x12, mtFader becomes mtControlGroup, and for 0x0B mtInput
// becomes mtSolo. In the other pairs the module stays as given.
TEST_F(MacroEditorCommands, AConditionTakesTheControllerRemappedByItsRowsChannelType) {
    tEditorDouble editor;
    editor.Open = true;
    const struct {
        uint16_t RowChannel;
        uint8_t Module, Parameter, Stored;
    } cases[] = {
        {0x0500, mtInput, 33, mtBussTrim},       {0x0600, mtInput, 55, mtBussTrim},
        {0x0700, mtInput, 32, mtBussTrim},       {0x1000, mtInput, 40, mtBussTrim},
        {0x0500, mtInput, 56, mtInput},          {0x0500, mtInput, 31, mtInput},
        {0x0A00, mtFader, 33, mtControlGroup},   {0x1200, mtFader, 33, mtControlGroup},
        {0x0B00, mtInput, 33, mtSolo},           {0x0B00, mtFader, 33, mtFader},
        {0x0100, mtInput, 33, mtInput},          {0x0A00, mtInput, 33, mtInput},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.RowChannel) + " " + std::to_string(c.Module) + "/" + std::to_string(c.Parameter));
        // Emptying the list makes the new macro number 0 again, so index 0 means its first
        // condition in every case.
        MacrosList().Clear();
        tMacroRec& m = AddMacro();
        AddCondition(m, Condition(c.RowChannel + 3, 0, 0, 0, 0));
        // The record given names channel 0x0102, of type 1, while the row is on another channel.
        // This shows that the remapping goes by the row's type and that the given channel is not
        // taken over.
        const tMacroTriggerRec given = Condition(0x0102, c.Module, c.Parameter, 40, 0.25f);
        editor.Calls.clear();
        Sent.clear();
        ConditionControlCommand(0, &given, true);
        const tMacroTriggerRec& row = *m.TriggerList->Items(0);
        EXPECT_EQ(row.ControlID.Module, c.Stored);
        EXPECT_EQ(row.ControlID.Parameter, c.Parameter);
        // The row keeps its own channel.
        EXPECT_EQ(row.ChannelID(), c.RowChannel + 3);
        EXPECT_EQ(row.AssignedType, 40);
        EXPECT_EQ(row.ConditionalValue, 0.25f);
        // Row 0 was changed, yet the editor is told row 1, one more than the condition's own
        // number.
        EXPECT_EQ(editor.Calls, std::vector<std::string>{"conditions 1 list"});
        ASSERT_EQ(Sent.size(), 1u);
        // Only the ten characters of command and index are compared; the record's bytes are left
        // unchecked here.
        EXPECT_EQ(Sent[0].substr(0, 10), "511/207 0 ");
    }
    // A condition that is not there: nothing, nothing sent.
    Sent.clear();
    const tMacroTriggerRec given = Condition(0x0102, mtFader, 33, 20, 0.5f);
    // Index 1 is a second condition the macro does not have, and 1 << 16 is a second macro that
    // the list does not have.
    ConditionControlCommand(1, &given, true);
    ConditionControlCommand(1 << 16, &given, true);
    EXPECT_TRUE(Sent.empty());
}

// With a console of real processing modules, so that controllers have their tables.
class MacroConditionValues : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        RegisterMacroCommands();
    }
    testsupport::tLinkCallsDouble Links;
};

// Row 0 is a level meter and row 1 a fader, because the two kinds of value are limited in
// different ways: the meter by a range that depends on the meter standard and reference level, the
// fader by the entries of its response table.
TEST_F(MacroConditionValues, ConditionValuesKeepToTheMeterRangeOrTheControllersGrid) {
    tConsole& console = BuildModelConsole(21, false);
    const tGroup* inputs = console.FindGroup(ctInputs);
    ASSERT_TRUE(inputs && inputs->Count() > 0);
    const uint16_t input = inputs->Items(0)->DataRec.ID;
    tMacroRec& m = AddMacro();
    // The first input's level meter and fader.
    AddCondition(m, Condition(input, mtInput, 32, 20, 0));
    AddCondition(m, Condition(input, mtFader, 33, 20, 0));
    // A value above the top becomes the top, but one below the bottom becomes 1, not the bottom:
    // with standard 0, 135 stays 135 and 134.5 becomes 1. In standard 1 the top falls by 2 for
    // each step of the reference level, so level 22 gives 247 and level 15 gives 247 + 2 x 7 =
    // 261.
    const struct {
        const char* Name;
        uint8_t Standard;
        int32_t Level;
        float Given, Stored;
    } meters[] = {
        {"above the top", 0, 22, 300, 255},           {"below the bottom", 0, 22, 100, 1},
        {"at the bottom's edge", 0, 22, 135, 135},    {"just below it", 0, 22, 134.5f, 1},
        // Standard 1: top -4 moved by 2 x (22 - 16), bottom 140.
        {"top of standard 1", 1, 22, 250, 247},       {"inside standard 1", 1, 22, 200, 200},
        {"bottom of standard 1", 1, 22, 130, 1},      {"level 15 moves the top up", 1, 15, 270, 261},
        {"standard 6", 6, 18, 250, 237},
    };
    for (const auto& c : meters) {
        SCOPED_TRACE(c.Name);
        // Standard and level are set before the command runs, as the range it applies depends on
        // both.
        ConsoleMapGlobals().ConsoleRec.MeterStandard = c.Standard;
        MacroCommandsGlobals().MeterReferenceLevel = c.Level;
        // Set to true beforehand so that the check below can show that a new value clears it.
        m.TriggerList->Items(0)->Condition = true;
        const tMacroTriggerRec given = Condition(input, mtInput, 32, 20, c.Given);
        ConditionValueCommand(0, &given, false);
        EXPECT_EQ(m.TriggerList->Items(0)->ConditionalValue, c.Stored);
        EXPECT_FALSE(m.TriggerList->Items(0)->Condition);
    }
    // A fader's value lands on its response table.
    const tController* fader = console.FindControllerID(m.TriggerList->Items(1)->ControlID);
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(fader->Lib->ResponseLUT, nullptr);
    const tResponseLUT& grid = *fader->Lib->ResponseLUT;
    for (const float given : {0.3337f, 0.5f, grid[100], grid[255]}) {
        const tMacroTriggerRec g = Condition(input, mtFader, 33, 20, given);
        ConditionValueCommand(1, &g, false);
        const float stored = m.TriggerList->Items(1)->ConditionalValue;
        // The search compares floats exactly, so the stored value has to be an entry of the table
        // and not merely close to one.
        EXPECT_NE(std::find(grid.begin(), grid.end(), stored), grid.end()) << given;
        // Once on the grid it stays.
        const tMacroTriggerRec again = Condition(input, mtFader, 33, 20, stored);
        // Feeding the stored value back must not move it. If it did, a value would drift a little
        // further each time it was set again.
        ConditionValueCommand(1, &again, false);
        EXPECT_EQ(m.TriggerList->Items(1)->ConditionalValue, stored) << given;
    }
    // The loop only proves that the result is some entry of the table. This proves that a value
    // which is already an entry keeps its own place and does not slip to a neighbour.
    const tMacroTriggerRec onGrid = Condition(input, mtFader, 33, 20, grid[100]);
    ConditionValueCommand(1, &onGrid, false);
    EXPECT_EQ(m.TriggerList->Items(1)->ConditionalValue, grid[100]);
    // Beyond the last condition nothing changes.
    ConditionValueCommand(2, &onGrid, true);
    
}

// Runs the same type change twice: first as a local command with the editor closed, then from a
// peer with the editor open and its conditional trigger on. Only the second adds a key to the
// index, although the row already has type 40 by then.
TEST_F(MacroEditorCommands, ATypeChangeRearmsAndJoinsTheTriggerIndexWhileTheEditorsTriggerIsOn) {
    tEditorDouble editor;
    CreateMacroTriggerIndex();
    tMacroRec& m = AddMacro();
    AddCondition(m, Condition(256, mtFader, 33, 0, 0));
    // Starts as true, so that the false found afterwards is the command's doing.
    m.TriggerList->Items(0)->Condition = true;
    const tMacroTriggerRec given = Condition(0, 0, 0, 40, 0.5f);
    ConditionTypeCommand(0, &given, true);
    EXPECT_FALSE(m.TriggerList->Items(0)->Condition);
    EXPECT_EQ(m.TriggerList->Items(0)->AssignedType, 40);
    EXPECT_TRUE(MacroData().MacroTriggerIndex->empty());   // no editor: no key
    editor.Open = true;
    editor.ConditionalOn = true;
    ConditionTypeCommand(0, &given, false);
    EXPECT_EQ(MacroData().MacroTriggerIndex->count(tMacroTriggerKey::Of(*m.TriggerList->Items(0))), 1u);
    // A single entry, although the command ran twice: the closed editor was not told of the first
    // change.
    EXPECT_EQ(editor.Calls, std::vector<std::string>{"conditions -1 value list"});
    // The record as given: size 14, no controller, value 0.5, falls below.
    EXPECT_EQ(Sent, std::vector<std::string>{"511/209 0 [0e 00 00 00 00 00 00 00 00 00 3f 28 00 00]"});
}

// 511/208 as a peer or a macro sends it reaches the hidden entry: the condition and its key go.
TEST_F(MacroEditorCommands, AReceivedRemovalTakesTheConditionAndItsTriggerKey) {
    tEditorDouble editor;
    editor.Open = true;
    CreateMacroTriggerIndex();
    tMacroRec& m = AddMacro();
    AddCondition(m, Condition(256, mtFader, 33, 20, 0.5f));
    AddCondition(m, Condition(257, mtFader, 33, 40, 0.5f));
    // Both conditions get a key, so that the test can tell removing one key from emptying the
    // index.
    for (const tMacroTriggerRec* t : *m.TriggerList) AddToMacroTriggerList(&m, *t);
    // The key is worked out before the removal, because the row it is made from is gone
    // afterwards.
    const tMacroTriggerKey second = tMacroTriggerKey::Of(*m.TriggerList->Items(1));
    CommandList().Execute(511, 208, 1, 0, false);
    ASSERT_EQ(m.TriggerList->Count(), 1);
    EXPECT_EQ(m.TriggerList->Items(0)->ChannelID(), 256);
    EXPECT_EQ(MacroData().MacroTriggerIndex->count(second), 0u);
    EXPECT_EQ(MacroData().MacroTriggerIndex->size(), 1u);
    // Row 1 was removed and the editor is told row 0, with neither flag set.
    EXPECT_EQ(editor.Calls, std::vector<std::string>{"conditions 0"});
    // Rows beyond the list and macros not there: nothing, nothing passed on.
    CommandList().Execute(511, 208, 1, 0, true);
    CommandList().Execute(511, 208, 3 << 16, 0, true);
    EXPECT_EQ(m.TriggerList->Count(), 1);
    EXPECT_TRUE(Sent.empty());
    CommandList().Execute(511, 208, 0, 0, true);
    // Taking out the last condition leaves an empty list in place, not a null one.
    EXPECT_EQ(m.TriggerList->Count(), 0);
    EXPECT_EQ(Sent, std::vector<std::string>{"511/208 0 0"});
}

// A row is checked against the macro's conditions and a page against the fixed range 0 to 4. One
// that is out of range neither reaches the editor nor is passed on.
TEST_F(MacroEditorCommands, TheConditionRowAndTriggerPageSteerTheEditorWithinTheirRanges) {
    tEditorDouble editor;
    tMacroRec& m = AddMacro();
    AddCondition(m, Condition(256, mtFader, 33, 20, 0.5f));
    AddCondition(m, Condition(257, mtFader, 33, 20, 0.5f));
    // Without an editor the row still goes to the peers.
    CommandList().Execute(511, 212, 1, 0, true);
    EXPECT_EQ(Sent, std::vector<std::string>{"511/212 1 0"});
    editor.Open = true;
    editor.Macro = 0;
    const struct {
        int32_t Row;
        bool Taken;
    } rows[] = {{0, true}, {2, true}, {3, false}, {-1, false}};
    // With two conditions, rows 0 to 2 are taken: a row equal to the count, just after the last
    // condition, is still valid, and 3 is the first one refused.
    for (const auto& r : rows) {
        editor.Calls.clear();
        Sent.clear();
        CommandList().Execute(511, 212, r.Row, 0, true);
        EXPECT_EQ(editor.Calls.size(), r.Taken ? 1u : 0u) << r.Row;
        EXPECT_EQ(Sent.size(), r.Taken ? 1u : 0u) << r.Row;
    }
    // Runs from one below the range to one above it, so both ends are tested.
    for (int32_t page = -1; page <= 5; ++page) {
        editor.Calls.clear();
        Sent.clear();
        CommandList().Execute(511, 213, page, 0, true);
        const bool taken = page >= 0 && page <= 4;
        EXPECT_EQ(editor.Calls, taken ? std::vector<std::string>{"page " + std::to_string(page)}
                                      : std::vector<std::string>{});
        // A page goes out as a mirror command, with the page as its index and 0 as its value,
        // whereas a condition row is sent as a plain broadcast.
        EXPECT_EQ(Sent, taken ? std::vector<std::string>{"mirror 511/213 " + std::to_string(page) + " 0"}
                              : std::vector<std::string>{});
    }
}

// The text is split at its first two commas, so later ones stay in the arguments: "/name,s,Lead
// vox, left" gives "Lead vox, left". Without a second comma the tag is dropped too, and "/a,i"
// sends the address alone. An empty address sends nothing to the bridge.
TEST_F(MacroEditorCommands, AMacroOSCCommandGoesToItsDeviceInThreeParts) {
    tOSCBridge bridge;
    const struct {
        uint16_t SubID;
        const char* Text;
        const char* Bridge;   // null: nothing to the bridge
    } cases[] = {
        {1, "/fx/1,f,0.5", "7 [/fx/1] [f] [0.5]"},
        {4, "/name,s,Lead vox, left", "7 [/name] [s] [Lead vox, left]"},
        {5, "/go", "7 [/go] [] []"},
        {0, "/a,i", "7 [/a] [] []"},
        {0, "/a,,3", "7 [/a] [] [3]"},
        {0, ",i,3", nullptr},
        {4, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        bridge.Messages.clear();
        Sent.clear();
        // The index, 7, is the number of the device, which the bridge receives as its first
        // argument.
        CommandList().ExecuteText(1090, c.SubID, 7, c.Text, true);
        EXPECT_EQ(bridge.Messages, c.Bridge ? std::vector<std::string>{c.Bridge} : std::vector<std::string>{});
        // Peers get the text unsplit and unchanged, even in the cases where the bridge is given
        // nothing.
        EXPECT_EQ(Sent, std::vector<std::string>{"1090/" + std::to_string(c.SubID) + " 7 \"" + c.Text + "\""});
    }
    // From a peer: sent to the device, passed on no further.
    Sent.clear();
    CommandList().ExecuteText(1090, 5, 2, "/stop", false);
    EXPECT_TRUE(Sent.empty());
    bridge.DeviceID = 12;
    EXPECT_EQ(MacroOSCDeviceID(), 12);
}

TEST_F(MacroEditorCommands, OSCTextsAreSplitAndMadeAtTheirCommas) {
    // Only the address of the old text is kept. The tag comes from the command, f, s or i, and the
    // argument is the new one, so composing an integer on "/fx/1,f,0.5" gives "/fx/1,i,3".
    EXPECT_EQ(ComposeOSCText("/fx/1,f,0.5", mcFloatOSC, "0.75"), "/fx/1,f,0.75");
    EXPECT_EQ(ComposeOSCText("/fx/1", mcStringOSC, "x"), "/fx/1,s,x");
    EXPECT_EQ(ComposeOSCText("/fx/1,f,0.5", mcIntegerOSC, "3"), "/fx/1,i,3");
    // The result is cut to 255 characters as a whole, so an address this long leaves no room for
    // tag or argument.
    EXPECT_EQ(ComposeOSCText(std::string(300, 'a'), mcIntegerOSC, "3").size(), 255u);
    EXPECT_EQ(ReplaceOSCAddress("/a,i,3", "/b", mcIntegerOSC), "/b,i,3");
    // A text that already has a tag and argument keeps them under the new address. One with an
    // address only gets the command's tag and an empty argument, except for the address-only
    // command, which adds nothing.
    EXPECT_EQ(ReplaceOSCAddress("/a", "/b", mcIntegerOSC), "/b,i,");
    EXPECT_EQ(ReplaceOSCAddress("/a", "/b", mcStringOSC), "/b,s,");
    EXPECT_EQ(ReplaceOSCAddress("/a", "/b", mcAddressOnlyOSC), "/b");
    EXPECT_EQ(OSCAddressPart("/a,i,3"), "/a");
    EXPECT_EQ(OSCAddressPart("/a"), "/a");
    EXPECT_EQ(OSCAddressPart(std::string(300, 'a')).size(), 255u);
    // The argument begins after the second comma. With fewer commas it is empty, and any further
    // ones belong to it.
    EXPECT_EQ(OSCArgumentPart("/a,i"), "");
    EXPECT_EQ(OSCArgumentPart("/a,i,3,4"), "3,4");
    EXPECT_EQ(OSCArgumentPart(""), "");
    EXPECT_EQ(OSCArgumentPart("/a"), "");
}

} // namespace

} // namespace zx::test_MacroEditorCommandsTest
