// The presets form on a loaded session, wired as the program is and driven by touches and keys:
// new presets and groups named in place, groups chosen on the groups grid, locks and their
// protection, update refused while locked, deleting a selection, recall through the commands, and
// the channel count of a new preset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Channel.h"
#include "foundation/Group.h"
#include "platform/widgets/Input.h"
#include "session/forms/MainUnit.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/Presets.h"
#include "snapshots/forms/PresetsForm.h"
#include "ui/ConfirmForms.h"
#include "ui/KeyPad.h"
#include "tests/session/MainUnitTestSupport.h"
#include "foundation/Controller.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/PresetsFormCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"
#include "ui/TouchServices.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PresetsFormWiredTest {

namespace {

using Msgs = std::vector<std::string>;

class PresetsFormWired : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        Links.RecordPassedOn(Passed);
        Links.OnNetBroadcastCommandData = [this](uint16_t S, uint16_t Sub, int32_t I, std::span<const uint8_t> D) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(D.size()) + " bytes");
        };
        TMainForm& main = MakeForm();
        main.LoadSession(WriteSession("presets.ses", 14));
        ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        // Without the session's factory presets the rows are the test's own.
        ReplacePresetsList(nullptr);
        // A console without the on-screen keypad: typing goes to the editor.
        KeyPadGlobals().KeyPadMode = 0;
    }
    void TearDown() override {
        for (TPresetsForm* f : PresetsForms())
            if (f) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static tChannel& Input(int i) { return *Console()->FindGroup(ctInputs)->Items(i); }
    static void Tap(TControl& F, int32_t X, int32_t Y) {
        SimulateTouch(F, TTouchAction::Down, X, Y, 1);
        SimulateTouch(F, TTouchAction::Up, X, Y, 1);
    }
    static void TapControl(TControl& F, const TControl& C) { Tap(F, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2); }
    void TouchCell(TStringGrid& G, int32_t Col, int32_t Row) {
        const TRect r = G.CellRect(Col, Row);
        Tap(*F, G.Left() + 1 + r.Left + 5, G.Top() + 1 + r.Top + 5);
    }
    void Type(const std::string& Text) { TypeInto(*F->Grid->InplaceEditor(), Text, VK_RETURN); }
    static void TypeInto(TEdit& e, const std::string& Text, uint16_t EndKey) {
        e.SetText("");
        for (char c : Text) {
            const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            SimulateKey(e, uint16_t(upper), c);
        }
        SimulateKey(e, EndKey, char(EndKey));
    }
    // Beside the session's main form, which a recall that renames a strip brings forward.
    void Beside() { F->SetBounds(MainFormWidth + 40, 0, F->Width(), F->Height()); }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (int32_t r = 1; r <= F->List.Count(); ++r) n.push_back(F->Grid->Cells(pcName, r));
        return n;
    }

    ::testsupport::tLinkCallsDouble Links;
    Msgs Passed;
    TPresetsForm* F = nullptr;
};

TEST_F(PresetsFormWired, NewPresetsAndGroupsAreNamedInPlaceAndChosenOnTheGroupsGrid) {
    Input(0).DataRec.Title = "Kick";
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    Beside();
    ASSERT_EQ(F, PresetsForms()[0]);
    EXPECT_EQ(F->TitleLabel1->Caption(), "Input Channel Presets:  Ch 01 - Kick");
    EXPECT_EQ(F->MessageLabel->Caption(), "touch preset_to recall");
    // Module 0: eq, dyn, aux and group in scope.
    EXPECT_EQ(F->EQScopeButton->Value(), 1);
    EXPECT_EQ(F->InputRouteScopeButton->Value(), 0);

    // "new": a preset of the channel at once, named in place.
    TapControl(*F, *F->NewButton);
    ASSERT_EQ(PresetsList().Count(), 1);
    EXPECT_EQ(F->Action, paNew);
    EXPECT_EQ(F->MessageLabel->Caption(), "enter number_of channels");
    ASSERT_TRUE(F->Grid->EditorShown());
    Type("Kick in");
    EXPECT_EQ(PresetsList().Preset(0)->Name.str(), "Kick in");
    // "new group": "group 2" (one group exists) with a preset of its own.
    TapControl(*F, *F->NewGroupButton);
    ASSERT_EQ(PresetsList().Count(), 2);
    EXPECT_EQ(PresetsList().Preset(1)->GroupName.str(), "group 2");
    EXPECT_EQ(F->CurrentGroupName, "group 2");
    EXPECT_EQ(F->GroupsGrid->Cells(0, 2), "group 2");
    EXPECT_EQ(F->MessageLabel->Caption(), "enter new_group name");
    Type("Kick out");   // Enter ends the action
    EXPECT_EQ(F->Action, paRecall);
    Passed.clear();

    // The first group on the groups grid.
    TouchCell(*F->GroupsGrid, 0, 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"Kick in"});
    EXPECT_EQ(F->Action, paRecall);
}

