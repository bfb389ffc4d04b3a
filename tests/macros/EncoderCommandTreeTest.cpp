// The encoder editor's command tree over a console of real processing modules: what it lists
// and under which headers, folding and filtering, the element a stored command matches, and a
// pick that writes the element into an encoder's command through the encoder commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/ModuleLibrary.h"
#include "macros/EncoderCommands.h"
#include "macros/EncoderData.h"
#include "macros/forms/EncoderCommandTree.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_EncoderCommandTreeTest {

namespace {

// Tests the tree of commands offered to encoders by building it over a model console and comparing
// its rows with expected names, addresses and fold states. SetUp registers the commands and the
// message recorder, and then each test calls Build, since the tree takes its rows from the console
// that exists at that moment. Top and Child find rows by name, Visible gives the displayed list,
// and CommandFor makes stored commands to look up. The tests that pick an element go on to the
// encoders list, and one of them also checks the messages gathered in Sent.
class EncoderCommandTree : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        RegisterEncoderCommands();
        // The callback does nothing because the tests read these items' IDs and names and never
        // run them.
        auto none = [](tCommandList*, uint16_t, int32_t, int32_t, bool) {};
        // Each entry is command ID, sub ID and description. The tree uses the description as the
        // row name, so tests find a row by the text given here, and its control ID holds the two
        // numbers again.
        for (const auto& [id, sub, name] : {std::tuple{600, 1, "Screen brightness"}, std::tuple{600, 6, "LCD brightness"},
                                            std::tuple{600, 144, "LED brightness"}, std::tuple{1550, 2, "Osc level"}})
            CommandList().CreateItem(static_cast<uint16_t>(id), static_cast<uint16_t>(sub), name, 0, none, 0, 15);
        Links.RecordPassedOn(Sent);
        // Data messages are noted without their bytes, so an expected entry shows which sub ID and
        // index were sent and in what order, but not the content.
        Links.OnNetBroadcastCommandData = [this](uint16_t, uint16_t SubID, int32_t Index, std::span<const uint8_t>) {
            Sent.push_back("512/" + std::to_string(SubID) + " " + std::to_string(Index) + " data");
        };
    }
    // The order matters: the layout flag is set before the console and tree are built, so both see
    // the same layout, and the tree comes last because its rows use the console's channel titles.
    // A test that builds twice frees the first console in between.
    void Build(bool Theatre = false) {
        ConsoleMapGlobals().TheatreFlag = Theatre;
        BuildModelConsole(21, false);
        ReplaceEncodersList(nullptr);
        Tree.BuildCommandTree();
    }
    // Every node depth first, as "level name".
    std::vector<std::string> Rows(const std::function<bool(const tCommandElement&)>& Take) const {
        std::vector<std::string> out;
        auto walk = [&](auto& self, const tCommandElement& e) -> void {
            if (Take(e)) out.push_back(std::to_string(e.NestedLevel) + " " + e.Name);
            if (e.isHeader)
                for (const tCommandElement* c : static_cast<const tCommandHeader&>(e).Elements) self(self, *c);
        };
        for (const tCommandHeader* h : Tree.AvailableCommands) walk(walk, *h);
        return out;
    }
    // Returns names in display order, so position n here is row n for ToggleRow and the row that
    // OpenAt returns. It is a copy and has to be fetched again after each fold, unfold or filter.
    std::vector<std::string> Visible() const {
        std::vector<std::string> out;
        for (const tCommandElement* e : Tree.VisibleCommands) out.push_back(e->Name);
        return out;
    }
    // Gives null for a header that isn't there. Child accepts that null, but a test that goes
    // straight to Elements needs the header to exist.
    const tCommandHeader* Top(const std::string& Name) const {
        for (const tCommandHeader* h : Tree.AvailableCommands)
            if (h->Name == Name) return h;
        return nullptr;
    }

    tEncoderCommandTree Tree;
    testsupport::tLinkCallsDouble Links;
    // Messages in the order they were sent, as "command/sub index value".
    std::vector<std::string> Sent;
};

