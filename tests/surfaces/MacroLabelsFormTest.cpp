// The "Macro Buttons" panel wired as the program is: its labels from the macro list, its keys
// touched through the panel's window, and its transport keys.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "macros/MacroData.h"
#include "snapshots/automation/TransportModules.h"
#include "surfaces/forms/MacroLabels.h"
#include "tests/LogCaptureSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"

namespace zx::test_MacroLabelsFormTest {

using namespace zx;
using namespace zx::testing;

namespace {

class MacroLabelsFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        // The recording doubles stand in for what the wiring registered.
        Links = std::make_unique<::testsupport::tLinkCallsDouble>();
        Macros = std::make_unique<::testsupport::tMacroCallsDouble>();
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t, bool, int32_t Value) {
            Calls.push_back("net " + std::to_string(Section) + "/" + std::to_string(SubID) + "=" + std::to_string(Value));
        };
        Macros->OnMacroSwitchReceived = [this](int32_t Surface, int32_t Key, bool Down) {
            Calls.push_back("switch " + std::to_string(Surface) + " " + std::to_string(Key) + (Down ? " down" : " up"));
        };
    }
    void TearDown() override {
        if (MacroLabelsForm()) MacroLabelsForm()->Free();
        Flush();
        Macros.reset();
        Links.reset();
        TouchFixture::TearDown();
    }
    static void AddMacro(const std::string& Name, uint8_t Type, uint8_t Switch) {
        tMacroRec* m = MacrosList().CreateItem(MacrosList().Count());
        m->Name = Name;
        m->AssignedType = Type;
        m->AssignedIndex = Switch;
    }
    TMacroLabelsForm& Open() {
        MacroLabelsCommand(false, 1);
        TMacroLabelsForm* f = MacroLabelsForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    static std::vector<std::string> Labels(const TMacroLabelsForm& F) {
        std::vector<std::string> l;
        for (const tPXLabel32* label : F.MacroLabels) l.push_back(label->Caption());
        return l;
    }
    static std::vector<int32_t> Keys(const TMacroLabelsForm& F) {
        std::vector<int32_t> k;
        for (const tPXButton32* key : F.MacroButtons) k.push_back(key->Value());
        return k;
    }
    static void TapAt(TMacroLabelsForm& F, int32_t X, int32_t Y) { Tap(F, X, Y); }

    std::unique_ptr<::testsupport::tLinkCallsDouble> Links;
    std::unique_ptr<::testsupport::tMacroCallsDouble> Macros;
    std::vector<std::string> Calls;
};

// The form itself takes the style's colour; the picture under the keys keeps the designed one.
TEST_F(MacroLabelsFormTest, ThePictureUnderTheKeysHasTheDesignedColour) {
    TMacroLabelsForm& f = Open();
    EXPECT_EQ(f.MacroLabelsImage->Color(), 0x444444u);
}

