// The channel macro editor as the program is wired, over a loaded session: opened and closed by
// its command, its macro grid sorted by touches on its headings, its command tree folded,
// filtered and picked from by touches, its selection grid showing the macro's rows and its
// channel grid the channels that carry it; its slot buttons, capture, rows, values, colour and
// macros changed through its buttons; drawn as designed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LCDPalette.h"
#include "foundation/SessionState.h"
#include "links/NetCon.h"
#include "macros/ChMacroCommands.h"
#include "macros/ChMacroData.h"
#include "macros/ChMacroEditorCalls.h"
#include "macros/forms/ChannelMacroEditor.h"
#include "platform/MainThread.h"
#include "session/SessionFormCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceLCDImages.h"
#include "tests/NetConsolesSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"
#include "ui/TouchServices.h"
#include "platform/widgets/Input.h"

namespace zx::test_ChannelMacroEditorTest {

namespace {

using Msgs = std::vector<std::string>;

constexpr uint8_t Fader = 33;

// A fader setting of input channels From..To (From 0: the channel the macro fires on).
tChMacroCommandRec FaderRow(uint8_t From, int32_t To, float Value) {
    tChMacroCommandRec r;
    r.SetCommandGroup(1);
    r.SetControlID(MakeControlID(1, From, 0, mtFader, Fader));
    r.SetIndex(To);
    r.SetDataType(mdtFloat);
    r.SetFloatValue(Value);
    return r;
}

class ChannelMacroEditorTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("gig14.ses", 14);
        MakeForm();
        Form->LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        const auto text = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + V);
        };
        Links.OnNetBroadcastCommand = [text](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastMirrorCommand = [text](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            text(S, Sub, I, std::to_string(V));
        };
        Links.OnNetBroadcastCommandData = [text](uint16_t S, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            text(S, Sub, I, std::string("[").append(std::to_string(D.size())).append(" bytes]"));
        };
    }
    void TearDown() override {
        if (TChannelMacroEditorForm* e = ChannelMacroEditorForm()) e->Free();
        MainThreadQueue().Drain();
        paneltest::TakePopups();
        MainFormFixture::TearDown();
    }
    // A macro made as another console would (nothing passed on), with its rows.
    static void MakeMacro(const std::string& Name, const std::vector<tChMacroCommandRec>& Rows = {}) {
        const int32_t at = ChMacrosList().Count();
        ChMacroListCommand(cmcNewMacro, at, 0, false);
        ChMacroRenameCommand(at, Name, false);
        for (size_t r = 0; r < Rows.size(); ++r)
            ChMacroCommandListCommand(cmcInsertCommand, at * 65536 + int32_t(r), &Rows[r], false);
    }
    // Opened by its command and moved inside the test's main window, where touches reach it.
    TChannelMacroEditorForm& Open() {
        CommandList().Execute(ChMacroCommandSection, cmcEditor, 0, 1, false);
        TChannelMacroEditorForm* e = ChannelMacroEditorForm();
        EXPECT_NE(e, nullptr);
        e->SetBounds(0, 0, e->Width(), e->Height());
        e->BringToFront();
        return *e;
    }
    // The editor is wider than the test's main window: it is moved left as far as a touch at X
    // (its own co-ordinates) needs to land inside the window.
    void Reach(TForm& F, int32_t X) {
        const int32_t room = Form->ClientWidth() - 8;
        F.SetBounds(X < room ? 0 : room - X, 0, F.Width(), F.Height());
    }
    void Tap(TForm& F, const TControl& C) {
        Reach(F, C.Left() + C.Width() / 2);
        paneltest::Tap(F, C);
        MainThreadQueue().Drain();
    }
    // A touch on a cell of one of the form's grids.
    void TouchCell(TForm& F, TStringGrid& G, int32_t Col, int32_t Row) {
        const TRect r = G.CellRect(Col, Row);
        Reach(F, G.Left() + 1 + r.Left + 5);
        paneltest::TapAt(F, G.Left() + 1 + r.Left + 5, G.Top() + 1 + r.Top + 5);
        MainThreadQueue().Drain();
    }
    static std::vector<std::string> Column(const TStringGrid& G, int32_t Col, int32_t Rows) {
        std::vector<std::string> out;
        for (int32_t r = G.FixedRows(); r < G.FixedRows() + Rows; ++r) out.push_back(G.Cells(Col, r));
        return out;
    }
    // The command grid's row of a listed element, -1 when not listed.
    static int32_t TreeRow(const TChannelMacroEditorForm& E, const std::string& Name, bool Header = true) {
        for (size_t i = 0; i < E.VisibleCommands.size(); ++i)
            if (E.VisibleCommands[i]->Name == Name && E.VisibleCommands[i]->isHeader == Header)
                return int32_t(i) + E.CommandGrid->FixedRows();
        return -1;
    }
    static tCommandHeader* Top(const TChannelMacroEditorForm& E, const std::string& Name) {
        for (tCommandHeader* h : E.AvailableCommands)
            if (h->Name == Name) return h;
        return nullptr;
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

TEST_F(ChannelMacroEditorTest, OpensOnItsCommandWithTheMacrosTheirRowsAndTheTree) {
    MakeMacro("Kick", {FaderRow(0, 0, 0.5f), FaderRow(3, 8, 0.25f)});
    MakeMacro("Snare");
    EXPECT_FALSE(ChMacroEditorCalls().EditorOpen());
    TChannelMacroEditorForm& e = Open();
    EXPECT_TRUE(ChMacroEditorCalls().EditorOpen());
    EXPECT_EQ(e.TitleLabel1->Caption(), "Channel Macro Editor");
    EXPECT_EQ(e.ClientWidth(), 1216);
    EXPECT_EQ(e.ClientHeight(), 563);
    EXPECT_EQ(e.Grid->Cells(0, 0), "No.");
    EXPECT_EQ(Column(*e.Grid, 1, 2), (std::vector<std::string>{"Kick", "Snare"}));
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(0));
    EXPECT_EQ(ChMacroEditorCalls().EditorMacro(), ChMacrosList().ChMacro(0));
    EXPECT_EQ(e.ChMacroName->Caption(), "Kick");
    EXPECT_EQ(e.MacroAssignedToLabel->Caption(), "macro 1 assigned to");
    // The rows: one on the channel fired from, one on channels 3 to 8.
    EXPECT_EQ(e.SelectionGrid->Cells(0, 0), "Channel Type");
    EXPECT_EQ(Column(*e.SelectionGrid, 0, 3), (std::vector<std::string>{"Input Channels", "Input Channels", ""}));
    EXPECT_EQ(Column(*e.SelectionGrid, 1, 2), (std::vector<std::string>{"*", "3"}));
    EXPECT_EQ(Column(*e.SelectionGrid, 2, 2), (std::vector<std::string>{"", "8"}));
    EXPECT_FALSE(e.SelectionGrid->Cells(3, 1).empty());
    EXPECT_FALSE(e.SelectionGrid->Cells(4, 1).empty());
    // The tree: channel types once per name, the console command groups, and the first row's
    // branch open with its element chosen.
    for (const char* name : {"Input Channels", "Aux Outputs", "System", "MIDI", "Brightness", "Snapshot Scope"})
        EXPECT_NE(Top(e, name), nullptr) << name;
    EXPECT_EQ(std::count_if(e.AvailableCommands.begin(), e.AvailableCommands.end(),
                            [](const tCommandHeader* h) { return h->Name == "Input Channels"; }),
              1);
    ASSERT_NE(e.SelectedElement, nullptr);
    EXPECT_EQ(e.SelectedElement->ControlID.Parameter, Fader);
    EXPECT_EQ(e.SelectedElement->ControlID.Module, mtFader);
    EXPECT_FALSE(Top(e, "Input Channels")->Collapsed);
    EXPECT_TRUE(Top(e, "System")->Collapsed);

    // Its close button closes it, and the editor is gone for the commands.
    Tap(e, *e.CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelMacroEditorForm(), nullptr);
    EXPECT_EQ(ChMacroDisplayList(), nullptr);
    EXPECT_FALSE(ChMacroEditorCalls().EditorOpen());
    EXPECT_EQ(Sent, Msgs{"513/0 0 0"});
    // The console's forms closing takes it with them.
    Open();
    SessionFormCalls().CloseConsoleForms(true);
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelMacroEditorForm(), nullptr);
}

