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
#include "foundation/LiveSecurity.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/ConformAll.h"
#include "io/IOOptocoreCalls.h"
#include "io/RackSharing.h"
#include "io/forms/AudioIOPanel.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"
#include "modules/InputSocketModule.h"
#include "links/NetMessages.h"
#include "foundation/Controller.h"
#include "modules/SoloModule.h"
#include "links/OptocoreCalls.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/Timers.h"
#include "ui/ButtonList.h"
#include "ui/TouchServices.h"
#include "ui/WarningForms.h"
#include "tests/NetConsolesSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/io/AudioIOPanelTestSupport.h"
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
        // Each console asks the other for tallies until the request arrives: both can report
        // the link up while one still takes the other's connection in place of its own, and a
        // request sent in between is lost.
        EnableTallies(Net->A, Net->ReceivedB);
        EnableTallies(Net->B, Net->ReceivedA);
    }
    void EnableTallies(tNetState& From, std::vector<std::string>& ReceivedAtPeer) {
        for (int32_t tries = 0; tries < 5 && ReceivedAtPeer.empty(); ++tries) {
            Net->On(From, [] { NetEnableTallies(0, true); });
            testsupport::tNetConsoles::Wait([&] { return !ReceivedAtPeer.empty(); }, 2000);
        }
        ASSERT_FALSE(ReceivedAtPeer.empty());
        ReceivedAtPeer.erase(ReceivedAtPeer.begin());
    }
    void TearDown() override {
        if (AudioIOForm()) AudioIOForm()->Free();
        Flush();
        Net.reset();
        TouchFixture::TearDown();
    }
    // Rack 2, a ZX Rack of the kind on the port, with its socket groups.
    static void AddRack(uint8_t Kind, uint8_t Channels, uint8_t Port = 3) { audiopaneltest::AddRack(kRack, Kind, Channels, Port); }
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

    // The IDs of the open drop-down list, in order.
    static std::vector<int32_t> ListIDs(const TAudioIOForm& f) {
        std::vector<int32_t> ids;
        for (const auto& item : f.SelectFrame->SelectList) ids.push_back(item.ID);
        return ids;
    }
    // A touch on the list's item with the ID (scrolled into view first), as console A.
    void TouchItem(TAudioIOForm& f, int32_t ID) {
        TButtonListFrame& list = *f.SelectFrame;
        ASSERT_TRUE(list.Visible());
        const auto ids = ListIDs(f);
        const auto it = std::find(ids.begin(), ids.end(), ID);
        ASSERT_NE(it, ids.end()) << ID;
        const int32_t index = static_cast<int32_t>(it - ids.begin());
        if (index >= list.SelectScroller->Value() + list.SelectScroller->PageSize()) {
            list.SelectScroller->SetValue(index);
            list.RefreshList();
        }
        const tPXButton32& item = *list.SelectButtons[static_cast<size_t>(index - list.SelectScroller->Value())];
        ASSERT_EQ(item.Caption(), list.SelectList[static_cast<size_t>(index)].Text);
        // The item buttons sit in the list's frame.
        const TPoint c = Centre(item);
        Net->On(Net->A, [&] { Tap(f, list.Left() + c.X, list.Top() + c.Y); });
    }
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
    tRackRec& R = audiopaneltest::AddOptocoreRack(kRack, 255);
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


