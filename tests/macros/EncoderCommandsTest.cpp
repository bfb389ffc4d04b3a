// The encoder commands (section 512): what each does to the encoder list, an encoder's commands
// and its assignments, what the editor is asked, what is refused and what is passed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"
#include "macros/EncoderFormCalls.h"
#include "macros/MacroSurfaceCalls.h"
#include "tests/TestHex.h"
#include "tests/macros/MacroTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_EncoderCommandsTest {

namespace {

// Checks the encoder commands by running them on the default encoder list and comparing what
// changed with what was reported. Two doubles, one for the encoder editor and one for the
// surfaces, write each notification as a short string, and the link double does the same for
// commands passed on to other consoles. The fixture registers the commands, renews the list and
// hooks up the link before a test body runs. Tests then either run a command as a local action or
// feed it in as received, and compare the recorded strings in order.
struct tEditorDouble : tEncoderFormCalls {
    tUpwardOverride<tEncoderFormCalls> Registered{this};
    bool Open = false, OnTop = false;
    std::vector<std::string> Calls;
    bool EncoderEditorOpen() override { return Open; }
    bool EncoderEditorOnTop() override { return OnTop; }
    void OpenEncoderEditor(int32_t Index) override { Calls.push_back("open " + std::to_string(Index)); }
    void CloseEncoderEditor() override { Calls.push_back("close"); }
    void BringEncoderEditorToFront() override { Calls.push_back("front"); }
    void EncoderValuesChanged() override { Calls.push_back("values"); }
    void EncoderDeleted() override { Calls.push_back("deleted"); }
    void EncoderRenamed() override { Calls.push_back("renamed"); }
    void EncoderAssignmentChanged() override { Calls.push_back("assignment"); }
    void EncoderChannelChanged(tChannel* C) override {
        Calls.push_back("channel " + std::to_string(C ? C->DataRec.ID : 0));
    }
};

// With two surfaces reported, one refresh of a rotary that every surface shows appears here twice,
// as surface 1 and surface 2. Ring and label calls share one vector, so their order relative to
// each other can be checked too.
struct tRings : tMacroSurfaceCalls {
    tUpwardOverride<tMacroSurfaceCalls> Registered{this};
    std::vector<std::string> Calls;
    int32_t EncoderSurfaceCount() override { return 2; }
    void SetEncoderRingColour(int32_t S, int32_t R, TColor C) override {
        Calls.push_back("ring " + std::to_string(S) + "/" + std::to_string(R) + " " + std::to_string(C));
    }
    void SetEncoderLabel(int32_t S, int32_t R, const std::string& Name) override {
        Calls.push_back("label " + std::to_string(S) + "/" + std::to_string(R) + " " + Name);
    }
};

// A command record of Size bytes: group 1, controller bytes 1..5, the rest zero.
tEncoderCommandRec Command(uint16_t Size, uint8_t Parameter) {
    // Only the low byte of the size is written, and FromReceived refuses a record below 15 bytes,
    // so Size must lie in 15..255. Outside that range the dereference below could meet a null
    // result.
    std::vector<uint8_t> b(Size, 0);
    b[0] = static_cast<uint8_t>(Size);
    b[2] = 1;
    b[4] = Parameter;
    auto r = tEncoderCommandRec::FromReceived(b);
    return *r;
}

// Holds the doubles that stand for the editor, the surfaces and the link, so a test can set the
// editor's state and read back what each was told.
class EncoderCommands : public macrotest::MacroFixture {
protected:
    void SetUp() override {
        MacroFixture::SetUp();
        RegisterEncoderCommands();
        // Renewed for each test, because the list is global and changes made by one test would
        // otherwise show in the next.
        ReplaceEncodersList(nullptr);   // Aux 1..4 on every surface's rotaries 0..3
        Links.RecordPassedOn(Sent);
        // Set after RecordPassedOn so that this format is the one in force. Data commands end in
        // their bytes in brackets, which tells them apart from plain commands that end in a value:
        // "512/203 65537 [10 00 ...]" against "512/204 65536 0".
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 std::span<const uint8_t> Data) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " [" +
                           ToHex(std::vector<uint8_t>(Data.begin(), Data.end())) + "]");
        };
        // The word "mirror" in front keeps these apart from ordinary broadcasts in the same
        // vector. The flag argument is not recorded.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            Sent.push_back("mirror " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                           std::to_string(Index) + " " + std::to_string(Value));
        };
    }
    // The final true marks the command as one to pass on, so what it sends ends up in Sent.
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(EncoderCommandSection, SubID, Index, Value, true);
    }
    // Received as a peer sends it: the record's bytes as the command's data.
    static void Receive(uint16_t SubID, int32_t Index, const std::string& HexBytes) {
        // The string is built from the iterators, not from a C string, so zero bytes inside the
        // record are kept. The final false marks the command as received, and it is then not sent
        // out again.
        const std::vector<uint8_t> b = Hex(HexBytes);
        CommandList().ExecuteText(EncoderCommandSection, SubID, Index, std::string(b.begin(), b.end()), false);
    }
    static tEncoderCommandList& Commands(int32_t Encoder) { return *EncodersList().Encoder(Encoder)->CommandList; }
    // Empties the record while returning it, so each comparison covers just the commands since the
    // previous call.
    std::vector<std::string> TakeSent() { return std::exchange(Sent, {}); }

    testsupport::tLinkCallsDouble Links;
    tEditorDouble Editor;
    tRings Rings;
    std::vector<std::string> Sent;
};