// Above 96 pixels per inch every grid is scaled once (the macro grid by the list form's own rescale).
TEST_F(ChannelMacroEditorTest, AboveNinetySixDotsPerInchEachGridIsScaledOnce) {
    TChannelMacroEditorForm& plain = Open();
    const int32_t macro = plain.Grid->DefaultRowHeight(), command = plain.CommandGrid->DefaultRowHeight();
    const int32_t selection = plain.SelectionGrid->DefaultRowHeight();
    SessionFormCalls().CloseConsoleForms(true);
    MainThreadQueue().Drain();
    ASSERT_EQ(ChannelMacroEditorForm(), nullptr);
    TouchServices().PixelsPerInch = 144;
    TChannelMacroEditorForm& e = Open();
    TouchServices().PixelsPerInch = 96;
    EXPECT_EQ(e.Grid->DefaultRowHeight(), macro * 3 / 2);
    EXPECT_EQ(e.CommandGrid->DefaultRowHeight(), command * 3 / 2);
    EXPECT_EQ(e.SelectionGrid->DefaultRowHeight(), selection * 3 / 2);
}

// Sorting by name twice reverses the order; "No." is the list position whatever the order.
TEST_F(ChannelMacroEditorTest, TouchedHeadingsSortTheMacroGrid) {
    for (const char* n : {"Bass", "Kick", "Amb"}) MakeMacro(n);
    TChannelMacroEditorForm& e = Open();
    const auto names = [&] { return Column(*e.Grid, 1, 3); };
    const auto numbers = [&] { return Column(*e.Grid, 0, 3); };
    EXPECT_EQ(names(), (std::vector<std::string>{"Bass", "Kick", "Amb"}));
    TouchCell(e, *e.Grid, 1, 0);
    EXPECT_EQ(e.SortColumn, -2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Kick", "Bass", "Amb"}));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"2", "1", "3"}));
    TouchCell(e, *e.Grid, 1, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Amb", "Bass", "Kick"}));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"3", "1", "2"}));
    TouchCell(e, *e.Grid, 0, 0);
    EXPECT_EQ(e.SortColumn, 1);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "3"}));
    TouchCell(e, *e.Grid, 0, 0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"3", "2", "1"}));
    // A touched macro becomes the edited one.
    TouchCell(e, *e.Grid, 1, 2);
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(1));
    EXPECT_EQ(e.ChMacroName->Caption(), "Kick");
    EXPECT_EQ(e.MacroAssignedToLabel->Caption(), "macro 2 assigned to");
}

// A filter lists the elements whose names hold it in any case, with the headers above them; a
// header whose own name holds it but none of whose elements do is not listed.
TEST_F(ChannelMacroEditorTest, TheFilterListsMatchingElementsUnderTheirHeaders) {
    MakeMacro("Kick");
    TChannelMacroEditorForm& e = Open();
    Tap(e, *e.CommandFilterLabel);
    EXPECT_EQ(e.CommandFilterLabel->Caption(), "");
    if (e.CommandFilterLabel->Editor) e.CommandFilterLabel->EditorExit(e.CommandFilterLabel->Editor);
    for (tCommandHeader* h : e.AvailableCommands) h->Collapsed = false;
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    for (const char* filter : {"mute", "System"}) {
        SCOPED_TRACE(filter);
        e.CommandFilterLabel->SetCaption(filter);
        e.CommandFilterLabelChange(e.CommandFilterLabel);
        ASSERT_FALSE(e.VisibleCommands.empty());
        int32_t elements = 0;
        for (const tCommandElement* v : e.VisibleCommands) {
            if (v->isHeader) continue;
            ++elements;
            EXPECT_NE(lower(v->Name).find(lower(filter)), std::string::npos) << v->Name;
        }
        EXPECT_GT(elements, 0);
        EXPECT_EQ(e.CommandGrid->TopRow(), e.CommandGrid->FixedRows());
    }
    // "System" names a header; only elements holding the text are listed, under it or not.
    EXPECT_EQ(TreeRow(e, "System", true) < 0, [&] {
        for (const tCommandElement* c : Top(e, "System")->Elements)
            if (lower(c->Name).find("system") != std::string::npos) return false;
        return true;
    }());
}