// Looks through direct children only and returns null for a null header, a control row or an
// unknown name, so calls can be nested without checks between them. The isHeader test has to come
// before the cast, because a control row has no Elements.
const tCommandElement* Child(const tCommandElement* Header, const std::string& Name) {
    if (!Header || !Header->isHeader) return nullptr;
    for (const tCommandElement* c : static_cast<const tCommandHeader*>(Header)->Elements)
        if (c->Name == Name) return c;
    return nullptr;
}

TEST_F(EncoderCommandTree, ChannelProcessingHasTheBussTrimFirstAndTheSecondDynamicsAndInsertAsVariants) {
    Build();
    std::vector<std::string> tops, subs;
    for (const tCommandHeader* h : Tree.AvailableCommands) tops.push_back(h->Name);
    // No FX group on this console; soft channels are in its record.
    EXPECT_EQ(tops, (std::vector<std::string>{"Channel Processing", "Monitoring", "Solo", "Soft Channels",
                                              "Matrix Inputs", "Graphic EQ", "Nodal Processing", "Cargo Rack",
                                              "Brightness", "Oscillator"}));
    const tCommandHeader* processing = Top("Channel Processing");
    for (const tCommandElement* c : processing->Elements) subs.push_back(c->Name);
    // Stops the test here if there are too few rows, since begin() + 10 would otherwise run past
    // the end of the vector.
    ASSERT_GE(subs.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(subs.begin(), subs.begin() + 10),
              (std::vector<std::string>{"Buss Trim", "Input/Trim", "Delay", "Input Filters", "Insert A", "EQ",
                                        "Dynamics 1", "Dynamics 2", "Insert B", "Fader"}));
    // Rows that come in pairs share a module and differ by band: Dynamics 1 and 2 are both module
    // 5 with bands 0 and 1, and Insert A and B are module 8 in the same way.
    const struct {
        const char* Name;
        uint8_t Module, Band;
    } variants[] = {{"Dynamics 1", 5, 0}, {"Dynamics 2", 5, 1}, {"Insert A", 8, 0}, {"Insert B", 8, 1}, {"Buss Trim", 11, 0}};
    for (const auto& v : variants) {
        SCOPED_TRACE(v.Name);
        const tCommandElement* h = Child(processing, v.Name);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->isHeader);
        EXPECT_EQ(h->ControlID.Module, v.Module);
        EXPECT_EQ(h->ControlID.Band, v.Band);
        EXPECT_EQ(h->ControlID.ChannelType, 0);
    }
    // An insert's controls carry its letter, lower case first.
    EXPECT_NE(Child(Child(processing, "Insert B"), "insert B send gain"), nullptr);
    // One aux-send control per aux, named with the aux's title and addressed by its number.
    const tCommandElement* sends = Child(processing, "Aux Send");
    // The number of auxes is read from the console rather than fixed, so the loop follows the
    // model. At least two are required, so that a wrong band can't go unnoticed with a single aux.
    const int32_t auxes = Console()->FindGroup(ctAuxOutputs)->Count();
    ASSERT_GE(auxes, 2);
    for (int32_t n = 1; n <= auxes; ++n) {
        const std::string title = Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(n))->DataRec.Title.str();
        const tCommandElement* level = Child(sends, title + " send level");
        ASSERT_NE(level, nullptr) << title;
        // Aux bands count from 1 like the aux numbers, so aux 2 has band 2. Matrix sends differ:
        // matrix 1 has band 0.
        EXPECT_EQ(level->ControlID.Band, n);
        EXPECT_EQ(level->ControlID.Module, 2);
    }
    // The console commands take their descriptions and their IDs.
    const tCommandElement* led = Child(Top("Brightness"), "LED brightness");
    ASSERT_NE(led, nullptr);
    // The high part of the control ID is the command ID and the low part its sub ID, here the 600
    // and 144 registered in SetUp.
    EXPECT_EQ(led->ControlID.IDhi(), 600);
    EXPECT_EQ(led->ControlID.IDlo(), 144);
    EXPECT_EQ(led->RotaryColour, 0xFFFFFFu);
    EXPECT_EQ(Child(Top("Oscillator"), "Osc level")->RotaryColour, 10409718u);
}

