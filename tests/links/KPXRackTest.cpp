// The KPX card slots: requests and settings on the wire, the card's status and what it does
// to its rack, the name exchange with box racks, and the card settings wired as the program.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "links/EngineMessages.h"
#include "links/KPX.h"
#include "links/KPXCards.h"
#include "links/TivaMessenger.h"
#include "platform/Sockets.h"
#include "platform/UnitState.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KPXRackTest {

namespace {

using testsupport::WaitUntil;

struct tRecordingMessenger : tKPXCardMessenger {
    std::vector<std::string> Sent;
    int32_t Cleared = 0;
    void MessengerSend(std::span<const uint8_t> b) override { Sent.push_back(ToHex(std::vector<uint8_t>(b.begin(), b.end()))); }
    void ClearQueues() override { ++Cleared; }
};

tKPXCard& NewCard(int32_t Slot, tKPXCardMessenger* Messenger) {
    KPXCards()[size_t(Slot)] = std::make_unique<tKPXCard>();
    tKPXCard& c = *KPXCards()[size_t(Slot)];
    c.PortIndex = static_cast<uint8_t>(Slot);
    c.Messenger = Messenger;
    return c;
}

TEST(KPXCardRequests, LeaveOnTheCardsConnectionByteForByte) {
    tCardMessenger m;
    ASSERT_TRUE(m.Open("127.0.0.1", "127.0.0.1", 0));
    tTcpSocket peer;
    ASSERT_TRUE(peer.Connect("127.0.0.1", m.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return m.Connected(); }));
    Rack(4).Kind = 50;
    Rack(4).PortCode = 32;
    tKPXCard& card = NewCard(0, &m);
    KPXState().DanteNetworkEnabled = 1;

    RackAttach(card);
    EXPECT_EQ(card.RackIndex, 4);
    RackSendInitMessages(card);
    RackSetQ(card, 2);
    EXPECT_EQ(card.AVBRateSetting, 2);
    RackSendWordPair(card, 0x1234, 0xABCD);
    RackSendDanteConfig(card);

