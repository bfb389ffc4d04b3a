// The macro list's console commands (510) and a macro's command rows (511): what each does to
// the session's macro list, what it refuses, and what it passes on to the network when the
// change started here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "tests/TestHex.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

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
        Changes = MacroListChanged().Subscribe([this](const tMacroListChange& C) {
            Heard.push_back(std::to_string(C.Index) + (C.SmartKeys ? " keys" : ""));
        });
    }
    static tMacrosList& List() { return MacrosList(); }
    // Macros named "m0", "m1", ...
    static void Fill(int32_t N) {
        for (int32_t i = 0; i < N; ++i) List().CreateItem(List().Count())->Name = "m" + std::to_string(i);
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const tMacroRec* m : List()) n.push_back(m->Name.str());
        return n;
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(MacroCommandSection, SubID, Index, Value, Local);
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

} // namespace

} // namespace zx::test_MacroCommandsTest