// A controller row of a channel the console does not have keeps its element but has no
// controller to read: its controller column reads "???" while the tree lists nothing, else the
// name at the tree's current row.
TEST_F(ChannelMacroEditorTest, ARowWithoutItsControllerNamesTheTreesCurrentRowOrReadsUnknown) {
    MakeMacro("Far", {FaderRow(200, 200, 0.5f)});
    TChannelMacroEditorForm& e = Open();
    const tControlID id = e.CurrentChMacro->CommandList->Items(0)->ControlID();
    ASSERT_NE(e.FindElement(1, id, 0), nullptr) << "the tree has the fader";
    ASSERT_EQ(CommandList().Find(id.IDhi(), id.IDlo()), nullptr);
    EXPECT_EQ(e.SelectionGrid->Cells(0, 1), ChannelTypeConsts(1).DisplayName);
    EXPECT_EQ(e.SelectionGrid->Cells(1, 1), "200");

    // The tree listing its headers: the name at its current row.
    ASSERT_FALSE(e.VisibleCommands.empty());
    const int32_t current = e.CommandGrid->Row() - e.CommandGrid->FixedRows();
    ASSERT_GE(current, 0);
    e.FillSelectionGrid();
    EXPECT_EQ(e.SelectionGrid->Cells(3, 1), e.VisibleCommands[size_t(current)]->Name);

    // A filter that matches nothing: the tree lists nothing.
    e.CommandFilterLabel->SetCaption("zzqqxx");
    e.CommandFilterLabelChange(e.CommandFilterLabel);
    ASSERT_TRUE(e.VisibleCommands.empty());
    e.FillSelectionGrid();
    EXPECT_EQ(e.SelectionGrid->Cells(3, 1), "???");
    EXPECT_EQ(e.SelectionGrid->Cells(4, 1), "on") << "the value rounded to 1";
}

// The wheel over the command tree moves its current element both ways: turned up it is kept
// from the grid only while the current row lies past the grid's rows, which a listed row never does.
TEST_F(ChannelMacroEditorTest, TheWheelMovesTheTreesCurrentElementBothWays) {
    MakeMacro("Kick");
    TChannelMacroEditorForm& e = Open();
    Tap(e, *e.CollapseAll);
    const int32_t inputs = TreeRow(e, "Input Channels");
    ASSERT_GE(inputs, 1);
    TouchCell(e, *e.CommandGrid, 0, inputs);
    // Two elements under the header, the second one current.
    const int32_t second = inputs + 2;
    ASSERT_LT(second - e.CommandGrid->FixedRows(), int32_t(e.VisibleCommands.size()));
    ASSERT_FALSE(e.VisibleCommands[size_t(second - e.CommandGrid->FixedRows())]->isHeader);
    e.CommandGrid->SetRow(second);
    ASSERT_EQ(e.CommandGrid->Row(), second);
    bool handled = false;
    e.CommandGridMouseWheelUp(e.CommandGrid, 0, {5, 5}, handled);
    EXPECT_FALSE(handled);
    EXPECT_TRUE(e.CommandGrid->DoMouseWheel(0, 120, {5, 5}));
    EXPECT_EQ(e.CommandGrid->Row(), second - 1) << "up";
    EXPECT_EQ(e.SelectedElement, e.VisibleCommands[size_t(second - 1 - e.CommandGrid->FixedRows())]);
    EXPECT_TRUE(e.CommandGrid->DoMouseWheel(0, -120, {5, 5}));
    EXPECT_EQ(e.CommandGrid->Row(), second) << "down";
}

// Touching a header folds it; touching an element while the selection is on the empty row
// after the last command appends a blank command and fills it from the element.
TEST_F(ChannelMacroEditorTest, TouchedTreeElementsFillTheSelectedRow) {
    MakeMacro("Kick", {FaderRow(2, 2, 0.5f)});
    TChannelMacroEditorForm& e = Open();
    Tap(e, *e.CollapseAll);
    const int32_t inputs = TreeRow(e, "Input Channels");
    ASSERT_GE(inputs, 1);
    const size_t folded = e.VisibleCommands.size();
    TouchCell(e, *e.CommandGrid, 0, inputs);
    ASSERT_GT(e.VisibleCommands.size(), folded) << "unfolded";
    // The first element under the header.
    const int32_t first = inputs + 1;
    const tCommandElement* element = e.VisibleCommands[size_t(first - e.CommandGrid->FixedRows())];
    ASSERT_FALSE(element->isHeader);
    // The empty row after the last command.
    TouchCell(e, *e.SelectionGrid, 0, 2);
    ASSERT_EQ(e.CurrentChMacro->CommandList->Count(), 2) << "a touch below the rows inserts one";
    Sent.clear();
    TouchCell(e, *e.CommandGrid, 0, first);
    const tChMacroCommandList& rows = *e.CurrentChMacro->CommandList;
    ASSERT_EQ(rows.Count(), 2);
    const tChMacroCommandRec& made = *rows.Items(1);
    EXPECT_EQ(made.CommandGroup(), 1);
    EXPECT_EQ(made.ControlID().Module, element->ControlID.Module);
    EXPECT_EQ(made.ControlID().Parameter, element->ControlID.Parameter);
    EXPECT_EQ(made.ControlID().Channel, 0) << "input rows act on the channel fired from";
    EXPECT_EQ(made.Index(), 1);
    EXPECT_EQ(e.SelectionGrid->Cells(1, 2), "*");
    EXPECT_EQ(e.SelectionGrid->Cells(3, 2), element->Name);
    EXPECT_EQ(Sent, Msgs{"513/203 1 [26 bytes]"});
    // The header touched again folds it.
    TouchCell(e, *e.CommandGrid, 0, inputs);
    EXPECT_EQ(e.VisibleCommands.size(), folded);
}

// Expand All opens every folded header and keeps the rows in view where they were; Collapse All
// folds everything and goes back to the top.
TEST_F(ChannelMacroEditorTest, ExpandAndCollapseAll) {
    MakeMacro("Kick");
    TChannelMacroEditorForm& e = Open();
    Tap(e, *e.CollapseAll);
    const int32_t fixed = e.CommandGrid->FixedRows();
    const size_t headers = e.VisibleCommands.size();
    ASSERT_GT(headers, 6u);
    // Two headers scrolled out above the view.
    e.CommandGrid->SetTopRow(fixed + 3);
    const tCommandElement* inView = e.VisibleCommands[size_t(e.CommandGrid->TopRow() - fixed)];
    Tap(e, *e.ExpandAll);
    for (const tCommandHeader* h : e.AvailableCommands) EXPECT_FALSE(h->Collapsed) << h->Name;
    ASSERT_GT(e.VisibleCommands.size(), headers);
    EXPECT_EQ(e.VisibleCommands[size_t(e.CommandGrid->TopRow() - fixed)], inView) << "the same row stays on top";
    Tap(e, *e.CollapseAll);
    for (const tCommandHeader* h : e.AvailableCommands) EXPECT_TRUE(h->Collapsed) << h->Name;
    EXPECT_EQ(e.VisibleCommands.size(), headers);
    EXPECT_EQ(e.CommandGrid->TopRow(), fixed);
}

