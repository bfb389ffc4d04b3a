// The transport panel wired as the program is: shown, hidden and toggled by command 255/0, its
// buttons clicked with the mouse pressing the transport module's keys, and the lamps it shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/RTControls.h"
#include "platform/widgets/Input.h"
#include "snapshots/forms/TransportForm.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TransportPanelTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class TransportPanel : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t id, uint16_t sub, int32_t i, bool, int32_t v) {
            Sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " +
                           std::to_string(v));
        };
        Links.OnLocalIOSendTransportCommand = [this](uint8_t c) { Board.push_back(c); };
        // After the wiring, which registers the program's own.
        External.emplace();
        External->OnMarkRemoteLayoutChanged = [this](const std::string& Reason) { Layouts.push_back(Reason); };
    }
    void TearDown() override {
        if (TransportForm()) TransportForm()->Free();
        External.reset();
        MainFormFixture::TearDown();
    }
    static void Panel(int32_t Value, bool ToNetwork = false, int32_t Index = 0) {
        CommandList().Execute(TransportCommandSection, tpPanel, Index, Value, ToNetwork);
    }
    static bool Shown() { return TransportForm() && TransportForm()->Visible(); }
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }

    testsupport::tLinkCallsDouble Links;
    std::optional<testsupport::tExternalCallsDouble> External;
    std::vector<std::string> Sent, Layouts;
    std::vector<int> Board;
};

TEST_F(TransportPanel, TheCommandShowsHidesAndTogglesThePanel) {
    const tCommandRec* c = CommandList().Find(TransportCommandSection, tpPanel);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Description.str(), "Transport panel");

    // Hiding a panel never shown does nothing at all.
    Panel(0, true);
    Panel(2, true);
    EXPECT_EQ(TransportForm(), nullptr);
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Layouts.empty());

    struct tStep {
        int32_t Value;
        bool Shown;
    } steps[] = {{1, true}, {1, true}, {0, false}, {-1, true}, {-1, false}, {2, false}, {-5, true}, {7, true}};
    for (const tStep& s : steps) {
        Panel(s.Value);
        EXPECT_EQ(Shown(), s.Shown) << s.Value;
    }
    // One panel throughout, kept while hidden.
    TTransportForm* form = TransportForm();
    Panel(0);
    Panel(1);
    EXPECT_EQ(TransportForm(), form);
    // Each show or hide marks the layout; a value outside the command's does not.
    EXPECT_EQ(Layouts, std::vector<std::string>(9, "TransportPanel"));
    EXPECT_TRUE(Sent.empty());   // none was given locally

    Panel(-1, true, 3);
    Panel(1, true);
    EXPECT_EQ(Sent, (std::vector<std::string>{"255/0 3 -1", "255/0 0 1"}));
    EXPECT_TRUE(Shown());

    // The close button hides the panel through the command, passed on.
    Sent.clear();
    ASSERT_NE(form->CloseButton, nullptr);
    Click(*form->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TransportForm(), form);
    EXPECT_EQ(Sent, std::vector<std::string>{"255/0 0 0"});
}

TEST_F(TransportPanel, ClickedButtonsPressTheTransportAndShowItsLamps) {
    Panel(1);
    TTransportForm& f = *TransportForm();
    f.SetBounds(0, 0, f.Width(), f.Height());
    Settle();
    EXPECT_EQ(f.StopButton->Caption(), "stop");
    EXPECT_EQ(f.StopButton->Value(), 1);   // stopped
    EXPECT_EQ(f.PlayButton->Value(), 0);

    const std::pair<tPXButton32*, int> clicks[] = {{f.RewindButton, tmRewind}, {f.FForwardButton, tmFastForward},
                                                   {f.PlayButton, tmPlay},     {f.StopButton, tmStop},
                                                   {f.RecordButton, tmRecord}};
    for (auto [button, command] : clicks) {
        Board.clear();
        MouseClick(*button);
        Settle();
        EXPECT_EQ(Board, std::vector<int>{command}) << button->Name();
    }
    // A click does not light a button by itself: the lamps show what the module makes of it.
    // Stop flashes until the machine confirms it.
    EXPECT_EQ(f.RecordButton->Value(), 0);
    EXPECT_EQ(f.StopButton->Value(), static_cast<int32_t>(lampFlash));

    TransportModule().SetTransportState(tsPlay | tsRecord | tsPlayConfirmed);
    Settle();
    EXPECT_EQ(f.PlayButton->Value(), 1);
    EXPECT_EQ(f.RecordButton->Value(), 1);
    EXPECT_EQ(f.StopButton->Value(), 0);
    EXPECT_EQ(f.RewindButton->Value(), 0);
}

} // namespace

}  // namespace zx::test_TransportPanelTest
