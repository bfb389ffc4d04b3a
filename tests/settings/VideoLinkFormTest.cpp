// The Video Link panel, made with the console and driven by touches: its panel command, the
// lists of the remote library's video ports, a monitor's source chosen from the input list
// (refused in Live while the video module is locked), the outputs that carry each source,
// the video format pair, the video module's address, the drag by the title and its picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "external/RemoteVideo.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "modules/VideoLinkModule.h"
#include "platform/Bitmap32.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "settings/forms/VideoLinkForm.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx::test_VideoLinkFormTest {

namespace {

using namespace zx::mainunittest;
using settingstest::Tap;

class VideoLinkPanel : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("video.ses", 14));
        ASSERT_NE(Console(), nullptr);
        for (int32_t n = 0; n < 3; ++n) ASSERT_NE(Video(n), nullptr) << n;
        Video(0)->DataRec.Title = "cam";
        Video(1)->DataRec.Title = "ext 1";
        Video(2)->DataRec.Title = "ext 2";
        // The library's ports: the three sources as inputs, the two external inputs' channels also
        // stand for two output ports.
        RemoteVideoInputMap()[1] = {4864, "", 1, 1, "rtsp://cam"};
        RemoteVideoInputMap()[2] = {4865, "", 0, 0, ""};
        RemoteVideoInputMap()[3] = {4866, "", 1, 0, ""};
        RemoteVideoOutputMap()[10] = {4865, "SDI out 1", 1, 0, ""};
        RemoteVideoOutputMap()[11] = {4866, "SDI out 2", 1, 0, ""};
    }
    void TearDown() override {
        if (VideoLinkForm()) VideoLinkPanelCommand(0, 0, false);
        MainFormFixture::TearDown();
    }
    static tChannel* Video(int32_t n) { return Console()->FindChannelID(static_cast<uint16_t>(4864 + n)); }
    static tController* Control(int32_t n, uint8_t Parameter) { return Video(n)->FindController(mtVideoLink, 0, Parameter); }
    static int32_t Bits(const tController* C) { return C ? SingleBits(C->OutputValue) : -1; }
    TVideoLinkForm& Open() {
        VideoLinkPanelCommand(0, 1, false);
        TVideoLinkForm* f = VideoLinkForm();
        EXPECT_NE(f, nullptr);
        f->FillButtonList();
        Application().ProcessMessages();
        return *f;
    }
    // An entry's key of a list on the panel.
    static void TapEntry(TForm& F, const TButtonListFrame& L, int32_t Entry) {
        const tPXButton32& b = *L.SelectButtons[static_cast<size_t>(Entry)];
        const int32_t x = L.Left() + b.Left() + b.Width() / 2, y = L.Top() + b.Top() + b.Height() / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        Application().ProcessMessages();
    }
    static std::vector<std::string> Entries(const TButtonListFrame& L) {
        std::vector<std::string> e;
        for (const auto& item : L.SelectList) e.push_back(item.Text + "=" + std::to_string(uint32_t(item.ID) >> 16));
        return e;
    }
    static std::string Marks(const TButtonListFrame& L) {
        std::string m;
        for (size_t i = 0; i < L.SelectList.size(); ++i) m += L.MultiSelectSet.test(i) ? '1' : '0';
        return m;
    }
};

