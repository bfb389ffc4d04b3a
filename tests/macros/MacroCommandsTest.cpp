// The macro list's console commands (510) and a macro's command rows (511): what each does to
// the session's macro list, what it refuses, and what it passes on to the network when the
// change started here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "macros/MacroFormCalls.h"
#include "tests/TestHex.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/upward/BridgeCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MacroCommandsTest {

namespace {

class MacroCommands : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        RegisterMacroCommands();
        Links.RecordPassedOn(Sent);
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 std::span<const uint8_t> Data) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " [" +
                           ToHex(std::vector<uint8_t>(Data.begin(), Data.end())) + "]");
        };
        Changes = SubscribeSession(MacroListChanged, [this](const tMacroListChange& C) {
            Heard.push_back(std::to_string(C.Index) + (C.SmartKeys ? " keys" : ""));
        });
    }
    static tMacrosList& List() { return MacrosList(); }
    // Macros named "m0", "m1", ...
    static void Fill(int32_t N) {
        for (int32_t i = 0; i < N; ++i) List().CreateItem(List().Count())->Name = std::string("m").append(std::to_string(i));
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const tMacroRec* m : List()) n.push_back(m->Name.str());
        return n;
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(MacroCommandSection, SubID, Index, Value, Local);
    }
    static void Run511(uint16_t SubID, int32_t Index, bool Local) {
        CommandList().Execute(MacroEditorCommandSection, SubID, Index, 0, Local);
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent, Heard;
    tSubscription Changes;
};

TEST_F(MacroCommands, NewMacroGoesBehindTheIndexOrAtTheEndAndOnlyALocalOneIsPassedOn) {
    const struct {
        int32_t Index;
        size_t At;
    } cases[] = {{3, 4}, {9, 10}, {12, 10}, {0, 1}};
    for (const auto& c : cases) {
        List().Clear();
        Fill(10);
        Sent.clear();
        Run(mcNewMacro, c.Index, 0);
        ASSERT_EQ(List().Count(), 11) << c.Index;
        EXPECT_EQ(Names()[c.At].substr(0, 6), "macro ") << c.Index;
        EXPECT_EQ(Sent, std::vector<std::string>{"510/201 " + std::to_string(c.Index) + " 0"}) << c.Index;
    }
    Sent.clear();
    Run(mcNewMacro, 0, 0, false);   // from a peer: made here too, not sent back
    EXPECT_EQ(List().Count(), 12);
    EXPECT_TRUE(Sent.empty());
}

TEST_F(MacroCommands, DuplicateDeleteAndMoveChangeTheList) {
    Fill(4);
    Run(mcDeleteMacro, 1, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m0", "m2", "m3"}));
    Run(mcMoveMacro, 0, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m2", "m3", "m0"}));
    Run(mcDuplicateMacro, 1, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m2", "m3", "m3", "m0"}));
    // Outside the list: nothing changes and nothing is passed on.
    Run(mcDeleteMacro, 9, 0);
    Run(mcDuplicateMacro, -1, 0);
    Run(mcMoveMacro, 4, 0);
    EXPECT_EQ(List().Count(), 4);
    EXPECT_EQ(Sent, (std::vector<std::string>{"510/204 1 0", "510/100 0 2", "510/202 1 0"}));
}

TEST_F(MacroCommands, RenameCutsTheNameAndRefusesAMacroOutsideTheList) {
    Fill(2);
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 1, std::string(40, 'x'), true);
    EXPECT_EQ(List().Macro(1)->Name.str(), std::string(31, 'x'));
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 2, "none", true);
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, -1, "none", true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"m0", std::string(31, 'x')}));
    EXPECT_EQ(Sent, std::vector<std::string>{"510/205 1 \"" + std::string(31, 'x') + "\""});
    EXPECT_EQ(Heard, std::vector<std::string>{"1"});
}

// A name of 31 characters is kept whole; the 32nd is the first one cut.
TEST_F(MacroCommands, ANameKeepsItsThirtyFirstCharacterAndLosesTheThirtySecond) {
    Fill(1);
    for (const size_t length : {size_t{31}, size_t{32}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 1, 'x') + "y";
        CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 0, name, false);
        EXPECT_EQ(List().Macro(0)->Name.str(), name.substr(0, 31));
    }
    EXPECT_EQ(List().Macro(0)->Name.str(), std::string(31, 'x'));
}

