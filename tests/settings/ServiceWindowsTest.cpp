// The console's service windows wired as the program is: the chat and video link windows follow
// the peers of the console network, the racks of the audio I/O commands and the Optocore ID;
// the sync commands refresh the info bars; the panel commands and a touch form's close raise
// the views-changed flag; the chat panel is made with the console and hidden with its forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "external/RemoteVideo.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "foundation/ViewsChanged.h"
#include "io/AudioIOCommands.h"
#include "io/HDSDI.h"
#include "io/IOKinds.h"
#include "links/NetCon.h"
#include "links/forms/ConsoleNetwork.h"
#include "macros/EncoderCommands.h"
#include "platform/widgets/Input.h"
#include "session/SessionFormCalls.h"
#include "settings/AudioSync.h"
#include "settings/ConsoleLock.h"
#include "settings/Options.h"
#include "settings/forms/AudioSyncForm.h"
#include "settings/forms/ChatForm.h"
#include "settings/forms/SessionReportForm.h"
#include "settings/forms/SignalsOverForm.h"
#include "settings/forms/VideoLinkForm.h"
#include "surfaces/forms/InfoBar.h"
#include "tests/NetConsolesSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "ui/ButtonList.h"
#include "ui/Indicators32.h"
#include "ui/TouchForms.h"

namespace zx::test_ServiceWindowsTest {

namespace {

using namespace zx::mainunittest;
using settingstest::Tap;

// The rack entry that the tests add and take away behind the windows' backs: an engine to chat
// with at address 9.
constexpr int32_t ChatRack = 6;
constexpr uint16_t ChatAddress = 9;
// The video input the tests add and take away the same way.
constexpr int32_t VideoKey = 7;

class ServiceWindows : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        RemoteVideoInputMap()[1] = {4864, "", 1, 1, ""};
        // The console build makes both windows.
        SessionFormCalls().CreateStandingForms();
        ASSERT_NE(ChatForm(), nullptr);
        ASSERT_NE(VideoLinkForm(), nullptr);
    }
    void TearDown() override {
        if (ConsoleNetworkForm()) ConsoleNetworkPanelCommand(0, 0, false);
        if (TChatForm* f = ChatForm()) f->Free();
        if (VideoLinkForm()) VideoLinkPanelCommand(0, 0, false);
        Application().ProcessMessages();
        MainFormFixture::TearDown();
    }
    // Changes what both windows would show, without telling them.
    static void ChangeBehindTheirBacks(bool Present) {
        tRackRec& r = RackTable().Racks[ChatRack];
        r.Kind = Present ? 30 : 0;
        r.PortCode = Present ? ChatAddress : 0;
        if (Present) RemoteVideoInputMap()[VideoKey] = {4866, "", 1, 0, ""};
        else RemoteVideoInputMap().erase(VideoKey);
    }
    static bool ChatLists() {
        const TChatForm& f = *ChatForm();
        for (int32_t i = 0; i < f.RecipientCount(); ++i)
            if (f.ConsoleButtons[size_t(i)]->Tag == ChatAddress) return true;
        return false;
    }
    static bool VideoLists() {
        const auto& list = VideoLinkForm()->InputButtonListFrame->SelectList;
        return std::any_of(list.begin(), list.end(), [](const auto& e) { return (uint32_t(e.ID) >> 16) == 4866; });
    }
};

TEST_F(ServiceWindows, TheChatPanelIsMadeWithTheConsoleAndHiddenWithItsForms) {
    TChatForm& f = *ChatForm();
    EXPECT_FALSE(f.VisibleFlag());
    CommandList().Execute(ChatCommandSection, 0, 0, 1, false);
    ASSERT_TRUE(f.VisibleFlag());
    SessionFormCalls().CloseConsoleForms(false);
    // Hidden, not freed: it lives to the end of the run.
    EXPECT_EQ(ChatForm(), &f);
    EXPECT_FALSE(f.VisibleFlag());
}

TEST_F(ServiceWindows, APeerThatComesOrGoesRebuildsTheChatAndVideoLinkWindows) {
    testsupport::tNetConsoles net;
    ASSERT_NE(net.On(net.A, [] {
        ConsoleNetworkPanelCommand(0, 1, false);
        return ConsoleNetworkForm();
    }), nullptr);
    ChangeBehindTheirBacks(true);
    ASSERT_FALSE(ChatLists());
    ASSERT_FALSE(VideoLists());
    // B appears on A's network: A's panel shows it and the windows are built again.
    ASSERT_TRUE(net.Connect());
    EXPECT_TRUE(testsupport::tNetConsoles::Wait([] { return ChatLists() && VideoLists(); }));
    EXPECT_EQ(ConsoleNetworkForm()->StatusLabels[2]->Caption(), "CONNECTED");

    // Messages from a peer already there rebuild nothing.
    ChangeBehindTheirBacks(false);
    net.On(net.B, [] { NetSendFileStatus(); });
    ASSERT_FALSE(net.Next(net.ReceivedA).empty());
    EXPECT_TRUE(ChatLists());
    EXPECT_TRUE(VideoLists());

    // B goes (the connection side drops it after a failed write): built again.
    net.On(net.A, [] { NetDisconnect(0); });
    EXPECT_FALSE(ChatLists());
    EXPECT_FALSE(VideoLists());
    EXPECT_EQ(ConsoleNetworkForm()->StatusLabels[2]->Caption(), "");
}