TEST_F(EncoderCommandTree, MatrixSendDelaysAreListedOnlyInTheTheatreLayout) {
    // Looks up the header on every call, so after a rebuild it counts rows of the new tree and
    // holds no pointer into the old one.
    auto delays = [this] {
        int n = 0;
        for (const tCommandElement* e : Top("Matrix Inputs")->Elements)
            if (e->ControlID.Parameter == 7 || e->ControlID.Parameter == 8) ++n;
        return n;
    };
    // The send delay is offered to encoders here, so that the layout rule shows.
    tControllerLibrary* delay = nullptr;
    // The controller array may have null entries, hence the check before ControllerID is read.
    for (tControllerLibrary* c : ModuleTypeDefinition(6, 0)->Controllers)
        if (c && c->ControllerID == 8) delay = c;
    ASSERT_NE(delay, nullptr);
    ASSERT_NE(delay->ResponseSeed, nullptr);
    // The controller belongs to the module library, which outlives this test's changes to it.
    // Restoring the flag in a destructor also covers a failed ASSERT, which returns from the test
    // early.
    struct tRestore {
        tControllerLibrary* C;
        uint8_t Flag;
        ~tRestore() { C->MacroFlag = Flag; }
    } restore{delay, delay->MacroFlag};
    // Set before the first Build, so that both trees are built with the control on offer and the
    // layout is the only difference between them.
    delay->MacroFlag = 1;
    Build(false);
    // Kept as a number because the second Build replaces the rows it was counted from.
    const int32_t sends = Top("Matrix Inputs")->Elements.Count();
    EXPECT_EQ(delays(), 0);
    FreeConsole();
    Build(true);
    EXPECT_GT(delays(), 0);
    EXPECT_GT(Top("Matrix Inputs")->Elements.Count(), sends);
    // Matrix n's sends are band n - 1.
    const tCommandElement* first = Top("Matrix Inputs")->Elements.First();
    EXPECT_EQ(first->ControlID.Band, 0);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // matrix 1's title and a space.
    EXPECT_EQ(first->Name.rfind(Console()->FindChannel(ctMatrixOutputs, 1)->DataRec.Title.str() + " ", 0), 0u);
}

TEST_F(EncoderCommandTree, AFilterShowsTheMatchingElementsAndTheHeadersAboveThemOnly) {
    Build();
    // Unfolds the top headers so that rows missing from the list are missing because of the filter
    // and not because their header is folded.
    for (tCommandHeader* h : Tree.AvailableCommands) h->Collapsed = false;
    // "gain" and "GAIN" must give the same kind of rows, as matching ignores case. "zzz" matches
    // nothing, so its list is empty and the inner loop has no rows to check.
    for (const char* filter : {"", "gain", "GAIN", "zzz"}) {
        SCOPED_TRACE(filter);
        Tree.FilterText = filter;
        Tree.FillVisible();
        for (const tCommandElement* e : Tree.VisibleCommands) {
            EXPECT_TRUE(Tree.HasVisibleCommand(*e)) << e->Name;
            // Headers are exempt because they are listed for the sake of a matching child, even
            // when their own name doesn't match.
            if (!e->isHeader && *filter) {
                std::string lower = e->Name;
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which a plain char can hold.
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_NE(lower.find("gain"), std::string::npos) << e->Name;
            }
        }
    }
    Tree.FilterText = "gain";
    Tree.FillVisible();
    const std::vector<std::string> v = Visible();
    // Monitoring has only dim levels; Solo has gains.
    EXPECT_EQ(std::count(v.begin(), v.end(), "Monitoring"), 0);
    EXPECT_EQ(std::count(v.begin(), v.end(), "Solo"), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), "solo send gain"), 1);
    // A header shown for one matching control doesn't bring in its other controls: Solo is listed,
    // but "solo trim" is not.
    EXPECT_EQ(std::count(v.begin(), v.end(), "solo trim"), 0);
    Tree.FilterText = "zzz";
    Tree.FillVisible();
    EXPECT_TRUE(Tree.VisibleCommands.empty());
    // Without an encoder nothing is listed.
    Tree.FilterText.clear();
    // The filter is already cleared, so the empty list can come only from the false argument.
    Tree.FillVisible(false);
    EXPECT_TRUE(Tree.VisibleCommands.empty());
    // A header without a control for encoders is never shown.
    Tree.FillVisible();
    for (const tCommandElement* e : Tree.VisibleCommands)
        if (e->isHeader) { EXPECT_GT(static_cast<const tCommandHeader*>(e)->Elements.Count(), 0) << e->Name; }
}

