// Settings changed on the Audio I/O panel of the wired program, by touches, reach another
// console's network on 127.0.0.1 as Audio I/O command messages, byte for byte: sharing and
// connect state, card ownership on an Optocore loop, card splits, TDIF parameters, the card
// type a conform brings, split and MADI split tracking and the MADI transmit mode; the resets
// of split gain offsets reach only this console's engine; conforming every port asks, then
// runs its stages under a please-wait notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Globals.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/ConformAll.h"
#include "io/IOOptocoreCalls.h"
#include "io/RackSharing.h"
#include "io/forms/AudioIOPanel.h"
#include "links/IODevices.h"
#include "modules/InputSocketModule.h"
#include "links/NetMessages.h"
#include "platform/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/WarningForms.h"
#include "tests/NetConsolesSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/RackMessageEngineDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AudioIOPanelWritesTest {

namespace {

using namespace zx::testing;

constexpr int32_t kRack = 2;

class AudioIOPanelWrites : public TouchFixture {
protected:
    std::unique_ptr<testsupport::tNetConsoles> Net;

    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        sessiontest::BuildConsole(14, treetest::SmallRec());
        IOServices().OfflineMode = 1;
        for (int32_t slot = 1; slot <= 16; ++slot) Rack(kRack).Card(slot) = tRackCardSlot{};
        Net = std::make_unique<testsupport::tNetConsoles>();
        ASSERT_TRUE(Net->Connect());
        Net->On(Net->A, [] { NetEnableTallies(0, true); });
        Net->On(Net->B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net->Next(Net->ReceivedA).empty());
        ASSERT_FALSE(Net->Next(Net->ReceivedB).empty());
    }
    void TearDown() override {
        if (AudioIOForm()) AudioIOForm()->Free();
        Flush();
        Net.reset();
        TouchFixture::TearDown();
    }
    // Rack 2, a ZX Rack of the kind on the port, with its socket groups.
    static void AddRack(uint8_t Kind, uint8_t Channels, uint8_t Port = 3) {
        tRackRec& R = Rack(kRack);
        R.Kind = Kind;
        R.PortCode = Port;
        R.StreamCode = Channels;
        R.ConnectMode = rcsFullControl;
        AddSocketPort(*Console(), kRack);
    }
    // The panel opened on the rack.
    TAudioIOForm& Open() {
        CommandList().Execute(AudioIOCommandSection, aioAudioIOPanel, 0, 1, true);
        TAudioIOForm* f = AudioIOForm();
        EXPECT_NE(f, nullptr);
        f->StartupTimer->Fire();
        for (int32_t row = 0; row < TAudioIOForm::PortRows; ++row)
            if (f->PortRacks[row] == kRack && f->PortButtons[row]->Visible()) TapControl(*f, *f->PortButtons[row]);
        EXPECT_EQ(f->nRack, kRack);
        return *f;
    }
    // A touch on the panel's control made as console A.
    void Touch(TAudioIOForm& f, const TControl& C) {
        Net->On(Net->A, [&] { TapControl(f, C); });
    }
    // The open confirmation answered by a touch, as console A.
    void Answer(TAudioIOForm& f, bool Yes) {
        ASSERT_NE(f.ConfirmForm, nullptr);
        tConfirmForm& c = *f.ConfirmForm;
        Net->On(Net->A, [&] { TapControl(c, Yes ? *c.YesButton : *c.NoButton); });
        EXPECT_EQ(f.ConfirmForm, nullptr);
    }
    // What console B received since the last call, each message as hex.
    std::vector<std::string> TakeB() {
        testsupport::tNetConsoles::Wait([] { return false; }, 50);
        std::vector<std::string> v;
        v.swap(Net->ReceivedB);
        return v;
    }
    using tMessages = std::vector<std::string>;
};

// A command message: size (22), destination 0, type 1, sub-ID, section 2000 (d0 07), index,
// value, then the 16-bit sum of the bytes before it.
constexpr const char* kShare = "16 00 00 00 00 00 01 07 00 00 d0 07 02 00 00 00 01 00 00 00 f8 00";
constexpr const char* kReceiveOnly = "16 00 00 00 00 00 01 08 00 00 d0 07 02 00 00 00 01 00 00 00 f9 00";
constexpr const char* kFullControl = "16 00 00 00 00 00 01 08 00 00 d0 07 02 00 00 00 02 00 00 00 fa 00";
constexpr const char* kIsolate = "16 00 00 00 00 00 01 08 00 00 d0 07 02 00 00 00 00 00 00 00 f8 00";