TEST_F(MacroCommands, AKeyBelongsToOneMacroAtATimeAndSharedTriggersStayShared) {
    Fill(5);
    const int32_t fKey2 = MacroTriggerValue(5, 1), gpi3 = MacroTriggerValue(matGPIOn, 2);
    Run(mcAssignMacro, 1, fKey2);
    Run(mcAssignMacro, 4, fKey2);
    EXPECT_EQ(List().Macro(1)->AssignedType, matNone);
    EXPECT_EQ(List().Macro(1)->AssignedIndex, 0);
    EXPECT_EQ(List().Macro(4)->AssignedType, 5);
    EXPECT_EQ(List().Macro(4)->AssignedIndex, 1);
    Run(mcAssignMacro, 2, gpi3);
    Run(mcAssignMacro, 3, gpi3);
    EXPECT_EQ(List().Macro(2)->AssignedType, matGPIOn);
    EXPECT_EQ(List().Macro(3)->AssignedType, matGPIOn);
    // A smart key of the shown bank asks for the keys to be tallied again, on and off.
    Heard.clear();
    Run(mcAssignMacro, 0, MacroTriggerValue(matSmartKeyOn, 4));
    Run(mcAssignMacro, 0, 0);
    Run(mcAssignMacro, 0, MacroTriggerValue(matSmartKeyOn, 14));   // bank 1, not shown
    Run(mcAssignMacro, 7, MacroTriggerValue(matSmartKeyOn, 4));    // no such macro
    EXPECT_EQ(Heard, (std::vector<std::string>{"0 keys", "0 keys", "0"}));
    // The prev/next slots follow their macro.
    Run(mcAssignMacro, 2, MacroTriggerValue(matPrevNext, 1));
    EXPECT_EQ(MacroData().PrevNextMacros[1], List().Macro(2));
    Run(mcAssignMacro, 2, 0);
    EXPECT_EQ(MacroData().PrevNextMacros[1], nullptr);
}

TEST_F(MacroCommands, ColourIsStoredAndPassedOn) {
    Fill(2);
    Run(mcMacroColour, 1, 0x00C86400);
    Run(mcMacroColour, 5, 0x00FFFFFF);
    EXPECT_EQ(List().Macro(1)->Colour, 0x00C86400u);
    EXPECT_EQ(Sent, std::vector<std::string>{"510/207 1 13132800"});
}

// Every command that changes a stored macro marks the session modified; one refused (a macro
// outside the list, a bank past the last) leaves it unmarked.
TEST_F(MacroCommands, EveryStoringCommandMarksTheSessionAndARefusedOneDoesNot) {
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index, Value;
        bool Marks;
    } cases[] = {
        {"move", mcMoveMacro, 1, 2, true},          {"new", mcNewMacro, 1, 0, true},
        {"duplicate", mcDuplicateMacro, 1, 0, true}, {"delete", mcDeleteMacro, 1, 0, true},
        {"assign", mcAssignMacro, 1, 0x0102, true}, {"colour", mcMacroColour, 1, 0x00C86400, true},
        {"transport", mcTransportMacros, 1, 1, true},  {"transport at bank 15", mcTransportMacros, 15, 1, true},
        {"move outside", mcMoveMacro, 40, 2, false}, {"delete outside", mcDeleteMacro, 40, 0, false},
        {"assign outside", mcAssignMacro, 40, 0x0102, false}, {"colour outside", mcMacroColour, 40, 5, false},
        {"colour at -1", mcMacroColour, -1, 5, false}, {"transport past bank 15", mcTransportMacros, 16, 1, false},
    };
    Fill(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetSessionModified(false);
        Run(c.SubID, c.Index, c.Value);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
    }
    // The last bank stays the one reserved: the refused bank 16 took nothing.
    EXPECT_EQ(List().ReservedForTransport, 1u << 15);
    SetSessionModified(false);
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 1, "AB", true);
    EXPECT_TRUE(SessionFlags().SessionModified);
    SetSessionModified(false);
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 40, "AB", true);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