TEST_F(EncoderCommandTree, EveryListedControlIsTheElementItsCommandFinds) {
    Build();
    int checked = 0;
    // A lambda can't name itself, so it is handed to itself as self. The explicit void return type
    // is needed for the recursion and because ASSERT returns without a value.
    auto walk = [&](auto& self, const tCommandElement& e) -> void {
        if (e.isHeader) {
            for (const tCommandElement* c : static_cast<const tCommandHeader&>(e).Elements) self(self, *c);
            return;
        }
        // Commands of a selected-channel group (input 3 here) find the Channel Processing rows.
        const uint16_t kind = e.CommandGroup == 0 ? 1 : e.CommandGroup;
        const tCommandElement* found = Tree.FindCommandElement(kind, e.ControlID, e.MinSubType);
        // A failure here leaves only the current call of walk, so the remaining rows are still
        // checked.
        ASSERT_NE(found, nullptr) << e.Name;
        // The match is judged by module, band and parameter, the parts that address a control, and
        // not by comparing pointers.
        EXPECT_EQ(found->ControlID.Module, e.ControlID.Module) << e.Name;
        EXPECT_EQ(found->ControlID.Band, e.ControlID.Band) << e.Name;
        EXPECT_EQ(found->ControlID.Parameter, e.ControlID.Parameter) << e.Name;
        ++checked;
    };
    for (const tCommandHeader* h : Tree.AvailableCommands) walk(walk, *h);
    // Guards against a tree so small that the walk would pass with little or nothing checked.
    EXPECT_GT(checked, 300);
    // An all-zero control in group 0 is the Channel Processing header; an unknown one is none.
    EXPECT_EQ(Tree.FindCommandElement(0, tControlID{}, 0), Top("Channel Processing"));
    tControlID unknown;
    // No row has this module, so the lookup must give null both in a known group and in group 77,
    // which isn't in the tree.
    unknown.Module = 99;
    EXPECT_EQ(Tree.FindCommandElement(1, unknown, 0), nullptr);
    EXPECT_EQ(Tree.FindCommandElement(77, unknown, 0), nullptr);
}

TEST_F(EncoderCommandTree, ExpandAllUnfoldsOneLevelPerTouchAndKeepsTheRowsInView) {
    Build();
    Tree.CollapseAll();
    std::vector<std::string> tops;
    for (const tCommandHeader* h : Tree.AvailableCommands) tops.push_back(h->Name);
    EXPECT_EQ(Visible(), tops);
    // Rows above the view's top (Channel Processing and Monitoring here) add their children.
    const int32_t processing = Top("Channel Processing")->Elements.Count();
    // The result is the number of rows added above the given top row, which lets a view scroll by
    // that amount and keep showing the same rows.
    EXPECT_EQ(Tree.ExpandAll(3), processing + Top("Monitoring")->Elements.Count());
    std::vector<std::string> v = Visible();
    ASSERT_GT(v.size(), 2u);
    EXPECT_EQ(v[1], "Buss Trim");
    EXPECT_EQ(v[2], "Input/Trim");   // the sub-headers stay folded
    // This call unfolds the second level, yet returns 0, because nothing lies above row 0 to push
    // the view down.
    EXPECT_EQ(Tree.ExpandAll(0), 0);
    v = Visible();
    EXPECT_EQ(v[1], "Buss Trim");
    EXPECT_NE(v[2], "Input/Trim");   // now Buss Trim's controls follow it
    // A touch on a header row folds it; on a control row or past the rows nothing.
    EXPECT_TRUE(Tree.ToggleRow(1));
    EXPECT_EQ(Visible()[2], "Input/Trim");
    // With Buss Trim folded again, row 2 is Input/Trim, still unfolded from the second ExpandAll,
    // so row 3 is its first control and can't be toggled.
    EXPECT_FALSE(Tree.ToggleRow(3));
    EXPECT_FALSE(Tree.ToggleRow(100000));
    EXPECT_FALSE(Tree.ToggleRow(-1));
    Tree.CollapseAll();
    EXPECT_EQ(Visible(), tops);
}

