// The channel macro commands wired as the program is: command rows, macros, slots, names and
// colours change through them, the open editor follows, positions outside their lists are
// refused and not passed on, and a second console's commands apply here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/MacroCalls.h"
#include "links/NetCon.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroData.h"
#include "macros/ChMacroEditorCalls.h"
#include "session/SessionFormCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/TestHex.h"
#include "tests/UpwardDoubles.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_ChMacroCommandsTest {

namespace {

using testsupport::tUpwardOverride;

// An open editor that notes what it is asked.
struct tEditorDouble : tChMacroEditorCalls {
    // Building the double puts it in the way of the editor calls, so a test that declares it
    // halfway runs its earlier commands with no editor open.
    tUpwardOverride<tChMacroEditorCalls> Registered{this};
    bool Open = false, OnTop = false;
    tChannel* Channel = nullptr;
    tChMacroRec* Shown = nullptr;
    // Stands for the editor's own list, whose order may differ from that of the channel macro
    // list. The pointers are borrowed, so MacroRemoving has to drop one before its record goes.
    std::vector<tChMacroRec*> Display;
    std::vector<std::string> Calls;
    bool EditorOpen() override { return Open; }
    void OpenEditor(int32_t Screen) override {
        // Open is kept up to date here and in CloseEditor because the commands choose between
        // opening, raising and closing by the editor's state. If only the call were noted, the
        // next command would start from the wrong state.
        Open = true;
        Calls.push_back("open " + std::to_string(Screen));
    }
    void CloseEditor() override {
        Open = false;
        Calls.push_back("close");
    }
    bool EditorOnTop() override { return OnTop; }
    void BringEditorToFront() override { Calls.push_back("front"); }
    void PlaceEditor(int32_t Screen) override { Calls.push_back("place " + std::to_string(Screen)); }
    void SetChannelID(uint16_t ID) override { Calls.push_back("channel " + std::to_string(ID)); }
    tChannel* EditorChannel() override { return Channel; }
    tChMacroRec* EditorMacro() override { return Shown; }
    tChMacroRec* DisplayMacro(int32_t Position) override {
        // A position below 0 or past the end gives nullptr, so the cast to size_t is made just for
        // positions that exist.
        return Position >= 0 && Position < static_cast<int32_t>(Display.size()) ? Display[static_cast<size_t>(Position)]
                                                                                : nullptr;
    }
    void MacroAdded(tChMacroRec* M) override {
        Display.push_back(M);
        Calls.push_back("added");
    }
    void MacroRemoving(const tChMacroRec* M) override {
        std::erase(Display, M);
        Calls.push_back("removing");
    }
    void MacroDeleted() override { Calls.push_back("deleted"); }
    void GetValues() override { Calls.push_back("values"); }
    void RefreshMacroButtons() override { Calls.push_back("buttons"); }
    void RefillMacroGrid() override { Calls.push_back("macro grid"); }
    void RefillChannelGrid() override { Calls.push_back("channel grid"); }
    void MacroRenamed(const tChMacroRec*) override { Calls.push_back("renamed"); }
    void MacroRecoloured(const tChMacroRec*) override { Calls.push_back("recoloured"); }
};

// A 26-byte controller command whose index names it.
tChMacroCommandRec Command(int32_t Index, uint16_t Size = tChMacroCommandRec::MinSize) {
    // The index is the row's mark: Rows() returns the indexes, so a test sees which record sits
    // where. A Size above the minimum makes a record that cannot simply overwrite a 26-byte one.
    tChMacroCommandRec r(Size);
    r.SetCommandGroup(1);
    r.SetIndex(Index);
    return r;
}

// Each test starts from a built console with three channel macros that hold no commands. Run()
// goes through the command list and stays off the network; calling the command functions directly
// lets a test choose whether a command is passed on.
class ChMacroCommands : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        WireProgram();
        const tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        // Inserting at the current count appends, which gives positions 0, 1 and 2, so the first
        // duplicate a test makes lands at 3.
        for (int i = 0; i < 3; ++i) ChMacroListCommand(cmcNewMacro, ChMacrosList().Count(), 0, false);
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(ChMacroCommandSection, SubID, Index, Value, false);
    }
    // The channel has to exist in the small console, as the result of the lookup is dereferenced
    // at once.
    static tChannel& Ch(uint16_t Type, uint16_t Number) { return *Console()->FindChannel(Type, Number); }
    // The command indexes of a macro, in order.
    static std::vector<int32_t> Rows(int32_t Macro) {
        std::vector<int32_t> r;
        for (const tChMacroCommandRec* c : *ChMacrosList().ChMacro(Macro)->CommandList) r.push_back(c->Index());
        return r;
    }
    // Row commands carry two positions in one index, the macro in the upper 16 bits and the row in
    // the lower. At(1, 2) is 65536 + 2 = 65538; a row of 65536 or more would count into the macro.
    static int32_t At(int32_t Macro, int32_t Row) { return Macro * 65536 + Row; }
    static std::vector<uint16_t> ChannelsOf(int32_t Macro) {
        // at() throws for a macro without an entry, so a lost entry fails the test and is not
        // taken for an empty channel list. The array is returned as a copy, which later commands
        // cannot change.
        return ChMacroData().ChMacroChannelsIndex->at(ChMacrosList().ChMacro(Macro)).ChMacroChannelsArray;
    }
};

