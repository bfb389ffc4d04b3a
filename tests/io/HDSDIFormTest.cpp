// The HD-SDI card panel of the wired program driven by touches: the record it shows, the
// settings and routes it changes through the section-2020 commands with the card parameter
// messages they send, its selection prompts, a rack it may not change, the card's reports and
// its closing.
#include <gtest/gtest.h>

#include <functional>

#include "app/WireProgram.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/IOServices.h"
#include "foundation/LiveSecurity.h"
#include "foundation/SocketMap.h"
#include "io/HDSDI.h"
#include "io/forms/HDSDIForm.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/TestHex.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/session/SessionBuilder.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HDSDIFormTest {

namespace {

using namespace zx::testing;

// Rack 2 on engine port 5, HD-SDI card in slot 4 (card index 3).
constexpr int32_t kRack = 2, kSlot = 3;
constexpr int32_t kKey = kRack * 256 + kSlot;
constexpr uint8_t kPort = 5;

class HDSDIForm : public TouchFixture {
protected:
    std::unique_ptr<testsupport::tLinkCallsDouble> Links;
    std::unique_ptr<testsupport::tRackMessageEngineDouble> Engine;
    std::vector<std::string> Passed;
    // The card parameter messages: "port/channel: data bytes".
    std::vector<std::string> Card;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links = std::make_unique<testsupport::tLinkCallsDouble>();
        Links->RecordPassedOn(Passed);
        Links->OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
            Passed.push_back(FormatText("mirror %d/%d %d %d", Section, SubID, Index, Value));
        };
        Engine = std::make_unique<testsupport::tRackMessageEngineDouble>();
        Engine->OnRackMessage = [this](const tEngineHeader&, uint16_t Type, uint8_t Port, uint16_t Channel, std::span<const uint8_t> Data) {
            if (Type != 2955) return;   // only the card's parameter messages
            const std::span<const uint8_t> b = testsupport::CardCommandBytes(Data);
            Card.push_back(FormatText("%d %d/%d: ", Type, Port, Channel) + ToHex(std::vector<uint8_t>(b.begin(), b.end())));
        };
        tRackRec& r = Rack(kRack);
        r.PortCode = kPort;
        r.ConnectMode = 2;
        r.Card(kSlot + 1).CardType = HDSDICardType;
        NewHDSDIRecord(kRack, kSlot);
    }
    void TearDown() override {
        if (zx::HDSDIForm()) zx::HDSDIForm()->Free();
        Flush();
        Engine.reset();
        Links.reset();
        TouchFixture::TearDown();
    }
    THDSDIForm& Open() {
        CommandList().Execute(HDSDICommandSection, hdPanel, kRack * 65536 + kSlot, 1, true);
        EXPECT_NE(zx::HDSDIForm(), nullptr);
        Passed.clear();
        return *zx::HDSDIForm();
    }
    static tHDSDIrec Record() { return FindHDSDIRecord(kRack, kSlot).value(); }
    // The lit buttons of a row, as their numbers.
    template <size_t N>
    static std::string Lit(const std::array<tPXButton32*, N>& Buttons) {
        std::string s;
        for (size_t i = 0; i < N; ++i)
            if (Buttons[i]->Value() != 0) s.append(s.empty() ? "" : " ").append(std::to_string(i + 1));
        return s;
    }
    static std::string Message(const char* Data) { return FormatText("2955 %d/%d: ", kPort, kSlot * 8) + Data; }
};

TEST_F(HDSDIForm, ThePanelCommandOpensOnTheCardAndShowsItsRecord) {
    THDSDIForm& f = Open();
    EXPECT_EQ(f.Rack, kRack);
    EXPECT_EQ(f.Slot, kSlot);
    EXPECT_EQ(f.TitleLabel1->Caption().rfind("HD-SDI Card Setup - slot 4: ", 0), 0u) << f.TitleLabel1->Caption();
    // A new card: de-embedded and embedded channels 1-8, groups 1 and 2 whole.
    EXPECT_EQ(Lit(f.DeEmbedButtons), "1 2 3 4 5 6 7 8");
    EXPECT_EQ(Lit(f.EmbedButtons), "1 2 3 4 5 6 7 8");
    EXPECT_EQ(Lit(f.DeembedGroupButtons), "1 2");
    EXPECT_EQ(Lit(f.EmbedGroupButtons), "1 2");
    EXPECT_EQ(Lit(f.GroupEnabledButtons), "");
    EXPECT_FALSE(f.PortSharedMemo->Visible());
    EXPECT_FALSE(f.OutputsDisabledMemo->Visible());
    EXPECT_EQ(f.Memo1->Lines().front(), "if an embedder button is not ");
    EXPECT_TRUE(Card.empty());
}

