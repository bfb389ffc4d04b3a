// The global scope, section scope, relative changes, snapshot groups and choose channels panels
// on a loaded show, wired as the program is and driven by touches: a change made in a panel
// stores the same bytes as the same change sent by hand, the whole-row and whole-column
// touches, the console lock, and the panels following each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Listeners.h"
#include "foundation/LiveSecurity.h"
#include "platform/widgets/Input.h"
#include "platform/Version.h"
#include "session/ConsoleSession.h"
#include "snapshots/ChooseChannels.h"
#include "snapshots/GlobalScope.h"
#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/ChooseChannelsForm.h"
#include "snapshots/forms/GlobalScopeForm.h"
#include "snapshots/forms/RelativeChangesForm.h"
#include "snapshots/forms/SectionScopeForm.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "tests/TestHex.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/TouchServices.h"

namespace zx::test_ScopePanelsWiredTest {

namespace {

using Msgs = std::vector<std::string>;

std::string Cmd(uint16_t Section, uint16_t SubID, int32_t Index, int32_t Value) {
    return std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
           std::to_string(Value);
}

std::string Rep(const std::string& Byte, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += Byte + " ";
    return s;
}

// A group as the console section stores it: its record first, after its length (the module
// scope sets at 35..42).
std::vector<uint8_t> Stored(const tGroup& G) {
    tPXStream saved;
    saved.Context.FileVersion = ProgramVersion().Build;
    G.Store(saved);
    return saved.Bytes();
}
std::string ScopeSets(const tGroup& G) {
    const std::vector<uint8_t> b = Stored(G);
    return ToHex(std::vector<uint8_t>(b.begin() + 35, b.begin() + 43));
}

class ScopePanelsWired : public mainunittest::MainFormFixture {
protected:
    void Load(uint8_t Extensions) {
        MakeForm().LoadSession(WriteSession("scopes.ses", 14, Extensions));
        ASSERT_NE(Console(), nullptr);
        Links.RecordPassedOn(Passed);
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 std::span<const uint8_t> Data) {
            Passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                             " [" + ToHex(std::vector<uint8_t>(Data.begin(), Data.end())) + "]");
        };
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            Mirrored.push_back(Cmd(Section, SubID, Index, Value));
        };
    }
    void TearDown() override {
        for (TForm* f : std::vector<TForm*>{GlobalScopeForm(), SectionScopeForm(), RelativeChangesForm(),
                                            SnapshotGroupsForm(), ChooseChannelsForm()})
            if (f) f->Free();
        MainThreadQueue().Drain();
        ControllerSettings().ConsoleLockState = 0;
        LiveSecurityState().Sections = 0;
        MainFormFixture::TearDown();
    }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    // The test screen is narrower than the panels: a panel moves left until the column is on it.
    static void TapCell(TListForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        const int32_t left = std::min(0, 400 - (F.Grid->Left() + (r.Left + r.Right) / 2));
        F.SetBounds(left, 0, F.Width(), F.Height());
        // The panels open over each other: the finger reaches the one on top.
        F.BringToFront();
        Tap(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
            F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
    }
    static void TapControl(TForm& F, const TControl& C) {
        F.SetBounds(std::min(0, 300 - C.Left()), 0, F.Width(), F.Height());
        F.BringToFront();
        Tap(F, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2);
    }
    static void RefuseLock() {
        ControllerSettings().ConsoleLockState = LockLiveSecurity;
        LiveSecurityState().Sections = 1u << 5;
    }
    static int32_t RowOf(const TGlobalScopeForm& F, uint8_t Type) {
        const auto it = std::find(F.RowTypes.begin(), F.RowTypes.end(), Type);
        return it == F.RowTypes.end() ? -1 : static_cast<int32_t>(it - F.RowTypes.begin()) + 1;
    }
    // The stored record of one group (its four section scopes and relative-change sets).
    static std::string GroupBytes(int32_t Group) {
        std::vector<uint8_t> b(tSnapshotGroupRec::StoredSize);
        SnapshotList().Groups->Items(Group - 1)->ToBytes(b.data());
        return ToHex(b);
    }
    static std::string RecordBytes(const tSectionScopeRec& R) {
        std::vector<uint8_t> b(tSectionScopeRec::StoredSize);
        R.ToBytes(b.data());
        return ToHex(b);
    }
    static void NewGroups(int32_t n) {
        for (int32_t i = 0; i < n; ++i) CommandList().Execute(SnapshotGroupsCommandSection, sgNewGroup, 0, 0, false);
    }

    ::testsupport::tLinkCallsDouble Links;
    Msgs Passed, Mirrored;
};

