// The console network panel, wired as the program is and driven through the mouse, on two
// consoles' networks over 127.0.0.1.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/OptocoreLoop.h"
#include "links/forms/ConsoleNetwork.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/LogCaptureSupport.h"
#include "ui/ButtonList.h"
#include "ui/Scrollers32.h"
#include "tests/NetConsolesSupport.h"
#include "tests/TestConsole.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleNetworkTest {

namespace {

using testsupport::tNetConsoles;
using testsupport::Click;


// Opens the panel as the console whose network is current.
TConsoleNetworkForm* OpenPanel() {
    // Value 1 asks for the panel open and 0 for it closed. While it is closed, ConsoleNetworkForm
    // returns null.
    ConsoleNetworkPanelCommand(0, 1, false);
    return ConsoleNetworkForm();
}

// Wires the program before each test, so that commands, messages and the panel reach each other as
// they do in use. Consoles are told apart by the net state that is current: On and OnNet run a
// piece of code as one of them, and the panel shows the network of whoever opened it. There is one
// panel for the whole process, so a test closes it before it opens it for another console.
struct ConsoleNetworkPanel : ::testing::Test {
    void SetUp() override { WireProgram(); }
    void TearDown() override {
        // A panel that a test left open, or left behind at a failed assertion, would otherwise
        // still be there for the next test.
        if (ConsoleNetworkForm()) ConsoleNetworkPanelCommand(0, 0, false);
        // Handles messages still waiting, so that they do not run in the next test.
        Application().ProcessMessages();
    }
};

TEST_F(ConsoleNetworkPanel, MirrorToVerifiesTheSessionAndShowsTheMirroring) {
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    Session().SessionFileName = "/x/show.ses";
    // B tells A which session it holds.
    net.On(net.B, [] { NetSendFileStatus(); });
    // Waits until A has B's file status, since the panel is expected to show the name as soon as
    // it opens.
    ASSERT_FALSE(net.Next(net.ReceivedA).empty());
    TConsoleNetworkForm* form = net.On(net.A, [] {
        // Goes through the command list rather than calling the panel's function, which also
        // proves that the command is registered.
        CommandList().Execute(NetCommandSection, ncPanel, 0, 1, false);
        return ConsoleNetworkForm();
    });
    ASSERT_NE(form, nullptr);
    // The one connected peer is listed and selected.
    EXPECT_EQ(form->NetworkStatusLabel->Caption(), "CONNECTED");
    EXPECT_EQ(form->ConsoleLabels[2]->Caption(), "Console B ()");
    EXPECT_EQ(form->FilenameLabels[2]->Caption(), "/x/show.ses");
    // Rows 0 and 1 are for the two engines and the other consoles start at row 2. B has been given
    // no engine side, so it is not shown in row 1.
    EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
    EXPECT_EQ(form->SelectedPeer(), 0);
    ASSERT_TRUE(form->MirrorToButton->Enabled());
    net.On(net.A, [&] { Click(*form->MirrorToButton); });
    // B checks A's session and asks back; A then mirrors to B.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return form->NetworkStatusLabel->Caption() == "MIRRORED"; }));
    EXPECT_TRUE(net.A.NetMirrored);
    // B learns of the mirroring by a message, so its flag may change later than A's label and has
    // a wait of its own.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return net.B.PeerList->Peers[0]->MirroredByPeer; }));
    EXPECT_FALSE(form->MirrorToButton->Enabled());

    // B's panel sees A mirroring to it and asks A to stop.
    net.On(net.A, [] { CommandList().Execute(NetCommandSection, ncPanel, 0, 0, false); });
    EXPECT_EQ(ConsoleNetworkForm(), nullptr);
    Application().ProcessMessages();
    form = net.On(net.B, OpenPanel);
    ASSERT_TRUE(form->UnmirrorButton->Visible());
    ASSERT_TRUE(form->UnmirrorButton->Enabled());
    net.On(net.B, [&] { Click(*form->UnmirrorButton); });
    // B only asks; A clears its own flag when the request arrives, so the change is waited for.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return !net.A.NetMirrored; }));
}

TEST_F(ConsoleNetworkPanel, SendWritesThisConsolesSessionAndThePeerReceivesItWhole) {
    testsupport::tFolder folderA, folderB;
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // The peer stores what it receives here. With separate folders, the received file cannot be
    // mistaken for the one that A writes.
    net.B.ProjectsFolder = folderB.Path;
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    Session().SessionFileName = folderA / "show.ses";
    TConsoleNetworkForm* form = net.On(net.A, OpenPanel);
    ASSERT_TRUE(form->SendButton->Enabled());
    net.On(net.A, [&] { Click(*form->SendButton); });
    // Read straight after the click, so the session must be written before the click returns.
    const auto written = testsupport::FileBytes(folderA / "show.ses");
    ASSERT_FALSE(written.empty());
    // The size is waited for first, because the file can be seen while still incomplete. The bytes
    // are compared once it has reached full length.
    ASSERT_TRUE(tNetConsoles::Wait([&] { return testsupport::FileBytes(folderB / "show.ses").size() == written.size(); }));
    EXPECT_EQ(testsupport::FileBytes(folderB / "show.ses"), written);
    // A may finish its side after B has the whole file. The question is asked as A because the
    // answer depends on the current net state.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return net.On(net.A, [] { return !NetFileTransferActive(); }); }));
}

TEST_F(ConsoleNetworkPanel, WithoutASelectedPeerTheSessionButtonsSaySo) {
    std::vector<std::string> shown;
    testsupport::tFormCallsDouble forms;
    // Collects the messages in a list instead of showing a dialog that would wait for a user.
    forms.OnShowInformation = [&](const std::string& Text, int32_t) { shown.push_back(Text); };
    // A net state with no peers and no connection, which the panel shows as closed.
    tNetState alone;
    testsupport::OnNet(alone, [&] {
        ConsoleNetworkPanelCommand(0, 1, false);
        TConsoleNetworkForm* form = ConsoleNetworkForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->NetworkStatusLabel->Caption(), "CLOSED");
        EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
        EXPECT_TRUE(form->UnmirrorSelfButton->Visible());
        for (tPXButton32* b : {form->SendButton, form->ReceiveButton, form->MirrorToButton}) {
            // Enabled by hand, so that the click reaches the handler whatever state the panel gave
            // the button.
            b->SetEnabled(true);
            Click(*b);
        }
        // Closed while this net state is still the current one, before it goes out of scope.
        ConsoleNetworkPanelCommand(0, 0, false);
    });
    // One message for each click, in the order of the buttons.
    EXPECT_EQ(shown, (std::vector<std::string>{"Please Select a Console or Remote to Send to",
                                               "Please Select a Console or Remote to Receive from",
                                               "Please Select a Console or Remote to Mirror with"}));
}