TEST_F(MacroLabelsFormTest, TheLabelsNameTheMacroMatchingEachSwitchsState) {
    TMacroLabelsForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Macro Buttons");
    EXPECT_EQ(f.NumberLabels[7]->Caption(), "8");
    EXPECT_EQ(Labels(f), std::vector<std::string>(8, ""));
    EXPECT_EQ(Keys(f), std::vector<int32_t>(8, 0));

    AddMacro("Band,On", matSmartKeyOn, 1);
    AddMacro("Band Off", matSmartKeyOff, 1);
    AddMacro("Lone", matSmartKeyOff, 2);
    AddMacro("Fader", 20, 3);             // not a switch macro
    AddMacro("Second bank", matSmartKeyOn, 11);
    const struct {
        bool State1, State2;
        std::vector<std::string> Labels;
        std::vector<int32_t> Keys;
    } cases[] = {
        {false, false, {"", "Band Off", "Lone", "", "", "", "", ""}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {true, false, {"", "Band,On", "Lone", "", "", "", "", ""}, {0, 1, 0, 0, 0, 0, 0, 0}},
        {true, true, {"", "Band,On", "Lone", "", "", "", "", ""}, {0, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        MacrosList().ButtonStates[1] = c.State1;
        MacrosList().ButtonStates[2] = c.State2;
        f.GetValues();
        EXPECT_EQ(Labels(f), c.Labels) << c.State1 << c.State2;
        EXPECT_EQ(Keys(f), c.Keys) << c.State1 << c.State2;
    }
    // Labels break their lines at the commas.
    EXPECT_EQ(f.MacroLabels[1]->CRchar, ',');
}

TEST_F(MacroLabelsFormTest, TouchedKeysAndLabelColumnsPressTheMacroSwitches) {
    TMacroLabelsForm& f = Open();
    // Key 3 itself, then the lower part of label 5's column.
    TapAt(f, f.MacroButtons[2]->Left() + 11, f.MacroButtons[2]->Top() + 11);
    TapAt(f, f.MacroLabels[4]->Left() + 24, f.MacroLabels[4]->Top() + 28);
    EXPECT_EQ(Calls, (std::vector<std::string>{"switch 0 2 down", "switch 0 2 up", "switch 0 4 down", "switch 0 4 up"}));
}

TEST_F(MacroLabelsFormTest, AReservedBankMakesKeysOneToFiveTheTransportKeys) {
    AddMacro("Hidden", matSmartKeyOn, 2);
    MacrosList().ReservedForTransport = 1u << 0;
    TMacroLabelsForm& f = Open();
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"REW", "FF", "PLAY", "STOP", "REC", "", "", ""}));
    tController* play = TransportModule().FindController(0, tcPlay);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(f.TransportController(2), play);
    EXPECT_EQ(f.MacroButtons[2]->TagController, play);

    // The key follows the play controller.
    play->SetOutputValueBase(false, true, 1.0f);
    Settle();
    EXPECT_EQ(f.MacroButtons[2]->Value(), 1);
    play->SetOutputValueBase(false, true, 0.0f);
    Settle();
    EXPECT_EQ(f.MacroButtons[2]->Value(), 0);

    // A touch goes to the controller, not to the macro switch; the release sends nothing.
    Calls.clear();
    TapAt(f, f.MacroButtons[2]->Left() + 11, f.MacroButtons[2]->Top() + 11);
    // The press reached the controller as a surface input (what the transport then makes of it
    // is the transport module's).
    EXPECT_EQ(play->NextValue, 1.0f);
    Settle();
    EXPECT_TRUE(Calls.empty());
    // Keys 6..8 of a reserved bank are idle.
    TapAt(f, f.MacroButtons[6]->Left() + 11, f.MacroButtons[6]->Top() + 11);
    EXPECT_TRUE(Calls.empty());

    // The bank no longer reserved: the keys let the controllers go and are macro switches again.
    MacrosList().ReservedForTransport = 0;
    f.ConnectTransportButtons();
    EXPECT_EQ(Labels(f), (std::vector<std::string>{"", "", "Hidden", "", "", "", "", ""}));
    EXPECT_EQ(f.TransportController(2), nullptr);
    EXPECT_EQ(f.MacroButtons[2]->TagController, nullptr);
    TapAt(f, f.MacroButtons[2]->Left() + 11, f.MacroButtons[2]->Top() + 11);
    EXPECT_EQ(Calls, (std::vector<std::string>{"switch 0 2 down", "switch 0 2 up"}));
}

TEST_F(MacroLabelsFormTest, TheCommandShowsAndClosesThePanelAndRefusesOtherValues) {
    const struct {
        bool OpenBefore;
        int32_t Value;
        bool OpenAfter;
        std::vector<std::string> Sent;
    } cases[] = {
        {false, -1, true, {"net 515/0=1"}}, {true, -1, false, {"net 515/0=0"}}, {false, 1, true, {"net 515/0=1"}},
        {true, 1, true, {}},                {true, 2, false, {"net 515/0=0"}},  {false, 2, false, {}},
        {false, 0, false, {}},
    };
    for (const auto& c : cases) {
        if (c.OpenBefore) MacroLabelsCommand(false, 1);
        Calls.clear();
        MacroLabelsCommand(true, c.Value);
        Flush();
        EXPECT_EQ(MacroLabelsForm() != nullptr, c.OpenAfter) << c.OpenBefore << " " << c.Value;
        EXPECT_EQ(Calls, c.Sent) << c.OpenBefore << " " << c.Value;
        MacroLabelsCommand(false, 0);
        Flush();
    }
    for (int32_t v : {3, -2, INT_MIN}) {
        ::testsupport::tLogCapture log;
        Calls.clear();
        MacroLabelsCommand(true, v);
        EXPECT_EQ(MacroLabelsForm(), nullptr);
        EXPECT_TRUE(Calls.empty());
        EXPECT_EQ(log.LinesEndingWith("Macro labels: value " + std::to_string(v) + " refused").size(), 1u);
    }
    // The close button touched closes the panel and tells the network.
    TMacroLabelsForm& f = Open();
    Calls.clear();
    TapControl(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(MacroLabelsForm(), nullptr);
    EXPECT_EQ(Calls, std::vector<std::string>{"net 515/0=0"});
}

} // namespace

} // namespace zx::test_MacroLabelsFormTest