// A macro's command rows: a record inserted at a row goes in as its bytes and goes to the
// network with them; a plain command without a record changes nothing but a removal.
TEST_F(MacroCommands, CommandRowsAreInsertedEditedAndRemovedByRecord) {
    Fill(2);
    tMacroCommandRec spill(20);
    spill.SetCommandGroup(202);
    tControlID id;
    id.SetIDhi(1910);
    id.SetIDlo(220);
    spill.SetControlID(id);
    spill.SetIndex(3);
    spill.SetIntValue(-1);
    // Size 20, group 202, command 1910 sub 220 (parameter, module, band, channel, type), index 3,
    // data type 0, value -1.
    const std::string bytes = "14 00 ca 00 dc 00 00 76 07 03 00 00 00 00 ff ff ff ff 00 00";
    MacroCommandListCommand(mcInsertCommand, (1 << 16) + 0, &spill, true);
    const tMacroCommandList& rows = *List().Macro(1)->CommandList;
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(rows.Items(0)->Bytes(), rows.Items(0)->Bytes() + 20)), bytes);
    EXPECT_EQ(Sent, std::vector<std::string>{"511/201 65536 [" + bytes + "]"});

    spill.SetIndex(4);
    MacroCommandListCommand(mcEditCommand, 1 << 16, &spill, false);
    EXPECT_EQ(rows.Items(0)->Index(), 4);
    MacroCommandListCommand(mcInsertCommand, (5 << 16), &spill, true);   // no macro 5
    CommandList().Execute(MacroEditorCommandSection, mcInsertCommand, 1 << 16, 0, false);   // no record
    EXPECT_EQ(rows.Count(), 1);
    CommandList().Execute(MacroEditorCommandSection, mcRemoveCommand, 1 << 16, 0, true);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(Sent.back(), "511/204 65536 0");
}

// A macro's rows: every change marks the session modified, up to the last row there; a row
// past the last, or a macro outside the list, is refused and leaves it unmarked.
TEST_F(MacroCommands, EveryRowChangeMarksTheSessionAndARefusedOneDoesNot) {
    Fill(2);
    tMacroCommandRec rec(20);
    rec.SetCommandGroup(202);
    const int32_t m1 = 1 << 16;
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        bool WithRecord, Marks;
        int32_t Rows;   // the macro's command rows afterwards
    } cases[] = {
        {"insert", mcInsertCommand, m1, true, true, 1},
        {"capture", mcCaptureCommand, m1 + 1, true, true, 2},
        {"edit the last row", mcEditCommand, m1 + 1, true, true, 2},
        {"edit one past the last", mcEditCommand, m1 + 2, true, false, 2},
        {"remove one past the last", mcRemoveCommand, m1 + 2, false, false, 2},
        {"insert into a macro outside", mcInsertCommand, 2 << 16, true, false, 2},
        {"remove from a macro outside", mcRemoveCommand, 2 << 16, false, false, 2},
        {"remove the last row", mcRemoveCommand, m1 + 1, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetSessionModified(false);
        MacroCommandListCommand(c.SubID, c.Index, c.WithRecord ? &rec : nullptr, true);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
        EXPECT_EQ(List().Macro(1)->CommandList->Count(), c.Rows);
    }
    // The condition rows alike: an insert marks, a removal of a row not there does not.
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        bool Marks;
    } conditions[] = {
        {"insert a condition", mcInsertCondition, m1, true},
        {"insert into a macro outside", mcInsertCondition, 2 << 16, false},
        {"remove one past the last", mcRemoveCondition, m1 + 1, false},
        {"remove the last", mcRemoveCondition, m1, true},
        {"remove from a macro outside", mcRemoveCondition, 2 << 16, false},
    };
    for (const auto& c : conditions) {
        SCOPED_TRACE(c.Name);
        SetSessionModified(false);
        Run511(c.SubID, c.Index, true);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
    }
    EXPECT_EQ(List().Macro(1)->TriggerList->Count(), 0);
}