// The choice lists: each choice goes out as its command, against its bytes (sums written out).
TEST_F(AudioIOPanelWrites, TheCardTypeListChangesTheCardAndItsBidirectionalPartner) {
    tRackRec& R = Rack(kRack);
    R.Card(1).CardType = 7;   // AES i/o on both sides
    R.Card(9).CardType = 7;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_FALSE(f.CardTypeButton->Enabled());   // no socket yet
    Touch(f, *f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.CardTypeButton->Enabled());
    EXPECT_EQ(f.CardTypeLabel->Caption(), SocketTypeShortName(7));

    const struct {
        uint8_t Type;
        tMessages Sent;
        uint8_t In, Out;
    } cases[] = {
        // "Mic" (22) on an input: command 1 clears the paired output card 0x5000, then sets 0x1e00.
        {22,
         {"16 00 00 00 00 00 01 01 00 00 d0 07 00 50 00 00 00 00 00 00 3f 01",
          "16 00 00 00 00 00 01 01 00 00 d0 07 00 1e 00 00 16 00 00 00 23 01"},
         22, 0},
        // "Adat" (6), bidirectional: both halves.
        {6,
         {"16 00 00 00 00 00 01 01 00 00 d0 07 00 1e 00 00 06 00 00 00 13 01",
          "16 00 00 00 00 00 01 01 00 00 d0 07 00 50 00 00 06 00 00 00 45 01"},
         6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        Touch(f, *f.CardTypeButton);
        ASSERT_TRUE(f.SelectFrame->Visible());
        EXPECT_EQ(f.ActiveDropDownButton, f.CardTypeButton);
        // A ZX Rack's input card choices.
        EXPECT_EQ(ListIDs(f), (std::vector<int32_t>{21, 22, 4, 7, 6, 10, 12, 11}));
        EXPECT_TRUE(TakeB().empty());
        TouchItem(f, c.Type);
        EXPECT_EQ(TakeB(), c.Sent);
        EXPECT_EQ(R.Card(1).CardType, c.In);
        EXPECT_EQ(R.Card(9).CardType, c.Out);
        EXPECT_FALSE(f.SelectFrame->Visible());
        EXPECT_EQ(f.CardTypeButton->Value(), 0);
        EXPECT_EQ(f.ActiveDropDownButton, nullptr);
    }
    // Touching the button again while its list is open only closes it.
    Touch(f, *f.CardTypeButton);
    ASSERT_TRUE(f.SelectFrame->Visible());
    Touch(f, *f.CardTypeButton);
    EXPECT_FALSE(f.SelectFrame->Visible());
    EXPECT_EQ(f.ActiveDropDownButton, nullptr);
    EXPECT_TRUE(TakeB().empty());
}

TEST_F(AudioIOPanelWrites, ANewDeviceKindIsSentOnlyOnceConfirmedAtItsItem) {
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.DeviceTypeButton->Enabled());
    Touch(f, *f.DeviceTypeButton);
    ASSERT_TRUE(f.SelectFrame->Visible());
    const auto ids = ListIDs(f);
    // A MADI port also takes the remote devices.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 2, 4, 7, 5, 11, 8, 25, 33, 26, 10, 20}));
    // The current kind is marked; letting go of it keeps it and asks nothing.
    const auto current = std::find(ids.begin(), ids.end(), 2) - ids.begin();
    EXPECT_EQ(f.SelectFrame->SelectIndex, current);
    TouchItem(f, 2);
    EXPECT_EQ(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.SelectFrame->SelectButtons[static_cast<size_t>(current)]->Value(), 1);
    EXPECT_TRUE(f.SelectFrame->Visible());

    // Command 2 with the rack and kind 5 (ZX FennRack).
    const struct {
        bool Yes;
        tMessages Sent;
        uint8_t Kind;
    } cases[] = {
        {false, {}, 2},
        {true, {"16 00 00 00 00 00 01 02 00 00 d0 07 02 00 00 00 05 00 00 00 f7 00"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Yes);
        if (!f.SelectFrame->Visible()) Touch(f, *f.DeviceTypeButton);
        TouchItem(f, 5);
        ASSERT_NE(f.ConfirmForm, nullptr);
        EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(DeviceKindConfirmText) + "\r\n");
        EXPECT_TRUE(TakeB().empty());
        Answer(f, c.Yes);
        const tMessages sent = TakeB();
        if (c.Sent.empty()) EXPECT_TRUE(sent.empty());
        else {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), c.Sent.front());
        }
        EXPECT_EQ(Rack(kRack).Kind, c.Kind);
        // Either answer closes the list.
        EXPECT_FALSE(f.SelectFrame->Visible());
        EXPECT_EQ(f.DeviceTypeButton->Value(), 0);
    }
}

