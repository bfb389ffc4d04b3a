// The import snapshots list on the macro editor: its macro column and the three commands that
// open, close and edit it, wired as the program is. The macro editor itself is not in the
// tree: a list placed as the editor places it stands in for the one it would open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "macros/MacroCommands.h"
#include "macros/MacroData.h"
#include "session/ConsoleSession.h"
#include "session/forms/ImportSnapshotsForm.h"
#include "snapshots/SnapshotData.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_ImportSnapshotsCommandsTest {

namespace {

using mainunittest::MainFormFixture;

struct Touch : zx::testing::TouchFixture {
    using TouchFixture::Flush;
    using TouchFixture::TapControl;
};

class MacroEditorSnapshotList : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("show.ses", 14);
        Session().ConsoleType = 14;
        ASSERT_EQ(LoadConsoleSession(file), 0);
        // Six snapshots; the second fires macro 1 "Intro", the fifth macro 0 "Blackout".
        snaptest::TakeSharedSnapshots(SnapshotList(), 6, 2);
        for (const char* name : {"Blackout", "Intro"}) {
            CommandList().Execute(MacroCommandSection, mcNewMacro, MacrosList().Count() - 1, 0, false);
            MacroNameCommand(MacrosList().Count() - 1, name, false);
        }
        ASSERT_EQ(MacrosList().Count(), 2);
        SnapshotList().Items(1)->MacroIndex = 1;
        SnapshotList().Items(4)->MacroIndex = 0;
        links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t Sub, int32_t Index, bool, int32_t Value) {
            Mirrored.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                               std::to_string(Value));
        };
        before = tUpward<tLinkCalls>::Register(&links);
    }
    void TearDown() override {
        if (TImportSnapshotsForm* list = MacroEditorImportList()) list->Free();
        Touch::Flush();
        tUpward<tLinkCalls>::Register(before);
        MainFormFixture::TearDown();
    }
    // The list as the macro editor opens it: on the console's snapshots with its selection.
    TImportSnapshotsForm& OpenForEditor() {
        auto* list = CreateForm<TImportSnapshotsForm>(nullptr, &SnapshotList(), &Selected, true);
        list->OnListClosed = [this] { ++Closed; };
        MacroEditorImportList() = list;
        list->Show();
        return *list;
    }
    std::vector<int32_t> SelectedPositions() const {
        std::vector<int32_t> at;
        for (const tConsoleSnapshot* s : Selected) at.push_back(SnapshotList().IndexOf(s));
        return at;
    }

    std::vector<const tConsoleSnapshot*> Selected;
    std::vector<std::string> Mirrored;
    int32_t Closed = 0;
    testsupport::tLinkCallsDouble links;
    tLinkCalls* before = nullptr;
};

TEST_F(MacroEditorSnapshotList, ShowsEachSnapshotsMacroInAColumnOfItsOwn) {
    TImportSnapshotsForm& list = OpenForEditor();
    ASSERT_EQ(list.Grid->ColCount(), 3);
    EXPECT_EQ(list.Grid->Cells(2, 0), "macro");
    // The name column gives half its width to the macro column.
    EXPECT_EQ(list.Grid->ColWidths(1), 91);
    EXPECT_EQ(list.Grid->ColWidths(2), 91);
    std::vector<std::string> macros;
    for (int32_t r = 1; r <= 6; ++r) macros.push_back(list.Grid->Cells(2, r));
    EXPECT_EQ(macros, (std::vector<std::string>{"", "Intro", "", "", "Blackout", ""}));

    // The partial load form's list has no macro column.
    auto* plain = CreateForm<TImportSnapshotsForm>(nullptr, &SnapshotList(), nullptr);
    EXPECT_EQ(plain->Grid->ColCount(), 2);
    EXPECT_EQ(plain->Grid->ColWidths(1), 183);
    plain->Free();
}

TEST_F(MacroEditorSnapshotList, SelectionCommandsEditTheEditorsListAndPassNothingOn) {
    // Without the editor's list the commands do nothing.
    CommandList().Execute(ImportSnapshotsSection, SelectionIncludeSubID, 2, 5, true);
    EXPECT_TRUE(Selected.empty());

    OpenForEditor();
    Selected = {SnapshotList().Items(3)};
    // The list takes the editor's selection when it shows; reopen to take it.
    MacroEditorImportList()->ShowList(&SnapshotList(), &Selected);
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
        std::vector<int32_t> Selected;
    } steps[] = {
        // Positions 2..5 (grid rows 3..6); position 3, chosen already, stays chosen once.
        {SelectionIncludeSubID, 2, 5, {2, 3, 4, 5}},
        {SelectionExcludeSubID, 3, 4, {2, 5}},
        // Positions beyond the list are left alone.
        {SelectionIncludeSubID, 4, 99, {2, 4, 5}},
        {SelectionExcludeSubID, -7, 2, {4, 5}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.SubID) + " " + std::to_string(s.Index) + ".." + std::to_string(s.Value));
        CommandList().Execute(ImportSnapshotsSection, s.SubID, s.Index, s.Value, true);
        EXPECT_EQ(SelectedPositions(), s.Selected);
    }
    EXPECT_EQ(Mirrored, std::vector<std::string>{});
}

TEST_F(MacroEditorSnapshotList, TheFormCommandClosesTheEditorsListAndIsPassedOn) {
    // No macro editor is open: opening makes no list.
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, 1, true);
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, -1, false);
    Touch::Flush();
    EXPECT_EQ(MacroEditorImportList(), nullptr);
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"1801/0 0 1"}));

    // The toggle closes the editor's list, and the editor hears of it.
    OpenForEditor();
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, -1, true);
    Touch::Flush();
    EXPECT_EQ(MacroEditorImportList(), nullptr);
    EXPECT_EQ(Closed, 1);
    // Passed on as it came: each console toggles its own list.
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"1801/0 0 1", "1801/0 0 -1"}));
    // With no list, closing again changes nothing.
    CommandList().Execute(ImportSnapshotsSection, ImportSnapshotFormSubID, 0, 0, false);
    EXPECT_EQ(Closed, 1);
}

TEST_F(MacroEditorSnapshotList, SelectAllTouchedChoosesEverySnapshotAndTellsTheMirroredConsoles) {
    TImportSnapshotsForm& list = OpenForEditor();
    Touch::TapControl(list, *list.AllSnapshotsButton);
    EXPECT_EQ(SelectedPositions(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Mirrored, (std::vector<std::string>{"1801/201 0 5"}));
    // The mirrored console's list follows the command it hears.
    CommandList().Execute(ImportSnapshotsSection, SelectionExcludeSubID, 0, 5, false);
    EXPECT_TRUE(Selected.empty());
    EXPECT_EQ(list.AllSnapshotsButton->Value(), 0);
}

}  // namespace

} // namespace zx::test_ImportSnapshotsCommandsTest