// Pins the registration data of each command, since menus and macros depend on these fields. Only
// sub-ID 0 is visible to macros; the rename is the one row with data type 4, and it is run with
// text.
TEST_F(EncoderCommands, TheCommandsAreRegisteredAsOffered) {
    const struct {
        uint16_t SubID;
        const char* Description;
        bool Hidden;
        uint16_t Group;
        uint8_t DataType;
        int32_t Max;
    } rows[] = {
        {0, "Torniks panel", false, 512, 0, 1},          {201, "Insert Encoder command", true, 512, 0, 0},
        {203, "Edit Encoder command", true, 512, 0, 0},  {204, "Remove Encoder command", true, 512, 0, 0},
        {210, "New Encoder", true, 512, 0, 0},           {211, "Duplicate Encoder", true, 512, 0, 0},
        {212, "Delete Encoder", true, 512, 0, 0},        {213, "Assign Default Encoder", true, 512, 0, 0},
        {214, "Assign Channel Encoder", true, 512, 0, 0}, {216, "Assign Infinity Encoder", true, 512, 0, 0},
        {215, "Rename Encoder", true, 0, 4, 0},          {217, "Encoder Colour", true, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.SubID);
        const tCommandRec* c = CommandList().Find(EncoderCommandSection, r.SubID);
        // Stops the test here when a command is missing, because the lines below read through the
        // pointer.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroHidden, r.Hidden);
        EXPECT_EQ(c->MacroGroup, r.Group);
        EXPECT_EQ(c->DataType, r.DataType);
        EXPECT_EQ(c->MaxValue, r.Max);
    }
}

// Works on Aux 2, which starts with one command. The packed index is encoder x 65536 + position,
// so encoder 1, position 1 is 65537 in the expected strings.
TEST_F(EncoderCommands, CommandRowsAreInsertedReplacedAndRemovedAndPassedOnWithTheirBytes) {
    Editor.Open = true;
    tEncoderCommandList& list = Commands(1);
    ASSERT_EQ(list.Count(), 1);
    // Without a record: a zero command of 16 bytes behind the first.
    Run(ecInsertCommand, EncoderCommandIndex(1, 1), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(list.Items(1)->Bytes(), list.Items(1)->Bytes() + list.Items(1)->Size())),
              "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // The same size: put over the stored one in place.
    const tEncoderCommandRec same = Command(16, 7);
    // The address is kept because equal contents alone would not show whether the record was
    // overwritten or exchanged. An edit of the same size must leave the pointer valid.
    const tEncoderCommandRec* before = list.Items(1);
    // The last two arguments are "pass on" and "made by the editor". With the second one set the
    // editor is not told to reload, so the two edits add nothing to Editor.Calls.
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(1, 1), &same, true, true);
    EXPECT_EQ(list.Items(1), before);
    EXPECT_EQ(list.Items(1)->ControlID().Parameter, 7);
    // Another size: a new record at the same place.
    const tEncoderCommandRec longer = Command(18, 9);
    EncoderCommandListCommand(ecEditCommand, EncoderCommandIndex(1, 1), &longer, true, true);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->Size(), 18);
    EXPECT_EQ(list.Items(1)->ControlID().Parameter, 9);
    // Removing position 0 moves the 18-byte record down to it. It is also the only step here that
    // changes the first command, and so the only one that resends the ring colour.
    Run(ecRemoveCommand, EncoderCommandIndex(1, 0), 0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Size(), 18);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{
                              "512/201 65537 0",
                              "512/203 65537 [10 00 01 00 07 00 00 00 00 00 00 00 00 00 00 00]",
                              "512/203 65537 [12 00 01 00 09 00 00 00 00 00 00 00 00 00 00 00 00 00]",
                              "512/204 65536 0",
                          }));
    // The editor reloads after the changes it did not make itself.
    EXPECT_EQ(Editor.Calls, (std::vector<std::string>{"values", "values"}));
    // A change of the first command gives the rotaries of the encoder its ring again (Aux 2 sits
    // on rotary 1 of surfaces 1 and 2).
    EXPECT_EQ(Rings.Calls, (std::vector<std::string>{"ring 1/1 16715595", "ring 2/1 16715595"}));
}

