// The GPO relays panel as the program is wired: opened by its command, driven by touches on its
// grid cells, scope buttons and close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "platform/MainThread.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotRelays.h"
#include "snapshots/forms/SnapshotRelaysForm.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotRelaysFormTest {

namespace {

using Msgs = std::vector<std::string>;

class SnapshotRelaysFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("relays.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 3) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        for (tConsoleSnapshot* s : l) {
            s->RelaySnapshot = {0, 0};
            s->MiscScope = 0;
        }
        l.CurrentSnapshotIndex = l.SurfaceSnapshotIndex = 0;
        Links.OnLocalIORelayCount = [this] { return Relays; };
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    void TearDown() override {
        if (TSnapshotRelaysForm* f = SnapshotRelaysForm()) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    TSnapshotRelaysForm& Open() {
        CommandList().Execute(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, 0, 1, true);
        EXPECT_NE(SnapshotRelaysForm(), nullptr);
        return *SnapshotRelaysForm();
    }
    static void TouchCell(TSnapshotRelaysForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        paneltest::TapAt(F, F.Grid->Left() + 1 + r.Left + 5, F.Grid->Top() + 1 + r.Top + 5);
    }

    testsupport::tLinkCallsDouble Links;
    int32_t Relays = 8;
    Msgs Sent;
};

TEST_F(SnapshotRelaysFormTest, EightRelaysShowEightColumnsOnANarrowerPanel) {
    Relays = 32;
    TSnapshotRelaysForm& wide = Open();
    const int32_t wideWidth = wide.Width();
    const int32_t relayWidth = wide.Grid->ColWidths(wide.Grid->ColCount() - 1);
    EXPECT_EQ(wide.Grid->ColCount(), 35);
    CommandList().Execute(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, 0, 0, true);
    MainThreadQueue().Drain();
    ASSERT_EQ(SnapshotRelaysForm(), nullptr);

    Relays = 8;
    TSnapshotRelaysForm& f = Open();
    EXPECT_EQ(f.Grid->ColCount(), 11);
    EXPECT_EQ(f.Width(), wideWidth - 24 * relayWidth);
    EXPECT_EQ(f.Grid->Cells(0, 0), "num");
    EXPECT_EQ(f.Grid->Cells(2, 0), "active");
    EXPECT_EQ(f.Grid->Cells(10, 0), "8");
    EXPECT_EQ(f.TitleLabel1->Caption(), "Snapshot GPO Relays");
    EXPECT_EQ(f.GPOIndicators.size(), 8u);
    EXPECT_EQ(f.ScopeButtons[7]->Tag, 7);
    EXPECT_EQ(f.ScopeButtons[7]->Left() - f.ScopeButtons[0]->Left(), 7 * relayWidth);
}

// Three touches on a relay cell step it on, pulsed and off again; the tick follows: a snapshot
// that pulses always recalls its relays, one that leaves them as the snapshot before does not.
TEST_F(SnapshotRelaysFormTest, TouchesStepARelayAndTheRecallTickFollows) {
    TSnapshotRelaysForm& f = Open();
    Sent.clear();
    const tConsoleSnapshot& second = *SnapshotList().Items(1);
    const struct {
        int32_t State;
        bool Tick;
    } steps[] = {{1, true}, {2, true}, {0, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.State);
        TouchCell(f, TSnapshotRelaysForm::FirstRelayColumn + 2, 2);   // relay 3 of the second snapshot
        EXPECT_EQ(SnapshotRelayState(second, 3), s.State);
        EXPECT_EQ((second.MiscScope & msRelays) != 0, s.Tick);
        // The touched snapshot is next to fire.
        EXPECT_EQ(SnapshotList().SurfaceSnapshotIndex, 1);
    }
    ASSERT_GE(Sent.size(), 1u);
    EXPECT_EQ(Sent[0], "1816/120 1 196609");
    // The tick column toggles the flag by hand.
    TouchCell(f, TSnapshotRelaysForm::ActiveColumn, 3);
    EXPECT_NE(SnapshotList().Items(2)->MiscScope & msRelays, 0);
    TouchCell(f, TSnapshotRelaysForm::ActiveColumn, 3);
    EXPECT_EQ(SnapshotList().Items(2)->MiscScope & msRelays, 0);
}

TEST_F(SnapshotRelaysFormTest, ScopeButtonsAndTheLiveStateShowAndSetTheRelays) {
    TSnapshotRelaysForm& f = Open();
    EXPECT_EQ(f.ScopeButtons[1]->Value(), 1);
    paneltest::Tap(f, *f.ScopeButtons[1]);
    EXPECT_EQ(SnapshotList().RelayScope, 0x2u);
    EXPECT_EQ(f.ScopeButtons[1]->Value(), 0);
    // From elsewhere (a macro): the panel shows it.
    CommandList().Execute(SnapshotRelaysCommandSection, GPORecallScopeSubID, 2, -1, true);
    EXPECT_EQ(SnapshotList().RelayScope, 0x0u);
    EXPECT_EQ(f.ScopeButtons[1]->Value(), 1);
    // The live relays: relay 4 switched on shows at the next refresh.
    CommandList().Execute(SnapshotRelaysCommandSection, 121, 4, 1, true);
    f.GetValues();
    EXPECT_EQ(f.GPOIndicators[3]->Value(), 1);
    EXPECT_EQ(f.GPOIndicators[2]->Value(), 0);
}

TEST_F(SnapshotRelaysFormTest, TheCloseButtonClosesThePanelThroughItsCommand) {
    TSnapshotRelaysForm& f = Open();
    Sent.clear();
    ASSERT_NE(f.CloseButton, nullptr);
    paneltest::Tap(f, *f.CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(SnapshotRelaysForm(), nullptr);
    EXPECT_EQ(Sent, Msgs{"1816/0 0 0"});
    // Toggled open again; a value out of range does nothing.
    CommandList().Execute(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, 0, -1, true);
    EXPECT_NE(SnapshotRelaysForm(), nullptr);
    CommandList().Execute(SnapshotRelaysCommandSection, SnapshotRelaysPanelSubID, 0, 7, true);
    EXPECT_NE(SnapshotRelaysForm(), nullptr);
}

} // namespace

} // namespace zx::test_SnapshotRelaysFormTest
