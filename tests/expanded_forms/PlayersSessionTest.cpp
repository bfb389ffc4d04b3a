// A Theatre session's players through a load, a save and the conversions, and deleting
// players, wired as the program is.
#include <gtest/gtest.h>

#include <algorithm>

#include "channel_forms/forms/InputSetup.h"
#include "expanded_forms/Players.h"
#include "foundation/Channel.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "snapshots/SnapshotData.h"
#include "platform/MainThread.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/expanded_forms/PlayersTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PlayersSessionTest {

using namespace zx;
using namespace zx::playerstest;

namespace {

const std::string kSection = "ce 00 " + kTwoPlayers;

bool Contains(const std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& Part) {
    return std::search(Bytes.begin(), Bytes.end(), Part.begin(), Part.end()) != Bytes.end();
}

class PlayersSessionTest : public mainunittest::MainFormFixture {
protected:
    // A ZX7 Theatre session whose input 0100 has "Anna" as its current player.
    std::string WriteTheatreSession(const std::string& Name) {
        const tConsoleRec rec = RecFor(14, extTheatre, 1);
        tConsoleMapGlobals& cg = ConsoleMapGlobals();
        cg.ConsoleRec = rec;
        cg.TheatreFlag = true;
        sessiontest::BuildConsole(14, rec);
        tPXStream body(Hex(kTwoPlayers + DefaultSetTable()));
        ReplacePlayersList(tPlayersList::Load(body));
        Console()->FindChannelID(0x0100)->DataRec.CurrentPlayer.Item = PlayersList()->Player(0);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = 14;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        b.Add(206, Hex(kSection + DefaultSetTable()));
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
    TMainForm& Load(const std::string& File) {
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(File);
        EXPECT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        return f;
    }
    static tListItem* CurrentPlayer(uint16_t ChannelID) {
        return Console()->FindChannelID(ChannelID)->DataRec.CurrentPlayer.Item;
    }
};

TEST_F(PlayersSessionTest, ATheatreSessionKeepsItsPlayersThroughATheatreConversion) {
    TMainForm& f = Load(WriteTheatreSession("t.ses"));
    ASSERT_NE(PlayersList(), nullptr);
    ASSERT_EQ(PlayersList()->Count(), 2);
    EXPECT_EQ(CurrentPlayer(0x0100), PlayersList()->Player(0));
    EXPECT_EQ(CurrentPlayer(0x0101), nullptr);
    Click(*f.ConsoleButton(16, 2));
    const std::string saved = Folder + "/zx9t.ses";
    f.SaveSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    // The section is stored as it was read.
    EXPECT_TRUE(Contains(sessiontest::ReadBytes(saved), Hex(kSection + DefaultSetTable())));
    f.LoadSession(saved);
    ASSERT_NE(PlayersList(), nullptr);
    EXPECT_EQ(PlayersList()->Count(), 2);
    EXPECT_EQ(PlayersList()->Player(1)->Name.str(), "Bo");
    EXPECT_EQ(CurrentPlayer(0x0100), PlayersList()->Player(0));
}

TEST_F(PlayersSessionTest, AConversionAwayFromTheatreDeletesThePlayers) {
    TMainForm& f = Load(WriteTheatreSession("t.ses"));
    Click(*f.ConsoleButton(16, 0));
    const std::string saved = Folder + "/zx9.ses";
    f.SaveSession(saved);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    ASSERT_NE(PlayersList(), nullptr);
    EXPECT_EQ(PlayersList()->Count(), 0);
    EXPECT_EQ(CurrentPlayer(0x0100), nullptr);
    // The empty list goes with the session; a session without Theatre leaves it unread.
    EXPECT_TRUE(Contains(sessiontest::ReadBytes(saved), Hex("ce 00 00 00 00 00 " + DefaultSetTable())));
    f.LoadSession(saved);
    EXPECT_EQ(PlayersList(), nullptr);
}

TEST_F(PlayersSessionTest, ASessionWithoutTheatreLeavesTheSectionUnread) {
    const tConsoleRec rec = RecFor(14, 0, 1);
    ConsoleMapGlobals().ConsoleRec = rec;
    sessiontest::BuildConsole(14, rec);
    sessiontest::tSessionBuilder b;
    b.ConsoleRec = rec;
    b.AddRunningSession();
    b.Add(206, Hex(kSection + DefaultSetTable()));
    const std::string file = b.Write(Folder + "/plain.ses");
    ResetSession();
    Session().ConsoleType = 0;
    Load(file);
    EXPECT_EQ(PlayersList(), nullptr);
}

TEST_F(PlayersSessionTest, DeletingPlayers) {
    Load(WriteTheatreSession("t.ses"));
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t Sub, int32_t Index, int32_t Value) {
        sent.push_back(std::to_string(Section) + " " + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                       std::to_string(Value));
    };
    tUpwardOverride<tLinkCalls> over(&links);
    // Nobody at position 5: nothing changes and nothing is sent.
    SetSessionModified(false);
    EXPECT_FALSE(DeletePlayer(1, 5, 1, true));
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(PlayersList()->Count(), 2);
    // Anna is 0100's current player: the channel and the snapshots let go of her.
    EXPECT_TRUE(DeletePlayer(1, 0, 1, true));
    EXPECT_TRUE(SessionFlags().SessionModified);
    EXPECT_EQ(sent, std::vector<std::string>{"132 1 0 1"});
    EXPECT_EQ(CurrentPlayer(0x0100), nullptr);
    ASSERT_EQ(PlayersList()->Count(), 1);
    EXPECT_EQ(PlayersList()->Player(0)->Name.str(), "Bo");
    for (const tConsoleSnapshot* s : SnapshotList()) {
        const int i = s->FindChannelIndex(0x0100);
        if (i >= 0) { EXPECT_EQ(s->Items(i)->CurrentPlayer, nullptr); }
    }
}

TEST_F(PlayersSessionTest, DeleteAllPlayersClearsEveryCurrentPlayer) {
    Load(WriteTheatreSession("t.ses"));
    Console()->FindChannelID(0x0101)->DataRec.CurrentPlayer.Item = PlayersList()->Player(1);
    DeleteAllPlayers(10, 0, 0, false);
    EXPECT_EQ(PlayersList()->Count(), 0);
    EXPECT_EQ(CurrentPlayer(0x0100), nullptr);
    EXPECT_EQ(CurrentPlayer(0x0101), nullptr);
    EXPECT_TRUE(SessionFlags().SessionModified);
}

// A form showing a channel that counts how often it was told to show the current player.
class tPlayerView : public tChannelView, public tCurrentPlayerView {
public:
    explicit tPlayerView(tChannel& Channel) : FChannel(Channel) { FChannel.ChannelForms->Add(this); }
    ~tPlayerView() override { FChannel.ChannelForms->Extract(this); }
    void CloseForm() override { FChannel.ChannelForms->Extract(this); }
    void UpdateCurrentPlayer() override { ++Updates; }
    int Updates = 0;

private:
    tChannel& FChannel;
};

struct tSnapshotDisplays {
    int Refreshed = 0;
    const tSubscription Listening = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& c) {
        if (c.Kind == tSnapshotDisplayChange::RefreshAll) ++Refreshed;
    });
};