// A record arriving as a command's data is taken when its stated size lies between its fixed
// fields (14 bytes) and the bytes that came; one byte outside either end is refused.
TEST_F(MacroCommands, AReceivedRowIsTakenUpToTheBytesThatCameAndNotPast) {
    Fill(2);
    const struct {
        const char* Name;
        uint16_t Stated;
        size_t Came;
        bool Taken;
    } cases[] = {
        {"the whole record", 20, 20, true},   {"one past the bytes", 21, 20, false},
        {"the fixed fields only", 14, 14, true}, {"one short of them", 13, 20, false},
        {"fewer than the bytes", 20, 24, true},
    };
    int32_t rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string data(c.Came, '\0');
        data[0] = static_cast<char>(c.Stated & 0xFF);
        data[1] = static_cast<char>(c.Stated >> 8);
        CommandList().ExecuteText(MacroEditorCommandSection, mcInsertCommand, 1 << 16, data, false);
        if (c.Taken) ++rows;
        EXPECT_EQ(List().Macro(1)->CommandList->Count(), rows);
    }
}

// A recall fires the macro through the macro engine and changes nothing stored; every list
// change and the recall reach the bridge as "sub-ID 0 0 510 | group index value | text", a
// duplicate as a new macro at the new macro's place.
TEST_F(MacroCommands, TheBridgeHearsEveryListChangeAndARecallFiresTheMacro) {
    testsupport::tBridgeCallsDouble bridge;
    testsupport::tMacroCallsDouble engine;
    std::vector<std::string> fired;
    engine.OnFireMacro = [&](int32_t Index, bool FromNetwork) {
        fired.push_back(std::to_string(Index) + (FromNetwork ? " from the network" : " here"));
    };
    struct tCase {
        const char* Name;
        uint16_t SubID;
        int32_t Index, Value;
        bool Local;
        const char* Bridge;
        std::vector<std::string> Sent, Fired;
    };
    const tCase cases[] = {
        {"recall", mcRecallMacro, 2, 0, true, "c8 00 00 fe 01 | 510 2 0 | ", {"510/200 2 0"}, {"2 here"}},
        {"recall from a peer", mcRecallMacro, 3, 0, false, "c8 00 00 fe 01 | 510 3 0 | ", {}, {"3 from the network"}},
        {"new at 3", mcNewMacro, 3, 0, true, "c9 00 00 fe 01 | 510 4 0 | ", {"510/201 3 0"}, {}},
        {"new at 10", mcNewMacro, 10, 0, true, "c9 00 00 fe 01 | 510 11 0 | ", {"510/201 10 0"}, {}},
        {"new past the end", mcNewMacro, 20, 0, true, "c9 00 00 fe 01 | 510 20 0 | ", {"510/201 20 0"}, {}},
        // 13 macros: the new one is appended at 13, behind no macro.
        {"new at the end", mcNewMacro, 13, 0, true, "c9 00 00 fe 01 | 510 13 0 | ", {"510/201 13 0"}, {}},
        {"duplicate", mcDuplicateMacro, 5, 0, true, "c9 00 00 fe 01 | 510 6 0 | ", {"510/202 5 0"}, {}},
        {"delete", mcDeleteMacro, 0, 0, true, "cc 00 00 fe 01 | 510 0 0 | ", {"510/204 0 0"}, {}},
        {"move", mcMoveMacro, 1, 4, true, "64 00 00 fe 01 | 510 1 0 | ", {"510/100 1 4"}, {}},
    };
    Fill(10);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        fired.clear();
        bridge.Messages.clear();
        SetSessionModified(false);
        Run(c.SubID, c.Index, c.Value, c.Local);
        EXPECT_EQ(bridge.Messages, std::vector<std::string>{c.Bridge});
        EXPECT_EQ(Sent, c.Sent);
        EXPECT_EQ(fired, c.Fired);
        EXPECT_EQ(SessionFlags().SessionModified, c.SubID != mcRecallMacro);
    }
    // A rename carries the name; a macro outside the list reaches nobody.
    bridge.Messages.clear();
    CommandList().ExecuteText(MacroCommandSection, mcRenameMacro, 1, "AB", false);
    EXPECT_EQ(bridge.Messages, std::vector<std::string>{"cd 00 00 fe 01 | 510 1 0 | 41 42"});
    bridge.Messages.clear();
    fired.clear();
    Run(mcRecallMacro, 50, 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(bridge.Messages.empty());
    // Without the bridge's consent nothing is reported.
    bridge.Enabled = false;
    Run(mcDeleteMacro, 0, 0);
    EXPECT_TRUE(bridge.Messages.empty());
}

