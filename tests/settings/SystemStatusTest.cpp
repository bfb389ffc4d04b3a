// The system status model: raw levels from two local sources and from the console network's
// peers, the combined items, the worst level the info bar shows, and the status panel's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ControllerChanges.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "links/ComPorts.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "platform/SerialDevices.h"
#include "settings/Options.h"
#include "settings/SystemStatus.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/forms/InfoBar.h"
#include "surfaces/forms/SystemStatusCalls.h"
#include "tests/ui/TouchTestSupport.h"

namespace zx::test_SystemStatusTest {

namespace {

// One report for the local table: the source row, 0 or 1, the raw item, counted from 1, and the
// level. Some tests also put values outside these ranges in it to see them refused or limited.
struct tLevel {
    int32_t Row, Item;
    uint8_t Level;
};

// Reports are applied in order, so a later one for the same row and item replaces the earlier.
// Nothing is reset here; levels from previous calls stay.
void SetLocal(const std::vector<tLevel>& Levels) {
    for (const tLevel& l : Levels) SetLocalSystemStatus(l.Row, l.Item, l.Level);
}

// Copies the used part of the row array. LastStatusShown is -1 for an empty list, so the + 1 makes
// both ends equal and the result an empty vector.
std::vector<uint8_t> Rows() {
    const tSystemStatusState& s = SystemStatusState();
    return {s.StatusShown.begin(), s.StatusShown.begin() + (s.LastStatusShown + 1)};
}

// The engine host link object, without its port (closed) or on a pseudo-terminal (open).
struct tEngineHost {
    tPseudoTerminal Pty;
    // Making this object already creates the program's link, closed, and that alone changes the
    // audio engine's level. Tests therefore declare it at the point where the link should begin to
    // exist.
    tKestrinHost& Host = MakeEngineHost();
    // Points serial port 3 at the pseudo-terminal before opening, since the link is given a port
    // number and not a path. A failed assertion leaves this method but not the calling test.
    void Open() {
        ASSERT_TRUE(Pty.IsOpen());
        SetSerialPortPath(3, Pty.DevicePath());
        Host.ComPortNumber = 3;
        Host.OpenHostLink();
        ASSERT_TRUE(Host.ComPort);
    }
    // Runs before Pty is destroyed, so the link is gone while the terminal still exists.
    ~tEngineHost() { FreeEngineHost(); }
};

// Links on this machine only, for the surface ports and the local I/O board; a link counts as
// up once it has keep-alive credit from a status report.
struct tLinks {
    // A port marked -1 stays empty but keeps its index, so {-1, 1, 1} makes links for ports 1 and
    // 2 and leaves port 0 without one.
    tLinks(const std::vector<int>& Surfaces, int Board) {
        SurfaceMessengers().resize(Surfaces.size());
        for (size_t i = 0; i < Surfaces.size(); ++i) {
            if (Surfaces[i] < 0) continue;
            SurfaceMessengers()[i] = Make(static_cast<int32_t>(i), Surfaces[i]);
        }
        if (Board >= 0) LocalIOBoard().Messenger = Make(0, Board);
    }
    // The links are held in program-wide state, so they are removed here; otherwise the next case
    // would still see them.
    ~tLinks() {
        SurfaceMessengers().clear();
        LocalIOBoard().Messenger.reset();
    }
    // Up is read as yes or no. The credit is set by hand, so no status report has to arrive; zero
    // stands for a link that is down.
    static std::unique_ptr<tSurfaceMessenger> Make(int32_t Index, int Up) {
        auto m = std::make_unique<tSurfaceServerMessenger>(Index, 0, "127.0.0.1");
        m->AYTCount = Up ? AYTCredit : 0;
        return m;
    }
};

TEST(SystemStatusTest, TheLinksReportTheSurfacesAndTheLocalIOBoard) {
    // Per surface port: -1 no link, 0 down, 1 up; the board likewise.
    const struct {
        // One dead link is enough for 2, as in {1, 0}. Ports without a link are skipped, so {-1,
        // 1, 1} gives 1, and {-1, -1} gives 0 and not an error.
        std::vector<int> Surfaces;
        int Board;
        uint8_t SurfacesRun, LocalIORun;
    } cases[] = {
        {{}, -1, 0, 0},         {{1}, -1, 1, 0},       {{1, 0}, 1, 2, 1},  {{-1, 1, 1}, 0, 1, 2},
        {{0, -1}, -1, 2, 0},    {{-1, -1}, 1, 0, 1},
    };
    for (const auto& c : cases) {
        ResetSystemStatus();
        // A report on the other row is left alone: the worse of both shows.
        SetLocal({{1, siLocalIORun, 1}});
        // The links are made after the reset and end with the loop body, so a case does not
        // inherit those of the one before.
        tLinks links(c.Surfaces, c.Board);
        UpdateLocalSystemStatus();
        EXPECT_EQ(SystemStatusState().Local[0][siSurfacesRun - 1], c.SurfacesRun);
        EXPECT_EQ(SystemStatusState().Local[0][siLocalIORun - 1], c.LocalIORun);
        EXPECT_EQ(SystemStatusValue(siSurfaces, 0), c.SurfacesRun);
        // Row 1 holds 1 for the board, so a missing board reads max(0, 1) = 1 and a dead one
        // max(2, 1) = 2. The template argument is needed because the literal 1 is an int.
        EXPECT_EQ(SystemStatusValue(siLocalIO, 0), std::max<uint8_t>(c.LocalIORun, 1));
        // Nothing else is monitored.
        EXPECT_EQ(SystemStatusWorst(), std::max<uint8_t>({c.SurfacesRun, c.LocalIORun, 1}));
    }
}

TEST(SystemStatusTest, ALinkThatGoesDownAndComesBackIsFollowed) {
    tLinks links({1, 1}, 1);
    UpdateLocalSystemStatus();
    EXPECT_EQ(RawSystemStatus(siSurfacesRun, 0), 1);
    // Port 0 is still up, yet one port without credit is enough to turn the item to 2.
    SurfaceMessengers()[1]->AYTCount = 0;
    UpdateLocalSystemStatus();
    EXPECT_EQ(RawSystemStatus(siSurfacesRun, 0), 2);
    SurfaceMessengers()[1]->AYTCount = AYTCredit;
    UpdateLocalSystemStatus();
    EXPECT_EQ(RawSystemStatus(siSurfacesRun, 0), 1);
    // A board that is gone counts as not monitored, so its old level has to be cleared to 0,
    // neither kept nor turned into 2.
    LocalIOBoard().Messenger.reset();
    UpdateLocalSystemStatus();
    EXPECT_EQ(RawSystemStatus(siLocalIORun, 0), 0);
}

TEST(SystemStatusTest, ALocalItemReadsTheWorseOfItsTwoSources) {
    const struct {
        // Raw is the larger of the two rows, limited to 4: reports of 9 and 200 both read as 4.
        uint8_t Row0, Row1, Raw;
    } cases[] = {{0, 0, 0}, {1, 3, 3}, {3, 1, 3}, {4, 2, 4}, {0, 1, 1}, {2, 0, 2}, {9, 0, 4}, {0, 200, 4}};
    for (const auto& c : cases) {
        ResetSystemStatus();
        SetLocal({{0, siEngineTemp, c.Row0}, {1, siEngineTemp, c.Row1}});
        EXPECT_EQ(RawSystemStatus(siEngineTemp, 0), c.Raw) << int(c.Row0) << "/" << int(c.Row1);
        EXPECT_EQ(SystemStatusValue(siEngineTemp, 0), c.Raw);
        // The neighbours stay unmonitored.
        EXPECT_EQ(RawSystemStatus(siEngineRun, 0), 0);
        EXPECT_EQ(RawSystemStatus(siLocalIOSupply, 0), 0);
    }
}

TEST(SystemStatusTest, ReportsOutsideTheTableAreIgnoredAndReadNothing) {
    // Raw items run from 1 to 28 and rows from 0 to 1. Items 29 to 35 are worked out from others,
    // so a report for one of them must be dropped.
    SetLocal({{2, siDiskSpace, 4}, {-1, siDiskSpace, 4}, {0, 0, 4}, {0, 29, 4}, {1, 35, 4}});
    EXPECT_EQ(SystemStatusWorst(), 0);
    for (int32_t item : {-1, 0, 29, 35, 36}) EXPECT_EQ(RawSystemStatus(item, 0), 0) << item;
    // 29 and 35 are missing from this list because SystemStatusValue does accept combined items.
    for (int32_t item : {-1, 0, 36, 255}) EXPECT_EQ(SystemStatusValue(item, 0), 0) << item;
    EXPECT_EQ(RawSystemStatus(siDiskSpace, -1), 0);
    // Both ends of the raw items are stored where they belong.
    SetLocal({{0, siDiskSpace, 3}, {1, siFourier, 2}});
    EXPECT_EQ(SystemStatusState().Local[0][0], 3);
    // Item n is kept at index n - 1, so fourier, item 28, is at 27.
    EXPECT_EQ(SystemStatusState().Local[1][27], 2);
    EXPECT_EQ(RawSystemStatus(siFourier, 0), 2);
}

TEST(SystemStatusTest, CombinedItemsTakeTheWorstOfTheirParts) {
    // Computer is not a plain maximum: software (item 19) at 2 gives 2 although disk space is at
    // 4, while software at 1 leaves the worse of disk and memory, max(3, 0) = 3. The other
    // combined items take the largest of their parts, so an audio engine with 1, 3 and 2 gives 3.
    const struct {
        const char* Case;
        std::vector<tLevel> Levels;
        int32_t Item;
        uint8_t Value;
    } cases[] = {
        {"power supplies is the power supply", {{0, 3, 3}, {1, 4, 4}}, siPowerSupplies, 3},
        {"computer: software 1 leaves disk and memory", {{0, 19, 1}, {0, 1, 3}, {0, 2, 0}}, siComputer, 3},
        {"computer: software 2 rules", {{0, 19, 2}, {0, 1, 4}, {1, 2, 3}}, siComputer, 2},
        {"computer: software 4 rules", {{0, 19, 4}, {0, 1, 1}}, siComputer, 4},
        {"computer: memory on row 1", {{0, 1, 1}, {1, 2, 4}}, siComputer, 4},
        {"computer: nothing", {}, siComputer, 0},
        {"audio engine: start", {{0, 5, 1}, {0, 24, 3}, {0, 6, 2}}, siAudioEngine, 3},
        {"audio engine: temp", {{1, 6, 4}, {0, 5, 1}}, siAudioEngine, 4},
        {"audio engine: supply is not a part", {{0, 4, 4}, {0, 5, 1}}, siAudioEngine, 1},
        {"local i/o", {{0, 7, 1}, {1, 8, 2}}, siLocalIO, 2},
        {"surfaces", {{0, 13, 3}, {0, 14, 1}}, siSurfaces, 3},
        {"cpu", {{1, 22, 1}, {0, 23, 4}}, siCpu, 4},
        {"switcher", {{0, 26, 2}, {0, 27, 1}}, siSwitcher, 2},
        {"switcher: other items are not parts", {{0, 25, 4}, {0, 28, 4}}, siSwitcher, 0},
    };
    for (const auto& c : cases) {
        // Levels of the previous case would otherwise count in this one; "computer: nothing" needs
        // an empty table.
        ResetSystemStatus();
        SetLocal(c.Levels);
        EXPECT_EQ(SystemStatusValue(c.Item, 0), c.Value) << c.Case;
    }
}

TEST(SystemStatusTest, TheWorstLevelCoversBothRowsAndNeverTheCombinedItems) {
    // The test counts on an empty model at its start, as it makes no reset before this line.
    EXPECT_EQ(SystemStatusWorst(), 0);
    SetLocal({{1, siFourier, 1}});
    EXPECT_EQ(SystemStatusWorst(), 1);
    SetLocal({{0, siDiskSpace, 3}, {1, siEngineRun, 2}});
    EXPECT_EQ(SystemStatusWorst(), 3);
    // Lowering a report lowers the worst level too, so it follows the current table and not the
    // highest level seen. What is left is 2 for the engine run and 1 for fourier.
    SetLocal({{0, siDiskSpace, 0}});
    EXPECT_EQ(SystemStatusWorst(), 2);

    // A host link that is there and closed forces "audio engine" to 2: the info bar's level
    // does not follow.
    ResetSystemStatus();
    tEngineHost host;
    SetLocal({{0, siEngineRun, 1}});
    EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), 2);
    // The forced 2 is not stored in a raw item, so the worst level still sees the engine run's 1.
    EXPECT_EQ(SystemStatusWorst(), 1);
}