TEST_F(ConsoleNetworkPanel, TheAudioMasterButtonMakesThisEngineMasterAndThePartnerStandBy) {
    testsupport::tLogCapture log;
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // Side 1 puts the peer in the second engine row; side 0 would put it in the first.
    net.A.PeerList->Peers[0]->EngineSide = 1;
    TConsoleNetworkForm* form = net.On(net.A, OpenPanel);
    ASSERT_NE(form, nullptr);
    // Engine A here, its partner B in the other engine row.
    EXPECT_EQ(form->ConsoleLabels[0]->Caption(), "this console");
    EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "Console B ()");
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "STANDBY CONNECTED");
    EXPECT_EQ(form->StatusLabels[1]->Caption(), "MASTER CONNECTED");
    net.On(net.A, [&] { Click(*form->AudioMasterButtons[0]); });
    EXPECT_TRUE(IOServices().AudioMaster);
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "MASTER CONNECTED");
    EXPECT_EQ(form->StatusLabels[1]->Caption(), "STANDBY CONNECTED");
    // Exactly one line: the switch must not be made or logged twice.
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switching: manual").size(), 1u);
    // The partner is told to stand by, with both the local I/O and the Optocore sides.
    EXPECT_EQ(net.Next(net.ReceivedB), "16 00 00 00 00 00 01 02 00 00 94 02 03 00 00 00 00 00 00 00 b2 00");
}

TEST_F(ConsoleNetworkPanel, AnOptocoreModeAgainstTheAudioMasterShowsTheSidesAgain) {
    TConsoleNetworkForm* form = OpenPanel();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "STANDBY ");
    // A reference, so the flags set below are the ones the check reads.
    auto& loop = IOServices().OptocoreDevices[0];
    loop[0].Flags = 0x01;   // this engine active, no longer on the master side
    loop[1].Flags = 0x09;   // its partner active on the master side
    // Changed without a word to the panel.
    NetState().NetConnected = true;
    IOServices().AudioMaster = true;
    // The flags passed, 0x09, differ from the device's 0x01 in bit 0x08, the master side. The
    // audio master is here while the loop has it at the partner, so the panel is told.
    OptocoreModeCheck(loop[0], 0x09);
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "MASTER ");
    EXPECT_EQ(form->AudioMasterButtons[0]->Value(), 1);
    // The connection was also changed silently above, so this shows that the whole panel was read
    // again, not just the status row.
    EXPECT_EQ(form->NetworkStatusLabel->Caption(), "CONNECTED");
    // Loop and audio master agree: the panel is not told.
    IOServices().AudioMaster = false;
    OptocoreModeCheck(loop[0], 0x09);
    // The flag is false by now, so a refreshed panel would read STANDBY. The old text proves that
    // no refresh took place.
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "MASTER ");
}