TEST_F(VideoLinkPanel, MadeWithTheConsoleAndShownAndHiddenByItsCommand) {
    // The console build makes it, hidden, bound to the first video channel.
    SessionFormCalls().CreateStandingForms();
    ASSERT_NE(VideoLinkForm(), nullptr);
    EXPECT_FALSE(VideoLinkForm()->Visible());
    EXPECT_EQ(VideoLinkForm()->Channel, Video(0));
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> mirrored;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t Sub, int32_t Index, bool Mode1, int32_t Value) {
        mirrored.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                           std::to_string(Value) + (Mode1 ? " mode 1" : ""));
    };
    struct tStep {
        int32_t Value;
        bool Visible;
    };
    // 1 shows, 1 again does nothing, 2 hides, -1 toggles twice.
    for (const tStep& s : {tStep{1, true}, {1, true}, {2, false}, {-1, true}, {-1, false}, {0, false}}) {
        CommandList().Execute(VideoLinkCommandSection, VideoLinkPanelSubID, 0, s.Value, true);
        EXPECT_EQ(VideoLinkForm()->Visible(), s.Visible) << s.Value;
    }
    EXPECT_EQ(mirrored, (std::vector<std::string>{"2420/0 0 1", "2420/0 0 2", "2420/0 0 -1", "2420/0 0 -1"}));
    // Its close keys hide it and tell the network.
    TVideoLinkForm& f = Open();
    mirrored.clear();
    Tap(f, *f.VideoLinkCloseButton);
    EXPECT_FALSE(f.Visible());
    Open();
    Tap(f, *f.CloseButton);
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(mirrored, (std::vector<std::string>{"2420/0 0 0", "2420/0 0 0"}));
    // The session's forms close with the console: the panel is hidden, not freed.
    Open();
    SessionFormCalls().CloseConsoleForms(false);
    EXPECT_EQ(VideoLinkForm(), &f);
    EXPECT_FALSE(f.Visible());
}

TEST_F(VideoLinkPanel, TheListsShowTheLibrarysPortsAndTheOutputsEachSourceFeeds) {
    Video(0)->OutputSockets = std::make_unique<tIntegerList>();
    Video(0)->OutputSockets->Add(int32_t(4866u << 16));
    Video(1)->OutputSockets = std::make_unique<tIntegerList>();
    Video(1)->OutputSockets->Add(int32_t(4865u << 16));
    Video(1)->OutputSockets->Add(int32_t(4866u << 16));
    TVideoLinkForm& f = Open();
    EXPECT_EQ(Entries(*f.InputButtonListFrame), (std::vector<std::string>{"cam=4864", "ext 1=4865", "ext 2=4866"}));
    // The second input is not connected.
    EXPECT_FALSE(f.InputButtonListFrame->DisabledSet.test(0));
    EXPECT_TRUE(f.InputButtonListFrame->DisabledSet.test(1));
    EXPECT_FALSE(f.InputButtonListFrame->Visible());
    for (int32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(Entries(f.OutputList(n)), (std::vector<std::string>{"SDI out 1=4865", "SDI out 2=4866"})) << n;
        EXPECT_TRUE(f.OutputList(n).Visible());
    }
    EXPECT_EQ(Marks(*f.OutputButtonListFrame), "01");
    EXPECT_EQ(Marks(*f.OutputButtonListFrame2), "11");
    EXPECT_EQ(Marks(*f.OutputButtonListFrame3), "00");
}

TEST_F(VideoLinkPanel, AMonitorsSourceIsChosenFromTheInputListUnderItsLabel) {
    TVideoLinkForm& f = Open();
    tController* monitor2 = Control(1, ctlScreenSource);
    ASSERT_NE(monitor2, nullptr);
    Tap(f, *f.ScreenSource2Label);
    ASSERT_TRUE(f.InputButtonListFrame->Visible());
    EXPECT_EQ(f.SelectingController, monitor2);
    EXPECT_GT(f.InputButtonListFrame->Top(), f.ScreenSource2Label->Top());
    // A second touch on the label closes the list.
    Tap(f, *f.ScreenSource2Label);
    EXPECT_FALSE(f.InputButtonListFrame->Visible());
    Tap(f, *f.ScreenSource2Label);
    ASSERT_TRUE(f.InputButtonListFrame->Visible());
    TapEntry(f, *f.InputButtonListFrame, 2);
    EXPECT_EQ(Bits(monitor2), int32_t(4866u << 16));
    EXPECT_FALSE(f.InputButtonListFrame->Visible());
    EXPECT_EQ(f.SelectingController, nullptr);
    EXPECT_EQ(f.ScreenSource2Label->Caption(), "ext 2");
    EXPECT_EQ(f.ScreenSource1Label->Caption(), "");
}