// ---- Global scope ----

TEST_F(ScopePanelsWired, AGlobalCellTouchedStoresWhatItsCommandSentByHandStores) {
    Load(0);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, true);
    ASSERT_NE(GlobalScopeForm(), nullptr);
    TGlobalScopeForm& f = *GlobalScopeForm();
    EXPECT_EQ(Mirrored, Msgs{Cmd(1810, 0, 0, 1)});
    EXPECT_EQ(f.TitleLabel1->Caption(), "Global Snapshot Scope");
    EXPECT_EQ(f.Grid->Cells(8, 0), "eq");
    tGroup& aux = *Console()->FindGroup(ctAuxOutputs);
    // Everything in: the open panel reads the set again.
    CommandList().Execute(GlobalScopeCommandSection, gsRecallModuleScope, ctAuxOutputs, -1, false);
    const uint32_t before = aux.GlobalModuleRecallScope;
    ASSERT_EQ(before, 0xFFFFFFFFu);
    const int32_t row = RowOf(f, ctAuxOutputs);
    ASSERT_GT(row, 0);
    ASSERT_EQ(f.CellState(7, row), 1);
    TapCell(f, 7, row);
    // "eq" is module types 4 and 15, and with them the branded EQ, 28.
    const uint32_t after = before & ~(1u << 4 | 1u << 15 | 1u << 28);
    EXPECT_EQ(Passed, Msgs{Cmd(1810, 1, ctAuxOutputs, static_cast<int32_t>(before & ~(1u << 4 | 1u << 15)))});
    EXPECT_EQ(aux.GlobalModuleRecallScope, after);
    EXPECT_EQ(f.CellState(7, row), 2);
    EXPECT_EQ(f.Grid->Cells(7, row), "x");
    EXPECT_EQ(f.MessageLabel->Caption(), "Excluded from recall: " + aux.Name.str() + " - four-band equaliser");
    // The auto-update set stays.
    EXPECT_EQ(f.CellState(8, row), 1);
    EXPECT_EQ(ScopeSets(aux).substr(0, 11), ToHex(Hex("ef 7f ff ef")));
    const std::string touched = ToHex(Stored(aux));

    CommandList().Execute(GlobalScopeCommandSection, gsRecallModuleScope, ctAuxOutputs, static_cast<int32_t>(before),
                          false);
    EXPECT_NE(ToHex(Stored(aux)), touched);
    CommandList().Execute(GlobalScopeCommandSection, gsRecallModuleScope, ctAuxOutputs,
                          static_cast<int32_t>(before & ~(1u << 4 | 1u << 15)), false);
    EXPECT_EQ(ToHex(Stored(aux)), touched);
}

TEST_F(ScopePanelsWired, TheGlobalFaderCellIsParameter33OfTheInputsAndTheMultis) {
    Load(0);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, false);
    TGlobalScopeForm& f = *GlobalScopeForm();
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    const int32_t row = RowOf(f, ctInputs);
    ASSERT_EQ(f.CellState(15, row), 1);
    TapCell(f, 15, row);
    tByteSet256 expected = inputs.GlobalControllerRecallScope;
    EXPECT_EQ(expected[4] & 0x02, 0);
    // Parameter 33 is bit 1 of byte 4; the multis follow when the console has them.
    ASSERT_FALSE(Passed.empty());
    EXPECT_EQ(Passed.front(), "1810/3 1 [" + ToHex(expected) + "]");
    if (tGroup* multis = Console()->FindGroup(ctMultis)) {
        EXPECT_EQ(Passed, (Msgs{"1810/3 1 [" + ToHex(expected) + "]", "1810/3 18 [" + ToHex(expected) + "]"}));
        EXPECT_EQ(multis->GlobalControllerRecallScope, expected);
        EXPECT_EQ(multis->GlobalModuleRecallScope, 1u << mtControlGroup);
    } else {
        EXPECT_EQ(Passed.size(), 1u);
    }
    EXPECT_EQ(f.CellState(15, row), 2);
    // The mute is parameter 34, still in.
    EXPECT_EQ(f.CellState(17, row), 1);
}