TEST_F(ServiceWindows, RackCommandsAndTheOptocoreIDRebuildTheWindows) {
    const uint16_t card = RackCardSocketID(4, 1, 0);
    ASSERT_NE(Console()->FindChannelID(card), nullptr);
    const struct tCase {
        const char* Name;
        std::function<void()> Run;
        bool Chat, Video;
    } cases[] = {
        {"rename port", [] { CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, 4, "Stage", false); },
         true, true},
        {"rack connection", [] { CommandList().Execute(AudioIOCommandSection, aioChangeRackConnection, 4, 7, false); },
         true, true},
        {"add port", [] { CommandList().Execute(AudioIOCommandSection, aioAddAudioPort, 1, 0, false); }, true, true},
        // A card changes the video link's ports only.
        {"rack card", [card] { CommandList().Execute(AudioIOCommandSection, aioAudioRackCard, card, 21, false); }, false,
         true},
        {"Optocore ID", [] { CommandList().Execute(NetCommandSection, ncOptocoreID, 0, 3, false); }, true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ChatForm()->BuildConsoleButtons();
        VideoLinkForm()->FillButtonList();
        ChangeBehindTheirBacks(true);
        c.Run();
        EXPECT_EQ(ChatLists(), c.Chat);
        EXPECT_EQ(VideoLists(), c.Video);
        ChangeBehindTheirBacks(false);
    }
}

TEST_F(ServiceWindows, TheSyncSourceAndSampleRateCommandsRefreshTheInfoBars) {
    TInfoBarFrame* bar = InfoBarManager().CreateInfoBar(MainUnit().MainForm);
    bar->SetParent(MainUnit().MainForm);
    InfoBarManager().GetValues();
    const struct {
        uint16_t SubID;
        int32_t Value;
        bool Refreshes;
    } cases[] = {
        {asSyncSource, ssWordClock, true},
        {asBackupSyncSource, 1, true},
        {asSampleRate, 48000, true},
        {asVideoFrameRate, 25, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SubID);
        // Something the bar shows changes without a word to it.
        IOServices().CopyAudioListen = !IOServices().CopyAudioListen;
        CommandList().Execute(AudioSyncCommandSection, c.SubID, 0, c.Value, false);
        EXPECT_EQ(bar->ListenToCopyLabel->Visible(), c.Refreshes == IOServices().CopyAudioListen);
        InfoBarManager().GetValues();
    }
    IOServices().CopyAudioListen = false;
    bar->Free();
}

TEST_F(ServiceWindows, PanelCommandsAndATouchFormsCloseRaiseTheViewsChangedFlag) {
    const struct {
        const char* Name;
        uint16_t Section, SubID;
        int32_t Index, Value;
        bool Raises;
    } cases[] = {
        {"audio sync", AudioSyncCommandSection, asAudioSyncPanel, 0, 1, true},
        {"chat", ChatCommandSection, 0, 0, 1, true},
        {"video link", VideoLinkCommandSection, VideoLinkPanelSubID, 0, 1, true},
        // Shown already: nothing happens at all.
        {"video link again", VideoLinkCommandSection, VideoLinkPanelSubID, 0, 1, false},
        {"signals over", SignalsOverCommandSection, 0, 1, 1, true},
        {"signals over again", SignalsOverCommandSection, 0, 1, 1, false},
        {"session report", SessionReportCommandSection, 0, 0, 1, true},
        {"audio I/O panel", AudioIOCommandSection, aioAudioIOPanel, 0, 0, true},
        {"HD-SDI panel", HDSDICommandSection, hdPanel, 0, 0, true},
        {"encoder editor", EncoderCommandSection, ecEncoderPanel, 0, 0, true},
        {"options panel", OptionsSection, 0, 0, 1, true},
        {"options panel closed", OptionsSection, 0, 0, 0, true},
        {"options panel, no such value", OptionsSection, 0, 0, 3, false},
        {"live restrictions", LiveSecurityCommandSection, lsLiveSecurityPanel, 0, 1, true},
        {"live restrictions closed", LiveSecurityCommandSection, lsLiveSecurityPanel, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ViewsChanged() = false;
        CommandList().Execute(c.Section, c.SubID, c.Index, c.Value, false);
        EXPECT_EQ(ViewsChanged(), c.Raises);
    }
    SessionReportCommand(0, 0, false);
    SignalsOverCommand(0, 0, false);
    AudioSyncPanelCommand(0, 0, false);
    // A touch form closed by a touch on its close key, with no panel command in between.
    TTouchForm* form = CreateForm<TTouchForm>(MainUnit().MainForm);
    TTouchForm* held = form;
    form->SetVarPointer(&held);
    form->Show();
    ViewsChanged() = false;
    Tap(*form, *form->CloseButton);
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(ViewsChanged());
}

} // namespace

} // namespace zx::test_ServiceWindowsTest