// Aux 1 has a single command, so position 1 is free for an insert but is past the end for an edit
// or a removal. Valid encoders are 0..3, which makes 4 the first refused one.
TEST_F(EncoderCommands, PositionsOutsideTheListsAreRefusedAndNotPassedOn) {
    const tEncoderCommandRec rec = Command(16, 3);
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        bool WithRecord;
    } cases[] = {
        {"edit past the commands", ecEditCommand, EncoderCommandIndex(0, 1), true},
        {"remove past the commands", ecRemoveCommand, EncoderCommandIndex(0, 1), false},
        {"insert on no encoder", ecInsertCommand, EncoderCommandIndex(4, 0), true},
        {"edit on no encoder", ecEditCommand, EncoderCommandIndex(9, 0), true},
        {"negative index", ecRemoveCommand, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Passing on is requested in each case, so the empty Sent at the end shows that the
        // refusal also stops the broadcast.
        EncoderCommandListCommand(c.SubID, c.Index, c.WithRecord ? &rec : nullptr, true);
        EXPECT_EQ(Commands(0).Count(), 1);
        // Parameter 1 belongs to the default command; a 3 here would mean that the test record had
        // been put over it.
        EXPECT_EQ(Commands(0).Items(0)->ControlID().Parameter, 1);
    }
    for (const uint16_t subID : {ecDuplicateEncoder, ecDeleteEncoder, ecEncoderColour}) {
        SCOPED_TRACE(subID);
        Run(subID, 4, 5);
        Run(subID, -1, 5);
        EXPECT_EQ(EncodersList().Count(), 4);
    }
    RenameEncoderCommand(4, "x", true);
    EXPECT_TRUE(Sent.empty());
}