TEST_F(ScopePanelsWired, TheGlobalCaptionSwitchesEveryRowToTheInputsStateAndTheLockRefusesTouches) {
    Load(0);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, false);
    TGlobalScopeForm& f = *GlobalScopeForm();
    const uint32_t outputs = 1u << mtOutputRouting | 1u << mtOutputSocket;
    RefuseLock();
    TapCell(f, 23, 0);
    EXPECT_TRUE(Passed.empty());
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
    const uint8_t reference = f.CellState(23, 2);
    ASSERT_NE(reference, 0);
    TapCell(f, 23, 0);
    // Every row, those without an "outputs" cell too, takes the opposite of row 2's state.
    for (const uint8_t t : f.RowTypes) {
        const tGroup& g = *Console()->FindGroup(t);
        if (t == ctFX || t == ctVideoLink) continue;
        EXPECT_EQ((g.GlobalModuleRecallScope & outputs) != 0, reference == 2) << int(t);
    }
    EXPECT_EQ(Passed.size(), f.RowTypes.size());
}

TEST_F(ScopePanelsWired, TheGlobalButtonsSwitchTheListsSafeFlagsUnlessTheLockRefuses) {
    Load(0);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, false);
    TGlobalScopeForm& f = *GlobalScopeForm();
    tSnapshotList& l = SnapshotList();
    ASSERT_FALSE(l.MIDIsafe);
    EXPECT_EQ(f.MIDIButton->Value(), 1);
    TapControl(f, *f.MIDIButton);
    EXPECT_TRUE(l.MIDIsafe);
    EXPECT_EQ(f.MIDIButton->Value(), 0);
    RefuseLock();
    TapControl(f, *f.RelaysButton);
    EXPECT_FALSE(l.RelaySafe);
    EXPECT_EQ(f.RelaysButton->Value(), 1);
    // The close button sends the panel command.
    ControllerSettings().ConsoleLockState = 0;
    f.GlobalCloseButtonChange(nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(GlobalScopeForm(), nullptr);
}

// ---- Section scope ----

TEST_F(ScopePanelsWired, ASectionCellTouchedChangesOneRecordAsItsOperationByHandDoes) {
    Load(extTheatre);
    NewGroups(3);
    SectionScopePanelCommand(2, 1, false);
    ASSERT_NE(SectionScopeForm(), nullptr);
    TSectionScopeForm& f = *SectionScopeForm();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Section Scope for Snapshot Group 2");
    EXPECT_EQ(f.Grid->Cells(0, 3), "Section C");
    const std::string untouched = GroupBytes(3);
    ASSERT_EQ(GroupBytes(2), untouched);
    // "dynamics" recall of section C: module types 5 and 31, and the branded 29 and 30.
    ASSERT_EQ(f.CellState(9, 3), 1);
    TapCell(f, 9, 3);
    const tSectionScopeRec& c = (*SnapshotList().Groups->GroupSectionScope(2))[2];
    EXPECT_EQ(RecordBytes(c), ToHex(Hex("9e 73 48 1c be 73 48 7c " + Rep("ff", 64))));
    EXPECT_EQ(Passed, Msgs{Cmd(1882, 1, 2 * 65536 + 3, 0x7C48739E & ~0x20)});
    EXPECT_EQ(f.CellState(9, 3), 2);
    EXPECT_EQ(f.MessageLabel->Caption(), "Excluded from recall: Section C - dynamics");
    EXPECT_EQ((*SnapshotList().Groups->GroupSectionScope(2))[1], (*SnapshotList().Groups->GroupSectionScope(3))[1]);

    SectionScopeCommand(ssRecallModuleScope, 3 * 65536 + 3, 0x7C48739E & ~0x20, false);
    EXPECT_EQ(GroupBytes(3), GroupBytes(2));
}