// Count is the number of channels after the first, so channel 3 with Count 2 covers 3 to 5. The
// default 0 means a single channel or none.
tEncoderCommandRec CommandFor(uint16_t Group, const tControlID& ID, uint16_t Count = 0) {
    tEncoderCommandRec c;
    c.SetCommandGroup(Group);
    c.SetControlID(ID);
    c.SetChannelCount(Count);
    return c;
}

TEST_F(EncoderCommandTree, OpeningAtACommandUnfoldsItsBranchAndFindsItsRow) {
    Build();
    const tCommandElement* level = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 2 send level");
    ASSERT_NE(level, nullptr);
    tControlID id = level->ControlID;
    // The row's own ID names no particular channel. Giving the stored command input 3 checks that
    // the lookup still finds the row.
    id.ChannelType = 1;
    id.Channel = 3;
    const tEncoderCommandRec cmd = CommandFor(1, id);
    // This filter would hide "Aux 2 send level", so OpenAt has to clear it before the row can be
    // found.
    Tree.FilterText = "pan";
    const int32_t row = Tree.OpenAt(&cmd);
    // Must stop the test on -1, because the cast to size_t below would turn it into a huge index.
    ASSERT_GE(row, 0);
    EXPECT_EQ(Tree.VisibleCommands[static_cast<size_t>(row)], level);
    EXPECT_TRUE(Tree.FilterText.empty());
    EXPECT_FALSE(static_cast<const tCommandHeader*>(Child(Top("Channel Processing"), "Aux Send"))->Collapsed);
    // A sibling header and another top header stay folded, which shows that just the branch
    // leading to the command was opened.
    EXPECT_TRUE(static_cast<const tCommandHeader*>(Child(Top("Channel Processing"), "EQ"))->Collapsed);
    EXPECT_TRUE(Top("Solo")->Collapsed);
    // No command or an all-zero one: everything folded, no row.
    EXPECT_EQ(Tree.OpenAt(nullptr), -1);
    // The call before last had unfolded this header, so this shows that opening without a command
    // folds the tree again.
    EXPECT_TRUE(Top("Channel Processing")->Collapsed);
    const tEncoderCommandRec empty;
    EXPECT_EQ(Tree.OpenAt(&empty), -1);
}