// Console command rows carry their command's macro group, never a position of the registry,
// so a row of a group split into runs still finds its element.
TEST_F(ChannelMacroEditorTest, ConsoleCommandRowsKeepTheirMacroGroup) {
    CommandList().CreateItem(3991, 1, "first run", 77, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 9);
    CommandList().CreateItem(3992, 1, "between", 78, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 9);
    CommandList().CreateItem(3993, 1, "second run", 77, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 9);
    MakeMacro("Kick");
    TChannelMacroEditorForm& e = Open();
    tControlID second;
    second.SetIDhi(3993);
    second.SetIDlo(1);
    const tCommandElement* found = e.FindElement(77, second, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "second run");
    EXPECT_EQ(found->CommandGroup, 77);
    // Picked into a row, the row carries group 77.
    TouchCell(e, *e.SelectionGrid, 0, 1);
    for (tCommandHeader* h : e.AvailableCommands) h->Collapsed = h->CommandGroup != 77;
    e.FillCommandGrid();
    // The run's header is named by its first command.
    ASSERT_GE(TreeRow(e, "second run"), 1);
    const int32_t row = TreeRow(e, "second run", false);
    ASSERT_GE(row, 1);
    e.CommandGrid->SetTopRow(row);
    TouchCell(e, *e.CommandGrid, 0, row);
    ASSERT_EQ(e.CurrentChMacro->CommandList->Count(), 1);
    EXPECT_EQ(e.CurrentChMacro->CommandList->Items(0)->CommandGroup(), 77);
    EXPECT_EQ(e.SelectionGrid->Cells(0, 1), "second run");
    EXPECT_EQ(e.SelectionGrid->Cells(0, 0), "Command");
}

// Every macro-marked controller of a channel of the tree's channel types is offered, so capture
// takes it; its element carries the controller's address.
TEST_F(ChannelMacroEditorTest, TheTreeOffersEveryMarkedControllerOfItsChannelTypes) {
    MakeMacro("Kick");
    TChannelMacroEditorForm& e = Open();
    for (const uint8_t type : {uint8_t(1), ctAuxOutputs, ctGroupOutputs, ctMonitoring, ctTalkbackOutputs, ctControlGroups,
                               ctMatrixOutputs, ctGraphicEQs, ctVideoLink, ctNodal, ctCargoRack}) {
        const tChannel* ch = Console()->FindChannel(type, 1);
        if (!ch) continue;
        int32_t marked = 0;
        for (const tModule* m : *ch)
            for (const tController* c : *m) {
                if (!c->Lib || c->Lib->MacroFlag == 0) continue;
                ++marked;
                tControlID key = c->ID;
                key.SetIDhi(ChannelIDOfIndex(key.ChannelType, ch->DataRec.nLogicalChannel));
                const tCommandElement* found = e.FindElement(key.ChannelType, key, 0);
                ASSERT_NE(found, nullptr) << int(type) << " " << c->Lib->Name.str() << " module " << int(c->ID.Module)
                                          << " band " << int(c->ID.Band) << " parameter " << int(c->ID.Parameter);
                EXPECT_EQ(found->ControlID.Module, c->ID.Module);
                EXPECT_EQ(found->ControlID.Parameter, c->ID.Parameter);
                EXPECT_EQ(found->ControlID.Band, c->ID.Band);
            }
        if (type == 1) { EXPECT_GT(marked, 0); }
    }
}

// A stored or received console command row with a position for its group reads its command's
// macro group; controller rows keep theirs.
TEST_F(ChannelMacroEditorTest, OldRowGroupsAreResolvedByTheirCommand) {
    CommandList().CreateItem(3991, 1, "noted", 77, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 9);
    const struct {
        uint16_t Group;
        uint8_t ChannelType;   // the high byte of the stored ID word
        uint16_t ID;
        uint16_t Expected;
    } cases[] = {
        {5, 0, 3991, 77},       // a position that reads as aux outputs
        {312, 0, 3991, 77},     // a position above the channel types
        {1, 1, 0, 1},           // an input controller row
        {1, 2, 0, 1},           // an input controller of the second bank
        {14, 14, 0, 14},        // an FX controller row
        {6, 0, 4999, 6},        // no such command: kept
    };
    for (const auto& c : cases) {
        tChMacroCommandRec r;
        r.SetCommandGroup(c.Group);
        tControlID id;
        if (c.ID) {
            id.SetIDhi(c.ID);
            id.SetIDlo(1);
        } else {
            id = MakeControlID(c.ChannelType, 3, 0, mtFader, Fader);
        }
        r.SetControlID(id);
        ResolveChMacroCommandGroup(r);
        EXPECT_EQ(r.CommandGroup(), c.Expected) << c.Group << " " << c.ID;
    }
}

// A channel carrying the macro in slots a and c shows "a, c"; a macro without channels leaves
// the grid empty.
TEST_F(ChannelMacroEditorTest, TheChannelGridListsTheChannelsCarryingTheMacro) {
    MakeMacro("Kick");
    MakeMacro("Snare");
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    for (int32_t slot : {0, 2}) ChMacroSlotCommand(cmcAssignSlot, 0, int32_t(input->DataRec.ID) * 65536 + slot, false);
    TChannelMacroEditorForm& e = Open();
    EXPECT_EQ(e.ChannelGrid->Cells(0, 0), "Channel");
    EXPECT_EQ(e.ChannelGrid->Cells(0, 1), "2");
    EXPECT_EQ(e.ChannelGrid->Cells(1, 1), input->DataRec.Title.str());
    EXPECT_EQ(e.ChannelGrid->Cells(2, 1), "a, c");
    TouchCell(e, *e.Grid, 1, 2);
    EXPECT_EQ(e.ChannelGrid->Cells(2, 1), "");
    EXPECT_EQ(e.ChannelScroller->Value(), 0);
}