TEST_F(ScopePanelsWired, TheSectionFaderIsParameter33AndTheTheatreFaderOnlyOnATheatreConsole) {
    struct tCase {
        uint8_t Extensions;
        Msgs Sent;
    };
    Load(0);
    SectionScopePanelCommand(0, 1, false);
    TSectionScopeForm& f = *SectionScopeForm();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Section Scope");
    EXPECT_FALSE(f.CopyUngroupedScopeButton->Visible());
    const tSectionScopeRec& a = SnapshotList().SectionScope[0];
    const uint32_t modules = a.ModuleRecallScope;
    TapCell(f, 15, 1);
    // Not a Theatre console: the theatre fader module stays.
    ASSERT_EQ(Passed.size(), 1u);
    EXPECT_EQ(Passed[0].substr(0, 9), "1882/3 1 ");
    EXPECT_EQ(a.ModuleRecallScope, modules);
    EXPECT_EQ(a.ControllerRecallScope[4] & 0x02, 0);
    EXPECT_EQ(f.CellState(15, 1), 2);

    ConsoleMapGlobals().TheatreFlag = true;
    Passed.clear();
    TapCell(f, 15, 1);
    ASSERT_EQ(Passed.size(), 2u);
    EXPECT_EQ(Passed[0], Cmd(1882, 1, 1, static_cast<int32_t>(modules | 1u << mtTheatreFader)));
    EXPECT_EQ(f.CellState(15, 1), 1);
    ConsoleMapGlobals().TheatreFlag = false;
}

TEST_F(ScopePanelsWired, ASectionsNameSwitchesItsRowAndTheCornerEveryRow) {
    Load(0);
    SectionScopePanelCommand(0, 1, false);
    TSectionScopeForm& f = *SectionScopeForm();
    TapCell(f, 0, 2);
    for (int32_t c = 1; c < 27; ++c) EXPECT_EQ(f.CellState(c, 2), 2) << c;
    EXPECT_EQ(f.CellState(1, 1), 1);
    // Section B's input/trim is out: the corner puts every cell of every row in.
    TapCell(f, 0, 0);
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t c = 1; c < 27; ++c) EXPECT_EQ(f.CellState(c, r), 1) << r << "/" << c;
}

// ---- Relative changes ----

TEST_F(ScopePanelsWired, ARelativeChangesCellSwitchesItsColumnsTypesAsTheOperationByHandDoes) {
    Load(extTheatre);
    NewGroups(2);
    RelativeChangesPanelCommand(1, 1, false);
    ASSERT_NE(RelativeChangesForm(), nullptr);
    TRelativeChangesForm& f = *RelativeChangesForm();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Maintain Relative Changes in Cue Group 1");
    EXPECT_EQ(f.Grid->Cells(1, 0), "input/trim");
    ASSERT_EQ(f.CellState(1, 1), 2);
    TapCell(f, 1, 1);
    // Module types 1, 11 and 26 for section A.
    EXPECT_EQ(Passed, Msgs{Cmd(1884, 1, 65537, 0x04000802)});
    EXPECT_EQ(f.CellState(1, 1), 1);
    const std::string bytes = GroupBytes(1);
    EXPECT_EQ(bytes.substr(bytes.size() - 47), ToHex(Hex("02 08 00 04 00 00 00 00 00 00 00 00 00 00 00 00")));
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 2 * 65536 + 1, 0x04000802, false);
    EXPECT_EQ(GroupBytes(2), GroupBytes(1));

    // A set holding 11 but not 1 shows a cross; touching it sets all three.
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 65536 + 2, 1 << 11, false);
    EXPECT_EQ(f.CellState(1, 2), 2);
    TapCell(f, 1, 2);
    EXPECT_EQ(SnapshotList().Groups->GetGroupRelativeChanges(1, 2), 0x04000802u);
    // The corner: all twenty cells to the opposite of section B's input/trim.
    TapCell(f, 0, 0);
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t c = 1; c <= 5; ++c) EXPECT_EQ(f.CellState(c, r), 2) << r << "/" << c;
}

// ---- Snapshot groups ----