TEST_F(EncoderCommandTree, TheCommandRowsShowChannelsRangeAndControl) {
    Build();
    const tCommandElement* level = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 1 send level");
    const tCommandElement* led = Child(Top("Brightness"), "LED brightness");
    tControlID input3 = level->ControlID;
    input3.ChannelType = 1;
    input3.Channel = 3;
    tControlID unknown;
    unknown.Module = 99;
    // The texts are group, first channel, last channel and control. Channel 3 with a count of 2
    // gives "3" and "5", and a console command leaves both channels blank. An all-zero command
    // keeps the selected-channel texts and shows "<empty>" as its control, while one that isn't in
    // the tree shows "<empty>" in the first text and nothing after it.
    const struct {
        const char* Name;
        tEncoderCommandRec Command;
        std::array<std::string, 4> Texts;
    } cases[] = {
        {"all zero", tEncoderCommandRec{}, {"(any selected)", "*", "", "<empty>"}},
        {"the selected channel's send", CommandFor(0, level->ControlID), {"(any selected)", "*", "", "Aux 1 send level"}},
        {"inputs 3 to 5", CommandFor(1, input3, 2), {"Input Channels", "3", "5", "Aux 1 send level"}},
        {"a console command", CommandFor(600, led->ControlID), {"Brightness", "", "", "LED brightness"}},
        {"not in the tree", CommandFor(1, unknown), {"<empty>", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Tree.SelectionTexts(c.Command), c.Texts);
    }
}

TEST_F(EncoderCommandTree, APickWritesTheControlAndTheEncoderFollowsItsFirstCommandsNameUntilRenamed) {
    Build();
    tEncodersList& list = EncodersList();
    // Inserting at Count() appends, so the new encoder's index is the new count less one.
    EncoderListCommand(ecNewEncoder, list.Count(), 0, false, true);
    const int32_t index = list.Count() - 1;
    tEncoderRec& e = *list.Encoder(index);
    // The name must still be the default here, since a name given by the user would stop it from
    // following the first command.
    ASSERT_EQ(e.Name.str(), "encoder " + std::to_string(e.ID));
    ASSERT_EQ(e.CommandList->Count(), 0);
    const tCommandElement* level = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 1 send level");
    const tCommandElement* pan = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 1 send pan");
    // Past the last command: one is inserted first.
    Tree.PickElement(index, 0, *level);
    ASSERT_EQ(e.CommandList->Count(), 1);
    EXPECT_EQ(e.CommandList->Items(0)->ControlID(), level->ControlID);
    EXPECT_EQ(e.CommandList->Items(0)->CommandGroup(), 0);
    EXPECT_EQ(e.LEDColour, level->RotaryColour);
    EXPECT_EQ(e.Name.str(), "Aux 1 send level");
    // The name still follows the first command...
    Tree.PickElement(index, 0, *pan);
    EXPECT_EQ(e.Name.str(), "Aux 1 send pan");
    // ...until the user renames it; later commands never rename it.
    RenameEncoderCommand(index, "Mine", false);
    Tree.PickElement(index, 0, *level);
    // Position 1 is again just past the last command, so a second command is added, as the count
    // of 2 below confirms.
    Tree.PickElement(index, 1, *pan);
    EXPECT_EQ(e.Name.str(), "Mine");
    ASSERT_EQ(e.CommandList->Count(), 2);
    // Messages about a command use one index made from the encoder and the command position, while
    // colour and name messages use the encoder's index alone.
    const std::string at = std::to_string(EncoderCommandIndex(index, 0));
    ASSERT_GE(Sent.size(), 4u);
    // Traffic of the first pick in sending order. 201 comes before 203 for the same command index,
    // followed in the end by the encoder's name in 215, with the LED colour sent in between as
    // 217.
    EXPECT_EQ(std::vector<std::string>(Sent.begin(), Sent.begin() + 4),
              (std::vector<std::string>{"512/201 " + at + " 0", "512/217 " + std::to_string(index) + " " +
                                            std::to_string(level->RotaryColour),
                                        "512/203 " + at + " data",
                                        "512/215 " + std::to_string(index) + " \"Aux 1 send level\""}));
}

TEST_F(EncoderCommandTree, PickingAConsoleCommandForAnInputCommandDropsItsChannels) {
    Build();
    tEncodersList& list = EncodersList();
    tControlID input3 = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 1 send level")->ControlID;
    input3.ChannelType = 1;
    input3.Channel = 3;
    // Covers inputs 3 to 7, so both a channel and a count are there to be dropped.
    const tEncoderCommandRec cmd = CommandFor(1, input3, 4);
    list.Encoder(0)->CommandList->CreateItem(1, &cmd);
    const tCommandElement* led = Child(Top("Brightness"), "LED brightness");
    Tree.PickElement(0, 1, *led);
    const tEncoderCommandRec& now = *list.Encoder(0)->CommandList->Items(1);
    EXPECT_EQ(now.CommandGroup(), 600);
    // The count must go from 4 to 0 along with the group change, because a console command has no
    // channels to span.
    EXPECT_EQ(now.ChannelCount(), 0);
    EXPECT_EQ(now.ControlID(), led->ControlID);
    // Another input control keeps the command's channel.
    const tCommandElement* pan = Child(Child(Top("Channel Processing"), "Aux Send"), "Aux 1 send pan");
    const tEncoderCommandRec back = CommandFor(1, input3, 4);
    list.Encoder(0)->CommandList->CreateItem(2, &back);
    Tree.PickElement(0, 2, *pan);
    const tEncoderCommandRec& kept = *list.Encoder(0)->CommandList->Items(2);
    // The pick merges two sources: the channel stays from the stored command, and the parameter
    // comes from the picked row.
    EXPECT_EQ(kept.ControlID().Channel, 3);
    EXPECT_EQ(kept.ControlID().Parameter, pan->ControlID.Parameter);
}

} // namespace

} // namespace zx::test_EncoderCommandTreeTest