TEST_F(ChMacroCommands, CommandRowsAreInsertedEditedAndRemovedAndBadPositionsRefused) {
    testsupport::tLinkCallsDouble link;
    std::vector<std::string> passed;
    link.RecordPassedOn(passed);
    // Commands with a record go out through a callback of their own. Noting them in the same
    // vector lets passed.size() count both kinds, the edits with data and the removals without.
    link.OnNetBroadcastCommandData = [&](uint16_t S, uint16_t Sub, int32_t Index, std::span<const uint8_t> Data) {
        passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                         std::to_string(Data.size()) + " bytes");
    };
    testsupport::tLogCapture log;
    for (int32_t i : {10, 20, 30}) {
        const tChMacroCommandRec c = Command(i);
        // i / 10 - 1 turns 10, 20 and 30 into rows 0, 1 and 2, so each record is inserted at the
        // end and the list grows in order.
        ChMacroCommandListCommand(cmcInsertCommand, At(1, i / 10 - 1), &c, true);
    }
    ASSERT_EQ(Rows(1), (std::vector<int32_t>{10, 20, 30}));
    // One record has the 26 bytes of the rows already there and the other has 40, so the edits
    // below take both ways: writing over a record and putting a new one in its place.
    const tChMacroCommandRec same = Command(21), longer = Command(22, 40);
    struct tCase {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        const tChMacroCommandRec* Record;
        std::vector<int32_t> Rows;
        bool PassedOn;
    } cases[] = {
        {"a record of the same size overwrites", cmcEditCommand, At(1, 1), &same, {10, 21, 30}, true},
        {"another size replaces at the same place", cmcEditCommand, At(1, 1), &longer, {10, 22, 30}, true},
        {"an edit past the list", cmcEditCommand, At(1, 3), &same, {10, 22, 30}, false},
        {"a removal past the list", cmcRemoveCommand, At(1, 7), nullptr, {10, 22, 30}, false},
        {"a macro not listed", cmcRemoveCommand, At(9, 0), nullptr, {10, 22, 30}, false},
        {"a removal", cmcRemoveCommand, At(1, 0), nullptr, {22, 30}, true},
    };
    // The cases share macro 1 and run in order: each expected list is what the cases before it
    // left behind, so moving or dropping one changes the lists after it.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        passed.clear();
        ChMacroCommandListCommand(c.SubID, c.Index, c.Record, true);
        EXPECT_EQ(Rows(1), c.Rows);
        EXPECT_EQ(passed.size(), c.PassedOn ? 1u : 0u);
    }
    // The removal of row 0 moved the replaced record from row 1 to row 0. Its 40 bytes show that
    // the edit took over the new size as well as the index.
    EXPECT_EQ(ChMacrosList().ChMacro(1)->CommandList->Items(0)->Size(), 40);
    EXPECT_EQ(log.LinesEndingWith("macro 1 has no command 3").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("macro 1 has no command 7").size(), 1u);
}