// The first two bytes state the record's size, low byte first. It has to cover the 15 fixed bytes
// and must not exceed what arrived: 0e is 14 and too short, while 12 is 18 with only 16 bytes
// present.
TEST_F(EncoderCommands, ReceivedRecordsAreTakenWithinTheirStatedSize) {
    const struct {
        const char* Name;
        std::string Bytes;
        bool Taken;
    } cases[] = {
        {"one byte", "10", false},
        {"size below the fixed fields", "0e 00 01 00 05 00 00 00 00 00 00 00 00 00", false},
        {"size past the bytes", "12 00 01 00 05 00 00 00 00 00 00 00 00 00 00 00", false},
        {"the fixed fields only", "0f 00 01 00 05 00 00 00 00 00 00 00 00 00 00", true},
        {"a full record with bytes behind", "10 00 01 00 05 00 00 00 00 00 00 00 00 00 00 00 ff ff", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh list per case keeps the starting count at 1, so the expected 2 or 1 does not
        // depend on earlier cases.
        ReplaceEncodersList(nullptr);
        Receive(ecInsertCommand, EncoderCommandIndex(2, 0), c.Bytes);
        // Fetched after the list was replaced, as a reference from the previous round would belong
        // to the old list.
        tEncoderCommandList& list = Commands(2);
        ASSERT_EQ(list.Count(), c.Taken ? 2 : 1);
        if (!c.Taken) continue;
        EXPECT_EQ(list.Items(0)->ControlID().Parameter, 5);
        // The stated size decides, not the number of bytes received: the last case brings 18
        // bytes, but the stored record has 16.
        EXPECT_EQ(list.Items(0)->Size(), Hex(c.Bytes)[0]);
    }
    // Received, they are not passed on again.
    EXPECT_TRUE(Sent.empty());
}

TEST_F(EncoderCommands, NewDuplicateDeleteAndColourChangeTheListAndTellTheEditor) {
    Editor.Open = true;
    tEncodersList& list = EncodersList();
    // The index is the position for the new encoder, here 4, the end of the list. The name comes
    // from the new ID, the highest one plus one, which gives 5.
    Run(ecNewEncoder, list.Count(), 0);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Encoder(4)->Name.str(), "encoder 5");
    // The copy goes to the end, not next to its source, and keeps the source's name.
    Run(ecDuplicateEncoder, 1, 0);
    ASSERT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Encoder(5)->Name.str(), "Aux 2");
    // Colour: stored, no ring sent until the next refresh.
    Run(ecEncoderColour, 5, 255);
    EXPECT_EQ(list.Encoder(5)->LEDColour, 255u);
    EXPECT_TRUE(Rings.Calls.empty());
    // A delete: the encoder leaves its rotaries, which every surface shows again.
    const pEncoderRec gone = list.Encoder(0);
    Run(ecDeleteEncoder, 0, 0);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.IndexOf(gone), -1);
    EXPECT_EQ(list.DefaultAssignment[1][0], nullptr);
    ASSERT_EQ(Rings.Calls.size(), 16u);   // 2 surfaces x 4 rotaries x ring and label
    // Colour 0 is what an emptied rotary gets.
    EXPECT_EQ(Rings.Calls[0], "ring 1/0 0");
    // New, duplicate and colour each cause one "values"; the delete causes "deleted" first and
    // then "values".
    EXPECT_EQ(Editor.Calls, (std::vector<std::string>{"values", "values", "values", "deleted", "values"}));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"512/210 4 0", "512/211 1 0", "512/217 5 255", "512/212 0 0"}));
    // From the editor: it shows its own change.
    Editor.Calls.clear();
    EncoderListCommand(ecNewEncoder, list.Count(), 0, true, true);
    EXPECT_TRUE(Editor.Calls.empty());
}

// The rows run in order on one list, so each expectation builds on the state the row before left
// behind.
TEST_F(EncoderCommands, DefaultAssignmentsToggleAndSurfaceThreeAlsoAssignsSurfaceZero) {
    tEncodersList& list = EncodersList();
    const pEncoderRec aux1 = list.Encoder(0), aux3 = list.Encoder(2);
    const struct {
        const char* Name;
        int32_t Index, Surface, Rotary;
        pEncoderRec Surface1, Surface0;   // rotary 1 afterwards
        const char* Sent;
    } cases[] = {
        // Aux 2 is on rotary 1 everywhere: assigning Aux 3 on surface 1 leaves surface 0.
        {"assign", 2, 1, 1, aux3, list.Encoder(1), "512/213 2 257"},
        {"again removes", 2, 1, 1, nullptr, list.Encoder(1), "512/213 -1 257"},
        {"a third time assigns", 2, 1, 1, aux3, list.Encoder(1), "512/213 2 257"},
        {"surface 3 also sets surface 0", 0, 3, 1, aux3, aux1, "512/213 0 769"},
        {"surface 0 alone", 2, 0, 1, aux3, aux3, "512/213 2 1"},
        // Out of range: nothing changes, the command still goes on as it came.
        {"rotary 4", 0, 1, 4, aux3, aux3, "512/213 0 260"},
        {"surface 4", 0, 4, 1, aux3, aux3, "512/213 0 1025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The value packs the surface in the high byte and the rotary in the low byte: surface 3,
        // rotary 1 is 3 x 256 + 1 = 769. When the toggle removes an assignment, the command is
        // passed on with -1 in place of the encoder, so it names the outcome.
        Run(ecAssignDefault, c.Index, c.Surface * 256 + c.Rotary);
        EXPECT_EQ(list.DefaultAssignment[1][1], c.Surface1);
        EXPECT_EQ(list.DefaultAssignment[0][1], c.Surface0);
        EXPECT_EQ(TakeSent(), std::vector<std::string>{c.Sent});
    }
    // The row for surface 0 alone put Aux 3 there, and surface 3 still holds Aux 1: the coupling
    // works from 3 to 0 but not back.
    EXPECT_EQ(list.DefaultAssignment[3][1], aux1);
    // The infinity rotary toggles the same way.
    Editor.Open = true;
    Run(ecAssignInfinity, 3, 0);
    EXPECT_EQ(list.InfinityAssignment, list.Encoder(3));
    Run(ecAssignInfinity, 3, 0);
    EXPECT_EQ(list.InfinityAssignment, nullptr);
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"512/216 3 0", "512/216 -1 0"}));
    EXPECT_EQ(Editor.Calls, (std::vector<std::string>{"assignment", "assignment"}));
}