TEST_F(ConsoleNetworkPanel, OnARemoteTheAudioMasterButtonAsksTheEngine) {
    testsupport::tLogCapture log;
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // B is a remote of engine A.
    net.B.Remote = true;
    // Side 0 puts A in the first engine row. The remote itself is no engine and takes the first
    // row after the two.
    net.B.PeerList->Peers[0]->EngineSide = 0;
    TConsoleNetworkForm* form = net.On(net.B, OpenPanel);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ConsoleLabels[0]->Caption(), "Console A ()");
    EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
    EXPECT_EQ(form->ConsoleLabels[2]->Caption(), "this console remote");
    EXPECT_EQ(form->StatusLabels[0]->Caption(), "STANDBY CONNECTED");
    net.On(net.B, [&] { Click(*form->AudioMasterButtons[0]); });
    // The same message as the one that tells a partner to stand by, but with the value 01 in place
    // of 00, and b3 in place of b2 at the end. The bytes before it add up to that number.
    EXPECT_EQ(net.Next(net.ReceivedA), "16 00 00 00 00 00 01 02 00 00 94 02 03 00 00 00 01 00 00 00 b3 00");
    // A became the master and says so; the remote shows it.
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to MASTER").size(), 1u);
    // The remote does not change its label by itself; it waits for A's report, which takes a
    // moment to arrive.
    EXPECT_TRUE(tNetConsoles::Wait([&] { return form->StatusLabels[0]->Caption() == "MASTER CONNECTED"; }));
}

TEST_F(ConsoleNetworkPanel, TheNetworkIDIsPickedFromItsListAfterOneConfirmation) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> asked;
    // Captured by reference, so the answer can be changed between picks.
    bool yes = false;
    forms.OnConfirm = [&](const std::string& Question) {
        asked.push_back(Question);
        return yes;
    };
    tNetState alone;
    testsupport::OnNet(alone, [&] {
        TConsoleNetworkForm& form = *OpenPanel();
        TButtonListFrame& list = *form.ButtonListFrame;
        EXPECT_EQ(form.NetworkIDReadout->Caption(), "A");
        // Opens the list, checks its entries and picks one. The list must close whether or not the
        // change is confirmed.
        const auto pick = [&](int32_t Item) {
            Click(*form.NetworkIDButton);
            ASSERT_TRUE(list.Visible());
            EXPECT_EQ(list.SelectButtons[0]->Caption(), "A");
            EXPECT_EQ(list.SelectButtons[1]->Caption(), "B");
            Click(*list.SelectButtons[static_cast<size_t>(Item)]);
            EXPECT_FALSE(list.Visible());
        };
        pick(1);   // not confirmed: nothing changes
        EXPECT_EQ(alone.NetworkID, 0);
        yes = true;
        pick(1);
        EXPECT_EQ(alone.NetworkID, 1);
        EXPECT_EQ(form.NetworkIDReadout->Caption(), "B");
        // The own row follows the ID: with ID 1 this console moves to the second engine row and
        // leaves the first empty.
        EXPECT_EQ(form.ConsoleLabels[1]->Caption(), "this console");
        EXPECT_EQ(form.ConsoleLabels[0]->Caption(), "NOT FOUND");
        pick(0);   // asked once only
        EXPECT_EQ(alone.NetworkID, 0);
        ConsoleNetworkPanelCommand(0, 0, false);
    });
    // Three picks but two questions: the refused one asks again next time, and the confirmed one
    // is not followed by another.
    EXPECT_EQ(asked, (std::vector<std::string>(
                         2, "Changing the Network ID may stop audio working on this or other consoles\r\n"
                            "Are you sure you want to change it?")));
}