TEST_F(ScopePanelsWired, TheGroupsPanelMakesMergesAndDeletesGroupsByTouch) {
    Load(extTheatre);
    tSnapshotList& l = SnapshotList();
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, true);
    ASSERT_NE(SnapshotGroupsForm(), nullptr);
    TSnapshotGroupsForm& f = *SnapshotGroupsForm();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Cue Groups");
    EXPECT_TRUE(f.SectionScopeButton->Visible());
    for (int i = 0; i < 3; ++i) {
        TapControl(f, *f.NewGroupButton);
        // The new group is current and its name editor open.
        EXPECT_EQ(f.Action, sgaNewGroup);
        EXPECT_EQ(f.CurrentGroup, i + 1);
        f.SetAction(0);
    }
    EXPECT_EQ(l.Groups->Count(), 3);
    EXPECT_EQ(Passed, (Msgs{Cmd(1860, 1, 0, 0), Cmd(1860, 1, 1, 0), Cmd(1860, 1, 2, 0)}));
    // A member of group 3.
    auto s = tConsoleSnapshot::Create(&l, nullptr, 100, false, false, false, false);
    s->Name = "Intro";
    s->GroupNumber = 3;
    l.Add(std::move(s));
    TapCell(f, 1, 3);
    EXPECT_EQ(f.CurrentGroup, 3);
    ASSERT_EQ(f.MembersList.size(), 1u);
    EXPECT_EQ(f.MembersGrid->Cells(1, 1), "Intro");

    // Merge group 3 into group 1: group 2 becomes current (3 - 1).
    Passed.clear();
    TapControl(f, *f.MergeGroupsButton);
    EXPECT_EQ(f.Action, sgaMerge);
    TapCell(f, 1, 1);
    EXPECT_EQ(Passed, Msgs{Cmd(1860, 3, 3, 1)});
    EXPECT_EQ(l.Groups->Count(), 2);
    EXPECT_EQ(l.Snapshot(0)->GroupNumber, 1);
    EXPECT_EQ(f.CurrentGroup, 2);

    // Delete group 1 after confirming.
    Passed.clear();
    TapControl(f, *f.DeleteGroupButton);
    EXPECT_EQ(f.Action, sgaDelete);
    TapCell(f, 1, 1);
    f.SelectPanel->SetBounds(0, 0, f.SelectPanel->Width(), f.SelectPanel->Height());
    f.SelectConfirmButton->OnChange(f.SelectConfirmButton);
    EXPECT_EQ(Passed, Msgs{Cmd(1860, 9, 0, 0)});
    EXPECT_EQ(l.Groups->Count(), 1);
    EXPECT_EQ(l.Snapshot(0)->GroupNumber, 0);
}

TEST_F(ScopePanelsWired, ANewGroupIsNamedInItsEditorAndKeepsThe31FirstCharacters) {
    Load(0);
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, false);
    TSnapshotGroupsForm& f = *SnapshotGroupsForm();
    TapControl(f, *f.NewGroupButton);
    ASSERT_EQ(f.Action, sgaNewGroup);
    TEdit* editor = f.Grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (const char c : typed) SimulateKey(*editor, static_cast<uint16_t>(std::toupper(c)), c);
    SimulateKey(*editor, VK_RETURN);
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(SnapshotList().Groups->GroupName(1), typed.substr(0, 31));
    EXPECT_EQ(Passed.back(), "1860/2 0 \"" + typed.substr(0, 31) + "\"");
    EXPECT_EQ(f.Grid->Cells(1, 1), typed.substr(0, 31));
}

TEST_F(ScopePanelsWired, TheMembersScrollerPagesThroughALargeGroup) {
    Load(0);
    NewGroups(1);
    tSnapshotList& l = SnapshotList();
    for (int32_t i = 0; i < 30; ++i) {
        auto s = tConsoleSnapshot::Create(&l, nullptr, 100 * (i + 1), false, false, false, false);
        s->GroupNumber = 1;
        l.Add(std::move(s));
    }
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, false);
    TSnapshotGroupsForm& f = *SnapshotGroupsForm();
    TapCell(f, 1, 1);
    ASSERT_EQ(f.MembersList.size(), 30u);
    const int32_t page = f.MembersScroller->PageSize();
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 30);
    struct tCase {
        int32_t Moved, TopRow;
    };
    // Past the end the grid stops where the last member fills the page.
    for (const tCase c : {tCase{5, 6}, tCase{0, 1}, tCase{29, 31 - page}}) {
        f.MembersScroller->SetValue(c.Moved);
        f.MembersScrollerChange(f.MembersScroller);
        EXPECT_EQ(f.MembersGrid->TopRow(), c.TopRow) << c.Moved;
    }
    EXPECT_EQ(f.MembersGrid->Cells(0, 1), "1.00");
    // The member rows' text: white, or dark red with "Group Option All".
    EXPECT_EQ(f.MembersGrid->Font().Color(), clWhite);
    l.GroupOptions |= 1;
    f.GetValues();
    EXPECT_EQ(f.MembersGrid->Font().Color(), TColor{0x0000C0});
}