TEST_F(ChMacroCommands, ReceivedRecordsAreTakenWithinTheirStatedSize) {
    testsupport::tLogCapture log;
    // Size 26, group 1, fader 33/12 band 0 of input 3 (type 1), then index 7.
    const std::string whole = "1a 00 01 00 21 0c 00 03 01 00 00 00 00 00 00 07 00 00 00 01 00 00 00 3f 00 00";
    struct tCase {
        std::string Bytes;
        size_t Rows;
    } cases[] = {
        {whole, 1},
        {whole.substr(0, whole.size() - 6), 1},   // two bytes short of its size: refused
        {"04 00 01 00", 1},                       // a size below the header: refused
        {whole + " ff ff", 2},                    // bytes beyond the size are not read
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const std::vector<uint8_t> b = Hex(c.Bytes);
        // The record travels as text, so the string is built from a pair of iterators: the bytes
        // hold zeros, and a string made from a plain char pointer would end at the first of them.
        CommandList().ExecuteText(ChMacroCommandSection, cmcInsertCommand, At(0, 0), std::string(b.begin(), b.end()),
                                  false);
        // The count runs on from case to case. The first record makes it 1, the two refused ones
        // leave it there, and the last makes it 2.
        EXPECT_EQ(ChMacrosList().ChMacro(0)->CommandList->Count(), static_cast<int32_t>(c.Rows));
    }
    // The two accepted texts share their first 26 bytes, so these values hold for either record.
    // The four bytes 00 00 00 3f, least significant first, are the float 0.5.
    const tChMacroCommandRec& got = *ChMacrosList().ChMacro(0)->CommandList->Items(0);
    EXPECT_EQ(got.Size(), 26);
    EXPECT_EQ(got.Index(), 7);
    EXPECT_EQ(got.ControlID().Channel, 3);
    EXPECT_FLOAT_EQ(got.FloatValue(), 0.5f);
    // The refusal names the bytes that arrived for a record cut short, 24 and not the 26 it
    // states. The other one names the 4 bytes it both states and has.
    EXPECT_EQ(log.LinesEndingWith("refused: a command record of 24 bytes").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("refused: a command record of 4 bytes").size(), 1u);
}