// The bridge's questions, answered as OSC blocks: integers most significant byte first, names
// without their length and padded with zero bytes to a multiple of four.
TEST_F(MacroCommands, TheBridgesQuestionsAreAnsweredFromTheList) {
    testsupport::tBridgeCallsDouble bridge;
    Fill(3);
    List().Macro(0)->Name = "AB";
    List().Macro(1)->Name = "Lights";
    // OSC button 2: macro 1 is its on-macro, macro 2 its off-macro; button 5 has an off-macro only.
    List().Macro(1)->AssignedType = matOSCOn;
    List().Macro(1)->AssignedIndex = 2;
    List().Macro(2)->AssignedType = matOSCOff;
    List().Macro(2)->AssignedIndex = 2;
    List().Macro(0)->AssignedType = matOSCOff;
    List().Macro(0)->AssignedIndex = 5;
    List().ExtButtonStates[2] = true;
    struct tCase {
        const char* Name;
        uint16_t SubID;
        int32_t Value;
        std::vector<std::string> Bridge;
    };
    const tCase cases[] = {
        {"count", mcCountQuery, 0, {"0b 00 00 fe 01 | 510 0 3 | "}},
        {"name of 0", mcNameQuery, 0, {"osc 15 00 00 fe 01 | 510 0 is | 00 00 00 00 41 42 00 00"}},
        {"name of 1", mcName, 1, {"osc 15 00 00 fe 01 | 510 0 is | 00 00 00 01 4c 69 67 68 74 73 00 00"}},
        {"name of a macro not there", mcNameQuery, 7, {}},
        {"every name", mcNamesQuery, 0,
         {"osc 15 00 00 fe 01 | 510 0 is | 00 00 00 00 41 42 00 00",
          "osc 15 00 00 fe 01 | 510 0 is | 00 00 00 01 4c 69 67 68 74 73 00 00",
          "osc 15 00 00 fe 01 | 510 0 is | 00 00 00 02 6d 32 00 00"}},
        // The highest button + 1.
        {"button count", mcButtonCountQuery, 0, {"d3 00 00 fe 01 | 510 0 6 | "}},
        // State set: the on-macro names button 2; button 5 names its only macro.
        {"button 2", mcButtonStateQuery, 2,
         {"osc dd 00 00 fe 01 | 510 0 iis | 00 00 00 02 00 00 00 01 4c 69 67 68 74 73 00 00"}},
        {"button 5", mcButtonState, 5, {"osc dd 00 00 fe 01 | 510 0 iis | 00 00 00 05 00 00 00 00 41 42 00 00"}},
        {"button 9", mcButtonStateQuery, 9, {}},
        {"every button once", mcButtonStatesQuery, 0,
         {"osc dd 00 00 fe 01 | 510 0 iis | 00 00 00 05 00 00 00 00 41 42 00 00",
          "osc dd 00 00 fe 01 | 510 0 iis | 00 00 00 02 00 00 00 01 4c 69 67 68 74 73 00 00"}},
        {"refresh", mcButtonsRefresh, 0, {"da 00 00 fe 01 | 510 0 0 | "}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bridge.Messages.clear();
        Run(c.SubID, 0, c.Value, false);
        EXPECT_EQ(bridge.Messages, c.Bridge);
    }
    // The state off: the off-macro names button 2.
    List().ExtButtonStates[2] = false;
    bridge.Messages.clear();
    Run(mcButtonStateQuery, 0, 2, false);
    EXPECT_EQ(bridge.Messages,
              std::vector<std::string>{"osc dd 00 00 fe 01 | 510 0 iis | 00 00 00 02 00 00 00 00 6d 32 00 00"});
    // Without the bridge no answer is written.
    bridge.Loaded = false;
    bridge.Messages.clear();
    for (uint16_t sub : {mcCountQuery, mcNamesQuery, mcButtonStatesQuery}) Run(sub, 0, 0, false);
    EXPECT_TRUE(bridge.Messages.empty());
}

TEST_F(MacroCommands, TheSmartKeyBankIsShownFromZeroToSevenAndMirrored) {
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
        mirrored.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
    };
    const struct {
        int32_t Value;
        bool Local;
        int32_t Bank;
        std::vector<std::string> Mirrored, Heard;
    } cases[] = {
        {3, true, 3, {"510/208 0 3"}, {"-1 keys"}},
        {7, false, 7, {}, {"-1 keys"}},
        {8, true, 7, {}, {}},
        {-1, true, 7, {}, {}},
        {0, true, 0, {"510/208 0 0"}, {"-1 keys"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        mirrored.clear();
        Heard.clear();
        Run(mcSmartKeyBank, 0, c.Value, c.Local);
        EXPECT_EQ(List().SmartKeyBank, c.Bank);
        EXPECT_EQ(mirrored, c.Mirrored);
        EXPECT_EQ(Heard, c.Heard);
    }
}

// Reserving a bank for the transport takes its smart keys from their macros; one bank at a time.
TEST_F(MacroCommands, ABankReservedForTheTransportTakesItsKeysFromTheMacros) {
    Fill(4);
    // Macro 0 on key 31 (bank 3), macro 1 on key 39 (bank 3), macro 2 on key 5 (bank 0), macro 3 on
    // F key 31, which is no smart key.
    const int32_t keys[][2] = {{matSmartKeyOn, 31}, {matSmartKeyOff, 39}, {matSmartKeyOn, 5}, {5, 31}};
    for (int32_t i = 0; i < 4; ++i) {
        List().Macro(i)->AssignedType = static_cast<uint8_t>(keys[i][0]);
        List().Macro(i)->AssignedIndex = static_cast<uint8_t>(keys[i][1]);
    }
    Run(mcTransportMacros, 3, 1);
    EXPECT_EQ(List().ReservedForTransport, 1u << 3);
    EXPECT_EQ(List().Macro(0)->AssignedType, matNone);
    EXPECT_EQ(List().Macro(1)->AssignedType, matNone);
    EXPECT_EQ(List().Macro(2)->AssignedType, matSmartKeyOn);
    EXPECT_EQ(List().Macro(3)->AssignedType, 5);
    EXPECT_EQ(Sent, std::vector<std::string>{"510/209 3 1"});
    // Toggled: released while a bank is reserved; then bank 0 taken, from a peer (not sent back).
    Sent.clear();
    Run(mcTransportMacros, 3, -1);
    EXPECT_EQ(List().ReservedForTransport, 0u);
    Run(mcTransportMacros, 0, -1, false);
    EXPECT_EQ(List().ReservedForTransport, 1u);
    EXPECT_EQ(List().Macro(2)->AssignedType, matNone);
    EXPECT_EQ(Sent, std::vector<std::string>{"510/209 3 0"});
    // A bank outside 0..15 is refused.
    Run(mcTransportMacros, 16, 1);
    EXPECT_EQ(List().ReservedForTransport, 1u);
}

// An assignment from 65536 on adds a condition on the named channel, after the macro's own, and
// keeps the macro's trigger type; a channel the console lacks adds none. The condition rows of
// section 511 go to the network as their 14 bytes.
TEST_F(MacroCommands, AnAssignmentWithAChannelAddsAConditionOnThatChannel) {
    Create(14, treetest::SmallRec());
    Fill(2);
    tMacroRec& m = *List().Macro(1);
    m.AssignedType = 20;
    m.AssignedIndex = 3;
    // One condition already there: a fader level on input 0x0102.
    tMacroTriggerRec first;
    first.ControlID.ChannelType = 1;
    first.ControlID.Channel = 2;
    first.ControlID.Module = 12;
    first.ControlID.Parameter = 33;
    first.AssignedType = 20;
    Links.OnNetBroadcastCommand = nullptr;
    Run(mcAssignMacro, 1, 0x01050000 + MacroTriggerValue(40, 255), false);   // input 0x0105, index kept
    Sent.clear();
    ASSERT_NE(m.TriggerList, nullptr);
    ASSERT_EQ(m.TriggerList->Count(), 1);
    // Now with the first condition in front: inserted at row 0 by record, from here.
    Links.RecordPassedOn(Sent);
    MacroTriggerListCommand(mcInsertCondition, 1 * 65536 + 0, &first, true);
    ASSERT_EQ(m.TriggerList->Count(), 2);
    // Size 14, parameter 33, module 12, band 0, channel 2, type 1, value 0.0, kind 20, latches.
    EXPECT_EQ(Sent, std::vector<std::string>{"511/205 65536 [0e 00 21 0c 00 02 01 00 00 00 00 14 00 00]"});
    const auto bytes = m.TriggerList->Items(1)->ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(bytes.begin(), bytes.end())), "0e 00 00 00 00 05 01 00 00 00 00 00 00 00");
    EXPECT_EQ(m.AssignedType, 20);
    EXPECT_EQ(m.AssignedIndex, 3);
    // A second channel condition goes last, and the assignment is passed on as it came.
    Sent.clear();
    Run(mcAssignMacro, 1, 0x01000000 + MacroTriggerValue(40, 7));
    ASSERT_EQ(m.TriggerList->Count(), 3);
    EXPECT_EQ(m.TriggerList->Items(2)->ChannelID(), 0x0100);
    EXPECT_EQ(m.AssignedIndex, 7);
    EXPECT_EQ(Sent, std::vector<std::string>{"510/206 1 16787463"});
    // A channel the console lacks, and a macro not there: nothing added.
    Run(mcAssignMacro, 1, 0x7F7F0000 + MacroTriggerValue(40, 7));
    Run(mcAssignMacro, 5, 0x01000000 + MacroTriggerValue(40, 7));
    EXPECT_EQ(m.TriggerList->Count(), 3);
    // Row 0 removed, plainly from a peer; a row past the end changes nothing.
    Run511(mcRemoveCondition, 1 * 65536 + 0, false);
    ASSERT_EQ(m.TriggerList->Count(), 2);
    EXPECT_EQ(m.TriggerList->Items(0)->ChannelID(), 0x0105);
    Sent.clear();
    Run511(mcRemoveCondition, 1 * 65536 + 9, true);
    EXPECT_EQ(m.TriggerList->Count(), 2);
    EXPECT_TRUE(Sent.empty());
}