TEST_F(VideoLinkPanel, InLiveTheLockedVideoModuleRefusesTheChoiceAndTheListKeepsTheOldOne) {
    TVideoLinkForm& f = Open();
    tController* monitor1 = Control(0, ctlScreenSource);
    ASSERT_NE(monitor1, nullptr);
    monitor1->SetFromSurfaceNow(false, BitsSingle(int32_t(4865u << 16)));
    Video(0)->DataRec.SetSecureModule(mtVideoLink, true);
    ControllerSettings().ConsoleLockState = 1;
    Tap(f, *f.ScreenSource1Label);
    ASSERT_TRUE(f.InputButtonListFrame->Visible());
    EXPECT_EQ(f.InputButtonListFrame->SelectIndex, 1);
    TapEntry(f, *f.InputButtonListFrame, 0);
    EXPECT_EQ(Bits(monitor1), int32_t(4865u << 16));
    EXPECT_EQ(f.InputButtonListFrame->SelectIndex, 1);
    ControllerSettings().ConsoleLockState = 0;
}

TEST_F(VideoLinkPanel, TouchingAnOutputRoutesItToItsSourceAndClearingItSetsItsPortToNothing) {
    TVideoLinkForm& f = Open();
    // Output port "SDI out 2" is video channel 4866: its screen source controller carries the source.
    tController* port = Control(2, ctlScreenSource);
    ASSERT_NE(port, nullptr);
    TapEntry(f, *f.OutputButtonListFrame, 1);
    EXPECT_EQ(Bits(port), int32_t(4864u << 16));
    EXPECT_EQ(Marks(*f.OutputButtonListFrame), "01");
    EXPECT_EQ(Marks(*f.OutputButtonListFrame2), "00");
    TapEntry(f, *f.OutputButtonListFrame, 1);
    EXPECT_EQ(Bits(port), 0);
    EXPECT_EQ(Marks(*f.OutputButtonListFrame), "00");
    // The other port was not touched, and no output selection stays open.
    EXPECT_EQ(Bits(Control(1, ctlScreenSource)), 0);
    EXPECT_EQ(f.SelectingOutputController, nullptr);
}

TEST_F(VideoLinkPanel, AMonitorKeyPassesItsTouchAndSwallowsItsControllersEchoOnce) {
    TVideoLinkForm& f = Open();
    // Monitors 1 and 2 carry sources, so that switching to one of them takes.
    Control(0, ctlScreenSource)->SetFromSurfaceNow(false, BitsSingle(int32_t(4865u << 16)));
    Control(1, ctlScreenSource)->SetFromSurfaceNow(false, BitsSingle(int32_t(4866u << 16)));
    tController* switch1 = Control(0, ctlScreenSwitch);
    tController* switch2 = Control(1, ctlScreenSwitch);
    ASSERT_NE(switch1, nullptr);
    ASSERT_NE(switch2, nullptr);
    struct tStep {
        const char* Name;
        tPXButton32* Key;
        bool Echo;
        float Switch1, Switch2;
    };
    const tStep steps[] = {
        {"monitor 1 on", f.ScreenSource1Button, false, 1, 0},
        // The module turns monitor 1 off: that write into its key does not come back.
        {"monitor 2 on", f.ScreenSource2Button, false, 0, 1},
        // The controller's own value coming back into the key: no further, once.
        {"echo", f.ScreenSource2Button, true, 0, 1},
        {"monitor 2 off", f.ScreenSource2Button, false, 0, 0},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        tController& own = *TChannelForm::BoundController(s.Key);
        if (s.Echo) own.Changes |= chDisplayEcho;
        Tap(f, *s.Key);
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
        EXPECT_EQ(own.Changes & chDisplayEcho, 0);
        EXPECT_EQ(switch1->OutputValue, s.Switch1);
        EXPECT_EQ(switch2->OutputValue, s.Switch2);
        if (!s.Echo) {
            EXPECT_EQ(f.ScreenSource1Button->Value(), int32_t(s.Switch1));
            EXPECT_EQ(f.ScreenSource2Button->Value(), int32_t(s.Switch2));
        } else {
            // What the key shows is the controller's again.
            f.ScreenSource2Button->SetValue(int32_t(switch2->OutputValue));
        }
    }
}