TEST_F(AudioIOPanelWrites, OneListAtATimeAndNoneUnderTheLock) {
    Rack(kRack).Card(1).CardType = 22;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    Touch(f, *f.InputSocketForms[0][0]);
    Touch(f, *f.CardTypeButton);
    ASSERT_EQ(f.ActiveDropDownButton, f.CardTypeButton);
    // Another list closes the first.
    Touch(f, *f.ConnectionButton);
    EXPECT_EQ(f.ActiveDropDownButton, f.ConnectionButton);
    EXPECT_EQ(f.CardTypeButton->Value(), 0);
    EXPECT_EQ(f.ConnectionButton->Value(), 1);
    EXPECT_TRUE(f.SelectFrame->Visible());
    EXPECT_EQ(f.SelectFrame->SelectList[static_cast<size_t>(f.SelectFrame->SelectIndex)].Text, f.ConnectionLabel->Caption());
    // Another socket closes it too.
    Touch(f, *f.InputSocketForms[0][1]);
    EXPECT_EQ(f.ActiveDropDownButton, nullptr);
    EXPECT_FALSE(f.SelectFrame->Visible());
    EXPECT_EQ(f.ConnectionButton->Value(), 0);

    // Under the lock of the panel's section no list opens.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 9;
    for (tPXButton32* b : {f.CardTypeButton, f.DeviceTypeButton, f.ConnectionButton, f.CopyToButton, f.AddPortButton}) {
        SCOPED_TRACE(b->Name());
        Touch(f, *b);
        EXPECT_FALSE(f.SelectFrame->Visible());
        EXPECT_EQ(b->Value(), 0);
        EXPECT_EQ(f.ActiveDropDownButton, nullptr);
    }
    EXPECT_TRUE(TakeB().empty());
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
}

TEST_F(AudioIOPanelWrites, AStageRackMovedToAnOptocoreDeviceIsWarnedAndMoved) {
    IOServices().OptocoreLoop = true;
    Globals().OptocoreVersion = 221;
    AddRack(2, 56, 3);
    TAudioIOForm& f = Open();
    Touch(f, *f.ConnectionButton);
    ASSERT_TRUE(f.SelectFrame->Visible());
    // The current connection is marked.
    ASSERT_GE(f.SelectFrame->SelectIndex, 0);
    EXPECT_EQ(f.SelectFrame->SelectList[static_cast<size_t>(f.SelectFrame->SelectIndex)].ID, 3);
    paneltest::TakePopups();
    // Device 11 on loop 1 (code 138): command 3 with the rack and 138.
    TouchItem(f, 138);
    const tMessages sent = TakeB();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "16 00 00 00 00 00 01 03 00 00 d0 07 02 00 00 00 8a 00 00 00 7d 01");
    EXPECT_EQ(Rack(kRack).PortCode, 138);
    // The first line is the warning's title.
    EXPECT_EQ(paneltest::TakePopups(true),
              std::vector<std::string>{"MADI Ports|It is recommended that ports 1 to 8 remain connected to MADI,\r\n"
                                       "particularly if switching between 48k and 96k sample rates."});
    EXPECT_FALSE(f.SelectFrame->Visible());
}