TEST_F(HDSDIForm, SettingsTouchedOnThePanelChangeTheRecordAndTheCard) {
    THDSDIForm& f = Open();
    const struct {
        const char* Name;
        tPXButton32* THDSDIForm::*Button;
        std::vector<std::string> Card, Passed;
    } cases[] = {
        // Parameter 5 := 128 (delay on, 0 frames); 0 := 225; 1 := group 2 in bit 5.
        {"video delay", &THDSDIForm::VideoDelayButton, {Message("04 41 05 80 09 c1")}, {FormatText("2020/2 %d 1", kKey)}},
        {"audio delay", &THDSDIForm::AudioDelayButton, {Message("04 41 00 e1 04 22")}, {FormatText("2020/3 %d 1", kKey)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Card.clear();
        Passed.clear();
        TapControl(f, *(f.*c.Button));
        EXPECT_EQ(Card, c.Card);
        EXPECT_EQ(Passed, c.Passed);
    }
    EXPECT_TRUE(Record().VideoDelayOn);
    EXPECT_TRUE(Record().AudioDelayOn);

    Card.clear();
    Passed.clear();
    TapControl(f, *f.GroupEnabledButtons[1]);
    EXPECT_EQ(Record().EmbedderEnabled, 0x02);
    EXPECT_EQ(Card, std::vector<std::string>{Message("04 41 01 20 05 61")});
    EXPECT_EQ(Passed, std::vector<std::string>{FormatText("2020/10 %d 1", 65536 + kKey)});
    EXPECT_EQ(Lit(f.GroupEnabledButtons), "2");
    // Touching the video delay again switches it off.
    Card.clear();
    TapControl(f, *f.VideoDelayButton);
    EXPECT_FALSE(Record().VideoDelayOn);
    EXPECT_EQ(Card, std::vector<std::string>{Message("04 41 05 00 09 41")});
}

TEST_F(HDSDIForm, SocketsAndChannelsTouchedInTurnAreRouted) {
    THDSDIForm& f = Open();
    // Output socket 3, then embedded channel 5: channel 5 from socket 3 (source 18), and
    // channel 3, which socket 3 fed, passes through again (source 2).
    TapControl(f, *f.OutSocketLabels[2]);
    EXPECT_EQ(f.CurrentOutput, 2);
    EXPECT_EQ(f.SelectPromptMemo->Lines(),
              (std::vector<std::string>{"Select an", "embedder", "to connect to", "or touch again", "to edit name"}));
    TapControl(f, *f.EmbedButtons[4]);
    EXPECT_EQ(Card, (std::vector<std::string>{Message("04 41 34 12 38 53"), Message("04 41 32 02 36 43")}));
    EXPECT_EQ(Passed, std::vector<std::string>{FormatText("2020/12 %d 5", kRack * 256 + kSlot * 8 + 2)});
    EXPECT_EQ(Record().EmbedRoutes[4], 3);
    EXPECT_EQ(Record().EmbedRoutes[2], 0);
    EXPECT_EQ(Lit(f.EmbedButtons), "1 2 4 5 6 7 8");
    EXPECT_EQ(f.CurrentOutput, -1);
    EXPECT_EQ(f.CurrentEmbedder, -1);
    EXPECT_FALSE(f.SelectPromptMemo->Visible());

    // De-embedder group 3, then input socket 2: channels 9-12 onto sockets 2-5.
    Card.clear();
    Passed.clear();
    TapControl(f, *f.DeembedGroupButtons[2]);
    EXPECT_EQ(f.CurrentDeEmbedder, 8);
    EXPECT_EQ(f.SelectPromptMemo->Lines(), (std::vector<std::string>{"", "", "Select an", "input socket", "to connect to"}));
    // Selecting one side clears a selection of the other.
    TapControl(f, *f.OutSocketLabels[0]);
    EXPECT_EQ(f.CurrentDeEmbedder, -1);
    EXPECT_EQ(f.CurrentOutput, 0);
    TapControl(f, *f.DeembedGroupButtons[2]);
    EXPECT_EQ(f.CurrentOutput, -1);
    TapControl(f, *f.InSocketLabels[1]);
    EXPECT_EQ(Card, (std::vector<std::string>{Message("04 41 11 08 15 49"), Message("04 41 12 09 16 4a"),
                                              Message("04 41 13 0a 17 4b"), Message("04 41 14 0b 18 4c")}));
    const tHDSDIrec r = Record();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(r.DeEmbedRoutes.begin(), r.DeEmbedRoutes.end())), "01 09 0a 0b 0c 06 07 08");
    EXPECT_EQ(Lit(f.DeembedGroupButtons), "3");
    EXPECT_EQ(Passed.size(), 4u);
}

