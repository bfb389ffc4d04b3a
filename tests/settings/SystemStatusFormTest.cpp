// The status panel wired as the program is: made and closed by its option, one row per shown
// item with this console's lights and a column per networked console, dragged between the main
// window and the meter bridge screen by mouse and within its screen by touch, and a touched
// light opening its diagnostics page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "links/NetMessages.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Input.h"
#include "settings/Options.h"
#include "settings/SystemStatus.h"
#include "settings/forms/SystemStatusForm.h"
#include "surfaces/forms/BridgeUnit.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"

namespace zx::test_SystemStatusFormTest {

namespace {

using namespace zx::mainunittest;

// The diagnostics pages asked for; the screens stay the program's.
struct tPageRecorder : tSystemStatusFormCalls {
    // Keeps a reference to the real calls, so they must outlive the recorder. The two screen calls
    // are passed on to them, while a page request is noted in Pages and opens nothing.
    explicit tPageRecorder(tSystemStatusFormCalls& Real) : Program(Real) {}
    tSystemStatusFormCalls& Program;
    std::vector<int32_t> Pages;
    TWinControl* MeterBridgeScreen() override { return Program.MeterBridgeScreen(); }
    TWinControl* OverviewScreen() override { return Program.OverviewScreen(); }
    void ShowDiagnosticsPage(int32_t Page) override { Pages.push_back(Page); }
};

// Gives a test a program with a loaded session and a visible main window, and removes the panel
// before the main form goes. The tests open the panel through the option command and change the
// shared status model and network state directly.
class SystemStatusPanel : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        // The window is 1536 wide, so the bridge screen that the mouse test puts at x 1600 does
        // not overlap it.
        Form->SetBounds(0, 0, 1536, 1500);
        Form->Show();
        Globals().StartingUp = false;
    }
    void TearDown() override {
        // The panel sits inside the main window or the bridge screen, so it is closed and the
        // queue emptied before the base class teardown runs.
        CloseSystemStatusForm();
        Application().ProcessMessages();
        MainFormFixture::TearDown();
    }
    static void Option(int32_t Value) { CommandList().Execute(OptionsSection, 50, 0, Value, false); }
    // Sends 0 before 1, because a second 1 would keep a panel that is already open. The test thus
    // starts with a newly made one.
    static TSystemStatusForm& Open() {
        Option(0);
        Option(1);
        EXPECT_NE(SystemStatusForm(), nullptr);
        return *SystemStatusForm();
    }
    // Subtracting the two client origins turns the control's place into panel coordinates, which
    // the simulated input expects. A control 88 across and 20 wide gives 88 + 10 = 98, wherever
    // the panel is.
    static TPoint CentreIn(const TControl& Panel, const TControl& C) {
        const TPoint c = C.ClientOrigin();
        const TPoint p = Panel.ClientOrigin();
        return {c.X - p.X + C.Width() / 2, c.Y - p.Y + C.Height() / 2};
    }
    static void TouchAt(TSystemStatusForm& F, const TControl& C) {
        const TPoint at = CentreIn(F, C);
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        // Work that the touch put in the queue has to run before the caller checks its result.
        Application().ProcessMessages();
    }
    // Switches the network on and makes the list on first use. The peer is allocated on its own,
    // so the returned reference stays good when later peers make the list grow.
    static tNetPeer& AddPeer(const std::string& Name) {
        tNetState& net = NetState();
        net.NetworkEnabled = true;
        if (!net.PeerList) net.PeerList = std::make_unique<tNetPeerList>();
        net.PeerList->Peers.push_back(std::make_unique<tNetPeer>());
        net.PeerList->Peers.back()->Name = Name;
        return *net.PeerList->Peers.back();
    }
    // Finds the row through the model's list, as the rows depend on session and options. An item
    // without a row gives -1, which has to be checked before the cast to size_t, where it would
    // become a huge index.
    static int32_t RowOf(const TSystemStatusForm& F, int32_t Item) {
        for (int32_t r = 0; r <= F.LastStatusShown; ++r)
            if (SystemStatusState().StatusShown[size_t(r)] == Item) return r;
        return -1;
    }
};