TEST_F(ChMacroCommands, MacrosAreMadeDuplicatedAndDeletedWithTheirChannelsAndTheEditorFollows) {
    tChMacrosList& list = ChMacrosList();
    tChannel& in2 = Ch(ctInputs, 2);
    // A slot command names the macro by its index and packs the place into the value: the
    // channel's ID in the upper 16 bits and the slot, here 3, in the lower.
    Run(cmcAssignSlot, 1, in2.DataRec.ID * 65536 + 3);
    ASSERT_EQ(in2.DataRec.ButtonMacros[3].Item, list.ChMacro(1));
    list.ChMacro(1)->Name = "Vox";

    // Closed, a duplicate names a position of the channel macro list.
    Run(cmcDuplicateMacro, 1, 0);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.ChMacro(3)->Name.str(), "Vox");
    // A copy gets its entry in the channel index at once, although no slot holds it yet; later
    // slot commands then find a list to add to.
    EXPECT_TRUE(ChMacroData().ChMacroChannelsIndex->contains(list.ChMacro(3)));
    Run(cmcDuplicateMacro, 9, 0);
    EXPECT_EQ(list.Count(), 4);

    // Open, one of the editor's display list; the editor reloads for another sender only.
    tEditorDouble editor;
    editor.Open = true;
    // From here a position in a duplicate or delete command counts in this list. Position 1 holds
    // the macro named "Vox", which is how the copy is recognised below.
    editor.Display = {list.ChMacro(2), list.ChMacro(1)};
    Run(cmcDuplicateMacro, 1, 0);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.ChMacro(4)->Name.str(), "Vox");
    EXPECT_EQ(editor.Calls, (std::vector<std::string>{"added", "values"}));
    editor.Calls.clear();
    // The fifth argument is true here, unlike in Run(). The new macro still reaches the editor as
    // "added", but the "values" that followed the duplicate is not asked for.
    ChMacroListCommand(cmcNewMacro, list.Count(), 0, false, true);
    EXPECT_EQ(editor.Calls, (std::vector<std::string>{"added"}));
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(editor.Display.back(), list.ChMacro(5));

    // A delete clears the slots that held it and forgets its channels.
    editor.Calls.clear();
    // The pointer is kept for comparing addresses only; after the delete it must not be
    // dereferenced.
    const tChMacroRec* gone = list.ChMacro(1);
    Run(cmcDeleteMacro, 1, 0);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(in2.DataRec.ButtonMacros[3].Item, nullptr);
    EXPECT_FALSE(ChMacroData().ChMacroChannelsIndex->contains(gone));
    EXPECT_EQ(std::count(editor.Display.begin(), editor.Display.end(), gone), 0);
    // "removing" has to come first, while the record still exists, because the editor holds
    // pointers to the macros. The other two follow once the macro is gone.
    EXPECT_EQ(editor.Calls, (std::vector<std::string>{"removing", "deleted", "buttons"}));
    // Five macros take positions 0 to 4 and the display list is down to three, so 5 lies outside
    // either list.
    Run(cmcDeleteMacro, 5, 0);
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(ChMacroCommands, SlotsKeepTheMacrosChannelListAndBadSlotsAreRefused) {
    testsupport::tLinkCallsDouble link;
    std::vector<std::string> passed;
    link.RecordPassedOn(passed);
    tChannel& in4 = Ch(ctInputs, 4);
    const int32_t id = in4.DataRec.ID;
    Run(cmcAssignSlot, 0, id * 65536 + 3);
    EXPECT_EQ(ChannelsOf(0), (std::vector<uint16_t>{static_cast<uint16_t>(id)}));
    // The same macro on slot 1 too: listed once; one of the two taken off: still listed.
    Run(cmcAssignSlot, 0, id * 65536 + 1);
    EXPECT_EQ(ChannelsOf(0), (std::vector<uint16_t>{static_cast<uint16_t>(id)}));
    Run(cmcUnassignSlot, 0, id * 65536 + 3);
    EXPECT_EQ(in4.DataRec.ButtonMacros[3].Item, nullptr);
    EXPECT_EQ(ChannelsOf(0), (std::vector<uint16_t>{static_cast<uint16_t>(id)}));
    Run(cmcUnassignSlot, 0, id * 65536 + 1);
    EXPECT_TRUE(ChannelsOf(0).empty());

    // Slot 4 is past the channel's four: refused, not passed on. An unknown channel changes
    // nothing but is passed on.
    passed.clear();
    // Called directly with true, since Run() never passes a command on and would leave the vector
    // empty whether the slot was refused or not.
    ChMacroSlotCommand(cmcAssignSlot, 0, id * 65536 + 4, true);
    EXPECT_TRUE(passed.empty());
    // 0x7F00 in the upper half still fits a signed 32-bit value: 0x7F00 * 65536 + 1 is 2130706433.
    // The message noted is section/sub-ID, then index and value.
    ChMacroSlotCommand(cmcAssignSlot, 0, 0x7F00 * 65536 + 1, true);
    EXPECT_EQ(passed, (std::vector<std::string>{"513/214 0 " + std::to_string(0x7F00 * 65536 + 1)}));
}