TEST_F(ScopePanelsWired, TheGroupsPanelOpensTheScopePanelsOnItsGroupAndPicksCopySources) {
    Load(extTheatre);
    NewGroups(3);
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, false);
    TSnapshotGroupsForm& f = *SnapshotGroupsForm();
    TapCell(f, 1, 2);
    TapControl(f, *f.SectionScopeButton);
    ASSERT_NE(SectionScopeForm(), nullptr);
    EXPECT_EQ(SectionScopeForm()->SnapshotGroupNumber, 2);
    // Another current group: the open panel follows, still with four sections.
    TapCell(f, 1, 3);
    EXPECT_EQ(SectionScopeForm()->SnapshotGroupNumber, 3);
    EXPECT_EQ(SectionScopeForm()->Grid->RowCount(), 5);
    EXPECT_EQ(SectionScopeForm()->Grid->Cells(0, 4), "Section D");

    // Group 2's scope copied onto group 3, then a touch on group 3 leaves group 2 as it was.
    CommandList().Execute(SnapshotGroupsCommandSection, sgNewGroup, 0, 0, false);
    SectionScopeCommand(ssRecallModuleScope, 2 * 65536 + 1, 0x12, false);
    const std::string two = GroupBytes(2);
    TSectionScopeForm& s = *SectionScopeForm();
    TapControl(s, *s.CopyScopeButton);
    EXPECT_EQ(s.CopyScopeButton->Value(), 1);
    EXPECT_EQ(f.Action, sgaCopySectionScope);
    TapCell(f, 1, 2);
    EXPECT_EQ(f.Action, 0);
    EXPECT_EQ(f.CurrentGroup, 3);
    EXPECT_EQ(s.CopyScopeButton->Value(), 0);
    EXPECT_EQ((*SnapshotList().Groups->GroupSectionScope(3))[0].ModuleRecallScope, SyncTamblorModuleBits(0x12));
    TapCell(s, 1, 1);
    EXPECT_EQ(GroupBytes(2), two);
    // The ungrouped records onto group 3.
    ASSERT_TRUE(s.CopyUngroupedScopeButton->Visible());
    TapControl(s, *s.CopyUngroupedScopeButton);
    EXPECT_EQ(*SnapshotList().Groups->GroupSectionScope(3), SnapshotList().SectionScope);
    EXPECT_EQ(s.CopyUngroupedScopeButton->Value(), 0);

    // Closing the groups panel closes the scope panel it opened.
    f.GroupsCloseButtonChange(nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotGroupsForm(), nullptr);
    EXPECT_EQ(SectionScopeForm(), nullptr);
}

TEST_F(ScopePanelsWired, WithoutTheTheatreExtensionTheGroupsHaveNoScopeButtons) {
    Load(0);
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 1, false);
    TSnapshotGroupsForm& f = *SnapshotGroupsForm();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot Groups");
    EXPECT_FALSE(f.SectionScopeButton->Visible());
    EXPECT_FALSE(f.RelativeChangesScopeButton->Visible());
}

// ---- Choose channels ----