// The macro list form as the panel command sees it, recording what it is asked.
struct tPanelDouble : tMacroFormCalls {
    tUpwardOverride<tMacroFormCalls> Registered{this};
    bool Open = false, OnTop = false;
    std::vector<std::string> Calls;
    bool MacrosFormOpen() override { return Open; }
    bool MacrosFormOnTop() override { return OnTop; }
    void CloseMacrosForm() override { Calls.push_back("close"); }
    void OpenMacrosForm() override { Calls.push_back("open"); }
    void BringMacrosFormToFront() override { Calls.push_back("front"); }
    void CloseMacroEditor(int32_t Index) override { Calls.push_back("editor " + std::to_string(Index)); }
};

TEST_F(MacroCommands, TheMacroEditorClosesOnItsMacroBeforeAMoveOrADelete) {
    tPanelDouble form;
    testsupport::tMacroCallsDouble engine;
    Fill(5);
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
        std::vector<std::string> Calls;
    } cases[] = {
        {mcMoveMacro, 1, 3, {"editor 1"}}, {mcDeleteMacro, 2, 0, {"editor 2"}}, {mcNewMacro, 0, 0, {}},
        {mcDuplicateMacro, 0, 0, {}},      {mcRecallMacro, 0, 0, {}},           {mcDeleteMacro, 9, 0, {}},
    };
    for (const auto& c : cases) {
        form.Calls.clear();
        Run(c.SubID, c.Index, c.Value);
        EXPECT_EQ(form.Calls, c.Calls) << c.SubID << " " << c.Index;
    }
}

