// The Dante cards in the KPX slots: the socket records of a card, the card message that sends
// one, the socket controls bridged through them, and the values a card reports handed to the
// socket controllers, all against bytes written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SessionState.h"
#include "links/EngineDispatch.h"
#include "links/IODeviceManagers.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"
#include "platform/UnitState.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KPXDanteTest {

using namespace zx;

namespace {

class tRecordingMessenger : public tKPXCardMessenger {
public:
    void MessengerSend(std::span<const uint8_t> Bytes) override {
        Sent.push_back(ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
    }
    std::vector<std::string> Sent;
};

// The console's input sockets of a rack on the card's port: what the card reports lands in
// their controllers (gain 134, switches 137 and 131), counted as rack reports.
class tReportedSockets {
public:
    static constexpr uint8_t Parameters[] = {134, 137, 131};

    tReportedSockets() {
        // Wired: the console's socket modules come with their controllers.
        WireProgram();
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {2}}));
        for (int32_t r = 1; r < RackCount; ++r) Rack(r) = tRackRec{};
        tRackRec& r = Rack(1);
        r.Kind = 1;
        r.PortCode = KPXFirstPortID;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        r.State = rsPresent;
        r.InputCards[0].CardType = 22;
        AddSocketPort(*Console(), 1);
        // Values no report of these tests carries.
        for (uint8_t p : Parameters) Socket9(p)->SetFromSurfaceNow(false, p == 134 ? 3.0f : p == 137 ? 0.0f : 1.0f);
        FReportsBefore = EngineDispatchState().OnLineRackReportCount;
    }
    ~tReportedSockets() { Session().Console.reset(); }
    static tController* Socket9(uint8_t Parameter) {
        tControlID id;
        id.ChannelType = static_cast<uint8_t>(InputPortOfRack(1));
        id.Channel = 9;
        id.Module = 17;   // the input socket module
        id.Parameter = Parameter;
        return Console()->FindControllerID(id);
    }
    // Each parameter with its controller's value, after the number of reports taken.
    std::vector<std::string> Seen() const {
        std::vector<std::string> seen{std::to_string(EngineDispatchState().OnLineRackReportCount - FReportsBefore) +
                                      " reports"};
        for (uint8_t p : Parameters) seen.push_back(FormatText("%d = %g", p, static_cast<double>(Socket9(p)->OutputValue)));
        return seen;
    }

private:
    uint32_t FReportsBefore = 0;
};

// A Dante card in KPX slot 0 with its devices in both lists.
class KPXDanteTest : public ::testing::Test {
protected:
    // Every unit starts fresh before each test; the cards go with the messenger they name.
    void TearDown() override { Clean(); }
    // Between the cases of one test: no cards, no devices.
    static void Clean() {
        for (auto& card : KPXCards()) card.reset();
        SessionIODeviceList().Clear();
        DiscoveredIODeviceList().Clear();
    }

    tKPXCard& PutCard(uint8_t CardType = 31, uint8_t SessionKind = 79, uint8_t DiscoveredKind = 79) {
        auto card = std::make_unique<tKPXCard>();
        card->CardType = CardType;
        card->Messenger = &Messenger;
        tKPXCard& c = *card;
        KPXCards()[0] = std::move(card);
        if (SessionKind) CreateIODevice(SessionIODeviceList(), SessionKind, 0, 5);
        if (DiscoveredKind) CreateIODevice(DiscoveredIODeviceList(), DiscoveredKind, 0, 5);
        return c;
    }

    tRecordingMessenger Messenger;
};