TEST_F(AudioIOPanelWrites, SharingAndLeavingIsolateAreSentOnlyOnceConfirmed) {
    SetAudioMaster(true);   // full control of an engine port needs it
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.SharedButton->Enabled());
    Touch(f, *f.SharedButton);
    EXPECT_EQ(TakeB(), tMessages{kShare});
    ASSERT_TRUE(RackShared(kRack));
    ASSERT_EQ(Rack(kRack).ConnectMode, rcsIsolate);
    ASSERT_TRUE(f.ReceiveOnlyButton->Visible());

    // Out of isolate the console asks first; a refusal sends nothing.
    const struct {
        tPXButton32* Button;
        bool Yes;
        const char* Text;
        tMessages Sent;
        uint8_t State;
    } cases[] = {
        {f.ReceiveOnlyButton, false, ReceiveOnlyConfirmText, {}, rcsIsolate},
        {f.FullControlButton, true, FullControlConfirmText, {kFullControl}, rcsFullControl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ASSERT_TRUE(c.Button->Enabled());
        Touch(f, *c.Button);
        EXPECT_TRUE(TakeB().empty());
        ASSERT_NE(f.ConfirmForm, nullptr);
        EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(c.Text) + "\r\n");
        Answer(f, c.Yes);
        EXPECT_EQ(TakeB(), c.Sent);
        EXPECT_EQ(Rack(kRack).ConnectMode, c.State);
    }
    // Between receive only and full control, and back to isolate, without asking.
    Touch(f, *f.ReceiveOnlyButton);
    Touch(f, *f.IsolateButton);
    EXPECT_EQ(f.ConfirmForm, nullptr);
    EXPECT_EQ(TakeB(), (tMessages{kReceiveOnly, kIsolate}));
}

TEST_F(AudioIOPanelWrites, ASlotEnableButtonGivesTheOutputCardToThisEngine) {
    IOServices().OptocoreLoop = true;
    IOServices().OptocoreOwnID = {4, 4};
    Globals().OptocoreVersion = 221;
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 22;
    R.Card(1).Owner = 255;
    R.Card(9).CardType = 1;
    R.Card(9).Owner = 255;
    AddRack(2, 56, 130);
    TAudioIOForm& f = Open();
    TapControl(f, *f.SetupOptocoreButton);
    tPXButton32& slot9 = *f.RackSlots[8].EnableButton;
    ASSERT_TRUE(slot9.Enabled());
    ASSERT_EQ(slot9.Value(), 0);
    // Command 21 with the card's first socket (80 << 8) and the own engine ID, then 255.
    const struct {
        const char* Sent;
        uint8_t Owner;
    } cases[] = {
        {"16 00 00 00 00 00 01 15 00 00 d0 07 00 50 00 00 04 00 00 00 57 01", 4},
        {"16 00 00 00 00 00 01 15 00 00 d0 07 00 50 00 00 ff 00 00 00 52 02", 255},
    };
    for (const auto& c : cases) {
        Touch(f, slot9);
        EXPECT_EQ(TakeB(), tMessages{c.Sent});
        EXPECT_EQ(R.Card(9).Owner, c.Owner);
    }
}

TEST_F(AudioIOPanelWrites, ASplitIsSentWhenConfirmedAndNotWhenRefused) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 22;
    R.Card(9).CardType = 1;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    Touch(f, *f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.SlotSplitButton->Visible());
    ASSERT_TRUE(f.SlotSplitButton->Enabled());
    const struct {
        bool Yes;
        tMessages Sent;
        bool Split;
    } cases[] = {
        {false, {}, false},
        // Command 18 with the socket 0x1e00 and 1.
        {true, {"16 00 00 00 00 00 01 12 00 00 d0 07 00 1e 00 00 01 00 00 00 1f 01"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Yes);
        Touch(f, *f.SlotSplitButton);
        EXPECT_EQ(f.SlotSplitButton->Value(), 0);   // up until confirmed
        ASSERT_NE(f.ConfirmForm, nullptr);
        EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(),
                  "This changes the audio outputs for this rack\r\n"
                  "and will unroute anything already routed to this output card.\r\nContinue?\r\n");
        EXPECT_TRUE(TakeB().empty());
        Answer(f, c.Yes);
        EXPECT_EQ(TakeB(), c.Sent);
        EXPECT_EQ((R.Card(1).Flags & sfSplit) != 0, c.Split);
        EXPECT_EQ(f.SlotSplitButton->Value(), c.Split ? 1 : 0);
    }
}