TEST(SystemStatusTest, TheEngineHostLinkHoldsTheAudioEngineAtErrorUntilItReportsItsEnvironment) {
    // The levels lie on both sides of 2, to show that the forced 2 replaces the reported level and
    // is not compared with it: even 4 reads as 2.
    for (uint8_t level : {0, 1, 4}) {
        ResetSystemStatus();
        SetLocal({{0, siEngineRun, level}, {1, siEngineStart, level}, {0, siEngineTemp, level}});
        // No host link object: the engine items alone.
        EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), level);
        // Made anew for each level and freed at the end of the loop body, so the check before it
        // runs without a link.
        tEngineHost host;
        EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), 2) << "closed, level " << int(level);
        host.Host.HostVersion = 0x20240101;
        EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), 2) << "closed with a version";
        host.Open();
        // The version was set while the link was closed, so it is cleared to test an open link
        // that has not reported yet.
        host.Host.HostVersion = 0;
        EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), 2) << "open, no version yet";
        host.Host.HostVersion = 0x20240101;
        // Both conditions now hold, an open port and a version other than zero, so the engine
        // items count again.
        EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), level) << "open with a version";
    }
}

TEST(SystemStatusTest, APeerReadsItsOwnReceivedBytes) {
    // The returned value is the index in the peer list. The console number is one more, since 0
    // means this console: peer 0 is read as console 1.
    ASSERT_EQ(NetAddPeer("127.0.0.1", 0, "Console B"), 0);
    ASSERT_EQ(NetAddPeer("127.0.0.2", 0, "Console C"), 1);
    tNetPeer& b = *NetListItem(0);
    tNetPeer& c = *NetListItem(1);
    b.Status[siEngineRun - 1] = 1;
    b.Status[siEngineStart - 1] = 3;
    b.Status[siSoftware - 1] = 2;
    b.Status[siFourier - 1] = 4;
    c.Status[siCpuTemp - 1] = 4;
    // A byte above the highest level from a peer counts as the highest.
    c.Status[siDiskSpace - 1] = 77;
    // These items are also in use at the peers, so a mix-up would show: cpu temp is 1 here, 0 at
    // console 1 and 4 at console 2.
    SetLocal({{0, siCpuTemp, 1}, {1, siEngineRun, 4}});

    // Peer levels are combined too: engine run 1 and start 3 make audio engine 3, and software 2
    // makes computer 2. Console numbers without a peer, 3 and 99, read as 0.
    const struct {
        int32_t Item, Console;
        uint8_t Value;
    } cases[] = {
        {siEngineRun, 1, 1},   {siEngineStart, 1, 3}, {siAudioEngine, 1, 3}, {siComputer, 1, 2},
        {siFourier, 1, 4},     {siCpuTemp, 1, 0},     {siCpu, 2, 4},         {siEngineRun, 2, 0},
        {siDiskSpace, 2, 4},   {siComputer, 2, 4},    {siCpu, 0, 1},         {siAudioEngine, 0, 4},
        {siEngineRun, 3, 0},   {siAudioEngine, 3, 0}, {siCpu, 99, 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(SystemStatusValue(k.Item, k.Console), k.Value) << k.Item << " of console " << k.Console;
    // The peers never reach the local level.
    EXPECT_EQ(SystemStatusWorst(), 4);
    // With the engine run back at 0 the local cpu temp of 1 is the highest left, though both peers
    // still hold a 4.
    SetLocal({{1, siEngineRun, 0}});
    EXPECT_EQ(SystemStatusWorst(), 1);
}

// A closed host link is this console's: a peer's engine shows what the peer reports.
TEST(SystemStatusTest, ThisConsolesHostLinkDoesNotForceAPeersAudioEngine) {
    ASSERT_EQ(NetAddPeer("127.0.0.1", 0, "Console B"), 0);
    NetListItem(0)->Status[siEngineRun - 1] = 1;
    // A closed link is enough to force the local engine to 2 without a single local report, while
    // the peer keeps its 1.
    tEngineHost host;
    EXPECT_EQ(SystemStatusValue(siAudioEngine, 0), 2);
    EXPECT_EQ(SystemStatusValue(siAudioEngine, 1), 1);
}

TEST(SystemStatusTest, ItemsHaveTheirNamesAndPages) {
    const struct {
        int32_t Item;
        const char* Name;
        // Page 0 is a real page, so an item without one needs the separate value NoStatusPage.
        // Item numbers 0 and 36, just outside the table, give an empty name and no page.
        int32_t Page;
    } cases[] = {
        {1, "disk space", NoStatusPage}, {3, "power supply", 0},     {5, "engine run", 1},
        {9, "madi devices", 2},          {11, "opto loop 1", 3},     {12, "opto loop 2", 3},
        {16, "ethernet", NoStatusPage},  {17, "Waves i/o", 2},       {25, "KLANG", 0},
        {28, "fourier", 0},              {29, "power supplies", NoStatusPage},
        {30, "computer", 1},             {31, "audio engine", 0},    {35, "switcher", 0},
        {0, "", NoStatusPage},           {36, "", NoStatusPage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemStatusItemName(c.Item), c.Name) << c.Item;
        EXPECT_EQ(SystemStatusItemPage(c.Item), c.Page) << c.Item;
    }
    // Every name fits the stored string[16].
    for (int32_t i = 1; i <= SystemStatusItems; ++i) EXPECT_LE(SystemStatusItemName(i).size(), 16u) << i;
}

TEST(SystemStatusTest, ThePanelRowsFollowTheModelAndTheIntegrations) {
    const struct {
        const char* Case;
        // Types 21 and 24 leave out row 34, which the other types used here have straight after
        // 29.
        uint8_t Type;
        bool Optocore;
        // One bit per loop: 1 adds row 11, 2 adds row 12 and 3 adds both. The bits count while
        // Optocore is on; with it off even 3 adds nothing, and with it on row 10 appears even at
        // 0.
        uint8_t Loops;
        // Plug-in racks add rows 17, 18 and 21, and fourier adds 28 after them.
        bool PluginRack, Fourier;
        std::vector<uint8_t> Rows;
    } cases[] = {
        {"ZX7Sv, nothing on", 21, false, 1, false, false, {29, 30, 31, 32, 9, 35, 20, 33, 15, 16, 25}},
        {"Solvane5, nothing on", 24, false, 3, false, false, {29, 30, 31, 32, 9, 35, 20, 33, 15, 16, 25}},
        {"other model, nothing on", 22, false, 1, false, false, {29, 34, 30, 31, 32, 9, 35, 20, 33, 15, 16, 25}},
        {"Optocore loops off", 22, true, 0, false, false,
         {29, 34, 30, 31, 32, 9, 35, 20, 10, 33, 15, 16, 25}},
        {"Optocore loop 1", 21, true, 1, false, false, {29, 30, 31, 32, 9, 35, 20, 10, 11, 33, 15, 16, 25}},
        {"Optocore loop 2", 21, true, 2, false, false, {29, 30, 31, 32, 9, 35, 20, 10, 12, 33, 15, 16, 25}},
        {"Optocore both loops", 21, true, 3, false, false,
         {29, 30, 31, 32, 9, 35, 20, 10, 11, 12, 33, 15, 16, 25}},
        {"plug-in racks", 21, false, 1, true, false, {29, 30, 31, 32, 9, 35, 20, 33, 15, 16, 25, 17, 18, 21}},
        {"transform.engine", 14, false, 1, false, true, {29, 34, 30, 31, 32, 9, 35, 20, 33, 15, 16, 25, 28}},
        {"everything on ZX7Sv", 21, true, 3, true, true,
         {29, 30, 31, 32, 9, 35, 20, 10, 11, 12, 33, 15, 16, 25, 17, 18, 21, 28}},
        // Nineteen would be chosen: the last, "fourier", gives way.
        {"everything on another model", 26, true, 3, true, true,
         {29, 34, 30, 31, 32, 9, 35, 20, 10, 11, 12, 33, 15, 16, 25, 17, 18, 21}},
    };
    for (const auto& c : cases) {
        // FillStatusShown leaves a filled list alone, so without this reset the later cases would
        // see the first one's rows.
        ResetSystemStatus();
        // The five inputs belong to other parts of the program, so each case writes them all and
        // takes nothing over from the one before.
        Session().ConsoleType = c.Type;
        IOServices().OptocoreLoop = c.Optocore;
        OptionValues().LumoraEnabled = c.Loops;
        ControllerChangeState().PluginRackIntegration = c.PluginRack;
        OptionValues().FourierEnabled = c.Fourier;
        EXPECT_TRUE(Rows().empty()) << c.Case;
        FillStatusShown();
        EXPECT_EQ(Rows(), c.Rows) << c.Case;
        EXPECT_EQ(SystemStatusState().LastStatusShown, static_cast<int32_t>(c.Rows.size()) - 1) << c.Case;
    }
}

TEST(SystemStatusTest, TheRowListIsMadeOnceAndHoldsEighteenRows) {
    EXPECT_EQ(SystemStatusState().LastStatusShown, -1);
    Session().ConsoleType = 21;
    FillStatusShown();
    const std::vector<uint8_t> first = Rows();
    ASSERT_EQ(first.size(), 11u);
    // The panel made again (another console type by now) keeps the rows it had.
    Session().ConsoleType = 22;
    // Type 22 would add row 34 and make twelve rows, so an unchanged list proves that the second
    // call did nothing.
    FillStatusShown();
    EXPECT_EQ(Rows(), first);

    ResetSystemStatus();
    for (uint8_t i = 1; i <= 18; ++i) EXPECT_TRUE(AddStatusRow(i)) << int(i);
    // The nineteenth row is refused without touching the list: the last index stays 17 and the
    // last slot still holds 18.
    EXPECT_FALSE(AddStatusRow(19));
    EXPECT_EQ(SystemStatusState().LastStatusShown, 17);
    EXPECT_EQ(SystemStatusState().StatusShown.back(), 18);
}

// Wired as the program is, the info bar's light shows the worst local level once a second,
// while the status indicator option is on.
class SystemStatusWiredTest : public zx::testing::TouchFixture {
protected:
    // The base set-up comes first, as the bar is placed in Main, and the program is wired before
    // the bar is made.
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Bar = InfoBarManager().CreateInfoBar(Main);
        Bar->SetParent(Main);
        Bar->Show();
    }
    TInfoBarFrame* Bar = nullptr;
};

TEST_F(SystemStatusWiredTest, TheInfoBarLightShowsTheWorstLocalLevel) {
    OptionValues().StatusIndicators = true;
    // The option is a plain value; this call makes the bar act on it, here and again at the end of
    // the test.
    InfoBarManager().UpdateConsoleStatus();
    EXPECT_TRUE(Bar->StatusIndicator0->Visible());
    // The steps build on each other without a reset. The engine's 2 is hidden behind the surfaces'
    // 3 until that goes to 0; then the light falls to 2, and at last to disk space's 1.
    const struct {
        tLevel Report;
        int32_t Light;
    } steps[] = {
        {{0, siDiskSpace, 1}, 1}, {{1, siSurfacesTemp, 3}, 3}, {{0, siEngineRun, 2}, 3},
        {{1, siSurfacesTemp, 0}, 2}, {{0, siEngineRun, 0}, 1},
    };
    for (const auto& s : steps) {
        SetLocal({s.Report});
        // The timer is fired by hand, so the test does not wait for its interval.
        Bar->Timer->Fire();
        EXPECT_EQ(Bar->StatusIndicator0->Value(), s.Light) << s.Report.Item;
    }
    // The light's look brings the links' items up to date: a surface link that lost its
    // keep-alive shows ERR.
    tLinks links({0}, -1);
    Bar->Timer->Fire();
    EXPECT_EQ(Bar->StatusIndicator0->Value(), 2);
    // With credit again the surfaces read 1, the same as disk space, so the light returns to 1.
    SurfaceMessengers()[0]->AYTCount = AYTCredit;
    Bar->Timer->Fire();
    EXPECT_EQ(Bar->StatusIndicator0->Value(), 1);

    OptionValues().StatusIndicators = false;
    InfoBarManager().UpdateConsoleStatus();
    EXPECT_FALSE(Bar->StatusIndicator0->Visible());
}

}  // namespace

} // namespace zx::test_SystemStatusTest