// Length 0x13, code 65, data 0, "DNTE", body length 8, 0, 1, then the body: version 2, command
// 32, socket 5, type, gain -6.0 as 0x7a00, flags (switch 1 + 2 x switch 2), 0; and the sum.
TEST_F(KPXDanteTest, ADanteSlotGoesAsOneCardMessage) {
    tKPXCard& card = PutCard();
    const struct {
        uint32_t Type;
        uint8_t Switch1, Switch2;
        const char* Message;
    } cases[] = {
        {51, 1, 0, "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 01 00 59"},
        {22, 0, 1, "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 02 00 7a 02 00 2d"},
        {85, 1, 1, "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 50 00 7a 03 00 7c"},
        // Other types keep their low 7 bits.
        {0x95, 0, 0, "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 15 00 7a 00 00 3e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        KPXSlotRec* slot = RackSlotRecord(card, 5);
        ASSERT_NE(slot, nullptr);
        slot->SocketType = c.Type;
        slot->Gain = -6.0f;
        slot->Switch1 = c.Switch1;
        slot->Switch2 = c.Switch2;
        slot->Changed = 1;
        Messenger.Sent.clear();
        RackSendDanteSlot(card, 5);
        EXPECT_EQ(Messenger.Sent, std::vector<std::string>{c.Message});
        EXPECT_EQ(slot->Changed, 0);
    }
}

TEST_F(KPXDanteTest, SocketsBeyondTheTableHaveNoRecord) {
    tKPXCard& card = PutCard();
    EXPECT_EQ(RackSlotRecord(card, 64), nullptr);
    EXPECT_EQ(RackSlotRecord(card, -1), nullptr);
    EXPECT_EQ(card.SlotTable, nullptr);
    RackSendDanteSlot(card, 64);
    EXPECT_TRUE(Messenger.Sent.empty());
    // A new table holds sockets of type 51 with nothing set.
    const KPXSlotRec* slot = RackSlotRecord(card, 63);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->SocketType, 51u);
    EXPECT_EQ(slot->Gain, 0.0f);
    EXPECT_EQ(slot->Changed, 0);
}

// A socket control of a 64-channel Dante card (no queue) goes into the socket's record and
// the record to the card at once.
TEST_F(KPXDanteTest, SocketControlsAreBridgedThroughTheSlotTable) {
    tKPXCard& card = PutCard();
    SendIODeviceControl(5, 0, -6.0f, 5, 134);
    SendIODeviceControl(5, 0, 1.0f, 5, 137);
    // Below 1 the switch stays off; 131 is the second switch.
    SendIODeviceControl(5, 0, 0.7f, 5, 131);
    SendIODeviceControl(5, 0, 1.0f, 5, 131);
    EXPECT_EQ(Messenger.Sent, (std::vector<std::string>{
                                  "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 00 00 58",
                                  "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 01 00 59",
                                  "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 01 00 59",
                                  "13 41 00 44 4e 54 45 00 08 00 01 02 20 05 2f 00 7a 03 00 5b",
                              }));
    // Any other parameter changes nothing and sends nothing.
    Messenger.Sent.clear();
    SendIODeviceControl(5, 0, 3.0f, 5, 132);
    EXPECT_TRUE(Messenger.Sent.empty());
    EXPECT_EQ(card.SlotTable->Slots[5].Gain, -6.0f);
}

TEST_F(KPXDanteTest, SocketControlsGoNowhereWithoutBothDevicesAndADanteCard) {
    const struct {
        const char* Name;
        uint8_t CardType, SessionKind, DiscoveredKind, PortNumber;
    } cases[] = {
        {"no session device", 31, 0, 79, 0},
        {"no discovered device", 31, 79, 0, 0},
        {"discovered device of another kind", 31, 79, 47, 0},
        {"slot 1, which holds nothing", 31, 79, 79, 1},
        {"not a Dante card", 27, 79, 79, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clean();
        Messenger.Sent.clear();
        PutCard(c.CardType, c.SessionKind, c.DiscoveredKind);
        SendIODeviceControl(5, c.PortNumber, -6.0f, 5, 134);
        EXPECT_TRUE(Messenger.Sent.empty());
    }
}

// A Dante card of kind 51 has a control queue: the record waits there, pending.
TEST_F(KPXDanteTest, AQueuedDeviceTakesTheSlotRecordPending) {
    PutCard(31, 51, 51);
    SendIODeviceControl(5, 0, 2.6f, 7, 134);
    EXPECT_TRUE(Messenger.Sent.empty());
    tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(5, 0);
    ASSERT_NE(d->OutputQueue, nullptr);
    ASSERT_EQ(d->OutputQueue->Count(), 1);
    const auto b = d->OutputQueue->Items(0).ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin(), b.end())), "80 8c 07 00 03 00 00 00");

    // The service tick sends the socket's record to the card and takes the entry.
    ServiceIODeviceQueues();
    ASSERT_EQ(Messenger.Sent.size(), 1u);
    EXPECT_EQ(Messenger.Sent[0].substr(0, 44), "13 41 00 44 4e 54 45 00 08 00 01 02 20 07 2f");
    EXPECT_EQ(d->OutputQueue->Items(0).MessageType, 0);
    ServiceIODeviceQueues();
    EXPECT_EQ(Messenger.Sent.size(), 1u);
}