TEST_F(AudioIOPanelWrites, TDIFButtonsSendTheCardsParameterWord) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 5;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    Touch(f, *f.InputSocketForms[0][2]);
    ASSERT_TRUE(f.WordLengthLabel->Visible());
    // From the word 0x13 (20 bit, +80ns): command 6 with the socket 0x1e02.
    const struct {
        tPXButton32* Button;
        const char* Sent;
        uint8_t Word;
    } cases[] = {
        {f.TDIFWordButtons[2], "16 00 00 00 00 00 01 06 00 00 d0 07 02 1e 00 00 23 00 00 00 37 01", 0x23},
        {f.TDIFSkewButtons[2], "16 00 00 00 00 00 01 06 00 00 d0 07 02 1e 00 00 12 00 00 00 26 01", 0x12},
        {f.TDIFWordButtons[0], "16 00 00 00 00 00 01 06 00 00 d0 07 02 1e 00 00 03 00 00 00 17 01", 0x03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->Name());
        R.Card(1).Setting = 0x13;
        f.GetCardValues();
        Touch(f, *c.Button);
        EXPECT_EQ(TakeB(), tMessages{c.Sent});
        EXPECT_EQ(R.Card(1).Setting, c.Word);
        EXPECT_EQ(c.Button->Value(), 1);
    }
}

TEST_F(AudioIOPanelWrites, ConformCardSendsTheTypeTheRackReports) {
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s).Owner = 255;
    R.State |= rsPresent;
    // The rack reports an Aviom card in output slots 11 and 12.
    R.SetStatusWord(106 + 2 * 11, 8 << 8);
    R.SetStatusWord(106 + 2 * 12, 8 << 8);
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    Touch(f, *f.OutputSocketForms[2][0]);
    ASSERT_TRUE(f.ConformCardButton->Enabled());
    Touch(f, *f.ConformCardButton);
    // Command 1 with the card's first socket 0x5010 and type 8.
    const tMessages sent = TakeB();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "16 00 00 00 00 00 01 01 00 00 d0 07 10 50 00 00 08 00 00 00 57 01");
    EXPECT_EQ(R.Card(11).CardType, 8);
}

TEST_F(AudioIOPanelWrites, MADISplitTrackingAndItsResetAreSent) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.MADIMainGainTrackButton->Visible());
    ASSERT_FALSE(f.MADIMainGainTrackResetButton->Enabled());
    // Command 14 with the rack and 1.
    Touch(f, *f.MADIMainGainTrackButton);
    EXPECT_EQ(TakeB(), tMessages{"16 00 00 00 00 00 01 0e 00 00 d0 07 02 00 00 00 01 00 00 00 ff 00"});
    EXPECT_NE(Rack(kRack).State & rfMADIMainGainTracking, 0);
    ASSERT_TRUE(f.MADIMainGainTrackResetButton->Enabled());
    // The reset asks first; once confirmed, command 16 with the rack, which only this
    // console's engine hears (its rack set-up message for the main split, 4), the button let go.
    testsupport::tRackMessageEngineDouble engine;
    std::vector<std::string> heard;
    engine.OnMessage = [&](uint16_t Type, uint8_t Port, uint16_t Channel, uint32_t Value) {
        heard.push_back(std::to_string(Type) + " " + std::to_string(Port) + " " + std::to_string(Channel) + " " +
                        std::to_string(Value));
    };
    Touch(f, *f.MADIMainGainTrackResetButton);
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(),
              "This clears all gain offsets on the MADI Split Main outputs\r\n"
              "for this rack, and may affect audio levels. Continue?\r\n");
    EXPECT_TRUE(TakeB().empty());
    EXPECT_TRUE(heard.empty());
    Answer(f, true);
    EXPECT_TRUE(TakeB().empty());
    EXPECT_EQ(heard, std::vector<std::string>{"2856 3 56 4"});
    EXPECT_EQ(f.MADIMainGainTrackResetButton->Value(), 0);
}