TEST_F(PresetsFormWired, LocksGuardTheirPresetsAndASelectionIsDeletedAndTheRestRecalled) {
    // "Kick in" in the group "Drums", "Kick out" in "group 2"; both of input 1.
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "Drums", false);
    CommandList().ExecuteText(PresetCommandSection, pcRenamePreset, 0, "Kick in", false);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "group 2", false);
    CommandList().ExecuteText(PresetCommandSection, pcRenamePreset, 1, "Kick out", false);
    Input(0).DataRec.Preset.Item = PresetsList().Preset(0);
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    Beside();
    // The channel's own preset chooses the group.
    EXPECT_EQ(F->CurrentGroupName, "Drums");
    EXPECT_EQ(Names(), std::vector<std::string>{"Kick in"});
    Passed.clear();

    // Locks: touching the lock column in edit toggles it; a protected preset stays protected.
    TapControl(*F, *F->EditButton);
    EXPECT_EQ(F->MessageLabel->Caption(), "touch group_or preset to edit");
    TouchCell(*F->Grid, pcLock, 1);
    EXPECT_EQ(PresetsList().Preset(0)->LockFlag, plLocked);
    EXPECT_EQ(Passed, Msgs{"438/210 0 1"});
    PresetsList().Preset(0)->LockFlag = plProtected;
    TouchCell(*F->Grid, pcLock, 1);
    EXPECT_EQ(PresetsList().Preset(0)->LockFlag, plProtected);
    TapControl(*F, *F->EditButton);
    EXPECT_EQ(F->Action, paRecall);

    // Update: a locked preset asks nothing.
    PresetsList().Preset(0)->LockFlag = plLocked;
    TapControl(*F, *F->UpdateButton);
    TouchCell(*F->Grid, pcName, 1);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    TapControl(*F, *F->UpdateButton);

    // Delete: the locked preset cannot be selected, by touch or by range.
    TapControl(*F, *F->DeleteButton);
    EXPECT_EQ(F->MessageLabel->Caption(), "select presets_to delete");
    TouchCell(*F->Grid, pcName, 1);
    F->SetSelectList(0, 0, false, true);
    EXPECT_FALSE(F->SelectConfirmButton->Enabled());
    TapControl(*F, *F->DeleteButton);
    // Unlocked, it is deleted; the other group's preset stays.
    PresetsList().Preset(0)->LockFlag = plUnlocked;
    Passed.clear();
    TapControl(*F, *F->DeleteButton);
    TouchCell(*F->Grid, pcName, 1);
    ASSERT_TRUE(F->SelectConfirmButton->Enabled());
    const TPoint c{F->SelectConfirmButton->Left() + F->SelectConfirmButton->Width() / 2,
                   F->SelectConfirmButton->Top() + F->SelectConfirmButton->Height() / 2};
    Tap(*F, F->SelectPanel->Left() + c.X, F->SelectPanel->Top() + c.Y);
    ASSERT_EQ(PresetsList().Count(), 1);
    EXPECT_EQ(PresetsList().Preset(0)->Name.str(), "Kick out");
    EXPECT_EQ(Passed, Msgs{"438/209 0 0"});
    EXPECT_EQ(F->Action, paRecall);
    EXPECT_EQ(Input(0).DataRec.Preset.Item, nullptr);

    // Its group is gone from the groups grid; the one left is chosen there and recalled by touch.
    EXPECT_EQ(F->GroupsGrid->Cells(0, 1), "group 2");
    EXPECT_EQ(F->GroupsGrid->Cells(0, 2), "");
    TouchCell(*F->GroupsGrid, 0, 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"Kick out"});
    // A recall by touch: the scope, then the preset.
    Passed.clear();
    TouchCell(*F->Grid, pcName, 1);
    ASSERT_EQ(Passed.size(), 2u);
    EXPECT_EQ(Passed[0], "438/211 0 32 bytes");
    EXPECT_EQ(Passed[1], "438/200 0 " + std::to_string(Input(0).DataRec.ID));
    Passed.clear();
}

