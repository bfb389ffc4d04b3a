// The "Timecode & Transport" panel wired as the program is: opened and closed by its command,
// its buttons pressed with the mouse, the settings it shows, and the console lock.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "platform/widgets/Input.h"
#include "snapshots/forms/TimecodeTransportForm.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TimecodeTransportPanelTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class TimecodeTransportPanel : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm();
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t id, uint16_t sub, int32_t i, bool, int32_t v) {
            Sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " +
                           std::to_string(v));
        };
        Links.OnNetBroadcastCommand = [this](uint16_t id, uint16_t sub, int32_t i, int32_t v) {
            Sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " +
                           std::to_string(v));
        };
        Links.OnLocalIOSetFrameRate = [this](uint8_t fps, bool drop) {
            Board.push_back("rate " + std::to_string(fps) + (drop ? " drop" : ""));
        };
        Links.OnLocalIOSetTimecodeMode = [this](uint8_t s) { Board.push_back("source " + std::to_string(s)); };
        R() = tConsoleRec{};
        R().FrameRateIndex = 2;
        R().TimecodeSource = tcs_Master;
    }
    void TearDown() override {
        if (TimecodeTransportForm()) CommandList().Execute(1300, 0, 0, 0, false);
        MainFormFixture::TearDown();
    }
    static tConsoleRec& R() { return ConsoleMapGlobals().ConsoleRec; }
    TTimecodeTransportForm& Opened() {
        CommandList().Execute(1300, 0, 0, 1, false);
        EXPECT_NE(TimecodeTransportForm(), nullptr);
        return *TimecodeTransportForm();
    }
    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent, Board;
};

TEST_F(TimecodeTransportPanel, TheCommandOpensClosesAndRaisesThePanel) {
    // After the wiring, which registers the program's own.
    testsupport::tExternalCallsDouble external;
    int32_t layouts = 0;
    external.OnMarkRemoteLayoutChanged = [&](const std::string& Reason) {
        EXPECT_EQ(Reason, "TimecodeTransportPanel");
        ++layouts;
    };
    tCommandList& c = CommandList();
    ASSERT_NE(c.Find(1300, 0), nullptr);
    EXPECT_EQ(c.Find(1300, 0)->Description.str(), "Timecode & Transport panel");
    EXPECT_EQ(c.Find(1300, 0)->MacroGroup, 1300);
    c.Execute(1300, 0, 0, 1, true);
    TTimecodeTransportForm* form = TimecodeTransportForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Left(), (1536 - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (2048 - form->Height()) / 2);
    c.Execute(1300, 0, 0, 1, false);
    EXPECT_EQ(TimecodeTransportForm(), form);
    c.Execute(1300, 0, 0, -1, true);
    EXPECT_EQ(TimecodeTransportForm(), nullptr);
    c.Execute(1300, 0, 0, 2, false);   // nothing open: nothing to close or raise
    EXPECT_EQ(TimecodeTransportForm(), nullptr);
    c.Execute(1300, 0, 5, -1, true);
    ASSERT_NE(TimecodeTransportForm(), nullptr);
    // The close button runs the command with 0, passed on.
    Click(*TimecodeTransportForm()->CloseButton);
    EXPECT_EQ(TimecodeTransportForm(), nullptr);
    EXPECT_EQ(Sent, (std::vector<std::string>{"1300/0 0 1", "1300/0 0 -1", "1300/0 5 -1", "1300/0 0 0"}));
    EXPECT_EQ(layouts, 6);   // every open, close or raise marks the panel layout changed
    c.Execute(1300, 0, 0, 7, false);   // not a panel value: nothing
    EXPECT_EQ(layouts, 6);
}

TEST_F(TimecodeTransportPanel, ButtonsPressedWithTheMouseChangeTheSettingsAndThePanelFollows) {
    TTimecodeTransportForm& f = Opened();
    // Where the test screen shows it (the console's screen area is larger).
    f.SetBounds(0, 0, f.Width(), f.Height());
    EXPECT_EQ(f.FrameRateButtons[1]->Value(), 1);   // "25"
    EXPECT_FALSE(f.DropFrameButton->Enabled());

    MouseClick(*f.FrameRateButtons[2]);   // "29.97"
    EXPECT_EQ(R().FrameRateIndex, 3);
    EXPECT_EQ(f.FrameRateButtons[2]->Value(), 1);
    EXPECT_EQ(f.FrameRateButtons[1]->Value(), 0);
    ASSERT_TRUE(f.DropFrameButton->Enabled());
    MouseClick(*f.DropFrameButton);
    EXPECT_EQ(R().FrameRateIndex, 4);
    MouseClick(*f.FrameRateButtons[3]);   // "30" keeps drop frame
    EXPECT_EQ(R().FrameRateIndex, 6);
    MouseClick(*f.FrameRateButtons[3]);   // the lit button pressed again stays lit
    EXPECT_EQ(f.FrameRateButtons[3]->Value(), 1);
    EXPECT_EQ(Board, (std::vector<std::string>{"rate 29", "rate 29 drop", "rate 30 drop", "rate 30 drop"}));

    // SMPTE as source switches the SMPTE timecode output off and disables its button.
    MouseClick(*f.TimecodeSMPTEButton);
    EXPECT_EQ(R().TimecodeSend, 1u << tmSMPTE);
    MouseClick(*f.SourceButtons[1]);
    EXPECT_EQ(R().TimecodeSource, tcs_SMPTE);
    EXPECT_EQ(R().TimecodeSend, 0);
    EXPECT_EQ(f.TimecodeSMPTEButton->Value(), 0);
    EXPECT_FALSE(f.TimecodeSMPTEButton->Enabled());
    EXPECT_EQ(f.SourceButtons[1]->Value(), 1);
    EXPECT_EQ(f.SourceButtons[0]->Value(), 0);

    MouseClick(*f.MachineMirroredButton);
    EXPECT_EQ(R().TransportSend, 1u << tmMirrored);

    // SMPTE and MIDI linked, MIDI off-line: "ALL" takes both off-line, then both back.
    MouseClick(*f.LinkDarkButtons[0]);
    MouseClick(*f.LinkDarkButtons[1]);
    EXPECT_EQ(R().OffLineFilters, (1u << tmSMPTE) | (1u << tmMIDI));
    EXPECT_EQ(f.LinkButtons[1]->Value(), 1);
    MouseClick(*f.OffLineButtons[1]);
    EXPECT_EQ(f.AllOffLineButton->Value(), 0);
    MouseClick(*f.AllOffLineButton);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, (1u << tmSMPTE) | (1u << tmMIDI));
    EXPECT_EQ(f.OffLineButtons[0]->Value(), 1);
    EXPECT_EQ(f.AllOffLineButton->Value(), 1);
    MouseClick(*f.AllOffLineButton);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 0);
    EXPECT_EQ(f.OffLineButtons[1]->Value(), 0);

    // Every press went on to the networked consoles.
    EXPECT_EQ(Sent, (std::vector<std::string>{"1300/3 0 3", "1300/3 0 4", "1300/3 0 6", "1300/3 0 6", "1300/4 2 1",
                                              "1300/2 0 2", "1300/1 0 1", "1300/6 2 1", "1300/6 3 1", "1300/5 3 1",
                                              "1300/7 0 1", "1300/7 0 0"}));
}