TEST_F(AudioIOPanelWrites, TheMADITransmitModeIsSentForTheButtonPressed) {
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    AddRack(33, 64, 3);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.MADISmuxButton->Visible());
    // Command 28 with the rack and the mode as the command numbers them: 1 "smux", 2 "hispeed".
    const struct {
        tPXButton32* Button;
        const char* Sent;
        uint32_t State;
    } cases[] = {
        {f.MADISmuxButton, "16 00 00 00 00 00 01 1c 00 00 d0 07 02 00 00 00 01 00 00 00 0d 01", rfMADISmux},
        {f.MADIHispeedButton, "16 00 00 00 00 00 01 1c 00 00 d0 07 02 00 00 00 02 00 00 00 0e 01", rfMADIHispeed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->Name());
        Touch(f, *c.Button);
        EXPECT_EQ(TakeB(), tMessages{c.Sent});
        EXPECT_EQ(Rack(kRack).State & (rfMADISmux | rfMADIHispeed), c.State);
        EXPECT_EQ(c.Button->Value(), 1);
    }
}

TEST_F(AudioIOPanelWrites, ACardsSplitTrackingIsSentAndItsResetReachesOnlyTheEngine) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 22;
    R.Card(9).CardType = 1;
    R.Card(1).Flags = R.Card(9).Flags = sfSplit;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    Touch(f, *f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.SlotGainTrackButton->Enabled());
    // Command 19 with the socket 0x1e00 and 1.
    Touch(f, *f.SlotGainTrackButton);
    EXPECT_EQ(TakeB(), tMessages{"16 00 00 00 00 00 01 13 00 00 d0 07 00 1e 00 00 01 00 00 00 20 01"});
    EXPECT_NE(R.Card(1).Flags & sfSplitGainTracking, 0);
    ASSERT_TRUE(f.SlotGainTrackResetButton->Enabled());

    testsupport::tRackMessageEngineDouble engine;
    std::vector<std::string> heard;
    engine.OnMessage = [&](uint16_t Type, uint8_t Port, uint16_t Channel, uint32_t Value) {
        heard.push_back(std::to_string(Type) + " " + std::to_string(Port) + " " + std::to_string(Channel) + " " +
                        std::to_string(Value));
    };
    const struct {
        bool Yes;
        std::vector<std::string> Heard;
    } cases[] = {{false, {}}, {true, {"2856 3 0 4"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Yes);
        heard.clear();
        Touch(f, *f.SlotGainTrackResetButton);
        ASSERT_NE(f.ConfirmForm, nullptr);
        EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(),
                  "This clears all gain offsets on the Split output\r\n"
                  "for this card, and may affect audio levels. Continue?\r\n");
        Answer(f, c.Yes);
        EXPECT_EQ(heard, c.Heard);
        EXPECT_TRUE(TakeB().empty());
        EXPECT_EQ(f.SlotGainTrackResetButton->Value(), 0);
    }
}

TEST_F(AudioIOPanelWrites, ConformAllPortsAsksThenRunsItsStagesUnderAPleaseWaitNotice) {
    tRackRec& R = Rack(kRack);
    for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {0, 0, 0, 0, 1, 255};
    AddRack(2, 56);
    R.State |= rsPresent;
    // The rack reports an Aviom card in output slots 11 and 12.
    R.SetStatusWord(106 + 2 * 11, 8 << 8);
    R.SetStatusWord(106 + 2 * 12, 8 << 8);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.ConformAllPortsButton->Enabled());

    // Refused: nothing runs and the button is let go.
    Touch(f, *f.ConformAllPortsButton);
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(ConformAllConfirmText) + "\r\n");
    Answer(f, false);
    EXPECT_FALSE(ConformState().ConformAllRunning);
    EXPECT_EQ(f.ConformAllPortsButton->Value(), 0);
    EXPECT_EQ(f.PleaseWaitForm, nullptr);

    Touch(f, *f.ConformAllPortsButton);
    Answer(f, true);
    ASSERT_TRUE(ConformState().ConformAllRunning);
    ASSERT_NE(f.PleaseWaitForm, nullptr);
    EXPECT_TRUE(f.PleaseWaitForm->VisibleFlag());
    EXPECT_EQ(f.ConformAllPortsButton->Value(), 1);
    TWarningForm* notice = f.PleaseWaitForm;
    const std::weak_ptr<bool> alive = notice->AliveToken();
    TakeB();
    tMessages sent;
    for (int32_t stage = 0; stage <= ConformLastStage && ConformState().ConformAllRunning; ++stage) {
        Net->On(Net->A, [] { ConformState().ConformTimer->Fire(); });
        for (const std::string& m : TakeB()) sent.push_back(m);
    }
    EXPECT_FALSE(ConformState().ConformAllRunning);
    // The card change of the conform: command 1 with the socket 0x5010 and type 8.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "16 00 00 00 00 00 01 01 00 00 d0 07 10 50 00 00 08 00 00 00 57 01"),
              sent.end());
    EXPECT_EQ(R.Card(11).CardType, 8);
    EXPECT_EQ(f.PleaseWaitForm, nullptr);
    Flush();
    EXPECT_TRUE(alive.expired() || !notice->VisibleFlag());
    EXPECT_EQ(f.ConformAllPortsButton->Value(), 0);
}