TEST_F(ChMacroCommands, NamesAreCutColoursSetAndTheEditorCommandsSteerTheEditor) {
    testsupport::tLinkCallsDouble link;
    std::vector<std::string> passed;
    link.RecordPassedOn(passed);
    std::vector<std::string> mirrored;
    // Mirrored commands leave by a different callback from those passed on, so they are kept apart
    // and checked at the end as one sequence.
    link.OnNetBroadcastMirrorCommand = [&](uint16_t S, uint16_t Sub, int32_t, bool, int32_t Value) {
        mirrored.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(Value));
    };
    const std::string forty(40, 'n');
    CommandList().ExecuteText(ChMacroCommandSection, cmcRenameMacro, 2, forty, true);
    EXPECT_EQ(ChMacrosList().ChMacro(2)->Name.str(), std::string(31, 'n'));
    // The name goes out after the cut, 31 letters and not the 40 received, so the other console is
    // sent the very name stored here.
    EXPECT_EQ(passed, (std::vector<std::string>{"513/216 2 \"" + std::string(31, 'n') + "\""}));
    CommandList().Execute(ChMacroCommandSection, cmcMacroColour, 2, 0x00FF00, false);
    EXPECT_EQ(ChMacrosList().ChMacro(2)->LEDColour, 0x00FF00u);

    tEditorDouble editor;
    // The cases are one story, each starting from the state the last one left. Screen 2 is stored
    // while the editor is closed, so the -1 after it opens on 2. Value 2 raises an editor that is
    // open but covered and closes one on top; value 1 opens the closed editor again. A screen
    // command reaches the open editor at once as "place 3", and the final -1 finds it open and
    // closes it.
    const struct {
        uint16_t SubID;
        int32_t Value;
        bool OnTop;
        std::vector<std::string> Calls;
    } cases[] = {
        {cmcEditorScreen, 2, false, {}},
        {cmcEditor, -1, false, {"open 2"}},
        {cmcEditor, 2, false, {"front"}},
        {cmcEditor, 2, true, {"close"}},
        {cmcEditor, 1, false, {"open 2"}},
        {cmcEditorScreen, 3, false, {"place 3"}},
        {cmcSetChannel, 0x0105, false, {"channel 261"}},
        {cmcEditor, -1, false, {"close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.SubID) + " " + std::to_string(c.Value));
        editor.Calls.clear();
        editor.OnTop = c.OnTop;
        CommandList().Execute(ChMacroCommandSection, c.SubID, 0, c.Value, true);
        EXPECT_EQ(editor.Calls, c.Calls);
    }
    EXPECT_EQ(ChMacroCommandsGlobals().ChMacroEditorScreen, 3);
    EXPECT_EQ(ChMacroCommandsGlobals().ChMacroEditorChannelID, 0x0105);
    // A -1 is mirrored as the state it led to, 1 after the opening and 0 after the closing, so the
    // receiver need not share this editor's earlier state. Value 2 goes out unchanged. Eight cases
    // give seven entries because the channel command is not sent this way.
    EXPECT_EQ(mirrored, (std::vector<std::string>{"513/1 2", "513/0 1", "513/0 2", "513/0 2", "513/0 1", "513/1 3",
                                                  "513/0 0"}));
    // A session's end closes the open editor.
    editor.Calls.clear();
    // The last case left the editor closed, so it is marked open by hand, without a command that
    // would add to the calls.
    editor.Open = true;
    SessionFormCalls().CloseConsoleForms(true);
    EXPECT_EQ(editor.Calls, (std::vector<std::string>{"close"}));
    // The selection sets the editor's channel, not passed on.
    passed.clear();
    // The vector was cleared just before because it still held the rename; now an entry could only
    // come from this call.
    MacroCalls().SetChannelMacroChannel(0x0107);
    EXPECT_EQ(ChMacroCommandsGlobals().ChMacroEditorChannelID, 0x0107);
    EXPECT_TRUE(passed.empty());
}

TEST_F(ChMacroCommands, TheTriggerRecallsOnTheEditorsChannel) {
    tEditorDouble editor;
    editor.Open = true;
    tChannel& in5 = Ch(ctInputs, 5);
    editor.Channel = &in5;
    // The control ID below gets no channel number, so the command aims at whichever channel the
    // macro is fired on. That has to be input 5, which the editor double reports.
    tChMacroCommandRec mute = Command(0);
    tControlID id;
    id.ChannelType = ctInputs;
    id.Module = 12;
    id.Parameter = 34;
    mute.SetControlID(id);
    mute.SetDataType(1);
    mute.SetFloatValue(1.0f);
    ChMacroCommandListCommand(cmcInsertCommand, At(0, 0), &mute, false);
    tController& m = *in5.FindController(12, 0, 34);
    // The mute starts at 0, so the 1 found afterwards can only come from the recall.
    m.SetFromSnapshot(true, 0.0f);
    ChMacroCommandListCommand(cmcRecallMacro, At(0, 0), nullptr, false, true);
    EXPECT_EQ(m.NextValue, 1.0f);
}

TEST_F(ChMacroCommands, ASecondConsolesCommandsApplyAndBadPositionsAreNotPassedOn) {
    for (int32_t i : {1, 2}) {
        const tChMacroCommandRec c = Command(i);
        ChMacroCommandListCommand(cmcInsertCommand, At(0, i - 1), &c, false);
    }
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // Each console has a network state of its own, and On() runs the function with that state
    // current. Both are set to mirror before the first message is sent.
    for (tNetState* s : {&net.A, &net.B})
        net.On(*s, [] {
            NetState().NetMirrored = true;
            NetState().MirroringMode = 2;
        });
    // B edits row 1 of macro 0 with a record: A takes it.
    const tChMacroCommandRec edited = Command(5);
    // B sends the message without running the command itself, so the row changes only when the
    // message is received and applied.
    net.On(net.B, [&] {
        LinkCalls().NetBroadcastCommandData(ChMacroCommandSection, cmcEditCommand, At(0, 1),
                                            std::span<const uint8_t>(edited.Bytes(), edited.Size()));
    });
    // Messages arrive some time after they are sent, so the test polls for the result instead of
    // checking at once.
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return Rows(0) == std::vector<int32_t>{1, 5}; }));
    // A row past the list: A refuses it.
    net.On(net.B, [&] {
        // With two rows, row 2 is the first one outside. The valid removal sent last serves as the
        // end mark: once {1, 5} has become {5}, the two bad commands before it have had their turn
        // and changed nothing.
        LinkCalls().NetBroadcastCommandData(ChMacroCommandSection, cmcEditCommand, At(0, 2),
                                            std::span<const uint8_t>(edited.Bytes(), edited.Size()));
        LinkCalls().NetBroadcastCommand(ChMacroCommandSection, cmcRemoveCommand, At(0, 9), 0);
        LinkCalls().NetBroadcastCommand(ChMacroCommandSection, cmcRemoveCommand, At(0, 0), 0);
    });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return Rows(0) == std::vector<int32_t>{5}; }));
    // Refused here, nothing goes to the other console; a good one does.
    net.ReceivedB.clear();
    net.On(net.A, [] { ChMacroCommandListCommand(cmcRemoveCommand, At(0, 4), nullptr, true); });
    // Silence can only be shown by waiting: the condition has to stay false for the whole limit of
    // 200.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }, 200));
    // The counter-test: this command does arrive, so the silence before it was the refusal and not
    // a dead connection.
    net.On(net.A, [] { ChMacroListCommand(cmcNewMacro, ChMacrosList().Count(), 0, true); });
    EXPECT_TRUE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }));
}

} // namespace

} // namespace zx::test_ChMacroCommandsTest