TEST_F(SystemStatusPanel, TheOptionMakesThePanelWithARowPerShownItemAndTakesItAway) {
    TSystemStatusForm& f = Open();
    const tSystemStatusState& s = SystemStatusState();
    // LastStatusShown is an index, so 10 means eleven rows, and the vectors hold one entry more
    // than its value.
    ASSERT_GE(s.LastStatusShown, 10);
    ASSERT_EQ(f.LastStatusShown, s.LastStatusShown);
    ASSERT_EQ(f.StatusLabels.size(), size_t(s.LastStatusShown + 1));
    EXPECT_EQ(f.StatusLabels[0]->Caption(), " power supplies");
    EXPECT_EQ(f.StatusLabels[1]->Caption(), " cpu");
    for (int32_t r = 0; r <= f.LastStatusShown; ++r) {
        const tIndicator32* light = f.StatusIndicators[size_t(r)];
        ASSERT_NE(light, nullptr) << r;
        EXPECT_EQ(light->Tag, s.StatusShown[size_t(r)]);
        // Rows are 18 pixels apart: row 3 has its light at 17 + 54 = 71 and its label one pixel
        // lower, at 72.
        EXPECT_EQ(light->Top(), 17 + 18 * r);
        EXPECT_EQ(light->Left(), 88);
        EXPECT_EQ(f.StatusLabels[size_t(r)]->Top(), r == 0 ? 18 : 17 + 18 * r + 1);
        EXPECT_EQ(f.StatusLabels[size_t(r)]->Caption(), " " + SystemStatusItemName(s.StatusShown[size_t(r)]));
    }
    // With eleven rows the last index is 10, which gives 40 + 180 = 220.
    EXPECT_EQ(f.ClientHeight(), 38 + 2 + 18 * f.LastStatusShown);
    EXPECT_EQ(f.Parent(), Application().MainForm());
    EXPECT_EQ(f.IniParameter, dpMainWindow);

    // Switched on again while open: the same panel. Off: gone.
    Option(1);
    EXPECT_EQ(SystemStatusForm(), &f);
    Option(0);
    Application().ProcessMessages();
    EXPECT_EQ(SystemStatusForm(), nullptr);
}

TEST_F(SystemStatusPanel, LocalLightsFollowTheModelAndPeersGetAColumnEach) {
    TSystemStatusForm& f = Open();
    const int32_t width = f.Width();
    const int32_t engineRow = RowOf(f, siAudioEngine);
    const int32_t surfacesRow = RowOf(f, siSurfaces);
    ASSERT_GE(engineRow, 0);
    ASSERT_GE(surfacesRow, 0);
    // The two reports go to different source rows and to parts of combined items, so the lights
    // prove that both rows and the combining reach the panel.
    SetLocalSystemStatus(0, siEngineTemp, ssLow);
    SetLocalSystemStatus(1, siSurfacesTemp, ssAlarm);
    f.GetValues();
    EXPECT_EQ(f.StatusIndicators[size_t(engineRow)]->Value(), ssLow);
    EXPECT_EQ(f.StatusIndicators[size_t(surfacesRow)]->Value(), ssAlarm);
    // Without a console network: only "local".
    EXPECT_TRUE(f.NetIndicators.empty());

    tNetPeer& a = AddPeer("Solvane 7 FOH");
    tNetPeer& b = AddPeer("Monitor desk");
    // Status holds raw item n at index n - 1.
    a.Status[siEngineRun - 1] = ssOK;
    a.Status[siEngineTemp - 1] = ssAlarm;   // a peer's audio engine is its engine run alone
    b.Status[siSurfacesRun - 1] = ssError;
    f.GetValues();
    ASSERT_EQ(f.NetIndicators.size(), 2u);
    EXPECT_EQ(f.Width(), width + 2 * 28);
    EXPECT_EQ(f.NetIndicators[0].NameLabel->Caption(), "Sv7FO");
    EXPECT_EQ(f.NetIndicators[1].NameLabel->Caption(), "Monitordesk");
    // The run is OK and the temperature in alarm, yet the light must show OK. The column thus
    // differs from SystemStatusValue, which for a peer also counts the engine start.
    EXPECT_EQ(f.NetIndicators[0].Indicators[size_t(engineRow)]->Value(), ssOK);
    EXPECT_EQ(f.NetIndicators[1].Indicators[size_t(surfacesRow)]->Value(), ssError);
    // Column n stands 28 * n to the right of the local lights at 88, so the first two peers are at
    // 116 and 144.
    EXPECT_EQ(f.NetIndicators[0].Indicators[size_t(engineRow)]->Left(), 88 + 28);
    EXPECT_EQ(f.NetIndicators[1].Indicators[size_t(engineRow)]->Left(), 88 + 56);
    EXPECT_EQ(f.NetIndicators[1].Indicators[size_t(engineRow)]->Top(), f.StatusIndicators[size_t(engineRow)]->Top());

    // A third console joining adds one column; a name once shown stays.
    a.Name = "renamed";
    AddPeer("Third");
    f.GetValues();
    ASSERT_EQ(f.NetIndicators.size(), 3u);
    EXPECT_EQ(f.Width(), width + 3 * 28);
    EXPECT_EQ(f.NetIndicators[0].NameLabel->Caption(), "Sv7FO");
    // Headings start five pixels left of their lights: the third is at 83 + 84 = 167.
    EXPECT_EQ(f.NetIndicators[2].NameLabel->Left(), 83 + 3 * 28);
}

