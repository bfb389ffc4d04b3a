// The signal overs list wired as the program is: fed by the console's over reports, opened and
// pruned by its commands and buttons, and drawn with the rows that are over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "modules/InputSocketModule.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Input.h"
#include "settings/forms/AudioSyncForm.h"
#include "settings/forms/LiveSecurityForm.h"
#include "settings/forms/SessionReportForm.h"
#include "settings/forms/SignalsOverForm.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Indicators32.h"

namespace zx::test_SignalsOverTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;

// Feeds overs to the list in three ways: by Report, by setting a socket's over controller without
// a message, and by letting the command scan the sockets as it opens. The results are read from
// the form's sockets, its grid cells and its pixels. Whether a listed socket is still over is
// decided by its controller when the list is pruned or painted, so a test ends an over by writing
// NextValue. At most one list is open at a time, and TearDown closes one that a test leaves open.
class SignalsOver : public settingstest::LoadedShowFixture {
protected:
    void SetUp() override {
        LoadedShowFixture::SetUp();
        // With this on a report is enough to open the list, as the first test expects. Both
        // settings are made after the base SetUp, so that loading the show cannot replace them.
        ConsoleRackSettings().OpenSignalsOverOnOver = true;
        // The tests look at the list straight after a report and never wait, so there must be no
        // hold-off.
        IOServices().OverHoldOff = 0;
    }
    void TearDown() override {
        // The list is closed while the main window still stands. LoadedShowFixture has no TearDown
        // of its own, so the next call goes straight to MainFormFixture's.
        if (SignalsOverForm()) SignalsOverCommand(0, 0, false);
        MainFormFixture::TearDown();
    }
    // Index counts from 0 within the group. Nothing is checked on the way: the loaded show must
    // have the group and that many channels in it.
    static tChannel& Socket(uint8_t Type, int32_t Index) { return *Console()->FindGroup(Type)->Items(Index); }
    // An input socket module holds its over controller itself; in another kind of module it is
    // looked up under the module's own band and 72. Both ways expect to find one.
    static tController& Over(tChannel& S) {
        if (auto* in = dynamic_cast<tInputSocketModule*>(S.Items(0))) return *in->OverControl;
        return *S.Items(0)->FindController(S.Items(0)->ID.Band, 72);
    }
    // The socket reports an over (or its end) as the engine's over message makes it.
    static void Report(tChannel& S, bool IsOver) {
        // The values go in before the message, because the list goes back to the controller later,
        // when it prunes and paints.
        tController& c = Over(S);
        c.NextValue = IsOver ? 1.0f : 0.0f;
        c.OutputValue = c.NextValue;
        SignalOver(S, IsOver);
    }
    // Row 0 is the heading, so the first socket listed is row 1. The list must be open.
    static std::vector<std::string> Row(int32_t R) {
        std::vector<std::string> cells;
        for (int32_t c = 0; c < 6; ++c) cells.push_back(SignalsOverForm()->Grid->Cells(c, R));
        return cells;
    }
};

TEST_F(SignalsOver, AnOverOpensTheListOnceAndItsRowShowsTheSocketAndItsUser) {
    tChannel& mic = Socket(ctLocalSocketInputs, 0);
    tChannel& input = *Console()->FindGroup(ctInputs)->Items(0);
    auto& module = dynamic_cast<tInputSocketModule&>(*mic.Items(0));
    // Makes the first input the socket's user, which is where the chan, name and location cells
    // come from. It is undone at the end of the test.
    ASSERT_TRUE(module.SetSocketUse(*input.Items(0), true, false));

    Report(mic, true);
    ASSERT_NE(SignalsOverForm(), nullptr);
    Report(mic, true);   // twice over: listed once
    ASSERT_EQ(SignalsOverForm()->Sockets().Count(), 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"port", "i/o", "socket", "chan", "name", "location"}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{mic.Group()->Name.str(), "IN", mic.DataRec.Title.str(), "1", "Ch 1",
                                                "L: L1 B1"}));

    // The internal sockets neither open the list nor join it.
    SignalsOverCommand(0, 0, false);
    tChannel& internal = Socket(ctInternalSocketInputs, 0);
    Report(internal, true);
    EXPECT_EQ(SignalsOverForm(), nullptr);
    Report(mic, true);
    ASSERT_NE(SignalsOverForm(), nullptr);
    // Tried directly, past the report: even with the list open for mic the internal socket is
    // turned away, and IsSocketOver denies it although Report left its controller at 1.
    SignalsOverForm()->UpdateSocket(internal);
    EXPECT_EQ(SignalsOverForm()->Sockets().Count(), 1);
    EXPECT_FALSE(IsSocketOver(internal));

    module.SetSocketUse(*input.Items(0), false, false);
}

