// The Optocore details panel of the wired program: the racks of both loops in their places
// with their cards and output owners, the loop figures, and the three actions, confirmed
// through touches, going out as the audio I/O command that clears the owners.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/IOOptocoreCalls.h"
#include "io/forms/ConformOptocoreForm.h"
#include "links/Optocore.h"
#include "platform/widgets/Grids.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConformOptocoreFormTest {

namespace {


class OptocoreDetails : public zx::testing::TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Passed;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        for (int32_t r = 1; r < RackCount; ++r) Rack(r) = {};
    }
    void TearDown() override {
        if (ConfirmFormsGlobals().ConfirmForm) ConfirmFormsGlobals().ConfirmForm->Free();
        if (ConformOptocoreForm()) ConformOptocoreForm()->Free();
        Flush();
        Links.reset();
        TouchFixture::TearDown();
    }
    static tRackRec& Put(int32_t nRack, uint8_t Kind, uint8_t Port) {
        tRackRec& r = Rack(nRack);
        r.Kind = Kind;
        r.PortCode = Port;
        r.StreamCode = 56;
        return r;
    }
    using Row = std::vector<std::string>;
    static Row Cells(const char* ID, int32_t nRack, std::vector<std::string> Slots) {
        Row v{ID, RackName(nRack), ""};
        v.insert(v.end(), Slots.begin(), Slots.end());
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }
};

TEST_F(OptocoreDetails, RacksAreListedByLoopPlaceWithSecondPartsAfterTheFirst) {
    tRackRec& zx = Put(3, 2, 128 + 4);     // loop 1, device 5
    zx.Card(1).CardType = 21;
    zx.Card(9) = {1, 0, 0, 0, 0, 1};       // fed by engine 1
    zx.Card(10) = {3, 0, 0, 0, 0, 255};    // fed by none
    Put(5, 8, 192 + 3).Card(2).CardType = 33;   // loop 2, device 4, first part
    Put(6, 9, 192 + 3).Card(9) = {33, 0, 0, 0, 0, 0};
    Put(7, 2, 128 + 10);
    Put(8, 2, 128 + 11).StreamCode = 0;    // not in use
    Put(9, 2, 12);                         // not on a loop

    TConformOptocoreForm& f = ShowConformOptocoreForm();
    EXPECT_EQ(f.RowTexts(0)[0], " ID");
    EXPECT_EQ(f.RowTexts(0)[3], "  1");
    EXPECT_EQ(f.RowTexts(0)[11], "  1");
    EXPECT_EQ(f.RowTexts(1), Cells("1.05", 3, {"lin", "", "", "", "", "", "", "", "2\xBB dac", "aeso"}));
    EXPECT_EQ(f.RowTexts(2), Cells("1.11", 7, {}));
    EXPECT_EQ(f.RowTexts(3), Cells("2.04", 5, {"", "madi64"}));
    EXPECT_EQ(f.RowTexts(4), Cells("2.04", 6, {"", "", "", "", "", "", "", "", "1\xBB madi64"}));
    EXPECT_EQ(f.RowTexts(5), Row{});

    // A second fill with fewer racks empties the rows left over.
    Rack(7) = {};
    Rack(6) = {};
    f.GetValues();
    EXPECT_EQ(f.RowTexts(2), Cells("2.04", 5, {"", "madi64"}));
    EXPECT_EQ(f.RowTexts(3), Row{});
}

TEST_F(OptocoreDetails, TheLoopFiguresFollowTheirSpeedCodes) {
    OptocoreState().OptocoreLoopStatus[0][0] = 0;
    OptocoreState().OptocoreLoopStatus[1][0] = 1;
    TConformOptocoreForm& f = ShowConformOptocoreForm();
    EXPECT_EQ(f.FibreSpeedLabels[0]->Caption(), "1Gb");
    EXPECT_EQ(f.MaxLengthLabels[0]->Caption(), "700m");
    EXPECT_EQ(f.FibreSpeedLabels[1]->Caption(), "2Gb");
    EXPECT_EQ(f.MaxLengthLabels[1]->Caption(), "350m");
}

TEST_F(OptocoreDetails, ClearAllOutputsAsksThenClearsEveryOwnerOnEveryConsole) {
    Put(3, 2, 128 + 4).Card(9) = {1, 0, 0, 0, 0, 1};
    TConformOptocoreForm& f = ShowConformOptocoreForm();
    // A refusal changes nothing and releases the button.
    TapControl(f, *f.ClearAllOutputsButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_NE(ask->MessageMemo->Text().find("This will unroute all outputs to Optocore devices on all consoles"),
              std::string::npos);
    TapControl(*ask, *ask->NoButton);
    Flush();
    EXPECT_EQ(f.ClearAllOutputsButton->Value(), 0);
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(Rack(3).Card(9).Owner, 1);

    TapControl(f, *f.ClearAllOutputsButton);
    ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    TapControl(*ask, *ask->YesButton);
    Flush();
    EXPECT_EQ(f.ClearAllOutputsButton->Value(), 0);
    EXPECT_EQ(Rack(3).Card(9).Owner, 255);
    EXPECT_EQ(Passed, (std::vector<std::string>{"2000/23 0 255"}));
}

TEST_F(OptocoreDetails, TheActionsWaitWhileAnEngineHoldsTheLock) {
    TConformOptocoreForm& f = ShowConformOptocoreForm();
    EXPECT_TRUE(f.BroadcastMyOutputsButton->Enabled());
    IOOptocoreCalls().SetOptocoreLockWord(1, 0x0004);
    f.GetValues();
    EXPECT_FALSE(f.ClearAllOutputsButton->Enabled());
    EXPECT_FALSE(f.BroadcastAllOutputsButton->Enabled());
    EXPECT_FALSE(f.BroadcastMyOutputsButton->Enabled());
    IOOptocoreCalls().SetOptocoreLockWord(1, 0);
}

// The open details follow the Audio I/O commands that change the loops: an output card's owner
// (21), an engine's lock (25) and a rack moved off the loop (3).
TEST_F(OptocoreDetails, TheAudioIOCommandsRefreshTheOpenDetails) {
    Put(3, 2, 128 + 4).Card(9) = {1, 0, 0, 0, 0, 255};
    TConformOptocoreForm& f = ShowConformOptocoreForm();
    ASSERT_EQ(f.RowTexts(1), Cells("1.05", 3, {"", "", "", "", "", "", "", "", "dac"}));

    CommandList().Execute(AudioIOCommandSection, aioRackCardOutputEngineID, (3 + 78) << 8, 1, false);
    EXPECT_EQ(Rack(3).Card(9).Owner, 1);
    EXPECT_EQ(f.RowTexts(1), Cells("1.05", 3, {"", "", "", "", "", "", "", "", "2\xBB dac"}));

    ASSERT_TRUE(f.ClearAllOutputsButton->Enabled());
    CommandList().Execute(AudioIOCommandSection, aioLockOptocoreEngine, 2, 1, false);
    EXPECT_FALSE(f.ClearAllOutputsButton->Enabled());
    CommandList().Execute(AudioIOCommandSection, aioLockOptocoreEngine, 2, 0, false);
    EXPECT_TRUE(f.ClearAllOutputsButton->Enabled());

    CommandList().Execute(AudioIOCommandSection, aioChangeRackConnection, 3, 12, false);
    EXPECT_EQ(Rack(3).PortCode, 12);
    EXPECT_EQ(f.RowTexts(1), Row{});
}

} // namespace

} // namespace zx::test_ConformOptocoreFormTest