// Other ports keep the device control message of their own, which the engine takes as a chat
// message to the port.
using KPXDanteEngineTest = testsupport::tEngineFixture;
TEST_F(KPXDanteEngineTest, OtherPortsSendTheControlMessage) {
    tIODevice* d = CreateIODevice(DiscoveredIODeviceList(), 26, 1, 2);
    d->OnLine = true;
    SendIODeviceControl(2, 1, 3.0f, 4, 130);
    EXPECT_EQ(EngineChats(1), std::vector<std::string>{"2 14: 00 82 04 00 03 00 00 00"});
    EXPECT_TRUE(NothingMore());
}

// The card reports gain -6.0 (0xc0c00000), switch 1 on and switch 2 off.
TEST_F(KPXDanteTest, SocketTypesAgainstTheSessionDecideWhatTheControllersTake) {
    const std::vector<std::string> all = {"3 reports", "134 = -6", "137 = 1", "131 = 0"};
    const std::vector<std::string> none = {"0 reports", "134 = 3", "137 = 0", "131 = 1"};
    struct tCase {
        const char* Name;
        bool FromDevice, NewType;
        uint8_t SessionType;     // of session socket 9
        uint32_t SlotType;       // before
        uint32_t SlotTypeAfter;
        float GainAfter;
        uint8_t ChangedAfter;
        std::vector<std::string> Reports;
    };
    const tCase cases[] = {
        {"card reports a new type the session agrees on", true, true, 12, 51, 12, 2.0f, 1, none},
        {"card reports a new type the session does not know", true, true, 51, 51, 12, -6.0f, 0, none},
        {"card reports values, session agrees", true, false, 12, 51, 51, -6.0f, 0, all},
        {"card reports values, session differs", true, false, 51, 51, 51, 2.0f, 0, none},
        {"console sets a new type the session agrees on", false, true, 12, 51, 12, -6.0f, 0, all},
        {"console sets a new type the session differs on", false, true, 51, 51, 12, -6.0f, 0, none},
        {"console pushes values of the same type", false, false, 12, 12, 12, -6.0f, 0, all},
        {"console pushes values of another slot type", false, false, 12, 51, 51, 2.0f, 0, none},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Clean();
        tReportedSockets reports;
        tKPXCard& card = PutCard(31, 79, 0);
        SessionIODeviceList().IODeviceOnPort(5, 0)->SetInputSocketType(9, c.SessionType);
        KPXSlotRec* slot = RackSlotRecord(card, 9);
        slot->SocketType = c.SlotType;
        slot->Gain = 2.0f;
        slot->Changed = 0;
        KPXSlotRec record;
        record.SocketType = 12;
        record.Gain = -6.0f;
        record.Switch1 = 1;
        record.Changed = 1;
        SetIODeviceSocketType(0, 9, record, c.NewType, c.FromDevice);
        EXPECT_EQ(slot->SocketType, c.SlotTypeAfter);
        EXPECT_EQ(slot->Gain, c.GainAfter);
        EXPECT_EQ(slot->Changed, c.ChangedAfter);
        EXPECT_EQ(reports.Seen(), c.Reports);
        // The discovered device of the slot is a kind-51 device that follows new types.
        const tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(5, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->DeviceType(), 51);
        EXPECT_EQ(d->GetInputSocketType(9), c.NewType ? 12 : 51);
    }
}

TEST_F(KPXDanteTest, NothingIsReportedWithoutACardOrASessionDevice) {
    tReportedSockets reports;
    KPXSlotRec record;
    SetIODeviceSocketType(0, 9, record, false, false);
    SetIODeviceSocketType(2, 9, record, true, true);
    ReportKPXSlotControls(record, 0, 9);
    EXPECT_EQ(reports.Seen(), (std::vector<std::string>{"0 reports", "134 = 3", "137 = 0", "131 = 1"}));
    EXPECT_EQ(DiscoveredIODeviceList().Count(), 0);
}

} // namespace

}  // namespace zx::test_KPXDanteTest