TEST_F(TimecodeTransportPanel, WhatThePanelShows) {
    TTimecodeTransportForm& f = Opened();
    // Made: the links' dark twins stand in for them, and the 9-pin buttons are disabled.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(f.LinkButtons[i]->Visible());
        EXPECT_FALSE(f.LinkButtons[i]->Enabled());
        EXPECT_TRUE(f.LinkDarkButtons[i]->Visible());
    }
    EXPECT_FALSE(f.SourceButtons[3]->Enabled());
    EXPECT_FALSE(f.OffLineButtons[3]->Enabled());
    EXPECT_FALSE(f.LinkDarkButtons[2]->Enabled());

    // A received rate other than the one set shows "mismatch".
    TimecodeGlobals().ReceivedFrameRateIndex = 5;
    f.GetValues();
    EXPECT_EQ(f.ReceivedRateLabel->Caption(), "30");
    EXPECT_TRUE(f.MismatchLabel->Visible());
    TimecodeGlobals().ReceivedFrameRateIndex = 2;
    f.GetValues();
    EXPECT_FALSE(f.MismatchLabel->Visible());

    // The 9-pin buttons by console type and source.
    struct Case {
        uint8_t Type;
        uint8_t Source;
        bool SourceLit, MachineLit, MachineEnabled;
    } cases[] = {
        {14, tcs_9pin, true, true, true},      {14, tcs_9pinEavesdrop, false, false, false},
        {16, tcs_9pin, false, false, false},   {26, tcs_9pinEavesdrop, false, false, false},
    };
    for (const Case& c : cases) {
        CommandList().Execute(1300, 0, 0, 0, false);
        Session().ConsoleType = c.Type;
        R().TimecodeSource = static_cast<tTimecodeSource>(c.Source);
        R().TransportSend = 1u << tm9pin;
        TimecodeGlobals().OffLineMachines = 1u << tm9pin;
        TTimecodeTransportForm& g = Opened();
        EXPECT_EQ(g.SourceButtons[3]->Value(), c.SourceLit && c.Source == tcs_9pin) << int(c.Type);
        EXPECT_FALSE(g.SourceButtons[3]->Enabled());
        EXPECT_EQ(g.Machine9pinButton->Value(), c.MachineLit) << int(c.Type) << " " << int(c.Source);
        EXPECT_EQ(g.Machine9pinButton->Enabled(), c.MachineEnabled) << int(c.Type) << " " << int(c.Source);
        EXPECT_EQ(g.OffLineButtons[2]->Value(), c.Type == 14) << int(c.Type);
        EXPECT_FALSE(g.OffLineButtons[2]->Enabled());
    }
}

TEST_F(TimecodeTransportPanel, TheConsoleLockKeepsTheSettingsButNotTheMachinesOffLine) {
    TTimecodeTransportForm& f = Opened();
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << TimecodeSecuritySection;
    Click(*f.FrameRateButtons[3]);
    EXPECT_EQ(R().FrameRateIndex, 2);
    EXPECT_EQ(f.FrameRateButtons[3]->Value(), 0);
    EXPECT_EQ(f.FrameRateButtons[1]->Value(), 1);
    Click(*f.SourceButtons[2]);
    EXPECT_EQ(R().TimecodeSource, tcs_Master);
    EXPECT_EQ(f.SourceButtons[2]->Value(), 0);
    ASSERT_NE(WarningFormsGlobals().LiveSecurityWarning, nullptr);
    WarningFormsGlobals().LiveSecurityWarning->Close();
    Click(*f.OffLineButtons[0]);
    EXPECT_EQ(TimecodeGlobals().OffLineMachines, 1u << tmSMPTE);
    EXPECT_TRUE(Sent.size() == 1u && Sent[0] == "1300/5 2 1") << Sent.size();
}

} // namespace

}  // namespace zx::test_TimecodeTransportPanelTest
