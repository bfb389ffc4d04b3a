// The links' message windows, wired as the program is and driven through the mouse: the
// engine word link's log window against an engine peer on 127.0.0.1, and the card
// messenger's window against a card peer.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/TivaMessenger.h"
#include "links/forms/EngineMessengerForm.h"
#include "links/forms/LinkWindows.h"
#include "links/forms/TivaMessengerForm.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LinkWindowsTest {

namespace {

using testsupport::WaitUntil;
using testsupport::Click;


std::vector<std::string> Shown(const std::deque<std::string>& Lines) { return {Lines.begin(), Lines.end()}; }

// A window hidden by its link goes once the queued frees have run.
bool Gone(const std::function<bool()>& Open) {
    Application().ProcessMessages();
    return !Open();
}

struct tEngineWindow : ::testing::Test {
    tTcpListener Peer;
    tTcpSocket Engine;

    void SetUp() override {
        WireProgram();
        Engine = testsupport::ConnectEnginePeer(Peer);
        ASSERT_TRUE(Engine.Active());
        ASSERT_TRUE(EngineMessengerConnected());
    }
    void TearDown() override {
        FreeEngineMessenger();
        Application().ProcessMessages();
    }
    void EngineSends(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_EQ(Engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    }
    // Reads what the engine sent until the link holds Words words.
    bool LinkHolds(int32_t Words) {
        return WaitUntil([&] {
            ReadEngineWords();
            return EngineMessenger()->WordCount >= Words;
        });
    }
};

TEST_F(tEngineWindow, TheBoxLogsReceivedBlocksIntoTheMemo) {
    tEngineMessenger& link = *EngineMessenger();
    EngineMessengerReport("before the window");
    ShowEngineMessenger(true);
    TEngineMessengerForm* form = EngineMessengerForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    // What the link kept while no window was open is there.
    EXPECT_EQ(form->LogMemo->Lines(), (std::vector<std::string>{"** EngineMessenger before the window"}));
    EXPECT_FALSE(form->LogCheckBox->Checked());

    // Unticked: a received block is not logged.
    EngineSends("01 00 00 00");
    ASSERT_TRUE(LinkHolds(1));
    EXPECT_EQ(form->LogMemo->LineCount(), 1);

    Click(*form->LogCheckBox);
    EXPECT_TRUE(link.LogReceived());
    EngineSends("04 00 a5 ff 01 00 21 00");
    ASSERT_TRUE(LinkHolds(3));
    const std::vector<std::string> logged = {"** EngineMessenger before the window",
                                             " in: 2 received, stored at index 1", " ffa50004 00210001"};
    EXPECT_EQ(form->LogMemo->Lines(), logged);
    EXPECT_EQ(Shown(link.LogMemo), logged);

    Click(*form->LogCheckBox);
    EXPECT_FALSE(link.LogReceived());
    EngineSends("05 00 00 00");
    ASSERT_TRUE(LinkHolds(4));
    EXPECT_EQ(form->LogMemo->LineCount(), 3);

    // Hidden, the window goes and nobody hears the link any more.
    ShowEngineMessenger(false);
    EXPECT_TRUE(Gone([] { return EngineMessengerForm() != nullptr; }));
    EXPECT_TRUE(link.LogLineAdded.Empty());
    EXPECT_TRUE(link.LogReceivedChanged.Empty());
    EngineMessengerReport("while closed");
    ShowEngineMessenger(true);
    ASSERT_NE(EngineMessengerForm(), nullptr);
    EXPECT_EQ(EngineMessengerForm()->LogMemo->Lines().back(), "** EngineMessenger while closed");
}

TEST_F(tEngineWindow, AFullLogUnticksTheBoxAndKeepsNoMoreThanItsLimit) {
    tEngineMessenger& link = *EngineMessenger();
    ShowEngineMessenger(true);
    TEngineMessengerForm* form = EngineMessengerForm();
    ASSERT_NE(form, nullptr);
    // The lines the link kept (the window need not show them all for this).
    link.LogMemo.assign(EngineLogMemoLimit - 1, "old");
    Click(*form->LogCheckBox);
    ASSERT_TRUE(link.LogReceived());
    EngineSends("01 00 00 00");
    ASSERT_TRUE(LinkHolds(1));
    // Two more lines make more than the limit: the logging stops, on screen too.
    EXPECT_FALSE(link.LogReceived());
    EXPECT_FALSE(form->LogCheckBox->Checked());
    // A link that keeps reporting drops its oldest lines.
    for (int i = 0; i < 3; ++i) EngineMessengerReport("error " + std::to_string(i));
    ASSERT_EQ(link.LogMemo.size(), EngineLogMemoLimit + 1);
    EXPECT_EQ(link.LogMemo.back(), "** EngineMessenger error 2");
}

TEST_F(tEngineWindow, ALinkThatGoesTakesItsWindowWithIt) {
    ShowEngineMessenger(true);
    TEngineMessengerForm* form = EngineMessengerForm();
    ASSERT_NE(form, nullptr);
    FreeEngineMessenger();
    EXPECT_EQ(form->Link(), nullptr);
    // A click that reaches the window before it is freed touches no freed link.
    Click(*form->LogCheckBox);
    EXPECT_TRUE(Gone([] { return EngineMessengerForm() != nullptr; }));
    // Without a link object there is no window to show.
    ShowEngineMessenger(true);
    EXPECT_EQ(EngineMessengerForm(), nullptr);
}

struct tCardWindow : ::testing::Test {
    std::unique_ptr<tCardMessenger> Link = std::make_unique<tCardMessenger>();
    tTcpSocket Card;