TEST_F(PresetsFormWired, TouchesJustOutsideTheKeysStillReachThem) {
    F = OpenPresetsForm(nullptr, 0, Input(0), mtEQ, false);
    Beside();
    // 6 pixels left of "new" (its area reaches 8 past it), 6 above "dyn" (4 sideways, 8 up and down).
    Tap(*F, F->NewButton->Left() - 6, F->NewButton->Top() + 10);
    EXPECT_EQ(F->NewButton->Value(), 1);
    EXPECT_EQ(F->Action, paNew);
    EXPECT_EQ(F->DynamicsScopeButton->Value(), 0);
    Tap(*F, F->DynamicsScopeButton->Left() + 20, F->DynamicsScopeButton->Top() - 6);
    EXPECT_EQ(F->DynamicsScopeButton->Value(), 1);
    // Further out, nothing.
    Tap(*F, F->DynamicsScopeButton->Left() + 20, F->DynamicsScopeButton->Top() - 12);
    EXPECT_EQ(F->DynamicsScopeButton->Value(), 1);
}

// One form serves its screen for every kind of channel: what one kind moves, renames or cuts
// is back in place for the next.
TEST_F(PresetsFormWired, EachKindOfChannelLaysTheFormOutAfreshWhicheverCameBefore) {
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    const int32_t height = F->Height(), panelTop = F->SelectPanel->Top();
    const int32_t aux = F->AuxScopeButton->Left(), group = F->GroupScopeButton->Left(),
                  all = F->AllScopeButton->Left(), eq = F->EQScopeButton->Left();
    struct tCase {
        const char* Name;
        uint8_t Type, Module;
        int32_t Height;
        const char *AuxCaption, *GroupCaption;
        int32_t AuxLeft, GroupLeft, AllLeft, PanelTop;
    };
    const int32_t scopeTop = F->RecallScopeLabel->Top();
    const int32_t aboveDelete = F->DeleteButton->Top() - F->SelectPanel->Height();
    const tCase cases[] = {
        {"aux output", ctAuxOutputs, 0, height, "aux", "fader", aux, aux, group, panelTop},
        {"input after it", ctInputs, 0, height, "aux", "group", aux, group, all, panelTop},
        {"matrix input", ctMatrixInputs, 0, height, "sends", "group", eq, group, all, panelTop},
        {"input after that", ctInputs, 0, height, "aux", "group", aux, group, all, panelTop},
        {"effects: cut above the scope row", ctFX, 0, scopeTop, "aux", "group", aux, group, all, panelTop},
        {"graphic EQ: shorter, selection above delete", ctGraphicEQs, 0, height - 34, "aux", "group", aux, group, all,
         aboveDelete},
        {"aux mix as graphic EQ", ctAuxOutputs, mtAuxSend, height - 34, "aux", "group", aux, group, all, aboveDelete},
        {"input again", ctInputs, 0, height, "aux", "group", aux, group, all, panelTop},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        F->SetChannelType(c.Type, c.Module);
        EXPECT_EQ(F->Height(), c.Height);
        EXPECT_EQ(F->AuxScopeButton->Caption(), c.AuxCaption);
        EXPECT_EQ(F->GroupScopeButton->Caption(), c.GroupCaption);
        EXPECT_EQ(F->AuxScopeButton->Left(), c.AuxLeft);
        EXPECT_EQ(F->GroupScopeButton->Left(), c.GroupLeft);
        EXPECT_EQ(F->AllScopeButton->Left(), c.AllLeft);
        EXPECT_EQ(F->SelectPanel->Top(), c.PanelTop);
    }
}