TEST_F(SignalsOver, ABussUserShowsItsOwnerAndAnUnusedSocketNoChannel) {
    tChannel& mic = Socket(ctLocalSocketInputs, 1);
    tChannel& buss = *Console()->FindGroup(ctBusses)->Items(0);
    const tChannel* owner = Console()->FindChannelID(buss.DataRec.BussID);
    // Without an owner the comparison below could pass by matching one null with another.
    ASSERT_NE(owner, nullptr);
    auto& module = dynamic_cast<tInputSocketModule&>(*mic.Items(0));
    EXPECT_EQ(GetSocketUser(mic), nullptr);
    ASSERT_TRUE(module.SetSocketUse(*buss.Items(0), true, false));
    // The socket was given to the buss, but the user returned is the channel whose ID the buss
    // carries.
    EXPECT_EQ(GetSocketUser(mic), owner);
    module.SetSocketUse(*buss.Items(0), false, false);
}

TEST_F(SignalsOver, CommandsOpenScanClearAndPruneAndGoToTheMirroredConsoles) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> mirrored;
    // A line reads section/sub, index, value: "115/0 0 1" is command 115/0 with index 0 and value
    // 1.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t Sub, int32_t Index, bool Mode1, int32_t Value) {
        mirrored.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                           std::to_string(Value) + (Mode1 ? " mode 1" : ""));
    };
    // Declared before the override that points to it, so it is destroyed after it.
    moduletest::tRecordingEngine engine;
    tUpwardOverride<tEngineServices> engineOverride{&engine};

    tChannel& a = Socket(ctLocalSocketInputs, 2);
    tChannel& b = Socket(ctLocalSocketInputs, 3);
    // Set by hand and not through Report, which would open the list by itself and leave the
    // command's scan nothing to show.
    Over(a).NextValue = Over(a).OutputValue = 1;
    Over(b).NextValue = Over(b).OutputValue = 1;
    // Index 0 lists the sockets over at the opening.
    CommandList().Execute(SignalsOverCommandSection, soPanel, 0, -1, true);
    ASSERT_NE(SignalsOverForm(), nullptr);
    EXPECT_EQ(SignalsOverForm()->Sockets().Count(), 2);
    // Open again: nothing, and nothing sent.
    CommandList().Execute(SignalsOverCommandSection, soPanel, 0, 1, true);
    // The toggle -1 went out as 1, the state it led to, and the second opening added no line.
    EXPECT_EQ(mirrored, (std::vector<std::string>{"115/0 0 1"}));

    // The list keeps the sockets still over.
    Over(a).NextValue = 0;
    TSignalsOverForm& f = *SignalsOverForm();
    Tap(f, *f.ClearOversListButton);
    // Socket a is dropped on NextValue alone; its OutputValue is still 1.
    ASSERT_EQ(f.Sockets().Count(), 1);
    EXPECT_EQ(f.Sockets().Items(0), &b);
    EXPECT_EQ(f.ClearOversListButton->Value(), 0);
    Tap(f, *f.ClearOversButton);
    // One message after two touches: clearing the list is a matter for the panel, and only
    // clearing the overs reaches the engine.
    ASSERT_EQ(engine.Messages.size(), 1u);
    tEngineHeader h;
    InitEngineHeader(3091, h);
    EXPECT_EQ(engine.Messages[0].Header, h);
    EXPECT_EQ(engine.Messages[0].Value, 1u);
    EXPECT_EQ(mirrored, (std::vector<std::string>{"115/0 0 1", "115/2 0 0", "115/1 0 0"}));

    // 2 closes; the next opening with Index 1 starts empty.
    CommandList().Execute(SignalsOverCommandSection, soPanel, 0, 2, false);
    EXPECT_EQ(SignalsOverForm(), nullptr);
    CommandList().Execute(SignalsOverCommandSection, soPanel, 1, 1, false);
    ASSERT_NE(SignalsOverForm(), nullptr);
    // Socket b is still over, so the empty list shows that index 1 skips the scan.
    EXPECT_EQ(SignalsOverForm()->Sockets().Count(), 0);
    Over(b).NextValue = Over(b).OutputValue = 0;
}