    const std::string expected =
        "03 06 00 09 "                                      // reset to defaults
        "04 60 00 00 64 03 61 00 64 03 62 00 65 03 63 00 66 03 65 00 68 "   // KLANG requests
        "03 51 02 56 03 26 00 29 "                          // AVB rate, then the status request
        "08 65 02 01 12 34 ab cd 2e "                       // two words, high byte first
        "03 42 01 46 "                                      // the Dante network first
        "0f 41 00 44 4e 54 45 00 04 00 01 02 27 00 00 a9";  // "DNTE", length 4, 0, 1, the body
    std::vector<uint8_t> got;
    uint8_t buf[256];
    WaitUntil([&] {
        m.ServiceTransmit();
        if (peer.WaitReadable(5)) {
            int32_t n = peer.Receive(buf, sizeof buf, 0);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got.size() >= Hex(expected).size();
    });
    EXPECT_EQ(ToHex(got), expected);
    m.Close();
}

TEST(KPXCardStatus, ACardArrivingAndLeavingSetsItsRacksStateAndTellsOnce) {
    tRecordingMessenger link;
    tKPXCard& card = NewCard(0, &link);
    Rack(4).Kind = 50;
    Rack(4).PortCode = 32;
    card.RackIndex = 4;
    std::vector<int32_t> changed;
    card.OnStatusChanged = [&](int32_t r) { changed.push_back(r); };
    card.Readings.fill(7);

    RackUpdateStatus(card, 30, 200, 0x01020304, "Mic card with a long name", 5);
    EXPECT_EQ(card.CardType, 30);
    EXPECT_EQ(card.CardName, "Mic card w");
    EXPECT_EQ(card.StatusWord, 0x01020304u);
    EXPECT_EQ(card.Status2, 5);
    EXPECT_EQ(Rack(4).State & (rsLinked | rsPresent), rsLinked | rsPresent);
    EXPECT_EQ(link.Sent, std::vector<std::string>{"03 26 00 29"});   // a new type asks for its status
    EXPECT_EQ(card.Readings[0], 0);
    EXPECT_EQ(changed, std::vector<int32_t>{4});

    RackUpdateStatus(card, 30, 201, 0, "Mic", 0);   // same card: nothing asked, nothing told
    EXPECT_EQ(link.Sent.size(), 1u);
    EXPECT_EQ(changed.size(), 1u);

    card.SampleRates.fill(48000);
    RackUpdateStatus(card, 28, 0, 0, "", 0);   // type 28 counts as no card
    EXPECT_EQ(card.CardType, 0);
    EXPECT_EQ(Rack(4).State & rsPresent, 0);
    EXPECT_EQ(card.SampleRates[3], 0u);
    EXPECT_EQ(changed, (std::vector<int32_t>{4, 4}));
}

TEST(KPXCardStatus, RackStateBitsByKindAndThePairedRackFollows) {
    const struct {
        uint8_t Kind, CardType;
        uint32_t PortRate;
        uint8_t Bits;
    } cases[] = {
        {25, 20, 0, rsPresent},               // no rate yet: not linked; MADI card: on line
        {25, 20, 48000, rsLinked | rsPresent},
        {25, 21, 48000, rsLinked},            // not a MADI card
        {43, 23, 0, rsLinked | rsPresent},
        {2, 22, 0, rsLinked},
    };
    for (const auto& c : cases) {
        ResetAllUnits();
        tKPXCard& card = NewCard(1, nullptr);
        Rack(7).Kind = c.Kind;
        Rack(7).PortCode = 33;
        card.RackIndex = 7;
        KPXState().PortSampleRates[33] = c.PortRate;
        RackUpdateStatus(card, c.CardType, 0, 0, "", 0);
        EXPECT_EQ(Rack(7).State, c.Bits) << int(c.Kind) << "/" << int(c.CardType);
    }
    // Kind 51 shares its port with a partner rack, which gets the same state.
    ResetAllUnits();
    tKPXCard& card = NewCard(1, nullptr);
    Rack(7).Kind = 51;
    Rack(7).PortCode = 33;
    Rack(9).Kind = 79;
    Rack(9).PortCode = 33;
    card.RackIndex = 7;
    KPXState().PortSampleRates[33] = 96000;
    RackUpdateStatus(card, 31, 0, 0, "", 0);
    EXPECT_EQ(Rack(7).State, rsLinked | rsPresent);
    EXPECT_EQ(Rack(9).State, rsLinked | rsPresent);
    EXPECT_EQ(FindPairedRack(9), 7);
}

TEST(KPXCardStatus, DefaultsClearEverythingTheCardReported) {
    tRecordingMessenger link;
    tKPXCard& card = NewCard(1, &link);
    card.RackIndex = 6;
    card.CardType = 20;
    card.Readings.fill(3);
    card.Block = std::make_unique<std::array<uint8_t, KPXBlockSize>>();
    card.Block->fill(9);
    card.VersionText = "1.2";
    RackSetSlotGain(card, 5, -6.0f);
    card.SampleRates = {24000, 44100, 48000};
    card.RateIndex = 200;   // none reported: a MADI card below 30 kHz takes the second
    std::vector<int32_t> cleared;
    card.OnDataCleared = [&](int32_t r, int32_t, int32_t) { cleared.push_back(r); };
    RackPublishSampleRate(card);
    EXPECT_EQ(KPXState().PortSampleRates[33], 44100u);
    KPXState().HoldSampleRates = true;
    card.RateIndex = 2;
    RackPublishSampleRate(card);
    EXPECT_EQ(KPXState().PortSampleRates[33], 44100u);

    RackSendDefaults(card);
    EXPECT_EQ(card.CardType, 0);
    EXPECT_EQ(card.CardName, "          ");
    EXPECT_EQ(card.ReadingsValid, 1);
    EXPECT_EQ(card.Readings[39], 0);
    EXPECT_EQ((*card.Block)[125], 0);
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.front(), 6);
    EXPECT_EQ(RackSlotRecord(card, 5)->Gain, 0.0f);
    EXPECT_EQ(RackSlotRecord(card, 5)->SocketType, 0u);
    EXPECT_EQ(card.NeedsRefresh, 1);
    EXPECT_TRUE(card.VersionText.empty());
    EXPECT_EQ(link.Cleared, 1);
}