TEST_F(AudioIOPanelWrites, CopyAddAndRemovePortAreSent) {
    tRackRec& other = Rack(3);
    other.Kind = 2;
    other.PortCode = 4;
    other.StreamCode = 56;
    AddSocketPort(*Console(), 3);
    AddRack(2, 56);
    TAudioIOForm& f = Open();

    // Copy to rack 3: command 11 with racks 2 and 3. The port itself is not offered.
    Touch(f, *f.CopyToButton);
    ASSERT_TRUE(f.SelectFrame->Visible());
    const auto targets = ListIDs(f);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), kRack), 0);
    TouchItem(f, 3);
    EXPECT_EQ(TakeB(), tMessages{"16 00 00 00 00 00 01 0b 00 00 d0 07 02 00 00 00 03 00 00 00 fe 00"});
    EXPECT_EQ(Rack(kRack).Reserved[1], 3);
    EXPECT_EQ(f.CopyToLabel->Caption(), Console()->GetRackNumberName(3));

    // A new ZX Rack: command 9 with the kind and 0 (the command picks the connection); the
    // list opens right of its button.
    ASSERT_TRUE(f.AddPortButton->Enabled());
    Touch(f, *f.AddPortButton);
    ASSERT_TRUE(f.SelectFrame->Visible());
    EXPECT_EQ(f.SelectFrame->Left(), f.AddPortButton->Left() + f.AddPortButton->Width() + 2);
    EXPECT_EQ(f.SelectFrame->SelectIndex, -1);
    TouchItem(f, 2);
    const tMessages added = TakeB();
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.front(), "16 00 00 00 00 00 01 09 00 00 d0 07 02 00 00 00 00 00 00 00 f9 00");

    // A stage rack on racks 1-8 stays; rack 9 goes: command 10 with the rack.
    EXPECT_FALSE(f.RemovePortButton->Enabled());
    tRackRec& ninth = Rack(9);
    ninth.Kind = 2;
    ninth.PortCode = 6;
    ninth.StreamCode = 56;
    AddSocketPort(*Console(), 9);
    f.ChangePort(9);
    ASSERT_EQ(f.nRack, 9);
    ASSERT_TRUE(f.RemovePortButton->Enabled());
    TakeB();
    Touch(f, *f.RemovePortButton);
    const tMessages removed = TakeB();
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.front(), "16 00 00 00 00 00 01 0a 00 00 d0 07 09 00 00 00 00 00 00 00 01 01");
    EXPECT_EQ(Rack(9).Kind, 0);
    EXPECT_EQ(f.RemovePortButton->Value(), 0);
}

// The remap buttons follow the loops: both usable while the loops carry every rack and no
// engine is locked, "Single Console" only while no other console's computer is on them;
// "Remap Inputs" only needs the capacity. The Optocore link's call reaches the open panel.
TEST_F(AudioIOPanelWrites, TheRemapButtonsFollowTheLoopsLocksAndOtherConsoles) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    tIOOptocoreCalls& opto = IOOptocoreCalls();
    struct tState {
        const char* Name;
        uint8_t OtherComputer;   // index made present on loop 1, 0 for none
        uint16_t Locks;
        bool Single, RemapAll;
    } cases[] = {
        {"only this console", 0, 0, true, true},
        {"its partner is no other console", 5, 0, true, true},
        {"another console on the loop", 6, 0, false, true},
        {"an engine locked", 0, 1u << 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (auto& d : IOServices().OptocoreDevices[0]) d.Flags &= static_cast<uint8_t>(~1u);
        if (c.OtherComputer) IOServices().OptocoreDevices[0][c.OtherComputer].Flags |= 1;
        opto.SetOptocoreLockWord(0, c.Locks);
        OptocoreCalls().CheckRemapOptocoreEnabled();
        EXPECT_EQ(f.SingleConsoleButton->Enabled(), c.Single);
        EXPECT_EQ(f.RemapAllOptocoreButton->Enabled(), c.RemapAll);
        EXPECT_TRUE(f.RemapInputsButton->Enabled());
    }
    opto.SetOptocoreLockWord(0, 0);

    {
        // "Remap Inputs" remaps the inputs at once, unasked.
        struct tRemaps : tIOOptocoreCalls {
            tUpwardOverride<tIOOptocoreCalls> Registered{this};
            std::vector<bool> Inputs;
            bool CheckOptocoreLimits(std::string&) override { return true; }
            bool RemapOptocore(bool InputsOnly) override { return Inputs.push_back(InputsOnly), true; }
        } remaps;
        ASSERT_TRUE(f.RemapInputsButton->Visible());
        ASSERT_TRUE(f.RemapInputsButton->Enabled());
        Touch(f, *f.RemapInputsButton);
        EXPECT_EQ(f.ConfirmForm, nullptr);
        EXPECT_EQ(remaps.Inputs, std::vector<bool>{true});
    }

    // Beyond the loops' capacity nothing may be remapped.
    struct tLimits : tIOOptocoreCalls {
        tUpwardOverride<tIOOptocoreCalls> Registered{this};
        bool CheckOptocoreLimits(std::string& Message) override {
            Message = "loop 1: 12 channels too many";
            return false;
        }
    } limits;
    EXPECT_FALSE(f.CheckRemapOptocoreEnabled());
    EXPECT_FALSE(f.SingleConsoleButton->Enabled());
    EXPECT_FALSE(f.RemapAllOptocoreButton->Enabled());
    EXPECT_FALSE(f.RemapInputsButton->Enabled());
}