// The designed layout with a macro, its rows, its channel and a slot button, drawn.
TEST_F(ChannelMacroEditorTest, IsDrawnAsDesigned) {
    MakeMacro("Kick,Snare", {FaderRow(0, 0, 0.5f), FaderRow(3, 8, 0.25f)});
    MakeMacro("Bass");
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    ChMacroSlotCommand(cmcAssignSlot, 0, int32_t(input->DataRec.ID) * 65536 + 1, false);
    ChMacroSetChannelCommand(input->DataRec.ID, false);
    TChannelMacroEditorForm& e = Open();
    EXPECT_EQ(e.MacroChannel, input);
    EXPECT_EQ(e.ChannelNumLabel->Caption(), "2");
    EXPECT_EQ(e.ChannelName->Caption(), input->DataRec.Title.str());
    EXPECT_EQ(e.Buttons[1]->Caption(), "Kick,Snare") << "a comma starts a line";
    EXPECT_EQ(e.Buttons[0]->Caption(), "");
    Form->Show();
    e.PaintNow();
    testsupport::ExpectMatchesReference(e.Snapshot(), testsupport::MacrosPicturesFolder() + "channel_macro_editor.png",
                                        80, "ZX_WRITE_MACROS_PICTURES");
}


// A slot button pressed while its slot holds the current macro unassigns it and turns black;
// pressed again it assigns it; the channel grid follows.
TEST_F(ChannelMacroEditorTest, SlotButtonsAssignAndUnassignTheCurrentMacro) {
    MakeMacro("Kick");
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    ChMacroSetChannelCommand(input->DataRec.ID, false);
    TChannelMacroEditorForm& e = Open();
    ASSERT_EQ(e.MacroChannel, input);
    const int32_t value = int32_t(input->DataRec.ID) * 65536 + 1;
    Sent.clear();
    Tap(e, *e.Buttons[1]);
    EXPECT_EQ(input->DataRec.ButtonMacros[1].Item, ChMacrosList().ChMacro(0));
    EXPECT_EQ(e.Buttons[1]->Caption(), "Kick");
    EXPECT_EQ(e.Buttons[1]->Color(), ChMacrosList().ChMacro(0)->LEDColour);
    EXPECT_EQ(e.Buttons[1]->Value(), 1);
    EXPECT_EQ(e.SelectedButtonIdx, 1);
    EXPECT_EQ(e.ChannelGrid->Cells(2, 1), "b");
    Tap(e, *e.Buttons[1]);
    EXPECT_TRUE(ChMacroSlotEmpty(input->DataRec.ButtonMacros[1]));
    EXPECT_EQ(e.Buttons[1]->Caption(), "");
    EXPECT_EQ(e.Buttons[1]->Color(), clBlack);
    EXPECT_EQ(e.ChannelGrid->Cells(2, 1), "");
    const std::string v = std::to_string(value);
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), "513/214 0 " + v), 1);
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), "513/217 0 " + v), 1);
    // The console's newly selected channel becomes the editor's.
    tChannel* other = Console()->FindChannel(1, 3);
    ASSERT_NE(other, nullptr);
    Console()->SetLastAssignedChannel(other, 0);
    EXPECT_EQ(e.MacroChannel, other);
    EXPECT_EQ(e.ChannelNumLabel->Caption(), "3");
    EXPECT_EQ(e.Buttons[1]->Caption(), "");
    Console()->SetLastAssignedChannel(input, 0);
    // An FX channel leaves the editor's channel.
    if (const tChannel* fx = Console()->FindChannel(ctFX, 1)) {
        e.SetChannelID(fx->DataRec.ID);
        EXPECT_EQ(e.MacroChannel, input);
    }
}

// With capture on, a moved controller and an executed command become rows at the end; the same
// again changes its row; a controller the tree does not offer adds nothing.
TEST_F(ChannelMacroEditorTest, CaptureAppendsControllersAndCommandsOnce) {
    CommandList().CreateItem(3991, 1, "noted", 200, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 100);
    MakeMacro("Kick", {FaderRow(0, 0, 0.5f), FaderRow(3, 8, 0.25f)});
    TChannelMacroEditorForm& e = Open();
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    tController& fader = *input->FindController(mtFader, 0, Fader);
    const auto move = [&](tController& C, float To) {
        C.OutputValue = To;
        ControllerChangeListeners().Announce(tControllerChange{C, true});
    };
    move(fader, 0.3f);
    const tChMacroCommandList& rows = *e.CurrentChMacro->CommandList;
    EXPECT_EQ(rows.Count(), 2) << "capture is off";
    Tap(e, *e.CaptureButton);
    ASSERT_EQ(e.CaptureButton->Value(), 1);
    TouchCell(e, *e.SelectionGrid, 0, 1);   // a middle row current: capture still appends
    Sent.clear();
    move(fader, 0.3f);
    move(fader, 0.7f);
    ASSERT_EQ(rows.Count(), 3);
    const tChMacroCommandRec& row = *rows.Items(2);
    EXPECT_EQ(row.CommandGroup(), 1);
    EXPECT_EQ(row.ControlID().IDhi(), ChannelIDOfIndex(1, 2));
    EXPECT_EQ(row.Index(), 2);
    EXPECT_EQ(row.DataType(), mdtFloat);
    EXPECT_FLOAT_EQ(row.FloatValue(), 0.7f);
    EXPECT_EQ(Sent, (Msgs{"513/201 " + std::to_string(2) + " [26 bytes]", "513/203 2 [26 bytes]"}));
    EXPECT_EQ(e.SelectionGrid->Cells(1, 3), "2");
    // A controller without the macro mark is not offered.
    tController* unmarked = nullptr;
    for (tModule* m : *input)
        for (tController* c : *m)
            if (!unmarked && c->Lib && c->Lib->MacroFlag == 0) unmarked = c;
    if (unmarked) {
        move(*unmarked, 1.0f);
        EXPECT_EQ(rows.Count(), 3);
    }
    // A command: Band 1 for a command of groups 200..205; again, only its row changes.
    CommandList().Execute(3991, 1, 4, 9, true);
    CommandList().Execute(3991, 1, 4, 5, true);
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.Items(3)->CommandGroup(), 200);
    EXPECT_EQ(rows.Items(3)->ControlID().Band, 1);
    EXPECT_EQ(rows.Items(3)->Index(), 4);
    EXPECT_EQ(rows.Items(3)->IntValue(), 5);
    EXPECT_EQ(e.CurrentChMacro->Name.str(), "Kick") << "capture never renames";
}

// Insert puts an empty row at the current one; Remove takes the current row away.
TEST_F(ChannelMacroEditorTest, InsertAndRemoveRows) {
    MakeMacro("Kick", {FaderRow(0, 0, 0.5f), FaderRow(3, 8, 0.25f)});
    TChannelMacroEditorForm& e = Open();
    const tChMacroCommandList& rows = *e.CurrentChMacro->CommandList;
    TouchCell(e, *e.SelectionGrid, 0, 2);
    Tap(e, *e.InsertButton);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.Items(1)->CommandGroup(), 0);
    EXPECT_EQ(rows.Items(2)->ControlID().Channel, 3);
    EXPECT_EQ(e.SelectionGrid->Cells(0, 2), "<empty>");
    EXPECT_EQ(e.InsertButton->Value(), 0);
    TouchCell(e, *e.SelectionGrid, 0, 3);
    Tap(e, *e.RemoveButton);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Items(1)->CommandGroup(), 0);
    EXPECT_EQ(e.SelectionGrid->Row(), 2) << "kept within the rows";
    EXPECT_EQ(e.SelectionGrid->Cells(0, 3), "");
}