TEST(KPXCardStatus, AliveOnlyForAMADICardWithAHighStatusUnlessOffLine) {
    tKPXCard card;
    const struct {
        uint8_t Type, Status;
        bool Alive;
    } cases[] = {{20, 151, true}, {24, 200, true}, {20, 150, false}, {21, 255, false}, {0, 255, false}};
    for (const auto& c : cases) {
        card.CardType = c.Type;
        card.Status = c.Status;
        EXPECT_EQ(RackIsAlive(card), c.Alive) << int(c.Type) << "/" << int(c.Status);
    }
    Globals().OffLineMode = true;
    EXPECT_TRUE(RackIsAlive(card));
}

TEST(KPXCardStatus, TheSocketKindOfACardFollowsItsRackOrItsMADIConnection) {
    Rack(8).Kind = 79;
    const struct {
        uint8_t Type;
        int32_t RackIndex;
        std::array<uint8_t, 2> Mode;
        uint8_t StreamKind, StreamFlag, Kind;
    } cases[] = {
        {0, -1, {0, 0}, 0, 0, 0},
        {21, -1, {0, 0}, 0, 0, 41},
        {38, -1, {0, 0}, 0, 0, 15},
        {31, 8, {0, 0}, 0, 0, 79},    // the rack's kind, which the card accepts
        {22, 8, {0, 0}, 0, 0, 42},    // a rack the card does not accept
        {20, -1, {0, 2}, 0, 0, 26},   // the second mode when the first is 0
        {24, -1, {3, 1}, 28, 1, 25},
        {24, -1, {3, 0}, 28, 0, 33},
        {20, -1, {3, 0}, 57, 0, 25},
        {20, -1, {0, 0}, 0, 0, 33},   // no connection
    };
    for (const auto& c : cases) {
        tKPXCard card;
        card.CardType = c.Type;
        IOServices().KPXCardCode[0] = c.Type;
        card.RackIndex = c.RackIndex;
        card.ConnectionMode = c.Mode;
        card.StreamKind = c.StreamKind;
        card.StreamFlag = c.StreamFlag;
        EXPECT_EQ(RackCardSocketType(card), c.Kind) << int(c.Type) << " " << int(c.Mode[0]) << int(c.Mode[1]);
    }
}

// The engine link as a recorder: the data bytes of each engine message 2955.
struct tRecordingEngine : tEngineServices {
    std::vector<std::string> Sent;
    void SendMessage(const tEngineHeader&, uint32_t) override {}
    void SendMessage8(const tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    void SendData(const tEngineHeader&, std::span<const uint8_t> d) override {
        Sent.push_back(ToHex(std::vector<uint8_t>(d.begin(), d.end())));
    }
    void AddMeter(tController&) override {}
    void RemoveMeter(tController&) override {}
    void NetSendNullPoint(tRTControl&) override {}
    void NetSendRTControlValue(tRTControl&, uint8_t) override {}
};

TEST(KPXBoxNames, ANameRequestIsAnsweredWithTheOutputSocketNames) {
    tRecordingEngine engine;
    tEngineServices* old = tUpward<tEngineServices>::Register(&engine);
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {2}}));
    Rack(3).Kind = 9;   // box offset 1: indices 56..111
    Rack(3).PortCode = 40;
    Rack(3).State = rsPresent;
    Rack(3).OutputCards[0].CardType = 21;
    Globals().ConsoleDisplayName = "ZX7";
    tGroup* outs = Console()->FindGroup(OutputPortOfRack(3));
    ASSERT_NE(outs, nullptr);
    ASSERT_GT(outs->Count(), 0);
    tChannel& first = *outs->Items(0);
    ASSERT_EQ(first.DataRec.ID & 0xFF, 0);
    first.DataRec.Title = "out sKeIn 1";

    const uint8_t request[] = {2, 129, 131};
    ReceiveRackBoxMessage(3, request);
    ASSERT_GE(engine.Sent.size(), 2u);
    EXPECT_EQ(engine.Sent[0].substr(0, 8), "02 82 84");   // acknowledged at once
    // 128, index 56, "out ZX7 1"; the rest wait for the box's acknowledgements.
    EXPECT_EQ(engine.Sent[1].substr(0, 3 * 13 - 1), "0c 80 38 6f 75 74 20 5a 58 37 20 31 76");
    ASSERT_EQ(engine.Sent.size(), 2u);
    EXPECT_FALSE(RackBoxSendFiFo(3)->Empty());

    // The queue's own timer drives the resends: every second tick.
    tKPXBoxSendFiFo& q = *RackBoxSendFiFo(3);
    q.AckTimer->Fire();
    ASSERT_EQ(engine.Sent.size(), 2u);
    q.AckTimer->Fire();
    ASSERT_EQ(engine.Sent.size(), 3u);
    EXPECT_EQ(engine.Sent[2], engine.Sent[1]);
    EXPECT_EQ(q.Retries, 1);
    tUpward<tEngineServices>::Register(old);
}