TEST_F(AudioIOPanelWrites, LockOptocoreLocksThisEngineAndListenToCopiesFollowsTheConsole) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.LockOptocoreButton->Visible());
    ASSERT_TRUE(f.LockOptocoreButton->Enabled());
    EXPECT_EQ(f.LockOptocoreButton->Value(), 0);
    Touch(f, *f.LockOptocoreButton);
    EXPECT_EQ(IOOptocoreCalls().OptocoreLockWord(0), 1u << 4);
    EXPECT_EQ(f.LockOptocoreButton->Value(), 1);
    // A locked engine allows no remap.
    EXPECT_FALSE(f.RemapAllOptocoreButton->Enabled());
    Touch(f, *f.LockOptocoreButton);
    EXPECT_EQ(IOOptocoreCalls().OptocoreLockWord(0), 0);
    EXPECT_EQ(f.LockOptocoreButton->Value(), 0);
    TakeB();

    // Command 12 with 1, then 0.
    const struct {
        const char* Sent;
        bool On;
    } cases[] = {
        {"16 00 00 00 00 00 01 0c 00 00 d0 07 00 00 00 00 01 00 00 00 fb 00", true},
        {"16 00 00 00 00 00 01 0c 00 00 d0 07 00 00 00 00 00 00 00 00 fa 00", false},
    };
    ASSERT_TRUE(f.ListenToCopiedButton->Enabled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.On);
        Touch(f, *f.ListenToCopiedButton);
        EXPECT_EQ(TakeB(), tMessages{c.Sent});
        EXPECT_EQ(IOServices().CopyAudioListen, c.On);
        EXPECT_EQ(f.ListenToCopiedButton->Value(), c.On ? 1 : 0);
    }
    // Under the lock the button shows the console's setting again.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 9;
    Touch(f, *f.ListenToCopiedButton);
    EXPECT_FALSE(IOServices().CopyAudioListen);
    EXPECT_EQ(f.ListenToCopiedButton->Value(), 0);
    EXPECT_TRUE(TakeB().empty());
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
}

TEST_F(AudioIOPanelWrites, TheGlobalSharedRowSetsEveryCommonStateAndShowsIt) {
    SetAudioMaster(true);
    AddRack(2, 56);
    tRackRec& other = Rack(3);
    other.Kind = 2;
    other.PortCode = 4;
    other.StreamCode = 56;
    AddSocketPort(*Console(), 3);
    for (int32_t r : {kRack, 3}) {
        Rack(r).Card(1).Flags |= 1;   // shared
        Rack(r).ConnectMode = rcsReceiveOnly;
    }
    Rack(3).ConnectMode = rcsFullControl;
    TAudioIOForm& f = Open();
    // The shared ports differ: no common state.
    for (tPXButton32* b : f.GlobalStateButtons) EXPECT_EQ(b->Value(), 0) << b->Name();
    ASSERT_TRUE(f.GlobalStateButtons[2]->Enabled());
    // Full control with none isolated: at once, command 8 for rack 2 (3 is already there).
    Touch(f, *f.GlobalStateButtons[2]);
    EXPECT_EQ(f.ConfirmForm, nullptr);
    EXPECT_EQ(TakeB(), tMessages{kFullControl});
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsFullControl);
    EXPECT_EQ(f.GlobalStateButtons[2]->Value(), 1);
    // Isolate: at once for both.
    Touch(f, *f.GlobalStateButtons[0]);
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsIsolate);
    EXPECT_EQ(Rack(3).ConnectMode, rcsIsolate);
    EXPECT_EQ(f.GlobalStateButtons[0]->Value(), 1);
    TakeB();
    // Receive only out of isolate asks first.
    Touch(f, *f.GlobalStateButtons[1]);
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(GlobalReceiveOnlyConfirmText) + "\r\n");
    EXPECT_TRUE(TakeB().empty());
    Answer(f, true);
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsReceiveOnly);
    EXPECT_EQ(Rack(3).ConnectMode, rcsReceiveOnly);
    EXPECT_EQ(f.GlobalStateButtons[1]->Value(), 1);
    EXPECT_EQ(f.GlobalStateButtons[0]->Value(), 0);
}