TEST_F(EncoderCommands, ChannelAssignmentsRenamesAndThePanel) {
    tConsole& console = Create(1, treetest::SmallRec());
    tChannel* input = console.FindChannel(ctInputs, 2);
    ASSERT_NE(input, nullptr);
    const int32_t id = input->DataRec.ID;
    Editor.Open = true;
    std::vector<int32_t> shown;
    // The handler writes to shown by reference, so the subscription is declared after it and ends
    // before it.
    const tSubscription sections = SurfaceEncodersChanged().Subscribe([&](int32_t S) { shown.push_back(S); });
    // The value holds the channel ID in the upper 16 bits and the slot in EncoderMacros in the
    // lower ones, here slot 2. Index -1 further down empties the slot.
    Run(ecAssignChannel, 1, id * 65536 + 2);
    EXPECT_EQ(input->DataRec.EncoderMacros[2].Item, EncodersList().Encoder(1));
    // Every channel section (0 and the surfaces' two) shows its encoders again.
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2}));
    Run(ecAssignChannel, -1, id * 65536 + 2);
    EXPECT_EQ(input->DataRec.EncoderMacros[2].Item, nullptr);
    // A channel ID without a channel: nothing done, nothing sent.
    Run(ecAssignChannel, 1, 0x7F7F * 65536);
    EXPECT_EQ(Editor.Calls, (std::vector<std::string>{"channel " + std::to_string(id), "channel " + std::to_string(id)}));
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"512/214 1 " + std::to_string(id * 65536 + 2),
                                                     "512/214 -1 " + std::to_string(id * 65536 + 2)}));
    // A rename is cut to 31 characters and shown on the rotaries (Aux 1's on rotary 0).
    Editor.Calls.clear();
    CommandList().ExecuteText(EncoderCommandSection, ecRenameEncoder, 0, std::string(40, 'n'), true);
    EXPECT_EQ(EncodersList().Encoder(0)->Name.str(), std::string(31, 'n'));
    ASSERT_GE(Rings.Calls.size(), 2u);
    // Entry 0 is the ring of the same rotary; its label follows.
    EXPECT_EQ(Rings.Calls[1], "label 1/0 " + std::string(31, 'n'));
    EXPECT_EQ(Editor.Calls, std::vector<std::string>{"renamed"});
    // Drops the rename's broadcast so that the last comparison sees only the panel commands.
    TakeSent();
    // The panel: -1 opens a closed editor and closes an open one; 2 closes the front one and
    // raises one behind.
    Editor.Calls.clear();
    // The double records open and close requests without changing its own state, so Open and OnTop
    // are set by hand between the steps.
    Editor.Open = false;
    Run(ecEncoderPanel, 3, -1);
    Editor.Open = true;
    Run(ecEncoderPanel, 3, -1);
    Run(ecEncoderPanel, 3, 2);
    Editor.OnTop = true;
    Run(ecEncoderPanel, 3, 2);
    EXPECT_EQ(Editor.Calls, (std::vector<std::string>{"open 3", "close", "front", "close"}));
    // The toggle value -1 is mirrored as its result, 1 for opened and 0 for closed, while 2 goes
    // out unchanged in both cases.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"mirror 512/0 3 1", "mirror 512/0 3 0", "mirror 512/0 3 2",
                                                     "mirror 512/0 3 2"}));
}

} // namespace

} // namespace zx::test_EncoderCommandsTest