TEST_F(MacroCommands, TheMacrosPanelOpensClosesTogglesAndIsMirrored) {
    tPanelDouble form;
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
        mirrored.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
    };
    struct tCase {
        const char* Name;
        bool Open, OnTop;
        int32_t Value;
        bool Local;
        std::vector<std::string> Calls, Mirrored;
    };
    const tCase cases[] = {
        {"toggle a closed form", false, false, -1, true, {"open"}, {"510/0 0 1"}},
        {"toggle an open form", true, false, -1, true, {"close"}, {"510/0 0 0"}},
        {"close a closed form", false, false, 0, true, {}, {"510/0 0 0"}},
        {"close an open form", true, true, 0, true, {"close"}, {"510/0 0 0"}},
        {"open a closed form", false, false, 1, true, {"open"}, {"510/0 0 1"}},
        {"open an open form", true, false, 1, true, {}, {"510/0 0 1"}},
        {"front: on top closes", true, true, 2, true, {"close"}, {"510/0 0 2"}},
        {"front: behind comes forward", true, false, 2, true, {"front"}, {"510/0 0 2"}},
        {"front: closed stays closed", false, false, 2, true, {}, {"510/0 0 2"}},
        {"a value without meaning", false, false, 3, true, {}, {}},
        {"toggle from a peer", true, true, -1, false, {"close"}, {}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form.Open = c.Open;
        form.OnTop = c.OnTop;
        form.Calls.clear();
        mirrored.clear();
        Run(mcMacrosPanel, 0, c.Value, c.Local);
        EXPECT_EQ(form.Calls, c.Calls);
        EXPECT_EQ(mirrored, c.Mirrored);
    }
}