    void SetUp() override {
        WireProgram();
        Link->LinkName = "KPX1";
        ASSERT_TRUE(Link->Open("127.0.0.1", "127.0.0.1", 0));
        KPXCards()[0] = std::make_unique<tKPXCard>();
        KPXCards()[0]->Messenger = Link.get();
    }
    void TearDown() override {
        KPXCards()[0].reset();
        Link.reset();
        Application().ProcessMessages();
    }
    std::string CardReads(size_t Count) {
        return testsupport::PeerReads(Card, Count, [&] { Link->ServiceTransmit(); });
    }
};

TEST_F(tCardWindow, ShowsTheAddressesTheLoggedMessagesAndClears) {
    tKPXCard& card = *KPXCards()[0];
    RackShowMessenger(card, true);
    TCardMessengerForm* form = CardMessengerForm(*Link);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->Caption(), "Ethernet KPX communication");
    EXPECT_EQ(form->RemoteLabel->Caption(), "Remote IP Address:");
    EXPECT_EQ(form->LocalLabel->Caption(), "Local IP Address:");
    EXPECT_EQ(form->LoggingCheckBox->Caption(), "Logging");
    EXPECT_EQ(form->ClearButton->Caption(), "Clear");
    EXPECT_EQ(form->LocalAddressLabel->Caption(), "127.0.0.1");
    EXPECT_EQ(form->RemoteAddressLabel->Caption(), "");
    EXPECT_FALSE(form->LoggingCheckBox->Checked());

    ASSERT_TRUE(Card.Connect("127.0.0.1", Link->LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return Link->Connected(); }));
    EXPECT_EQ(form->RemoteAddressLabel->Caption(), "127.0.0.1");

    // Unticked: the message goes out unlisted.
    RackSendStatusRequest(card);
    EXPECT_EQ(CardReads(4), "03 26 00 29");
    EXPECT_EQ(form->MessageList->LineCount(), 0);
    Click(*form->LoggingCheckBox);
    EXPECT_TRUE(Link->Logging);
    RackSetSyncMaster(card, true);
    EXPECT_EQ(CardReads(5), "04 21 01 00 26");
    EXPECT_EQ(form->MessageList->Lines(), (std::vector<std::string>{"out 4 33 1 0 38 "}));

    // A damaged reply from the card shows as an error line (once the reply behind it came).
    auto bad = Hex("04 1e 01 02 26 04 1e 01 02 25");
    ASSERT_EQ(Card.Send(bad.data(), 10, 100), 10);
    ASSERT_TRUE(WaitUntil([&] {
        Link->ServiceReceive();
        return Link->MessageList.size() == 2;
    }));
    EXPECT_EQ(form->MessageList->Lines().back(), "** KPX1 Rx checksum error");

    Click(*form->ClearButton);
    EXPECT_EQ(form->MessageList->LineCount(), 0);
    EXPECT_TRUE(Link->MessageList.empty());

    Card.Close();
    ASSERT_TRUE(WaitUntil([&] { return !Link->Connected(); }));
    EXPECT_EQ(form->RemoteAddressLabel->Caption(), "");

    RackShowMessenger(card, false);
    EXPECT_TRUE(Gone([&] { return CardMessengerForm(*Link) != nullptr; }));
    EXPECT_TRUE(Link->LineAdded.Empty());
}

TEST_F(tCardWindow, EachCardHasItsWindowAndAGoingLinkClosesIt) {
    tCardMessenger other;
    KPXCards()[1] = std::make_unique<tKPXCard>();
    KPXCards()[1]->Messenger = &other;
    for (auto& c : KPXCards()) RackShowMessenger(*c, true);
    TCardMessengerForm* first = CardMessengerForm(*Link);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(CardMessengerForm(other), nullptr);
    EXPECT_NE(CardMessengerForm(other), first);
    // Shown again: still one window each.
    RackShowMessenger(*KPXCards()[0], true);
    EXPECT_EQ(CardMessengerForm(*Link), first);

    KPXCards()[0]->Messenger = nullptr;
    Link.reset();
    EXPECT_EQ(first->Link(), nullptr);
    Click(*first->ClearButton);
    Click(*first->LoggingCheckBox);
    EXPECT_NE(CardMessengerForm(other), nullptr);
    KPXCards()[1].reset();
    // A card without a messenger has no window to show.
    RackShowMessenger(*KPXCards()[0], true);
    Application().ProcessMessages();
}

} // namespace

}  // namespace zx::test_LinkWindowsTest