TEST_F(PlayersSessionTest, DeletingShowsTheChannelsFormsAndRefreshesTheViewsWhenAsked) {
    Load(WriteTheatreSession("t.ses"));
    tPlayerView anna(*Console()->FindChannelID(0x0100));
    tPlayerView bo(*Console()->FindChannelID(0x0101));
    tSnapshotDisplays displays;
    int optionsRefreshed = 0;
    const tSubscription options = PlayerDeleted().Subscribe([&] {
        // The options form reads a list that no longer holds the player.
        EXPECT_EQ(PlayersList()->Count(), 0);
        ++optionsRefreshed;
    });
    // Bo is nobody's current player: no form hears of it, and without refresh no view either.
    EXPECT_TRUE(DeletePlayer(1, 1, 0, false));
    EXPECT_EQ(bo.Updates, 0);
    EXPECT_EQ(displays.Refreshed, 0);
    EXPECT_EQ(optionsRefreshed, 0);
    // Nobody at position 3: nothing to refresh, even when asked.
    EXPECT_FALSE(DeletePlayer(1, 3, 1, false));
    EXPECT_EQ(displays.Refreshed, 0);
    EXPECT_EQ(optionsRefreshed, 0);
    // Anna is 0100's current player: its form shows the change; the views and the options
    // form are refreshed.
    EXPECT_TRUE(DeletePlayer(1, 0, 1, false));
    EXPECT_EQ(anna.Updates, 1);
    EXPECT_EQ(bo.Updates, 0);
    EXPECT_EQ(displays.Refreshed, 1);
    EXPECT_EQ(optionsRefreshed, 1);
}

TEST_F(PlayersSessionTest, DeleteAllPlayersRefreshesTheOptionsFormOnceAtTheEnd) {
    Load(WriteTheatreSession("t.ses"));
    std::vector<int32_t> countsSeen;
    const tSubscription options = PlayerDeleted().Subscribe([&] { countsSeen.push_back(PlayersList()->Count()); });
    DeleteAllPlayers(10, 0, 0, false);
    EXPECT_EQ(countsSeen, std::vector<int32_t>{0});
}

// The input setup panel of a Theatre session, opened as the channel list opens it, names the
// channel's current player, and shows none once that player is deleted.
TEST_F(PlayersSessionTest, TheInputSetupPanelNamesTheCurrentPlayerUntilItIsDeleted) {
    Load(WriteTheatreSession("t.ses"));
    tChannel& anna = *Console()->FindChannelID(0x0100);
    tChannel& bo = *Console()->FindChannelID(0x0101);
    TTouchForm* made = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::Setup, anna, {});
    ASSERT_NE(made, nullptr);
    ChannelPanelCalls().SetPanelChannel(*made, anna, true, -1);
    auto* panel = dynamic_cast<TInputSetupForm*>(made);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->CurrentPlayerReadout->Visible());
    EXPECT_EQ(panel->CurrentPlayerReadout->Caption(), "Anna");
    // A channel without a current player shows nothing.
    panel->SetChannel(&bo);
    EXPECT_EQ(panel->CurrentPlayerReadout->Caption(), "");
    panel->SetChannel(&anna);
    EXPECT_EQ(panel->CurrentPlayerReadout->Caption(), "Anna");
    EXPECT_TRUE(DeletePlayer(1, 0, 1, false));
    EXPECT_EQ(panel->CurrentPlayerReadout->Caption(), "");
    panel->Close();
    MainThreadQueue().Drain();
}

} // namespace

}  // namespace zx::test_PlayersSessionTest
