// The console network panel, wired as the program is and driven through the mouse, on two
// consoles' networks over 127.0.0.1.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "links/forms/ConsoleNetwork.h"
#include "platform/Forms.h"
#include "platform/Input.h"
#include "tests/NetConsolesSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleNetworkTest {

namespace {

using testsupport::tNetConsoles;
using testsupport::Click;


struct ConsoleNetworkPanel : ::testing::Test {
    void SetUp() override { WireProgram(); }
    void TearDown() override {
        if (ConsoleNetworkForm()) ConsoleNetworkPanelCommand(0, 0, false);
        Application().ProcessMessages();
    }
};

TEST_F(ConsoleNetworkPanel, MirrorToVerifiesTheSessionAndShowsTheMirroring) {
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    Session().SessionFileName = "/x/show.ses";
    // B tells A which session it holds.
    net.On(net.B, [] { NetSendFileStatus(); });
    ASSERT_FALSE(net.Next(net.ReceivedA).empty());
    TConsoleNetworkForm* form = net.On(net.A, [] {
        CommandList().Execute(NetCommandSection, ncPanel, 0, 1, false);
        return ConsoleNetworkForm();
    });
    ASSERT_NE(form, nullptr);
    // The one connected peer is listed and selected.
    EXPECT_EQ(form->NetworkStatusLabel->Caption(), "CONNECTED");
    EXPECT_EQ(form->ConsoleLabels[2]->Caption(), "Console B ()");
    EXPECT_EQ(form->FilenameLabels[2]->Caption(), "/x/show.ses");
    EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
    EXPECT_EQ(form->SelectedPeer(), 0);
    ASSERT_TRUE(form->MirrorToButton->Enabled());
    net.On(net.A, [&] { Click(*form->MirrorToButton); });
    // B checks A's session and asks back; A then mirrors to B.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return form->NetworkStatusLabel->Caption() == "MIRRORED"; }));
    EXPECT_TRUE(net.A.NetMirrored);
    EXPECT_TRUE(tNetConsoles::Wait([&] { return net.B.PeerList->Peers[0]->MirroredByPeer; }));
    EXPECT_FALSE(form->MirrorToButton->Enabled());

    // B's panel sees A mirroring to it and asks A to stop.
    net.On(net.A, [] { CommandList().Execute(NetCommandSection, ncPanel, 0, 0, false); });
    EXPECT_EQ(ConsoleNetworkForm(), nullptr);
    Application().ProcessMessages();
    form = net.On(net.B, [] {
        ConsoleNetworkPanelCommand(0, 1, false);
        return ConsoleNetworkForm();
    });
    ASSERT_TRUE(form->UnmirrorButton->Visible());
    ASSERT_TRUE(form->UnmirrorButton->Enabled());
    net.On(net.B, [&] { Click(*form->UnmirrorButton); });
    EXPECT_TRUE(tNetConsoles::Wait([&] { return !net.A.NetMirrored; }));
}

TEST_F(ConsoleNetworkPanel, WithoutASelectedPeerTheSessionButtonsSaySo) {
    std::vector<std::string> shown;
    testsupport::tFormCallsDouble forms;
    forms.OnShowInformation = [&](const std::string& Text, int32_t) { shown.push_back(Text); };
    tNetState alone;
    testsupport::OnNet(alone, [&] {
        ConsoleNetworkPanelCommand(0, 1, false);
        TConsoleNetworkForm* form = ConsoleNetworkForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->NetworkStatusLabel->Caption(), "CLOSED");
        EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
        EXPECT_TRUE(form->UnmirrorSelfButton->Visible());
        for (tPXButton32* b : {form->SendButton, form->ReceiveButton, form->MirrorToButton}) {
            b->SetEnabled(true);
            Click(*b);
        }
        ConsoleNetworkPanelCommand(0, 0, false);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Please Select a Console or Remote to Send to",
                                               "Please Select a Console or Remote to Receive from",
                                               "Please Select a Console or Remote to Mirror with"}));
}

} // namespace

}  // namespace zx::test_ConsoleNetworkTest