TEST_F(AudioIOPanelWrites, ClearAllCopiesWithNothingCopiedLetsGoWithoutAsking) {
    Rack(kRack).Card(9).CardType = 1;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.ClearAllCopiesButton->Enabled());
    Touch(f, *f.ClearAllCopiesButton);
    EXPECT_EQ(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ClearAllCopiesButton->Value(), 0);
    EXPECT_TRUE(TakeB().empty());
}

TEST_F(AudioIOPanelWrites, ConformRackAsksTheOtherEnginesOnItsLoopForTheRack) {
    struct tRequests : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        std::vector<std::string> Sent;
        void SendOptocoreRackRequest(uint8_t Loop, int32_t nRack) override {
            Sent.push_back(std::to_string(Loop) + " " + std::to_string(nRack));
        }
    } requests;
    const struct {
        uint8_t Port;
        std::vector<std::string> Sent;
    } cases[] = {
        {3, {}},              // a MADI port has no loop to ask
        {130, {"0 2"}},       // device 2 on loop 1
        {128 + 64 + 5, {"1 2"}},
    };
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Port));
        requests.Sent.clear();
        Rack(kRack).PortCode = c.Port;
        ASSERT_TRUE(f.ConformRackButton->Enabled());
        Touch(f, *f.ConformRackButton);
        EXPECT_EQ(requests.Sent, c.Sent);
        EXPECT_EQ(f.ConformRackButton->Value(), 0);
    }
}

TEST_F(AudioIOPanelWrites, ConformRackGivesARemoteDeviceTheSocketsItReports) {
    AddRack(10, 16);
    Rack(kRack).PortClassByte = 2;
    Rack(kRack).PortIndexByte = 2;
    Session().IODevices = std::make_unique<tIODeviceList>();
    tIODevice& expected = *Session().IODevices->Add(2, 2);
    expected.fData.DeviceType = 10;
    expected.SetInputCount(2);
    expected.SetOutputCount(0);
    expected.InputTypes = {21, 21};
    // The device reports one microphone input.
    tIODevice& heard = *DiscoveredIODeviceList().Add(2, 2);
    heard.fData.DeviceType = 10;
    heard.SetInputCount(1);
    heard.SetOutputCount(0);
    heard.InputTypes = {22};
    TAudioIOForm& f = Open();
    // The shown rack's socket meters are programmed again.
    auto* meter = dynamic_cast<tInputSocketModule*>(Console()->FindChannelID(0x1e00)->Items(0));
    ASSERT_NE(meter, nullptr);
    meter->MeterActive = false;
    ASSERT_TRUE(f.ConformRackButton->Enabled());
    Touch(f, *f.ConformRackButton);
    EXPECT_TRUE(meter->MeterActive);
    // Command 34 takes socket 0x1e01 away and makes 0x1e00 a microphone (22); command 33
    // completes the change.
    EXPECT_EQ(TakeB(), (tMessages{"16 00 00 00 00 00 01 22 00 00 d0 07 01 1e 00 00 00 00 00 00 2f 01",
                                  "16 00 00 00 00 00 01 22 00 00 d0 07 00 1e 00 00 16 00 00 00 44 01",
                                  "16 00 00 00 00 00 01 21 00 00 d0 07 00 1e 00 00 16 00 00 00 43 01"}));
    EXPECT_TRUE(expected.SameAs(heard));
    // Alike now: a second conform sends nothing.
    Touch(f, *f.ConformRackButton);
    EXPECT_TRUE(TakeB().empty());
}

} // namespace

} // namespace zx::test_AudioIOPanelWritesTest