TEST(SystemStatusHeadings, BlanksGoAndTheFamilyWordIsShortened) {
    // "Solvane 7 FOH" loses its blanks, becomes "Sv7FOH" and ends at five characters as "Sv7FO". A
    // name without the family word is not cut: "Frontofhouse" keeps its twelve letters.
    const struct {
        const char* Name;
        const char* Heading;
    } cases[] = {
        {"Solvane 7 FOH", "Sv7FO"}, {"SOLVANE8 monitors", "Sv8mo"}, {"my solvane", "mySv"},
        {"Front of house", "Frontofhouse"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusColumnHeading(c.Name), c.Heading) << c.Name;
}

TEST_F(SystemStatusPanel, ATouchedLightOpensItsDiagnosticsPageAndTimecodeOpensNothing) {
    // The program's own calls are fetched before the override takes their place. The override is
    // declared after the recorder and so is destroyed first, which keeps it from pointing at a
    // dead object.
    tPageRecorder pages(tUpward<tSystemStatusFormCalls>::Get());
    tUpwardOverride<tSystemStatusFormCalls> registered(&pages);
    TSystemStatusForm& f = Open();
    const int32_t timecode = RowOf(f, siTimecode), engine = RowOf(f, siAudioEngine);
    ASSERT_GE(timecode, 0);
    TouchAt(f, *f.StatusIndicators[size_t(timecode)]);
    EXPECT_TRUE(pages.Pages.empty());
    TouchAt(f, *f.StatusIndicators[size_t(engine)]);
    // Page 0 is a real page, so "nothing opened" has to be an empty list and not a zero.
    EXPECT_EQ(pages.Pages, std::vector<int32_t>{0});
    // The mouse on a light does the same.
    const TPoint at = CentreIn(f, *f.StatusIndicators[size_t(RowOf(f, siComputer))]);
    SimulateMouse(f, TMouseAction::Down, mbLeft, at.X, at.Y);
    SimulateMouse(f, TMouseAction::Up, mbLeft, at.X, at.Y);
    // The list still holds the touch's page 0; the computer light adds page 1.
    EXPECT_EQ(pages.Pages, (std::vector<int32_t>{0, 1}));
    // A drag left active after the release would let later mouse moves carry the panel along.
    EXPECT_FALSE(f.MouseMoving);
}

TEST_F(SystemStatusPanel, AMouseDragCarriesThePanelOntoTheMeterBridgeScreenAndBack) {
    TBridgeForm* bridge = OpenBridgeScreen(0);
    ASSERT_NE(bridge, nullptr);
    bridge->SetBounds(1600, 0, 900, 400);
    bridge->Show();
    Application().ProcessMessages();
    TSystemStatusForm& f = Open();
    const TPoint start = f.ClientOrigin();

    // Inside the main window the panel follows the pointer, gripped where it was pressed.
    const TPoint grip = CentreIn(f, *f.StatusLabels[2]);
    // The press is on a label, since a light would open its page instead.
    SimulateMouse(f, TMouseAction::Down, mbLeft, grip.X, grip.Y);
    ASSERT_TRUE(f.MouseMoving);
    SimulateMouse(f, TMouseAction::Move, mbLeft, grip.X - 300, grip.Y - 200, ssLeft);
    EXPECT_EQ(f.ClientOrigin().X, start.X - 300);
    EXPECT_EQ(f.ClientOrigin().Y, start.Y - 200);

    // Over the meter bridge screen it moves there, under the pointer at the grip point.
    TPoint target{1700 + grip.X, 100 + grip.Y};
    TPoint here = f.ClientOrigin();
    // Simulated coordinates count from the panel, which has already moved, so the target is
    // converted with its current origin. The starting origin would put the pointer off by the
    // distance moved.
    SimulateMouse(f, TMouseAction::Move, mbLeft, target.X - here.X, target.Y - here.Y, ssLeft);
    ASSERT_EQ(f.Parent(), bridge);
    // The pointer is at 1700 + grip.X and the screen begins at 1600, so the panel's left edge
    // lands at 100. The top follows in the same way from 100 + grip.Y.
    EXPECT_EQ(f.Left(), 100);
    EXPECT_EQ(f.Top(), 100);
    here = f.ClientOrigin();
    SimulateMouse(f, TMouseAction::Up, mbLeft, target.X - here.X, target.Y - here.Y);
    EXPECT_FALSE(f.MouseMoving);
    EXPECT_EQ(f.IniParameter, dpMeterBridge);
    // Dropped low on the screen it is kept 100 pixels above the bottom.
    EXPECT_LE(f.Top() + f.Height(), bridge->ClientHeight() - 100);

    // Anywhere else it goes back to the main window.
    SimulateMouse(f, TMouseAction::Down, mbLeft, grip.X, grip.Y);
    here = f.ClientOrigin();
    target = {400 + grip.X, 300 + grip.Y};
    SimulateMouse(f, TMouseAction::Move, mbLeft, target.X - here.X, target.Y - here.Y, ssLeft);
    ASSERT_EQ(f.Parent(), Application().MainForm());
    here = f.ClientOrigin();
    SimulateMouse(f, TMouseAction::Up, mbLeft, target.X - here.X, target.Y - here.Y);
    EXPECT_EQ(f.IniParameter, dpMainWindow);
    // The main window starts at 0, 0, so the target minus the grip is directly the panel's place.
    EXPECT_EQ(f.Left(), 400);
    EXPECT_EQ(f.Top(), 300);
}

TEST_F(SystemStatusPanel, ATouchDragMovesThePanelInsideItsScreen) {
    TSystemStatusForm& f = Open();
    const TPoint before{f.Left(), f.Top()};
    const TPoint at = CentreIn(f, *f.StatusLabels[0]);
    SimulateTouch(f, TTouchAction::Down, at.X, at.Y);
    EXPECT_TRUE(f.TouchMoving);
    SimulateTouch(f, TTouchAction::Move, at.X - 250, at.Y - 120);
    // The lift repeats the point of the move, and the panel must end one offset away, not two.
    SimulateTouch(f, TTouchAction::Up, at.X - 250, at.Y - 120);
    Application().ProcessMessages();
    EXPECT_EQ(f.Left(), before.X - 250);
    EXPECT_EQ(f.Top(), before.Y - 120);
    EXPECT_FALSE(f.TouchMoving);
    EXPECT_EQ(f.IniParameter, dpMainWindow);
}

// The lights at each level, against the reviewed picture.
TEST_F(SystemStatusPanel, LightsAtTheirLevelsLookAsDesigned) {
    TSystemStatusForm& f = Open();
    const uint8_t levels[] = {ssNotMonitored, ssOK, ssError, ssLow, ssAlarm};
    // The levels are set straight on the lights and repeat every five rows, so row 5 shows the
    // first one again. GetValues is not called afterwards, as it would put the model's levels
    // back.
    for (int32_t r = 0; r <= f.LastStatusShown; ++r) f.StatusIndicators[size_t(r)]->SetValue(levels[r % 5]);
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // The allowance passed in is a two-hundredth of the picture's area: a picture of 200 by 220
    // would give 220.
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "system_status_panel.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
}

} // namespace

} // namespace zx::test_SystemStatusFormTest