// A typed value through the value label, a step through "Value +" and its repeat while held.
TEST_F(ChannelMacroEditorTest, ValuesAreTypedSteppedAndRepeated) {
    CommandList().CreateItem(3991, 1, "level", 200, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 100);
    tChMacroCommandRec command;
    command.SetCommandGroup(200);
    tControlID id;
    id.SetIDhi(3991);
    id.SetIDlo(1);
    id.Band = 1;
    command.SetControlID(id);
    command.SetIntValue(10);
    MakeMacro("Kick", {command});
    TChannelMacroEditorForm& e = Open();
    TouchCell(e, *e.SelectionGrid, 4, 1);
    ASSERT_TRUE(InByteSet(e.SelectionEditColumns, 4));
    EXPECT_EQ(e.SelectionGrid->Cells(0, 0), "Command");
    const tChMacroCommandList& rows = *e.CurrentChMacro->CommandList;
    e.ValueLabel->SetCaption("42");
    e.ValueLabelChange(e.ValueLabel);
    EXPECT_EQ(rows.Items(0)->IntValue(), 42);
    EXPECT_EQ(e.SelectionGrid->Cells(4, 1), "42");
    e.ValueLabel->SetCaption("500");
    e.ValueLabelChange(e.ValueLabel);
    EXPECT_EQ(rows.Items(0)->IntValue(), 100) << "clamped to the command's range";
    e.ValueLabel->SetCaption("30");
    e.ValueLabelChange(e.ValueLabel);
    // Held "Value +": once on the touch, then at 300, 600, 800, 1000, 1200, 1300, 1400 and
    // 1500 ms, then every 50 ms.
    Reach(e, e.IncButton->Left() + e.IncButton->Width() / 2);
    paneltest::Touch(e, *e.IncButton, TTouchAction::Down);
    EXPECT_EQ(rows.Items(0)->IntValue(), 31);
    std::vector<int32_t> served;
    for (int32_t tick = 1; tick <= 32; ++tick) {
        const int32_t before = rows.Items(0)->IntValue();
        e.RepeatTimer->Fire();
        if (rows.Items(0)->IntValue() != before) served.push_back(tick * 50);
    }
    EXPECT_EQ(served, (std::vector<int32_t>{300, 600, 800, 1000, 1200, 1300, 1400, 1500, 1550, 1600}));
    paneltest::Touch(e, *e.IncButton, TTouchAction::Up);
    for (int32_t tick = 0; tick < 30 && e.RepeatTimer->Enabled(); ++tick) e.RepeatTimer->Fire();
    EXPECT_FALSE(e.RepeatTimer->Enabled()) << "nothing held";
    // The value label turned as an encoder steps once per turn and rests at 128 again.
    const int32_t before = rows.Items(0)->IntValue();
    e.ValueLabel->SetValue(126);
    EXPECT_EQ(rows.Items(0)->IntValue(), before - 1);
    EXPECT_EQ(e.ValueLabel->Value(), 128);
    // Escape in the cell's editor discards what was typed.
    e.SelectionGrid->SetCells(4, 1, "77");
    uint16_t key = VK_ESCAPE;
    e.SelectionGrid->SetEditorMode(true);
    e.SelectionGridKeyDown(e.SelectionGrid, key, 0);
    EXPECT_EQ(rows.Items(0)->IntValue(), before - 1);
    EXPECT_EQ(e.SelectionGrid->Cells(4, 1), std::to_string(before - 1));
    EXPECT_EQ(key, 0);
}

// The value label's keypad has a minus key: a value below zero is typed on the keypad alone.
TEST_F(ChannelMacroEditorTest, TheValueKeypadTypesANegativeValue) {
    CommandList().CreateItem(3992, 1, "offset", 200, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, -50, 50);
    tChMacroCommandRec command;
    command.SetCommandGroup(200);
    tControlID id;
    id.SetIDhi(3992);
    id.SetIDlo(1);
    id.Band = 1;
    command.SetControlID(id);
    command.SetIntValue(10);
    MakeMacro("Kick", {command});
    TChannelMacroEditorForm& e = Open();
    TouchCell(e, *e.SelectionGrid, 4, 1);
    ASSERT_TRUE(InByteSet(e.SelectionEditColumns, 4));
    // The first touch binds the touch-turn encoder, the second opens the label's editor.
    Tap(e, *e.ValueIndicator);
    Tap(e, *e.ValueIndicator);
    ASSERT_NE(e.ValueLabel->Editor, nullptr);
    TKeyPadForm* pad = KeyPadForEdit(e.ValueLabel->Editor);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->CanButton->Caption(), "-");
    e.ValueLabel->Editor->SelectAll();
    for (const char ch : std::string("-20")) {
        tPXButton32* key = ch == '-' ? pad->CanButton : nullptr;
        for (tPXButton32* k : pad->CharacterKeys)
            if (!key && uint8_t(k->Tag & 0xFF) == uint8_t(ch)) key = k;
        ASSERT_NE(key, nullptr) << ch;
        paneltest::Tap(*pad, *key);
        MainThreadQueue().Drain();
    }
    ASSERT_NE(e.ValueLabel->Editor, nullptr) << "still typing";
    SimulateKey(*e.ValueLabel->Editor, VK_RETURN);
    MainThreadQueue().Drain();
    EXPECT_EQ(e.CurrentChMacro->CommandList->Items(0)->IntValue(), -20);
    EXPECT_EQ(e.SelectionGrid->Cells(4, 1), "-20");
}

// Stepping the colour right from the 25th palette colour wraps to the first.
TEST_F(ChannelMacroEditorTest, TheColourStepsRoundThePalette) {
    MakeMacro("Kick");
    ChMacroColourCommand(0, int32_t(LCDPalette[25]), false);
    TChannelMacroEditorForm& e = Open();
    EXPECT_EQ(e.MacroColourButton->Color(), LCDPalette[25]);
    Sent.clear();
    Tap(e, *e.ColourRightButton);
    EXPECT_EQ(ChMacrosList().ChMacro(0)->LEDColour, LCDPalette[1]);
    EXPECT_EQ(e.MacroColourButton->Color(), LCDPalette[1]);
    Tap(e, *e.ColourLeftButton);
    EXPECT_EQ(ChMacrosList().ChMacro(0)->LEDColour, LCDPalette[25]);
    EXPECT_EQ(Sent.front(), "513/207 0 " + std::to_string(LCDPalette[1]));
}