TEST_F(SignalsOver, RowsOverAreDrawnInTheOverColour) {
    tChannel& a = Socket(ctLocalSocketInputs, 4);
    tChannel& b = Socket(ctLocalSocketInputs, 5);
    Report(a, true);
    Report(b, true);
    Over(b).NextValue = 0;   // b's over ended, the row stays until the list is pruned
    TSignalsOverForm& f = *SignalsOverForm();
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    const auto at = [&](int32_t Row) {
        // The snapshot is of the whole form, so the grid's and the cell's offsets are added.
        // Column 2 is the socket's, and the mask leaves out the top byte so that only the colour
        // is compared.
        const TRect r = f.Grid->CellRect(2, Row);
        return shot.Pixel(f.Grid->Left() + r.Left + 90, f.Grid->Top() + r.Top + 4) & 0xFFFFFF;
    };
    // Rows follow the order of the reports: a is row 1 and b row 2.
    EXPECT_EQ(at(1), Color32(SocketOverColour) & 0xFFFFFF);
    EXPECT_NE(at(2), Color32(SocketOverColour) & 0xFFFFFF);
    Over(a).NextValue = Over(a).OutputValue = 0;
}

// A panel freed by its owner without closing (the application at its end) is forgotten: its
// command opens a new one rather than reach the freed one.
TEST_F(SignalsOver, APanelFreedWithoutClosingIsForgottenByItsCommand) {
    // Open opens nothing: it returns the panel now up, or null. Command takes the value: 1 opens,
    // 0 closes and -1 toggles.
    struct tCase {
        const char* Name;
        std::function<TForm*()> Open;
        std::function<void(int32_t)> Command;
    };
    const std::vector<tCase> cases = {
        {"signals over", [] { return SignalsOverForm(); }, [](int32_t V) { SignalsOverCommand(0, V, false); }},
        {"audio sync", [] { return AudioSyncForm(); }, [](int32_t V) { AudioSyncPanelCommand(0, V, false); }},
        {"session report", [] { return SessionReportForm(); }, [](int32_t V) { SessionReportCommand(0, V, false); }},
        {"live security", [] { return LiveSecurityForm(); },
         [](int32_t V) { LiveSecurityPanelCommand(nullptr, 0, 0, V, false); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Command(1);
        TForm* first = c.Open();
        ASSERT_NE(first, nullptr);
        // The command is not told of this. From here first dangles and is not used again.
        first->Free();
        EXPECT_EQ(c.Open(), nullptr);
        c.Command(-1);   // toggles: opens a new panel
        ASSERT_NE(c.Open(), nullptr);
        // TearDown closes only the signal overs list, so each case closes its own panel.
        c.Command(0);
        EXPECT_EQ(c.Open(), nullptr);
    }
}

} // namespace
} // namespace zx::test_SignalsOverTest