TEST_F(VideoLinkPanel, TheVideoFormatPairAndTheModulesAddress) {
    TVideoLinkForm& f = Open();
    tController* format = Control(0, ctlCameraFormat);
    ASSERT_NE(format, nullptr);
    f.PALButton->SetValue(1);
    f.NTSCButton->SetValue(0);
    Tap(f, *f.NTSCButton);
    EXPECT_EQ(f.PALButton->Value(), 0);
    EXPECT_EQ(f.NTSCButton->Value(), 1);
    EXPECT_EQ(format->OutputValue, 0.0f);
    Tap(f, *f.PALButton);
    EXPECT_EQ(f.PALButton->Value(), 1);
    EXPECT_EQ(f.NTSCButton->Value(), 0);
    EXPECT_EQ(format->OutputValue, 1.0f);

    f.KRIAIPLabel->SetCaption(std::string(40, '7'));
    f.KRIAIPLabelChange(f.KRIAIPLabel);
    EXPECT_EQ(RemoteVideoLinkAddress(), std::string(31, '7'));
    // Without the library the stream keys do nothing.
    Tap(f, *f.StartVideoStreamButton);
    Tap(f, *f.StopVideoStreamButton);
}

TEST_F(VideoLinkPanel, TheTitleDragsThePanelWithinItsLimits) {
    TVideoLinkForm& f = Open();
    EXPECT_EQ(f.DefaultPosition.Left, 1518 - f.Width());
    EXPECT_EQ(f.DefaultPosition.Top, 182);
    SimulateTouch(f, TTouchAction::Down, 200, 20);
    // The test's main window is smaller than the console's: the panel is first held inside it.
    const TPoint before{f.Left(), f.Top()};
    SimulateTouch(f, TTouchAction::Move, 150, 60);
    SimulateTouch(f, TTouchAction::Up, 150, 60);
    Application().ProcessMessages();
    EXPECT_EQ(f.Left(), before.X - 50);
    EXPECT_EQ(f.Top(), before.Y + 40);
    // Far right and far up: held at 2048 - width and the parent's top; far left at the limit.
    const auto drag = [&](int32_t Left, int32_t Top, int32_t DX, int32_t DY) {
        f.SetBounds(Left, Top, f.Width(), f.Height());
        SimulateTouch(f, TTouchAction::Down, 200, 20);
        SimulateTouch(f, TTouchAction::Move, 200 + DX, 20 + DY);
        SimulateTouch(f, TTouchAction::Up, 200 + DX, 20 + DY);
        Application().ProcessMessages();
    };
    drag(150, 50, -100, -100);
    EXPECT_EQ(f.Left(), TouchFormsGlobals().MainScreenLeftMargin + 1);
    EXPECT_EQ(f.Top(), 0);
    // Past the test's small screen, through the panel's touch handler itself.
    f.SetBounds(1400, 50, f.Width(), f.Height());
    f.TouchForm(tsTouch, 200, 20);
    f.TouchForm(tsSlide, 400, 20);
    f.TouchForm(tsRelease, 400, 20);
    EXPECT_EQ(f.Left(), 2048 - f.Width());
    // A touch below the title drags nothing.
    const TPoint held{f.Left(), f.Top()};
    SimulateTouch(f, TTouchAction::Down, 300, 200);
    SimulateTouch(f, TTouchAction::Move, 340, 260);
    SimulateTouch(f, TTouchAction::Up, 340, 260);
    EXPECT_EQ(f.Left(), held.X);
    EXPECT_EQ(f.Top(), held.Y);
}

TEST_F(VideoLinkPanel, ThePanelLooksAsDesigned) {
    TVideoLinkForm& f = Open();
    // The panel's drawn controls paint while the window it sits in is shown.
    for (TWinControl* p = f.Parent(); p; p = p->Parent()) p->SetVisible(true);
    f.Invalidate();
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    EXPECT_EQ(shot.Width(), VideoLinkFormWidth);
    EXPECT_EQ(shot.Height(), f.Height());
    // The border, the form's colour and the title bar as stated.
    EXPECT_EQ(shot.Pixel(0, 100) & 0xFFFFFF, 0x646464u);
    EXPECT_EQ(shot.Pixel(200, VideoLinkFormHeight - 10) & 0xFFFFFF, 0x282828u);
    EXPECT_EQ(shot.Pixel(400, 5) & 0xFFFFFF, 0x1E1E1Eu);
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "video_link_panel.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
}

} // namespace

} // namespace zx::test_VideoLinkFormTest