TEST_F(HDSDIForm, ARackThePanelMayNotChangeSendsNothing) {
    // Receive only, shared: nothing may change. Outputs of another engine on an Optocore loop:
    // the de-embedder may, the rest not.
    const struct {
        const char* Name;
        uint8_t Port, ConnectMode, SharedFlag, OutputOwner;
        bool ReceiveOnly, NotOwned, DeEmbedRouted;
    } cases[] = {
        {"receive only", kPort, 1, 1, 0, true, false, false},
        {"outputs not owned", 130, 2, 0, 4, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tRackRec& r = Rack(kRack);
        r.PortCode = c.Port;
        r.ConnectMode = c.ConnectMode;
        r.Card(1).Flags = c.SharedFlag;
        r.Card(kSlot + 9).Owner = c.OutputOwner;
        // The newer Optocore numbering: an output card belongs to the engine its owner names.
        Globals().OptocoreVersion = 221;
        NewHDSDIRecord(kRack, kSlot);
        THDSDIForm& f = Open();
        f.SetRackSlot(kRack, kSlot);
        EXPECT_EQ(f.PortSharedMemo->Visible(), c.ReceiveOnly);
        EXPECT_EQ(f.OutputsDisabledMemo->Visible(), c.NotOwned);
        EXPECT_EQ(f.EmbedderLabel->Enabled(), !c.NotOwned);
        Card.clear();
        Passed.clear();
        TapControl(f, *f.VideoDelayButton);
        TapControl(f, *f.GroupEnabledButtons[0]);
        TapControl(f, *f.OutSocketLabels[0]);
        TapControl(f, *f.EmbedButtons[9]);
        // The panel shows the record again.
        EXPECT_EQ(f.VideoDelayButton->Value(), 0);
        EXPECT_EQ(Lit(f.GroupEnabledButtons), "");
        EXPECT_EQ(Record().EmbedRoutes[9], 0);
        TapControl(f, *f.InSocketLabels[0]);
        TapControl(f, *f.DeEmbedButtons[15]);
        EXPECT_EQ(Record().DeEmbedRoutes[0], c.DeEmbedRouted ? 16 : 1);
        EXPECT_EQ(Passed.size(), c.DeEmbedRouted ? 1u : 0u);
        TapControl(f, *f.CloseButton);
        Flush();
    }
}

// The encoder and its display, as "assign <knob>" and "lcd <four lines>".
struct tTouchTurnerDouble : tTouchTurnerCalls {
    tUpwardOverride<tTouchTurnerCalls> Registered{this};
    std::vector<std::string> Calls;
    void TouchTurnerAssign(TControl* Control, TControl*) override { Calls.push_back("assign " + Control->Name()); }
    void TouchTurnerSetLCD(const std::string& Title, const std::string& Name, const std::string& Line3,
                           const std::string& Line4) override {
        Calls.push_back("lcd " + Title + "|" + Name + "|" + Line3 + "|" + Line4);
    }
};

// A touched delay knob takes the touch-turn encoder and names itself on its display, unless
// the panel may not change the card.
TEST_F(HDSDIForm, ATouchedDelayKnobTakesTheTouchTurnEncoder) {
    const struct {
        const char* Name;
        uint8_t ConnectMode;
        tRotary32* THDSDIForm::*Knob;   // null: audio delay knob 3
        std::vector<std::string> Calls;
    } cases[] = {
        {"video delay", 2, &THDSDIForm::VideoDelayKnob, {"assign VideoDelayKnob", "lcd HD-SDI|VIDEO|ON/OFF|DELAY"}},
        {"audio delay 3", 2, nullptr, {"assign AudioDelay3Knob", "lcd HD-SDI 3|AUDIO|ON/OFF|DELAY"}},
        {"receive only", 1, &THDSDIForm::VideoDelayKnob, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Rack(kRack).ConnectMode = c.ConnectMode;
        THDSDIForm& f = Open();
        tTouchTurnerDouble turner;
        TapControl(f, c.Knob ? *(f.*c.Knob) : *f.AudioDelayRotaries[2]);
        EXPECT_EQ(turner.Calls, c.Calls);
        TapControl(f, *f.CloseButton);
        Flush();
    }
}

// The encoder a knob took is given back when the panel closes, whichever way it closes.
TEST_F(HDSDIForm, ClosingThePanelGivesTheTouchTurnEncoderBack) {
    const struct {
        const char* Name;
        std::function<void(THDSDIForm&)> Close;
    } cases[] = {
        {"close button", [](THDSDIForm& f) { TapControl(f, *f.CloseButton); }},
        {"panel command", [](THDSDIForm&) { CommandList().Execute(HDSDICommandSection, hdPanel, 0, 0, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THDSDIForm& f = Open();
        TapControl(f, *f.AudioDelayRotaries[15]);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.AudioDelayRotaries[15]);
        c.Close(f);
        Flush();
        EXPECT_EQ(zx::HDSDIForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

// The route views join each de-embedded channel to its input socket and each output socket to
// the embedded channels it feeds; a touched route moves its line.
TEST_F(HDSDIForm, TheRouteLinesFollowTheRoutesTouched) {
    THDSDIForm& f = Open();
    // A new card: channels 1-8 to sockets 1-8, and sockets 1-8 to channels 1-8.
    std::vector<tHDSDIRouteLine> lines = f.RouteLines();
    ASSERT_EQ(lines.size(), 16u);
    const int32_t buttonBottom = f.DeEmbedButtons[0]->Top() + f.DeEmbedButtons[0]->Height();
    // Channel 1's button (x 130, 32 wide) to socket label 1 (x 130, 66 wide, top 196).
    EXPECT_EQ(lines[0], (tHDSDIRouteLine{146, buttonBottom, 163, 196}));
    // Socket label 8 (x 620, bottom 268) to channel 8's button (x 130 + 7 x 34 + 4, top 312).
    EXPECT_EQ(lines[15], (tHDSDIRouteLine{653, 268, 388, 312}));

    // Input socket 3 from de-embedded channel 12 (x 130 + 11 x 34 + 2 x 4).
    TapControl(f, *f.InSocketLabels[2]);
    TapControl(f, *f.DeEmbedButtons[11]);
    lines = f.RouteLines();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[2], (tHDSDIRouteLine{528, buttonBottom, 303, 196}));
}

TEST_F(HDSDIForm, CardReportsShowTheVideoAtOnceAndTheRestAtThePoll) {
    THDSDIForm& f = Open();
    DecodeHDSDIStatus(kRack, kSlot, 107, 0x8C);
    DecodeHDSDIStatus(kRack, kSlot, 67, 0x03);
    EXPECT_EQ(f.VideoFormatLabel->Caption(), "274M, 1920x1080/50(2:1)");
    EXPECT_EQ(f.VideoFrameRateLabel->Caption(), "25fps");
    // Video delay 6 frames, on: shown at the poll, which then asks for the video state.
    DecodeHDSDIStatus(kRack, kSlot, 5, 0x86);
    EXPECT_EQ(f.VideoDelayButton->Value(), 0);
    EXPECT_TRUE(f.RefreshRequired);
    Card.clear();
    f.PollTimer->Fire();
    EXPECT_EQ(f.VideoDelayButton->Value(), 1);
    EXPECT_EQ(f.VideoDelayReadout->Caption(), "6");
    // Command 64 for parameters 107 and 67.
    EXPECT_EQ(Card, (std::vector<std::string>{Message("04 40 6b 00 6f 40"), Message("04 40 43 00 47 40")}));
}

TEST_F(HDSDIForm, ASecondTouchOnASocketEditsItsName) {
    // The rack's sockets on a console: the labels show their names.
    sessiontest::BuildConsole(14, treetest::SmallRec());
    Rack(kRack).Kind = 2;
    Rack(kRack).StreamCode = 56;
    AddSocketPort(*Console(), kRack);
    const uint16_t socket3 = static_cast<uint16_t>((kRack + 28) * 256 + kSlot * 8 + 2);
    tChannel& channel = *Console()->FindChannelID(socket3);
    THDSDIForm& f = Open();
    tPXLabel32& label = *f.InSocketLabels[2];
    EXPECT_EQ(label.Caption(), channel.DataRec.Title.str());

    const struct {
        const char* Name;
        bool Locked;
        const char* Title;
    } cases[] = {{"allowed", false, "Kick"}, {"live security", true, "Kick"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TapControl(f, label);
        EXPECT_EQ(label.Editor, nullptr);
        TapControl(f, label);
        ASSERT_NE(label.Editor, nullptr);
        label.Editor->SetText(c.Locked ? "Snare" : "Kick");
        label.Editor->SetModified(true);
        // The console goes into Live security while the name is edited.
        ControllerSettings().ConsoleLockState = c.Locked ? LockLiveSecurity : 0;
        LiveSecurityState().Sections = c.Locked ? 1u << 9 : 0;
        SimulateKey(*label.Editor, VK_RETURN, '\r');
        Flush();
        EXPECT_EQ(label.Editor, nullptr);
        EXPECT_EQ(channel.DataRec.Title.str(), c.Title);
        EXPECT_EQ(label.Caption(), c.Title);
        f.SetRackSlot(kRack, kSlot);   // no selection
    }
    // A rename from elsewhere shows at once.
    SetChannelName(channel, "Tom");
    EXPECT_EQ(label.Caption(), "Tom");
}

TEST_F(HDSDIForm, VideoTextsFollowTheReportedCodes) {
    const struct {
        uint8_t Status;
        const char* Rate;
    } rates[] = {{0x00, "24fps drop"}, {0x01, "24fps"}, {0x05, "30fps"}, {0xF8, "60fps drop"}, {0x0A, ""}};
    for (const auto& r : rates) EXPECT_EQ(HDSDIFrameRateText(r.Status), r.Rate) << int(r.Status);
    const struct {
        uint8_t Format;
        const char* Name;
    } formats[] = {{0x80, "296M, 1280x720/60"}, {0x00, ""}, {0x9E, "SD unknown"}, {0xB0, "425M (4:4:4), 1920x1080/24"},
                   {0x9C, ""}, {0xB1, ""}, {0xBF, ""}};
    for (const auto& x : formats) EXPECT_EQ(HDSDIFormatText(x.Format), x.Name) << int(x.Format);
}

TEST_F(HDSDIForm, TheCloseButtonClosesThePanelOnEveryMirroredConsole) {
    THDSDIForm& f = Open();
    TapControl(f, *f.CloseButton);
    Flush();
    EXPECT_EQ(zx::HDSDIForm(), nullptr);
    EXPECT_EQ(Passed, std::vector<std::string>{FormatText("mirror 2020/0 %d 0", kRack * 65536 + kSlot)});
    // Value 0 opens nothing.
    CommandList().Execute(HDSDICommandSection, hdPanel, kRack * 65536 + kSlot, 0, false);
    EXPECT_EQ(zx::HDSDIForm(), nullptr);
}

} // namespace

} // namespace zx::test_HDSDIFormTest
