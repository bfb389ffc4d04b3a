// The channel aliases panel as the program is wired, on a show of four cues: the rows it lists
// and how it colours them, and the alias commands its touches and typed names run (what they
// pass on, and the titles stored in the cues, by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "snapshots/Aliases.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/AliasesForm.h"
#include "tests/TestHex.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/KeyPad.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AliasesFormTest {

namespace {

using Msgs = std::vector<std::string>;
constexpr uint16_t In1 = 0x0101, In2 = 0x0102;

std::string Pair(uint16_t High, int32_t Low) {
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(High) << 16 | static_cast<uint16_t>(Low)));
}

class AliasesFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("aliases.ses", 14));
        ASSERT_NE(Console(), nullptr);
        ASSERT_NE(Console()->FindChannelID(In1), nullptr);
        ASSERT_NE(Console()->FindChannelID(In2), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 4) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        SetTitles(In1, {"Lead", "Lead", "Spare", "lead"});
        SetTitles(In2, {"Keys", "Keys", "Keys", "Keys"});
        l.CurrentSnapshotIndex = 0;
        Channel().DataRec.Title = "Lead";
        const auto record = [this](const std::string& Line) { Sent.push_back(Line); };
        Links.OnNetBroadcastCommand = [record](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            record(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = [record](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            record(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " '" + T + "'");
        };
    }
    void TearDown() override {
        if (Form_) Form_->Free();
        paneltest::TakePopups();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static tChannel& Channel(uint16_t ID = In1) { return *Console()->FindChannelID(ID); }
    static void SetTitles(uint16_t ID, const std::vector<std::string>& Titles) {
        for (size_t i = 0; i < Titles.size(); ++i)
            SnapshotList().GetChannelSnapshot(static_cast<int32_t>(i), ID)->ChannelTitle = Titles[i];
    }
    static std::string Titles(uint16_t ID = In1) {
        std::string s;
        for (int32_t i = 0; i < SnapshotList().Count(); ++i)
            s += SnapshotList().GetChannelSnapshot(i, ID)->ChannelTitle.str() + "/";
        return s;
    }
    // An unused alias of In1 from the cue, titled as given.
    static void NewUnused(int32_t Cue, const std::string& Title) {
        const std::string title = Channel().DataRec.Title.str();
        Channel().DataRec.Title = Title;
        CommandList().Execute(AliasCommandSection, acNewAliasCopy, Cue, static_cast<int32_t>(In1) << 16 | In1, false);
        Channel().DataRec.Title = title;
    }
    TAliasesForm& Open(uint16_t ID = In1) {
        Form_ = CreateForm<TAliasesForm>(MainUnit().MainForm);
        Form_->SetChannel(&Channel(ID));
        Form_->Show();
        Sent.clear();
        return *Form_;
    }
    static Msgs Rows(TAliasesForm& F) {
        Msgs rows;
        for (int32_t r = 1; r <= F.AliasList.Count(); ++r) rows.push_back(F.Grid->Cells(0, r));
        return rows;
    }
    static TColor TextColour(TAliasesForm& F, int32_t Row) {
        TFont font;
        font.Assign(F.Grid->Font());
        F.SetCellFont(font, 0, Row);
        return font.Color();
    }
    static void TapRow(TAliasesForm& F, int32_t Row) {
        const TRect r = F.Grid->CellRect(0, Row);
        paneltest::TapAt(F, F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                         F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2);
        MainThreadQueue().Drain();
    }
    static void Tap(TAliasesForm& F, const TControl& C) {
        int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        if (C.Parent() != &F) {
            x += C.Parent()->Left();
            y += C.Parent()->Top();
        }
        paneltest::TapAt(F, x, y);
        MainThreadQueue().Drain();
    }
    // Types into the grid's editor as the keypad does, then Enter.
    static void Type(TAliasesForm& F, const std::string& Text) {
        TEdit* editor = F.Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < 32; ++i) SimulateKey(*editor, VK_BACK);
        for (char ch : Text)
            SimulateKey(*editor, static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(*F.Grid->InplaceEditor(), VK_RETURN, char(VK_RETURN));
        MainThreadQueue().Drain();
    }
    // The channel snapshot's stored bytes: its ID and title are in them as written by hand.
    static std::string StoredChannel(int32_t Cue, uint16_t ID = In1) {
        tPXStream s;
        SnapshotList().GetChannelSnapshot(Cue, ID)->Store(s);
        return ToHex(s.Bytes());
    }

    TAliasesForm* Form_ = nullptr;
    testsupport::tLinkCallsDouble Links;
    Msgs Sent;
};

// One row per name (cues before unused, without regard to case), sorted; the unused alias in
// its colour, the channel's present title in the selected colour; the filters and the channel
// choice change the rows; delete needs an unused alias.
TEST_F(AliasesFormTest, TheRowsAreTheChannelsNamesOnceEachColouredByKind) {
    NewUnused(2, "Backup");
    TAliasesForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Channel Aliases");
    EXPECT_EQ(Rows(f), (Msgs{"Backup", "Lead", "Spare"}));
    EXPECT_EQ(f.AliasList.Items(1), SnapshotList().GetChannelSnapshot(0, In1));
    EXPECT_EQ(TextColour(f, 1), static_cast<TColor>(TAliasesForm::UnusedAliasColour));
    EXPECT_EQ(TextColour(f, 2), static_cast<TColor>(TAliasesForm::CurrentAliasColour));
    EXPECT_EQ(TextColour(f, 3), f.Grid->Font().Color());
    EXPECT_TRUE(f.DeleteButton->Enabled());

    struct tCase {
        tPXButton32* TAliasesForm::*Button;
        Msgs Rows;
        bool Delete;
    };
    const tCase cases[] = {
        {&TAliasesForm::UnusedOnlyButton, {"Backup"}, true},
        {&TAliasesForm::ExcludeUnusedButton, {"Lead", "Spare"}, false},
        {&TAliasesForm::AllChannelsButton, {"Keys", "Lead", "Spare"}, false},
        {&TAliasesForm::ThisChannelButton, {"Lead", "Spare"}, false},
        {&TAliasesForm::ExcludeUnusedButton, {"Backup", "Lead", "Spare"}, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Rows.front());
        Tap(f, *(f.*c.Button));
        const Msgs rows = Rows(f);
        // All channels: every input's names, these among them.
        if (c.Button == &TAliasesForm::AllChannelsButton)
            for (const std::string& r : c.Rows) EXPECT_NE(std::find(rows.begin(), rows.end(), r), rows.end()) << r;
        else
            EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(f.DeleteButton->Enabled(), c.Delete);
    }
    EXPECT_EQ(f.AllChannelsButton->Value(), 0);
    EXPECT_TRUE(Sent.empty());
}

// A touched row assigns its alias to the channel: its values and title come back.
TEST_F(AliasesFormTest, ATouchedRowAssignsItsAliasToTheChannel) {
    NewUnused(2, "Backup");
    TAliasesForm& f = Open();
    TapRow(f, 3);   // "Spare", cue 2
    EXPECT_EQ(Sent, Msgs{"131/6 2 " + Pair(In1, In1)});
    EXPECT_EQ(Channel().DataRec.Title.str(), "Spare");
    EXPECT_EQ(f.ActiveRow, 3);
    Sent.clear();
    TapRow(f, 1);   // "Backup", unused entry 0
    EXPECT_EQ(Sent, Msgs{"131/6 -1 " + Pair(In1, In1)});
    EXPECT_EQ(Channel().DataRec.Title.str(), "Backup");
}

// In delete only unused aliases can be chosen; confirm deletes each, from the last position
// down so that the positions sent stay right.
TEST_F(AliasesFormTest, DeleteChoosesOnlyUnusedAliasesAndConfirmDeletesThem) {
    NewUnused(1, "Alt");
    NewUnused(2, "Backup");
    TAliasesForm& f = Open();
    EXPECT_EQ(Rows(f), (Msgs{"Alt", "Backup", "Lead", "Spare"}));
    Tap(f, *f.DeleteButton);
    EXPECT_EQ(f.Action, aaDelete);
    EXPECT_TRUE(f.SelectPanel->Visible());
    for (int32_t row : {1, 2, 3}) TapRow(f, row);
    EXPECT_TRUE(f.IsSelected(1));
    EXPECT_TRUE(f.IsSelected(2));
    EXPECT_FALSE(f.IsSelected(3));
    Tap(f, *f.SelectConfirmButton);
    EXPECT_EQ(Sent, (Msgs{"131/4 1 0", "131/4 0 0"}));
    EXPECT_EQ(SnapshotList().Aliases->Count(), 0);
    EXPECT_EQ(f.Action, aaNone);
    EXPECT_EQ(Rows(f), (Msgs{"Lead", "Spare"}));
    EXPECT_FALSE(f.DeleteButton->Enabled());
}

// "new" opens a row for the current cue's channel snapshot with both columns of the custom
// panel; the typed name renames the channel, keeps the old state as an unused alias under the
// new name with the modules not copied reset, and takes the modules not updated out of its
// update scope.
TEST_F(AliasesFormTest, ANewAliasTypedIntoItsRowRenamesTheChannelAndKeepsItsState) {
    TAliasesForm& f = Open();
    Tap(f, *f.NewButton);
    EXPECT_EQ(f.Action, aaNew);
    EXPECT_EQ(f.Grid->Cells(0, 1), "Lead");
    ASSERT_TRUE(f.CustomAliasPanel->Visible());
    EXPECT_EQ(f.CustomAliasPanel->Top(), f.NewButton->Top() + f.NewButton->Height());
    // The name's keypad opens under the row, over the panel: hidden while the panel is used.
    ASSERT_NE(f.Grid->InplaceEditor(), nullptr);
    ASSERT_NE(KeyPadForEdit(f.Grid->InplaceEditor()), nullptr);
    KeyPadForEdit(f.Grid->InplaceEditor())->Hide();
    EXPECT_TRUE(f.KeepButtons[0]->Visible());
    // ALL turns the column on when "input/trim" is off, and off again when it is on.
    Tap(f, *f.KeepAllButton);
    uint32_t every = 0;
    for (int t : {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 14, 19, 22, 26, 27, 28, 29, 30}) every |= 1u << t;
    EXPECT_EQ(f.KeepModules, every);
    for (tPXButton32* b : f.KeepButtons) EXPECT_EQ(b->Value(), 1);
    Tap(f, *f.KeepAllButton);
    EXPECT_EQ(f.KeepModules, 0u);
    Tap(f, *f.KeepButtons[3]);     // equaliser
    Tap(f, *f.InheritButtons[7]);  // fader/mute follows changes
    EXPECT_EQ(f.KeepModules, 1u << 4 | 1u << 28);
    EXPECT_EQ(f.InheritModules, 1u << 12 | 1u << 22);

    Type(f, "Solo");
    EXPECT_EQ(Channel().DataRec.Title.str(), "Solo");
    ASSERT_EQ(SnapshotList().Aliases->Count(), 1);
    EXPECT_EQ(SnapshotList().Aliases->Items(0)->ChannelTitle.str(), "Solo");
    ASSERT_GE(Sent.size(), 3u);
    EXPECT_EQ(Sent[0], "131/1 0 " + Pair(In1, In1));
    EXPECT_EQ(Sent[1], "1840/12 " + Pair(In1, -1) + " 'Solo'");
    EXPECT_EQ(Sent.back(), "131/2 -1 " + Pair(In1, 0x10));
    // Every module of the alias but the fader/mute ones leaves its update scope.
    Msgs inherit(Sent.begin() + 2, Sent.end() - 1);
    ASSERT_FALSE(inherit.empty());
    for (const std::string& s : inherit) {
        EXPECT_EQ(s.substr(0, 10), "1815/5 -1 ");
        const int32_t value = std::stoi(s.substr(s.rfind(' ') + 1));
        EXPECT_EQ(value & 0xFF, 128);
        EXPECT_NE((value >> 8) & 0xFF, 12);
        EXPECT_EQ(value >> 16, In1);
    }
    // The cues keep their titles; the panel is back to no action and lists the new alias.
    EXPECT_EQ(Titles(), "Lead/Lead/Spare/lead/");
    EXPECT_EQ(f.Action, aaNone);
    EXPECT_FALSE(f.CustomAliasPanel->Visible());
    EXPECT_EQ(Rows(f), (Msgs{"Lead", "Solo", "Spare"}));
}

// "edit name" renames the touched alias in every cue that holds the same title (an other case
// is an other title); the stored channel snapshot carries the new name.
TEST_F(AliasesFormTest, EditNameRenamesTheAliasInEveryCueWithTheSameTitle) {
    TAliasesForm& f = Open();
    Tap(f, *f.EditNameButton);
    EXPECT_EQ(f.Action, aaEditName);
    TapRow(f, 1);   // "Lead"
    Type(f, "Vox");
    EXPECT_EQ(Sent, Msgs{"1840/12 " + Pair(In1, 0) + " 'Vox'"});
    EXPECT_EQ(Titles(), "Vox/Vox/Spare/lead/");
    // The channel ID, then the title as its length and characters.
    EXPECT_NE(StoredChannel(1).find("01 01 03 56 6f 78 00"), std::string::npos);
    EXPECT_NE(StoredChannel(3).find("01 01 04 6c 65 61 64 00"), std::string::npos);
}

// Viewing inheritance shows the update column alone, above its button, taking no touches; a
// touched row shows which of its alias's modules follow later changes.
TEST_F(AliasesFormTest, ViewInheritanceShowsWhichModulesOfTheTouchedAliasFollowChanges) {
    tChannelSnapshot* lead = SnapshotList().GetChannelSnapshot(0, In1);
    int eq = lead->FindModuleIndex(4);
    ASSERT_GE(eq, 0);
    lead->ReplaceModuleSnapshot(eq, true)->ScopeFlags |= 1;
    TAliasesForm& f = Open();
    Tap(f, *f.ViewInheritanceButton);
    EXPECT_EQ(f.Action, aaViewInheritance);
    ASSERT_TRUE(f.CustomAliasPanel->Visible());
    EXPECT_FALSE(f.KeepButtons[0]->Visible());
    EXPECT_EQ(f.CustomAliasPanel->Top() + f.CustomAliasPanel->Height(), f.ViewInheritanceButton->Top());
    TapRow(f, 1);
    EXPECT_EQ(f.InheritButtons[3]->Value(), 0);   // equaliser: in the inherit scope no more
    EXPECT_EQ(f.InheritButtons[7]->Value(), 1);   // fader/mute
    // The column only shows.
    Tap(f, *f.InheritButtons[7]);
    EXPECT_EQ(f.InheritButtons[7]->Value(), 1);
    EXPECT_TRUE(Sent.empty());
}

TEST_F(AliasesFormTest, WithoutAnyCueANewAliasIsRefusedWithAWarning) {
    while (SnapshotList().Count() > 0) SnapshotList().DeleteSnapshot(0);
    SnapshotList().CurrentSnapshotIndex = -1;
    TAliasesForm& f = Open();
    Tap(f, *f.NewButton);
    EXPECT_EQ(f.Action, aaNone);
    EXPECT_EQ(f.NewButton->Value(), 0);
    EXPECT_EQ(paneltest::TakePopups(), Msgs{"Please create the first Cue before creating Aliases"});
    EXPECT_TRUE(Sent.empty());
}

} // namespace

} // namespace zx::test_AliasesFormTest