TEST_F(MacroCommands, AnOSCButtonPressFiresEveryMacroOfTheButtonsState) {
    testsupport::tMacroCallsDouble engine;
    std::vector<int32_t> fired;
    engine.OnFireMacro = [&](int32_t Index, bool) { fired.push_back(Index); };
    Fill(5);
    const struct {
        uint8_t Type, Button;
    } assigned[] = {{matOSCOn, 4}, {matOSCOn, 4}, {matOSCOff, 4}, {matOSCOn, 5}, {matOSCOff, 7}};
    for (int32_t i = 0; i < 5; ++i) {
        List().Macro(i)->AssignedType = assigned[i].Type;
        List().Macro(i)->AssignedIndex = assigned[i].Button;
    }
    List().ExtButtonStates[5] = true;
    const struct {
        int32_t Value;
        std::vector<int32_t> Fired;
    } cases[] = {
        {4, {0, 1}},   // state clear: the on-macros, every one
        {5, {3}},      // state set, no off-macro: the on-macro
        {7, {4}},      // only an off-macro
        {6, {}},       // no macro on the button
        {256, {}},     // past the last button
        {-1, {}},
    };
    for (const auto& c : cases) {
        fired.clear();
        Run(mcButtonPress, 0, c.Value, false);
        EXPECT_EQ(fired, c.Fired) << c.Value;
    }
}

TEST_F(MacroCommands, EverySection510CommandIsRegisteredAsTheMacrosOfferIt) {
    struct tRow {
        uint16_t SubID;
        const char* Description;
        bool Hidden, Text;
        int32_t Max;
        uint16_t Group;
    };
    const tRow rows[] = {
        {0, "Macros panel", false, false, 1, 510},      {200, "Recall Macro", true, false, 0, 510},
        {201, "New Macro", true, false, 0, 510},        {202, "Duplicate Macro", false, false, 0, 0},
        {205, "Rename Macro", true, true, 0, 510},      {204, "Delete Macro", true, false, 0, 510},
        {100, "Move Macro", true, false, 0, 510},       {206, "Assign Macro", false, false, 0, 0},
        {207, "Macro Colour", false, false, 0, 0},      {208, "Smart Key Bank", false, false, 0, 0},
        {209, "Transport Macros", false, false, 0, 0},  {12, "count/?", true, false, 0, 510},
        {11, "count", true, false, 0, 510},             {15, "names/?", true, false, 0, 510},
        {22, "name/?", true, false, 9999, 510},         {21, "name", true, false, 9999, 510},
        {212, "Buttons/count/?", true, false, 0, 510},  {211, "Buttons/count", true, false, 0, 510},
        {217, "Buttons/?", true, false, 0, 510},        {218, "Buttons/!", true, false, 0, 510},
        {222, "Buttons/state/?", true, false, 255, 510}, {221, "Buttons/state", true, false, 255, 510},
        {250, "Buttons/press", true, false, 255, 510},
    };
    for (const tRow& r : rows) {
        SCOPED_TRACE(r.Description);
        const tCommandRec* c = CommandList().Find(MacroCommandSection, r.SubID);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroHidden, r.Hidden);
        EXPECT_EQ(c->MacroGroup, r.Group);
        EXPECT_EQ(c->DataType, r.Text ? 4 : 0);
        if (r.Text) continue;
        EXPECT_EQ(c->MinValue, 0);
        EXPECT_EQ(c->MaxValue, r.Max);
    }
}

} // namespace

} // namespace zx::test_MacroCommandsTest