// New appends a macro, Duplicate copies the current one, Delete picks macros and removes them.
TEST_F(ChannelMacroEditorTest, NewDuplicateAndDeleteMacros) {
    MakeMacro("Kick", {FaderRow(0, 0, 0.5f)});
    TChannelMacroEditorForm& e = Open();
    Tap(e, *e.NewButton);
    ASSERT_EQ(ChMacrosList().Count(), 2);
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(1));
    EXPECT_EQ(e.Grid->Cells(1, 2), ChMacrosList().ChMacro(1)->Name.str());
    EXPECT_EQ(e.ActiveRow, 2);
    TouchCell(e, *e.Grid, 1, 1);
    Tap(e, *e.DuplicateButton);
    ASSERT_EQ(ChMacrosList().Count(), 3);
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(2));
    EXPECT_EQ(e.CurrentChMacro->CommandList->Count(), 1);
    EXPECT_EQ(e.ChMacroName->Caption(), e.CurrentChMacro->Name.str());
    // Delete: the macro touched is picked, the confirmation removes it.
    Tap(e, *e.DeleteButton);
    EXPECT_EQ(e.Action, cmcDeleteMacro);
    EXPECT_EQ(e.DeleteButton->Value(), 1);
    TouchCell(e, *e.Grid, 1, 2);
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(2)) << "picking is not choosing";
    Sent.clear();
    e.SelectConfirmButton->SetValue(1);
    e.SelectConfirmChange(e.SelectConfirmButton);
    EXPECT_EQ(ChMacrosList().Count(), 2);
    EXPECT_EQ(e.Action, 0);
    EXPECT_EQ(e.DeleteButton->Value(), 0);
    EXPECT_EQ(e.CurrentChMacro, ChMacrosList().ChMacro(0));
    EXPECT_EQ(e.Grid->Cells(1, 1), "Kick");
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), "513/212 1 0"), 1);
}

// Trigger recalls the macro on the editor's channel; the screen buttons place the editor.
TEST_F(ChannelMacroEditorTest, TriggerAndScreenButtons) {
    MakeMacro("Kick", {FaderRow(0, 0, 0.5f)});
    tChannel* input = Console()->FindChannel(1, 2);
    ASSERT_NE(input, nullptr);
    ChMacroSetChannelCommand(input->DataRec.ID, false);
    TChannelMacroEditorForm& e = Open();
    tController& fader = *input->FindController(mtFader, 0, Fader);
    fader.SetOutputValue(true, true, 0.0f);
    Tap(e, *e.TestButton);
    paneltest::Settle();
    EXPECT_FLOAT_EQ(fader.NextValue, 0.5f);
    Sent.clear();
    Tap(e, *e.ScreenButtons[3]);
    EXPECT_EQ(ChMacroCommandsGlobals().ChMacroEditorScreen, cmsFloat);
    EXPECT_TRUE(e.FloatOnDesktop);
    EXPECT_EQ(e.Parent(), nullptr);
    EXPECT_EQ(e.ScreenButtons[3]->Value(), 1);
    ChMacroEditorScreenCommand(cmsMaster, false);
    EXPECT_EQ(e.Parent(), Form);
    EXPECT_EQ(e.ScreenButtons[0]->Value(), 1);
    EXPECT_EQ(e.ScreenButtons[3]->Value(), 0);
    EXPECT_TRUE(Sent.empty()) << "kept on this console";
    // Opened while its screen is the left one, it sits on the left screen form.
    e.Free();
    MainThreadQueue().Drain();
    TForm* left = CreateForm<TForm>(nullptr);
    left->SetBounds(0, 0, 1536, 2048);
    TouchServices().SurfaceScreenForms[1] = left;
    CommandList().Execute(ChMacroCommandSection, cmcEditorScreen, 0, cmsLeft, false);
    CommandList().Execute(ChMacroCommandSection, cmcEditor, 0, 1, false);
    ASSERT_NE(ChannelMacroEditorForm(), nullptr);
    EXPECT_EQ(ChannelMacroEditorForm()->Parent(), left);
    EXPECT_EQ(ChannelMacroEditorForm()->ScreenButtons[1]->Value(), 1);
    ChannelMacroEditorForm()->Free();
    MainThreadQueue().Drain();
    TouchServices().SurfaceScreenForms[1] = nullptr;
    left->Free();
}


// In another display order, the picked macro is deleted by its place in the channel macro
// list, not by its row.
TEST_F(ChannelMacroEditorTest, APickedMacroIsDeletedByItsListPosition) {
    for (const char* n : {"Amb", "Bass", "Kick"}) MakeMacro(n);
    TChannelMacroEditorForm& e = Open();
    TouchCell(e, *e.Grid, 1, 0);
    ASSERT_EQ(Column(*e.Grid, 1, 3), (std::vector<std::string>{"Kick", "Bass", "Amb"}));
    Tap(e, *e.DeleteButton);
    TouchCell(e, *e.Grid, 1, 3);
    Sent.clear();
    e.SelectConfirmChange(e.SelectConfirmButton);
    ASSERT_EQ(ChMacrosList().Count(), 2);
    EXPECT_EQ(ChMacrosList().ChMacro(0)->Name.str(), "Bass");
    EXPECT_EQ(ChMacrosList().ChMacro(1)->Name.str(), "Kick");
    EXPECT_EQ(Column(*e.Grid, 1, 2), (std::vector<std::string>{"Kick", "Bass"}));
    EXPECT_EQ(std::count(Sent.begin(), Sent.end(), "513/212 0 0"), 1);
}


// A console command row of group Group for ID / SubID, with Index and an integer value.
tChMacroCommandRec CommandRow(uint16_t Group, uint16_t ID, uint16_t Sub, int32_t Index, int32_t Value = 0) {
    tChMacroCommandRec r;
    r.SetCommandGroup(Group);
    tControlID id;
    id.SetIDhi(ID);
    id.SetIDlo(Sub);
    id.Band = Group >= 200 && Group <= 205 ? 1 : 0;
    r.SetControlID(id);
    r.SetIndex(Index);
    r.SetIntValue(Value);
    return r;
}

