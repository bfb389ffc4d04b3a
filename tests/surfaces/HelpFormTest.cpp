// The keyboard help panel and its command, wired as the program is.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Utils.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/forms/Help.h"
#include "tests/LogCaptureSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_HelpFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class HelpFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // The recording double stands in for what the wiring registered.
        Links = std::make_unique<::testsupport::tLinkCallsDouble>();
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t, bool, int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + "=" + std::to_string(Value));
        };
    }
    void TearDown() override {
        if (HelpForm()) HelpForm()->Free();
        Flush();
        Links.reset();
        TouchFixture::TearDown();
    }
    static void Execute(int32_t Value, bool ToNetwork = true) {
        CommandList().Execute(KeyboardHelpCommandSection, 0, 0, Value, ToNetwork);
        Flush();
    }
    // The captions of the panel's lines of text, in order.
    static std::vector<std::string> Texts(const THelpForm& F) {
        std::vector<std::string> t;
        for (int32_t i = 0; i < F.ComponentCount(); ++i)
            if (auto* l = dynamic_cast<TLabel*>(F.Components(i))) t.push_back(l->Caption());
        return t;
    }
    static bool Has(const std::vector<std::string>& Texts, const std::string& Text) {
        return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
    }

    std::unique_ptr<::testsupport::tLinkCallsDouble> Links;
    std::vector<std::string> Sent;
};

TEST_F(HelpFormTest, TheCommandOpensTogglesAndClosesThePanel) {
    const struct {
        bool OpenBefore;
        int32_t Value;
        bool OpenAfter;
        const char* Sent;
    } cases[] = {
        {false, -1, true, "190/0=1"}, {true, -1, false, "190/0=0"}, {false, 1, true, "190/0=1"},
        {true, 1, true, "190/0=1"},   {false, 0, false, "190/0=0"}, {true, 0, false, "190/0=0"},
        {false, 2, false, "190/0=2"}, {true, 2, false, "190/0=2"},
    };
    for (const auto& c : cases) {
        if (c.OpenBefore) Execute(1, false);
        ASSERT_EQ(HelpForm() != nullptr, c.OpenBefore);
        THelpForm* before = HelpForm();
        Sent.clear();
        Execute(c.Value);
        EXPECT_EQ(HelpForm() != nullptr, c.OpenAfter) << c.OpenBefore << " " << c.Value;
        if (c.OpenBefore && c.OpenAfter) { EXPECT_EQ(HelpForm(), before) << "opened twice"; }
        EXPECT_EQ(Sent, std::vector<std::string>{c.Sent}) << c.OpenBefore << " " << c.Value;
        Execute(0, false);
    }
}

// A macro or a networked console may send any number: outside -1..2 nothing happens, nothing
// is passed on, and the log says so.
TEST_F(HelpFormTest, ValuesOutsideTheCommandsRangeAreRefused) {
    for (bool open : {false, true}) {
        if (open) Execute(1, false);
        THelpForm* before = HelpForm();
        for (int32_t v : {3, -2, 190, INT_MIN, INT_MAX}) {
            ::testsupport::tLogCapture log;
            Sent.clear();
            Execute(v);
            EXPECT_EQ(HelpForm(), before) << v;
            if (before) { EXPECT_TRUE(before->Visible()) << v; }
            EXPECT_TRUE(Sent.empty()) << v;
            EXPECT_EQ(log.LinesEndingWith("Keyboard Help: value " + std::to_string(v) + " refused").size(), 1u) << v;
        }
    }
}

TEST_F(HelpFormTest, ValueTwoBringsACoveredPanelToTheFront) {
    Execute(1, false);
    THelpForm* help = HelpForm();
    ASSERT_NE(help, nullptr);
    // On the console both are on the main screen.
    help->SetParent(Main);
    auto* other = CreateForm<TTouchForm>(Main);
    other->SetParent(Main);
    other->Show();
    other->BringToFront();
    ASSERT_FALSE(help->IsOnTop());
    Execute(2);
    ASSERT_EQ(HelpForm(), help);
    EXPECT_TRUE(help->IsOnTop());
    Execute(2);
    EXPECT_EQ(HelpForm(), nullptr);
    other->Free();
}