TEST_F(ScopePanelsWired, ChooseChannelsTogglesChannelsAndWideOutputsLegsByTouch) {
    Load(0);
    CommandList().Execute(ChooseChannelsCommandSection, ccChooseChannelsPanel, 0, 1, true);
    ASSERT_NE(ChooseChannelsForm(), nullptr);
    EXPECT_EQ(Mirrored, Msgs{Cmd(1832, 0, 0, 1)});
    // Already open: nothing, not passed on.
    CommandList().Execute(ChooseChannelsCommandSection, ccChooseChannelsPanel, 0, 1, true);
    ASSERT_EQ(Mirrored.size(), 1u);
    TChooseChannelsForm& f = *ChooseChannelsForm();
    ASSERT_FALSE(f.Rows.empty());
    EXPECT_TRUE(f.Rows[0].Header);
    EXPECT_EQ(f.Rows[0].ChannelType, ctInputs);
    ASSERT_FALSE(f.Rows[1].Header);
    const uint16_t input = f.Rows[1].ChannelID;
    tChannel& ch = *Console()->FindChannelID(input);
    const uint8_t was = ch.DataRec.SnapshotView;
    TapCell(f, 2, 2);
    EXPECT_EQ(ch.DataRec.SnapshotView, was == 0 ? 1 : 0);
    EXPECT_EQ(Passed, Msgs{});
    EXPECT_EQ(Mirrored.back(), Cmd(1832, 1, input, -1));
    EXPECT_EQ(f.Grid->Cells(2, 2), was == 0 ? "+" : "x");
    // A value of 2 set by command shows as a tick.
    CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, input, 2, false);
    EXPECT_EQ(f.ShowState(2), 1);

    // Unfold the group outputs with their header's fold cell, then toggle a wide one.
    const auto header = [&](uint8_t Type) {
        for (size_t i = 0; i < f.Rows.size(); ++i)
            if (f.Rows[i].Header && f.Rows[i].ChannelType == Type) return static_cast<int32_t>(i) + 1;
        return -1;
    };
    ASSERT_GT(header(ctGroupOutputs), 0);
    TapCell(f, 0, header(ctGroupOutputs));
    EXPECT_TRUE(ChooseChannelsUnfoldSet().test(ctGroupOutputs));
    const tChannel* wide = nullptr;
    int32_t wideRow = -1;
    for (size_t i = 0; i < f.Rows.size(); ++i) {
        const tChannel* c = f.Rows[i].Header ? nullptr : Console()->FindChannelID(f.Rows[i].ChannelID);
        if (c && f.Rows[i].ChannelType == ctGroupOutputs && c->DataRec.StereoMode >= 2) {
            wide = c;
            wideRow = static_cast<int32_t>(i) + 1;
            break;
        }
    }
    if (wide) {
        Mirrored.clear();
        TapCell(f, 2, wideRow);
        EXPECT_EQ(Mirrored, (Msgs{Cmd(1832, 1, wide->DataRec.ID, -1), Cmd(1832, 1, wide->DataRec.BussID, -1)}));
    }
    // Inputs only: no other header row.
    f.InputsOnly = true;
    f.GetValues();
    for (const auto& r : f.Rows) EXPECT_EQ(r.ChannelType, ctInputs);
    // Closed by its close button's command; closing again passes nothing on.
    f.ChooseCloseButtonChange(nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(ChooseChannelsForm(), nullptr);
    const size_t sent = Mirrored.size();
    CommandList().Execute(ChooseChannelsCommandSection, ccChooseChannelsPanel, 0, 2, true);
    EXPECT_EQ(Mirrored.size(), sent);
}

// ---- After a load ----

TEST_F(ScopePanelsWired, ALoadReinitialisesTheSnapshotsPanelAndTheOpenPanelsReadTheNewLists) {
    // Written first: writing a session leaves no running session.
    const std::string again = WriteSession("again.ses", 14, extTheatre);
    Load(extTheatre);
    NewGroups(2);
    SectionScopePanelCommand(2, 1, false);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, false);
    // The running console's load (not the converter's): the console is built and started.
    SnapshotsPanel().Title = "stale";
    ASSERT_EQ(LoadConsoleSession(again), 0);
    EXPECT_EQ(SnapshotsPanel().Title, "Cue List");
    // The section panel's group is gone with the old list: no cells, no fault.
    ASSERT_NE(SectionScopeForm(), nullptr);
    EXPECT_EQ(SectionScopeForm()->CellState(1, 1), 0);
    ASSERT_NE(GlobalScopeForm(), nullptr);
    EXPECT_GT(RowOf(*GlobalScopeForm(), ctInputs), 0);
}