// Typing into a cell reads the text into the channel macro's own record: the channel column of
// a MIDI row keeps its port, the bank column of a bank switch its screen and layer.
TEST_F(ChannelMacroEditorTest, TypedCellsChangeTheRowsRecord) {
    HighestLayer() = 5;
    MakeMacro("Kick", {CommandRow(205, 3420, 0x90, 16 + 3, 60), CommandRow(202, 1700, 12, 2 * 65536 + 3 * 256 + 1),
                       FaderRow(3, 8, 0.25f)});
    TChannelMacroEditorForm& e = Open();
    const tChMacroCommandList& rows = *e.CurrentChMacro->CommandList;
    const auto type = [&](int32_t Col, int32_t Row, const std::string& Text) {
        TouchCell(e, *e.SelectionGrid, Col, Row);
        e.SelectionGrid->SetCells(Col, Row, Text);
        e.EditorExit(Col, Row);
    };
    type(2, 1, "5");
    EXPECT_EQ(rows.Items(0)->Index(), 16 + 5) << "port B, channel 5";
    EXPECT_EQ(rows.Items(0)->IntValue(), 60);
    type(4, 2, "3");
    EXPECT_EQ(rows.Items(1)->Index(), 2 * 65536 + 3 * 256 + 3) << "screen and layer kept";
    type(1, 3, "4");
    EXPECT_EQ(ChannelIndexOfID(rows.Items(2)->ControlID()), 4);
    EXPECT_EQ(rows.Items(2)->Index(), 8);
    EXPECT_FLOAT_EQ(rows.Items(2)->FloatValue(), 0.25f);
    EXPECT_EQ(e.SelectionGrid->Cells(1, 3), "4");
    type(1, 3, "words");
    EXPECT_EQ(ChannelIndexOfID(rows.Items(2)->ControlID()), 4) << "unreadable text leaves the row";
    HighestLayer() = 0;
}

// A load closes the open editor, which lets go of the old console's channel name.
TEST_F(ChannelMacroEditorTest, ALoadClosesTheEditor) {
    MakeMacro("Kick");
    ChMacroSetChannelCommand(Console()->FindChannel(1, 2)->DataRec.ID, false);
    TChannelMacroEditorForm& e = Open();
    ASSERT_NE(e.MacroChannel, nullptr);
    Form->LoadSession(WriteSession("gig14b.ses", 14));
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelMacroEditorForm(), nullptr);
    EXPECT_FALSE(ChMacroEditorCalls().EditorOpen());
    // Opened again on the new console, its channel's renames follow.
    MakeMacro("Snare");
    tChannel* input = Console()->FindChannel(1, 2);
    ChMacroSetChannelCommand(input->DataRec.ID, false);
    TChannelMacroEditorForm& again = Open();
    ASSERT_EQ(again.MacroChannel, input);
    EXPECT_EQ(again.ChannelName->Caption(), input->DataRec.Title.str());
}

// A renamed macro's slot buttons follow, an empty name too.
TEST_F(ChannelMacroEditorTest, RenamingFollowsOnTheSlotButtons) {
    MakeMacro("Kick");
    tChannel* input = Console()->FindChannel(1, 2);
    ChMacroSlotCommand(cmcAssignSlot, 0, int32_t(input->DataRec.ID) * 65536 + 0, false);
    ChMacroSetChannelCommand(input->DataRec.ID, false);
    TChannelMacroEditorForm& e = Open();
    EXPECT_EQ(e.Buttons[0]->Caption(), "Kick");
    e.ChMacroName->SetCaption("Kick,Snare,Hat,Tom");
    e.ChMacroNameLabelChange(e.ChMacroName);
    EXPECT_EQ(ChMacrosList().ChMacro(0)->Name.str(), "Kick,Snare,Hat,Tom");
    EXPECT_EQ(e.Buttons[0]->Caption(), "Kick,Snare,Hat,") << "three lines at most";
    EXPECT_EQ(e.Grid->Cells(1, 1), "Kick,Snare,Hat,Tom");
    e.ChMacroName->SetCaption("");
    e.ChMacroNameLabelChange(e.ChMacroName);
    EXPECT_EQ(e.Buttons[0]->Caption(), "");
}

// Two networked consoles in one process share the session: what console A's editor does
// reaches B as commands, which B runs on the same macro; a row a peer sends with a list
// position for its group is read with its command's macro group.
class ChannelMacroEditorOnTwoConsoles : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("gig.ses", 14));
        ASSERT_NE(Console(), nullptr);
    }
    void TearDown() override {
        if (TChannelMacroEditorForm* e = ChannelMacroEditorForm()) e->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
};

TEST_F(ChannelMacroEditorOnTwoConsoles, AnInsertReachesTheOtherConsoleAndAPeersRowFindsItsGroup) {
    CommandList().CreateItem(3991, 1, "noted", 77, [](tCommandList*, uint16_t, int32_t, int32_t, bool) {}, 0, 9);
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.On(net.A, [] { NetEnableTallies(0, true); });
    net.On(net.B, [] { NetEnableTallies(0, true); });
    ASSERT_FALSE(net.Next(net.ReceivedA).empty());
    ASSERT_FALSE(net.Next(net.ReceivedB).empty());
    ChMacroListCommand(cmcNewMacro, 0, 0, false);
    CommandList().Execute(ChMacroCommandSection, cmcEditor, 0, 1, false);
    TChannelMacroEditorForm& e = *ChannelMacroEditorForm();
    const tChMacroCommandList& rows = *ChMacrosList().ChMacro(0)->CommandList;

    net.On(net.A, [&] { e.InsertButtonChange(e.InsertButton); });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return rows.Count() == 2; }));
    EXPECT_EQ(e.SelectionGrid->Cells(0, 2), "<empty>") << "the editor shows what came from the network";

    // An older peer's row: group 5 is where the command stood in its list.
    tChMacroCommandRec record;
    record.SetCommandGroup(5);
    tControlID id;
    id.SetIDhi(3991);
    id.SetIDlo(1);
    record.SetControlID(id);
    record.SetIntValue(4);
    net.On(net.A, [&] {
        NetBroadcastCommandData(ChMacroCommandSection, cmcEditCommand, 1,
                                std::span<const uint8_t>(record.Bytes(), record.Size()));
    });
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return rows.Items(1)->CommandGroup() != 0; }));
    EXPECT_EQ(rows.Items(1)->CommandGroup(), 77);
    EXPECT_EQ(e.SelectionGrid->Cells(0, 2), "noted");
}

} // namespace
} // namespace zx::test_ChannelMacroEditorTest