TEST_F(HelpFormTest, TheCloseButtonTouchedClosesThePanelAndTellsTheNetwork) {
    Execute(1, false);
    THelpForm* help = HelpForm();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->CloseButton, nullptr);
    TapControl(*help, *help->CloseButton);
    Flush();
    EXPECT_EQ(HelpForm(), nullptr);
    EXPECT_EQ(Sent, std::vector<std::string>{"190/0=0"});
}

// The panel keeps its own reference: closed by any means it is forgotten, and the next command
// makes a new one. Every command that ran marks the remote layout; a refused one does not.
// Freed by its owner without closing (the application at its end): the command opens a new panel
// rather than close the freed one.
TEST_F(HelpFormTest, APanelFreedWithoutClosingIsForgotten) {
    Execute(1, false);
    ASSERT_NE(HelpForm(), nullptr);
    HelpForm()->Free();
    EXPECT_EQ(HelpForm(), nullptr);
    Execute(-1, false);
    EXPECT_NE(HelpForm(), nullptr);
}

TEST_F(HelpFormTest, AClosedPanelIsForgottenAndEveryCommandMarksTheRemoteLayout) {
    ::testsupport::tExternalCallsDouble external;
    std::vector<std::string> marks;
    external.OnMarkRemoteLayoutChanged = [&](const std::string& Reason) { marks.push_back(Reason); };
    Execute(1, false);
    THelpForm* help = HelpForm();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->VarPointer(), nullptr);
    help->Close();
    Flush();
    EXPECT_EQ(HelpForm(), nullptr);
    Execute(-1, false);
    EXPECT_NE(HelpForm(), nullptr);
    Execute(7, false);
    EXPECT_EQ(marks, (std::vector<std::string>{"KeyboardHelp", "KeyboardHelp"}));
}

TEST_F(HelpFormTest, ThePanelListsTheKeysAndDropsTheF5RowsWithoutAMasterScreenOnSurfaceOne) {
    Globals().SnapshotWord = "Scene";
    Execute(1, false);
    THelpForm* help = HelpForm();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->TitleLabel1->Caption(), "Keyboard Help");
    // The touch form's frame takes its part of the designed 362.
    const int32_t fullHeight = help->ClientHeight();
    EXPECT_GT(fullHeight, 340);
    const std::vector<std::string> texts = Texts(*help);
    for (const char* t : {"Right click ...........", "Control key ..........",
                          "Option/All button: press & release quickly to latch ",
                          "2nd Function button: press & release quickly to latch; ",
                          "The Function keys can be programmed with Macros, in the Setup menu"})
        EXPECT_TRUE(Has(texts, t)) << t;
    // The console's own word for snapshots.
    EXPECT_EQ(help->SnapshotScrollLabel->Caption(), "on the master surface: scrolls up and down the Scene List");
    EXPECT_TRUE(help->F5Label->Visible());
    EXPECT_EQ(help->F5desc1Label->Caption(), "switches between master and channel screen");
    // The boxes are the panel's colour darkened to 0.3.
    EXPECT_EQ(help->Box1Bevel->Color(), ScaleColour(0xB5A9A6, 0.3f));
    EXPECT_EQ(help->Box2Bevel->Color(), ScaleColour(0xB5A9A6, 0.3f));
    Execute(0, false);

    HelpGlobals().Surface1ShowsMaster = false;
    Execute(1, false);
    help = HelpForm();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->ClientHeight(), fullHeight - 34);
    for (TLabel* l : {help->F5Label, help->F5desc1Label, help->F5desc2Label}) EXPECT_FALSE(l->Visible());
}

} // namespace

} // namespace zx::test_HelpFormTest