TEST_F(PresetsFormWired, TheChsColumnOfANewPresetTakesTheChannelCount) {
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    const int32_t n = inputs.Count();
    ASSERT_GE(n, 3);
    tChannel& nextToLast = *inputs.Items(n - 2);
    F = OpenPresetsForm(nullptr, 0, nextToLast, 0, false);
    Beside();
    TapControl(*F, *F->NewButton);
    ASSERT_EQ(PresetsList().Count(), 1);
    // Not a number: refused, the preset keeps its one channel.
    TouchCell(*F->Grid, pcChannels, 1);
    ASSERT_EQ(F->Grid->Col(), pcChannels);
    Type("x");
    EXPECT_EQ(PresetsList().Preset(0)->Count(), 1);
    // 3 on the next-to-last input: two channels are left to the end of the group.
    TapControl(*F, *F->NewButton);
    ASSERT_EQ(PresetsList().Count(), 2);
    TouchCell(*F->Grid, pcChannels, 2);
    ASSERT_EQ(F->Grid->Col(), pcChannels);
    Type("3");
    EXPECT_EQ(PresetsList().Preset(1)->Count(), 2);
    EXPECT_EQ(PresetsList().Preset(1)->ChannelCount, 2);
}

TEST_F(PresetsFormWired, ArrowKeysEndANewPresetAndTabReachesTheChannelCount) {
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    Beside();
    // Up or down in the name of a new preset ends the action, keeping the name typed.
    for (uint16_t key : {VK_UP, VK_DOWN}) {
        SCOPED_TRACE(key);
        TapControl(*F, *F->NewButton);
        ASSERT_TRUE(F->Grid->EditorShown());
        TEdit& e = *F->Grid->InplaceEditor();
        e.SetText("");
        SimulateKey(e, 'A', 'a');
        SimulateKey(e, key);
        EXPECT_EQ(F->Action, paRecall);
        EXPECT_EQ(F->MessageLabel->Caption(), "touch preset_to recall");
    }
    ASSERT_EQ(PresetsList().Count(), 2);
    EXPECT_EQ(PresetsList().Preset(1)->Name.str(), "a");
    // Editing names: Tab from the name goes to the channel count, not down a row.
    TapControl(*F, *F->EditButton);
    TouchCell(*F->Grid, pcName, 1);
    ASSERT_TRUE(F->Grid->EditorShown());
    SimulateKey(*F->Grid->InplaceEditor(), VK_TAB, '\t');
    EXPECT_EQ(F->Grid->Col(), pcChannels);
    EXPECT_EQ(F->Grid->Row(), 1);
}