struct tRecordingPanel : tAudioIOPanelCalls {
    int32_t Reads = 0;
    void GetCardValues() override { ++Reads; }
};

TEST(KPXBoxNames, ACardValueMakesTheAudioIOPanelReadAgain) {
    tRecordingPanel panel;
    tUpwardOverride<tAudioIOPanelCalls> over(&panel);
    SetRackCardValue(5, 17);
    EXPECT_EQ(Rack(5).Reserved[0], 17);
    EXPECT_EQ(panel.Reads, 1);
}

TEST(KPXCardSettingsWired, TheMicGainReachesTheCardAsACardMessage) {
    WireProgram();
    tRecordingMessenger link;
    NewCard(0, &link);
    Rack(5).Kind = 50;
    Rack(5).PortCode = 32;
    KPXSendInputGain(5, 3, 10.0f);   // 60, socket 3, 2 × 10 + 40
    KPXSendInputGain(5, 3, 60.0f);   // held at 160
    EXPECT_EQ(link.Sent, (std::vector<std::string>{"04 3c 03 3c 7f", "04 3c 03 a0 e3"}));
}

// Only a whole, checked KLANG reply with all its item's bytes is taken: anything else makes no
// KLANG record and tells nobody.
TEST(KPXCardReplies, AKlangReplyIsTakenOnlyWholeAndChecked) {
    tKPXCard& card = NewCard(0, nullptr);
    card.RackIndex = 7;
    std::vector<std::string> told;
    card.OnKlangItem = [&](int32_t Rack, uint8_t Item, int32_t Code) {
        told.push_back(std::to_string(Rack) + " " + std::to_string(Item) + " " + std::to_string(Code));
    };
    for (const char* refused : {
             "05 63 02 04 11 7e",   // checksum
             "06 63 02 04 11 7f",   // length byte past the end
             "04 63 02 04 6d",      // version without its build
             "02 63 65",            // no data
             "03 26 00 29",         // a status reply: not KLANG
             "05 65 23 96 00 23",   // one port only
             "1b 60 00 0a 00 00 05 ff ff ff 00 00 00 00 00 00 0a 00 00 63 ff ff ff 00 0a 00 00 fb",   // 25 bytes
         }) {
        SCOPED_TRACE(refused);
        RackReceiveMessage(card, Hex(refused));
        EXPECT_EQ(card.Klang, nullptr);
    }
    EXPECT_TRUE(told.empty());
    // The name stops at its zero byte; the write-log answer carries its code.
    RackReceiveMessage(card, Hex("06 62 41 42 00 43 2e"));
    RackReceiveMessage(card, Hex("03 64 03 6a"));
    ASSERT_NE(card.Klang, nullptr);
    EXPECT_EQ(card.Klang->DeviceName, "AB");
    EXPECT_EQ(told, (std::vector<std::string>{"7 98 0", "7 100 3"}));
}

} // namespace

}  // namespace zx::test_KPXRackTest