TEST_F(AudioIOPanelWrites, TheTitleNamesTheSocketListenedTo) {
    Rack(kRack).Card(1).CardType = 22;
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    tSoloModule* solo = SoloModuleAt(0);
    if (!solo || !solo->ListenSocketControl) GTEST_SKIP() << "the test console has no solo module";
    EXPECT_EQ(f.TitleLabel1->Caption(), "Audio I/O");
    tChannel* socket = f.InputSocketForms[0][0]->Channel;
    ASSERT_NE(socket, nullptr);
    socket->DataRec.Title = "Kick drum inside microphone";
    Touch(f, *f.InputSocketForms[0][0]);
    CommandList().Execute(AudioIOCommandSection, aioSelectListenSocket, socket->DataRec.ID, 1, true);
    Settle();
    // Cut to 56 characters.
    EXPECT_EQ(f.TitleLabel1->Caption(), std::string("Audio I/O - Listening to Kick drum inside microphone").substr(0, 56));
    CommandList().Execute(AudioIOCommandSection, aioSelectListenSocket, 0, 0, true);
    Settle();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Audio I/O");
}

TEST_F(AudioIOPanelWrites, TheLockIndicatorsShowEachLoopsLockedEnginesAndItsSpeed) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    IOOptocoreCalls().SetOptocoreLockWord(0, (1u << 0) | (1u << 4) | (1u << 12));
    IOServices().OptocoreSystemSetup[0][0] = 1;
    f.GetValues();
    EXPECT_TRUE(f.LoopLockLabel->Visible());
    // Engines 1 and 5 of loop 1 (engine 13 has no indicator); loop 2 is not worked on.
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const tPXButton32& b = *f.LoopLockIndicators[0][i];
        EXPECT_TRUE(b.Visible());
        EXPECT_FALSE(b.Enabled());
        EXPECT_EQ(b.Value(), i == 0 || i == 4 ? 1 : 0);
        EXPECT_FALSE(f.LoopLockIndicators[1][i]->Visible());
    }
    EXPECT_EQ(f.LoopSpeedLabels[0]->Caption(), "Loop1: 2Gb");
    EXPECT_EQ(f.LoopSpeedLabels[1]->Caption(), "Loop2: 1Gb");
    // This engine (4) is locked.
    EXPECT_EQ(f.LockOptocoreButton->Value(), 1);
    IOOptocoreCalls().SetOptocoreLockWord(0, 0);
    IOServices().OptocoreUsesLoop2 = true;
    f.GetValues();
    EXPECT_TRUE(f.LoopLockIndicators[1][0]->Visible());
    EXPECT_EQ(f.LoopLockIndicators[0][4]->Value(), 0);
    EXPECT_EQ(f.LockOptocoreButton->Value(), 0);
}

// A "Single Console" question withdrawn by "Conform All Ports" takes its remap along: the
// conform then issues no remap (command 24).
TEST_F(AudioIOPanelWrites, AWithdrawnSingleConsoleQuestionLeavesNoRemapToTheConform) {
    audiopaneltest::JoinOptocoreLoop();
    AddRack(2, 56);
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.SingleConsoleButton->Enabled());
    Touch(f, *f.SingleConsoleButton);
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(SingleConsoleConfirmText) + "\r\n");
    EXPECT_TRUE(ConformState().ConformRemapAllActive);
    f.GetValues();
    EXPECT_EQ(f.SingleConsoleButton->Value(), 1);

    Touch(f, *f.ConformAllPortsButton);
    ASSERT_NE(f.ConfirmForm, nullptr);
    EXPECT_EQ(f.ConfirmForm->MessageMemo->Text(), std::string(ConformAllConfirmText) + "\r\n");
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
    Answer(f, true);
    ASSERT_TRUE(ConformState().ConformAllRunning);
    tMessages sent = TakeB();
    for (int32_t stage = 0; stage <= ConformLastStage && ConformState().ConformAllRunning; ++stage) {
        Net->On(Net->A, [] { ConformState().ConformTimer->Fire(); });
        for (const std::string& m : TakeB()) sent.push_back(m);
    }
    EXPECT_FALSE(ConformState().ConformAllRunning);
    // Command 24 ("Remap Optocore") would start 16 00 00 00 00 00 01 18 00 00 d0 07.
    for (const std::string& m : sent) EXPECT_NE(m.rfind("16 00 00 00 00 00 01 18 00 00 d0 07", 0), 0u) << m;
    EXPECT_EQ(f.SingleConsoleButton->Value(), 0);
}