TEST_F(PresetsFormWired, AGroupIsRenamedOnTheGroupsGridAndEscapeKeepsItsName) {
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "Drums", false);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "Drums", false);
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "Vox", false);
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    Beside();
    Passed.clear();
    // Outside editing, a group row only chooses the group.
    TouchCell(*F->GroupsGrid, 0, 1);
    EXPECT_FALSE(F->GroupsGrid->EditorShown());

    TapControl(*F, *F->EditButton);
    TouchCell(*F->GroupsGrid, 0, 1);
    ASSERT_TRUE(F->GroupsGrid->EditorShown());
    TypeInto(*F->GroupsGrid->InplaceEditor(), "Kit", VK_RETURN);
    EXPECT_EQ(PresetsList().Preset(0)->GroupName.str(), "Kit");
    EXPECT_EQ(PresetsList().Preset(1)->GroupName.str(), "Kit");
    EXPECT_EQ(PresetsList().Preset(2)->GroupName.str(), "Vox");
    EXPECT_EQ(Passed, Msgs{"438/207 0 \"Kit\""});
    EXPECT_EQ(F->Action, paRecall);
    EXPECT_EQ(F->GroupsGrid->Cells(0, 1), "Kit");
    EXPECT_FALSE(F->GroupsGrid->EditorShown());

    // Escape: the name comes back, nothing is renamed.
    Passed.clear();
    TapControl(*F, *F->EditButton);
    TouchCell(*F->GroupsGrid, 0, 2);
    ASSERT_TRUE(F->GroupsGrid->EditorShown());
    TypeInto(*F->GroupsGrid->InplaceEditor(), "Choir", VK_ESCAPE);
    EXPECT_EQ(PresetsList().Preset(2)->GroupName.str(), "Vox");
    EXPECT_EQ(F->GroupsGrid->Cells(0, 2), "Vox");
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(F->Action, paRecall);
}

TEST_F(PresetsFormWired, ARecallArmsTheUndoAndCarriesTheScreensOptionAll) {
    CommandList().ExecuteText(PresetCommandSection, pcNewPreset, Input(0).DataRec.ID, "Drums", false);
    testsupport::tSurfaceCallsDouble surfaces;
    testsupport::tPresetsFormCallsDouble forms;
    std::vector<std::string> armed;
    forms.OnArmProcessingUndo = [&](int32_t Screen, tChannel& Channel, bool Folded) {
        armed.push_back(std::to_string(Screen) + " " + std::to_string(Channel.DataRec.ID) + (Folded ? " folded" : ""));
    };
    bool screenOption = false;
    surfaces.OnScreenOptionOn = [&](int32_t Screen) { return Screen == 0 && screenOption; };
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    Beside();
    const int32_t id = Input(0).DataRec.ID;
    struct tCase {
        bool OptionAll, ScreenOption;
        int32_t Flags;
    };
    const tCase cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 16384}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Flags);
        ControllerSettings().OptionAll = c.OptionAll;
        screenOption = c.ScreenOption;
        Passed.clear();
        armed.clear();
        TouchCell(*F->Grid, pcName, 1);
        ASSERT_EQ(Passed.size(), 2u);
        EXPECT_EQ(Passed[1], "438/200 0 " + std::to_string(int64_t(c.Flags) * 65536 + id));
        EXPECT_EQ(armed, std::vector<std::string>{"0 " + std::to_string(id)});
    }
    ControllerSettings().OptionAll = false;
}

TEST_F(PresetsFormWired, TheGridShowsNamesBoldAndTheFormRescalesItsGroups) {
    F = OpenPresetsForm(nullptr, 0, Input(0), 0, false);
    TFont font;
    struct tCase {
        int32_t Col;
        int32_t Size;
        bool Bold;
    };
    for (const tCase& c : {tCase{pcName, 9, true}, tCase{pcChannels, 9, false}, tCase{pcNotes, 8, false}}) {
        SCOPED_TRACE(c.Col);
        F->SetCellFont(font, c.Col, 1);
        EXPECT_EQ(font.Size(), c.Size);
        EXPECT_EQ((font.Style() & fsBold) != 0, c.Bold);
    }
    const int32_t width = F->GroupsGrid->ColWidths(0);
    const int32_t header = F->GroupsGrid->RowHeights(0);
    TouchServices().PixelsPerInch = 144;
    F->Rescale();
    TouchServices().PixelsPerInch = 96;
    EXPECT_EQ(F->GroupsGrid->ColWidths(0), width * 3 / 2);
    EXPECT_EQ(F->GroupsGrid->RowHeights(0), header * 3 / 2);
    EXPECT_EQ(F->GroupScroller->Left(), F->GroupsGrid->Left() + F->GroupsGrid->Width());
}

} // namespace

}  // namespace zx::test_PresetsFormWiredTest