TEST_F(ScopePanelsWired, APanelLeftOpenAcrossALoadHearsTheLoadedSessionAndTheOldListsGoWithTheirSession) {
    const std::string again = WriteSession("again.ses", 14, extTheatre);
    Load(extTheatre);
    SectionScopePanelCommand(0, 1, false);
    ASSERT_NE(SectionScopeForm(), nullptr);
    TSectionScopeForm& f = *SectionScopeForm();
    // A receiver of the old session's list alone, as no window is.
    int32_t oldHeard = 0;
    const tSubscription old = SectionScopeChanges().Subscribe([&](int32_t) { ++oldHeard; });
    const size_t panels = SectionScopeChanges().Count() - 1;
    ASSERT_EQ(LoadConsoleSession(again), 0);
    ASSERT_EQ(SectionScopeForm(), &f);
    // The loaded session's list has the panel, once, and not the old list's receiver.
    EXPECT_EQ(SectionScopeChanges().Count(), panels);
    // Section C's dynamics of the loaded list, changed by hand: the panel shows it.
    ASSERT_EQ(f.CellState(9, 3), 1);
    SectionScopeCommand(ssRecallModuleScope, 3, 0x7C48739E & ~0x20, false);
    EXPECT_EQ(f.CellState(9, 3), 2);
    EXPECT_EQ(oldHeard, 0);
}


// ---- Saved, loaded and converted ----

TEST_F(ScopePanelsWired, ScopesSetInThePanelsSurviveSaveLoadAndAConversion) {
    Load(extTheatre);
    NewGroups(2);
    CommandList().Execute(GlobalScopeCommandSection, gsGlobalScopePanel, 0, 1, false);
    TGlobalScopeForm& g = *GlobalScopeForm();
    TapCell(g, 7, RowOf(g, ctAuxOutputs));
    SectionScopePanelCommand(2, 1, false);
    TapCell(*SectionScopeForm(), 9, 3);
    SectionScopePanelCommand(0, 1, false);
    TapCell(*SectionScopeForm(), 16, 4);
    RelativeChangesPanelCommand(1, 1, false);
    TapCell(*RelativeChangesForm(), 3, 2);
    // A snapshot whose EQ on input 0x0101 is out of its recall scope (section 210).
    tSnapshotList& l = SnapshotList();
    l.Add(tConsoleSnapshot::Create(&l, nullptr, 100, false, false, false, false));
    CommandList().Execute(1814, 1, 0, 0x01010400, false);
    const auto state = [] {
        std::vector<std::string> out;
        for (const uint8_t t : {ctInputs, ctAuxOutputs}) out.push_back(ScopeSets(*Console()->FindGroup(t)));
        std::vector<uint8_t> b(SectionScopeSize);
        for (size_t i = 0; i < 4; ++i)
            SnapshotList().SectionScope[i].ToBytes(b.data() + i * tSectionScopeRec::StoredSize);
        out.push_back(ToHex(b));
        for (int32_t n = 1; n <= SnapshotList().Groups->Count(); ++n) out.push_back(GroupBytes(n));
        const tConsoleSnapshot* s = SnapshotList().Snapshot(0);
        const int c = s ? s->FindChannelIndex(0x0101) : -1;
        const int m = c < 0 ? -1 : s->Items(c)->FindModuleIndex(mtEQ);
        out.push_back(m < 0 ? "no EQ snapshot" : std::to_string(s->Items(c)->Items(m)->ScopeFlags));
        return out;
    };
    const std::vector<std::string> before = state();
    EXPECT_EQ(before.back(), "4");
    // Section D's auto-update fader: parameter 33 (bit 1 of byte 4) out of its update set.
    const tSectionScopeRec& d = SnapshotList().SectionScope[3];
    EXPECT_EQ(d.ControllerUpdateScope[4] & 0x02, 0);
    EXPECT_EQ(d.ModuleUpdateScope & (1u << mtTheatreFader), 0u);

    // Saved and loaded as the same console.
    const std::string same = Folder + "/same.ses";
    Form->SaveSession(same);
    Form->LoadSession(same);
    EXPECT_EQ(state(), before);

    // Converted to another Theatre model and loaded as it.
    Click(*static_cast<tPXButton32*>(Form->FindComponent("ZX9TButton")));
    Click(*Form->SR48Button);
    const std::string other = Folder + "/other.ses";
    Form->SaveSession(other);
    Form->LoadSession(other);
    ASSERT_EQ(Session().ConsoleType, 16);
    const std::vector<std::string> after = state();
    ASSERT_EQ(after.size(), before.size());
    // The section records and the groups go over as they are.
    for (size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(Console()->FindGroup(ctAuxOutputs)->GlobalModuleRecallScope & (1u << mtEQ | 1u << mtGraphicEQ), 0u);
}

} // namespace

} // namespace zx::test_ScopePanelsWiredTest