// A locked engine on either loop keeps the Optocore rack's card split and its outputs as they
// are: the program asks the loops' lock words.
TEST_F(AudioIOPanelWrites, ALockedLoopLeavesTheSplitAndOutputsAlone) {
    audiopaneltest::AddOptocoreRack(kRack, 255);
    TAudioIOForm& f = Open();
    TapControl(f, *f.SetupOptocoreButton);
    Touch(f, *f.InputSocketForms[0][0]);
    ASSERT_TRUE(f.SlotSplitButton->Visible());
    const struct {
        uint8_t Loop;
        uint16_t Word;
        bool Usable;
    } cases[] = {{0, 0, true}, {1, 1u << 7, false}, {0, 1u << 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Word);
        IOOptocoreCalls().SetOptocoreLockWord(0, 0);
        IOOptocoreCalls().SetOptocoreLockWord(1, 0);
        IOOptocoreCalls().SetOptocoreLockWord(c.Loop, c.Word);
        f.GetCardValues();
        f.GetValues();
        EXPECT_EQ(f.SlotSplitButton->Enabled(), c.Usable);
        EXPECT_EQ(f.RackSlots[8].EnableButton->Enabled(), c.Usable);
    }
    IOOptocoreCalls().SetOptocoreLockWord(0, 0);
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

// The SRC switch of a MADI device on a KPX card goes out as command 32 with the rack and the
// state touched; the command's refresh then shows the card's own state again. Under the lock
// nothing is sent.
TEST_F(AudioIOPanelWrites, TheSRCSwitchSendsItsStateAndShowsTheCards) {
    AddRack(33, 64, 32);
    tRackRec& R = Rack(kRack);
    R.PortClassByte = 5;
    R.PortIndexByte = 0;
    KPXCards()[0] = std::make_unique<tKPXCard>();
    tKPXCard& card = *KPXCards()[0];
    card.CardType = 20;   // MADI
    card.Status = 200;    // answering
    TAudioIOForm& f = Open();
    ASSERT_TRUE(f.KPXSRCPanel->Visible());
    ASSERT_TRUE(f.KPXSRCButton->Visible());
    // The switch sits in the SRC panel.
    auto touchSwitch = [&] {
        const TPoint c = Centre(*f.KPXSRCButton);
        Net->On(Net->A, [&] { Tap(f, f.KPXSRCPanel->Left() + c.X, f.KPXSRCPanel->Top() + c.Y); });
    };
    const struct {
        bool CardOn;
        const char* Sent;
    } cases[] = {
        {false, "16 00 00 00 00 00 01 20 00 00 d0 07 02 00 00 00 01 00 00 00 11 01"},
        {true, "16 00 00 00 00 00 01 20 00 00 d0 07 02 00 00 00 00 00 00 00 10 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CardOn);
        card.SRCOn = c.CardOn;
        f.GetValues();
        ASSERT_EQ(f.KPXSRCButton->Value(), c.CardOn ? 1 : 0);
        touchSwitch();
        EXPECT_EQ(TakeB(), tMessages{c.Sent});
        EXPECT_EQ(f.KPXSRCButton->Value(), c.CardOn ? 1 : 0);
        EXPECT_EQ(f.SRCActiveLabel->Value(), c.CardOn ? 1 : 0);
    }
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    LiveSecurityState().Sections = 1u << 9;
    touchSwitch();
    EXPECT_TRUE(TakeB().empty());
    EXPECT_EQ(f.KPXSRCButton->Value(), 1);
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
    KPXCards()[0].reset();
}

} // namespace

} // namespace zx::test_AudioIOPanelWritesTest