TEST_F(ConsoleNetworkPanel, OnAnOptocoreNetworkTheOwnIDIsPickedFromTheLoopsFreeAndUsedIDs) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> asked;
    forms.OnConfirm = [&](const std::string& Question) {
        asked.push_back(Question);
        return true;
    };
    auto& io = IOServices();
    io.OptocoreLoop = true;
    // IDs are stored from 0 and shown from 1, so this console reads as 1.
    io.OptocoreOwnID = {0, 0};
    io.OptocoreDevices[0][2].Flags = 1;   // ID 3 is taken
    OptocoreState().OptocoreLockBits[0] = 0x0001;   // this console's outputs are locked
    Globals().OptocoreVersion = OptocoreFirstProtocol;
    tNetState alone;
    testsupport::OnNet(alone, [&] {
        TConsoleNetworkForm& form = *OpenPanel();
        TButtonListFrame& list = *form.ButtonListFrame;
        EXPECT_EQ(form.NetworkIDReadout->Caption(), "1");
        Click(*form.NetworkIDButton);
        std::vector<std::string> shown;
        for (const auto& item : list.SelectList) shown.push_back(item.Text);
        // The own ID is listed as free, so it can be picked again; only an ID held by another
        // device counts as used.
        EXPECT_EQ(shown, (std::vector<std::string>{"1 free", "2 free", "3 used", "4 free"}));
        Click(*list.SelectButtons[3]);
        // The fourth entry is stored as 3, in both places.
        EXPECT_EQ(io.OptocoreOwnID, (std::array<uint8_t, 2>{3, 3}));
        EXPECT_EQ(alone.NetworkID, 1);
        EXPECT_EQ(form.NetworkIDReadout->Caption(), "4");
        // One bit for each ID: bit 0 was set for ID 1, and bit 3, which is 0x0008, now stands for
        // ID 4.
        EXPECT_EQ(OptocoreState().OptocoreLockBits[0], 0x0008);   // the lock moved with the ID
        ConsoleNetworkPanelCommand(0, 0, false);
    });
    EXPECT_EQ(asked, std::vector<std::string>{"Changing the Optocore ID may stop audio working on this or other "
                                              "consoles\r\nAre you sure you want to change it?"});
}

TEST_F(ConsoleNetworkPanel, TheScrollerShowsTheOtherConsolesThreeAtATime) {
    tNetState alone;
    testsupport::OnNet(alone, [&] {
        for (int32_t i = 0; i < 5; ++i) NetAddPeer("127.0.0.1", 0, "Peer " + std::to_string(i));
        // Takes the form as an argument because the panel is closed and opened again below.
        // Counting starts at 2, past the engine rows.
        const auto rows = [](TConsoleNetworkForm& Form) {
            std::vector<std::string> r;
            for (int32_t row = 2; row < NetPanelRows; ++row) r.push_back(Form.ConsoleLabels[row]->Caption());
            return r;
        };
        TConsoleNetworkForm* form = OpenPanel();
        EXPECT_EQ(rows(*form), (std::vector<std::string>{"Peer 0 ()", "Peer 1 ()", "Peer 2 ()"}));
        // A touch below the knob: the last page.
        const tVScroller32& s = *form->Scroller;
        // Three units above the lower end and in the middle of the width, to hit the track and not
        // the knob.
        SimulateTouch(*form, TTouchAction::Down, s.Left() + s.Width() / 2, s.Top() + s.Height() - 3);
        SimulateTouch(*form, TTouchAction::Up, s.Left() + s.Width() / 2, s.Top() + s.Height() - 3);
        // Five peers in three rows leave 2 as the last position, which shows peers 2 to 4.
        EXPECT_EQ(s.Value(), 2);
        EXPECT_EQ(rows(*form), (std::vector<std::string>{"Peer 2 ()", "Peer 3 ()", "Peer 4 ()"}));
        ConsoleNetworkPanelCommand(0, 0, false);
        // A remote lists itself first, with no audio-master text, and no engine rows.
        alone.Remote = true;
        form = OpenPanel();
        // The reopened panel starts at the top again, and the remote's own entry pushes the peers
        // down by one.
        EXPECT_EQ(rows(*form), (std::vector<std::string>{"this console remote", "Peer 0 ()", "Peer 1 ()"}));
        EXPECT_EQ(form->StatusLabels[2]->Caption(), "");
        EXPECT_EQ(form->ConsoleLabels[0]->Caption(), "NOT FOUND");
        EXPECT_EQ(form->ConsoleLabels[1]->Caption(), "NOT FOUND");
        ConsoleNetworkPanelCommand(0, 0, false);
    });
}

// Every run of the panel's command raises the views-changed flag, also when the panel already is
// as asked.
TEST_F(ConsoleNetworkPanel, ThePanelCommandRaisesTheViewsChangedFlag) {
    // The cases build on each other: each starts with the panel as the one before left it, so
    // their order matters. The last one leaves it open for TearDown to close.
    const struct {
        const char* Name;
        int32_t Value;
        bool OpenAfter;
    } cases[] = {
        {"toggle opens", -1, true},
        {"open already", 1, true},
        {"close", 0, false},
        {"closed already", 0, false},
        {"front or open", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Lowered before each run, so that a flag left from the previous case cannot pass the
        // check.
        ViewsChanged() = false;
        CommandList().Execute(NetCommandSection, ncPanel, 0, c.Value, false);
        EXPECT_TRUE(ViewsChanged());
        EXPECT_EQ(ConsoleNetworkForm() != nullptr, c.OpenAfter);
    }
}

} // namespace

}  // namespace zx::test_ConsoleNetworkTest
