// The I/O device manager: devices made with their kind's default sockets, the discovery and
// control messages as the engine receives them, the rack on-line bits and the control values
// sent to devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "links/IODeviceManagers.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "tests/LogCaptureSupport.h"
#include "tests/TestHex.h"
#include "tests/links/EngineLinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_IODeviceManagersTest {

using namespace zx;

namespace {

using tChats = std::vector<std::string>;

// What goes to devices leaves as engine chat messages, read by an engine on 127.0.0.1.
class IODeviceManagersTest : public testsupport::tEngineFixture {
protected:
    void SetUp() override {
        ResetAllUnits();
        tEngineFixture::SetUp();
    }
    void TearDown() override {
        tEngineFixture::TearDown();
        ResetAllUnits();
    }
    static void Receive(uint8_t Port, uint8_t Type, const std::string& HexText) {
        const std::vector<uint8_t> b = Hex(HexText);
        ReceivePortMessage(Port, Type, b);
    }
};

TEST_F(IODeviceManagersTest, DevicesGetTheDefaultSocketsOfTheirKind) {
    const struct {
        uint8_t Kind, PortType;
        int32_t Inputs, Outputs;
        uint8_t FirstInput, LastInput, FirstOutput, LastOutput;
    } cases[] = {
        {1, 2, 56, 56, 0, 0, 0, 0},       {4, 2, 48, 16, 22, 22, 1, 0},   {7, 2, 48, 32, 22, 22, 1, 0},
        {8, 2, 128, 128, 0, 0, 0, 0},     {10, 2, 56, 56, 0, 0, 0, 0},    {10, 6, 64, 64, 0, 0, 0, 0},
        {26, 2, 56, 56, 26, 27, 26, 27},  {29, 2, 0, 56, 0, 0, 27, 0},    {30, 2, 56, 56, 26, 27, 26, 27},
        {30, 6, 56, 56, 0, 0, 0, 0},      {41, 5, 16, 0, 21, 21, 0, 0},   {42, 5, 0, 16, 0, 0, 1, 1},
        {43, 5, 16, 16, 7, 7, 7, 7},      {50, 5, 8, 0, 22, 22, 0, 0},    {51, 5, 64, 64, 51, 51, 51, 51},
        {54, 5, 0, 48, 0, 0, 54, 54},     {11, 2, 0, 0, 0, 0, 0, 0},      {28, 3, 64, 64, 28, 28, 28, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Kind) + " on port type " + std::to_string(c.PortType));
        tIODeviceList list;
        tIODevice* d = CreateIODevice(list, c.Kind, 1, c.PortType);
        ASSERT_EQ(list.IODeviceOnPort(c.PortType, 1), d);
        EXPECT_EQ(d->InputCount(), c.Inputs);
        EXPECT_EQ(d->OutputCount(), c.Outputs);
        EXPECT_EQ(d->GetInputSocketType(0), c.FirstInput);
        EXPECT_EQ(d->GetInputSocketType(c.Inputs - 1), c.LastInput);
        EXPECT_EQ(d->GetOutputSocketType(0), c.FirstOutput);
        EXPECT_EQ(d->GetOutputSocketType(c.Outputs - 1), c.LastOutput);
    }
}

TEST_F(IODeviceManagersTest, ARacksDeviceGoesIntoTheSessionList) {
    tRackRec& r = Rack(3);
    r.Kind = 51;
    r.PortClassByte = 5;
    r.PortIndexByte = 1;
    tIODevice* d = RackIODevice(3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SessionIODeviceList().IODeviceOnPort(5, 1), d);
    EXPECT_EQ(d->InputCount(), 64);
    EXPECT_NE(d->OutputQueue, nullptr);
    EXPECT_EQ(RackIODevice(0), nullptr);
    EXPECT_EQ(RackIODevice(50), nullptr);
    RemoveIODevice(SessionIODeviceList(), 5, 1);
    EXPECT_EQ(SessionIODeviceList().Count(), 0);
}

// A remote box on MADI port 1 (engine port 2) says hello, reports, and is answered.
TEST_F(IODeviceManagersTest, DiscoveryBringsADeviceOnLineWithItsReport) {
    tRackRec& r = Rack(2);
    r.Kind = 10;
    r.PortCode = 2;
    r.ConnectMode = 1;

    Receive(2, DiscoveryMessage, "02 00");
    tIODevice* d = DiscoveredIODeviceList().IODeviceOnEnginePort(2);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DeviceType(), 10);
    EXPECT_EQ(d->InputCount(), 56);
    EXPECT_EQ(d->AYTCounter, 5);
    EXPECT_EQ(EngineChats(1), tChats{"2 13: 01 01 01 00"});   // asks for a report

    // Version 0x0123, three inputs (22, 21, 2), one output (1).
    Receive(2, DiscoveryMessage, "02 11 23 01 03 00 16 15 02 01 00 01");
    EXPECT_TRUE(d->OnLine);
    EXPECT_EQ(d->DeviceVersion, 0x0123);
    EXPECT_EQ(d->InputCount(), 56);   // not reduced
    EXPECT_EQ(d->GetInputSocketType(0), 22);
    EXPECT_EQ(d->GetInputSocketType(1), 21);
    EXPECT_EQ(d->GetInputSocketType(2), 22);   // the analogue input rule
    EXPECT_EQ(d->GetOutputSocketType(0), 1);
    EXPECT_EQ(r.State & (rsLinked | rsPresent), rsLinked | rsPresent);
    EXPECT_EQ(r.StatusWord(108), 8);
    // Tally mode 1: the device is told it is on line now.
    EXPECT_EQ(EngineChats(1), tChats{"2 13: 01 02 01 00"});

    Receive(2, DiscoveryMessage, "02 00");
    EXPECT_EQ(EngineChats(1), tChats{"2 13: 01 10 01 00"});
    // Kind 2 and unknown families are ignored.
    Receive(2, DiscoveryMessage, "02 02");
    Receive(3, DiscoveryMessage, "07 00");
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(DiscoveredIODeviceList().Count(), 1);

    SetRackDeviceOnline(*d, false);
    EXPECT_EQ(r.State & (rsLinked | rsPresent), rsLinked);
    EXPECT_EQ(r.StatusWord(108), 0);
}

TEST_F(IODeviceManagersTest, AReportCutShortReadsOnlyWhatItHolds) {
    Receive(4, DiscoveryMessage, "01 11 00 00 ff 00 1a");
    const tIODevice* d = DiscoveredIODeviceList().IODeviceOnEnginePort(4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DeviceType(), 26);
    EXPECT_EQ(d->InputCount(), 255);
    EXPECT_EQ(d->GetInputSocketType(0), 26);
    EXPECT_EQ(d->GetInputSocketType(1), 26);   // default kept: the report ended
}

TEST_F(IODeviceManagersTest, ControlMessagesAreAcknowledged) {
    Receive(6, ControlMessage, "00 86 02 01 00 00 80 3f");
    Receive(6, ControlMessage, "01 86 02 01 00 00 80 3f");
    EXPECT_EQ(EngineChats(1), tChats{"6 14: 01 86 02 01 00 00 80 3f"});
    EXPECT_TRUE(NothingMore());
}

// A control record one byte short or one byte long is no record: it is refused with a log line
// and not acknowledged; the discovery messages around them are read within what they hold.
TEST_F(IODeviceManagersTest, MessagesOneByteShortOrLongAreJudgedByTheirLength) {
    testsupport::tLogCapture log;
    Receive(6, ControlMessage, "00 86 02 01 00 00 80");
    Receive(6, ControlMessage, "00 86 02 01 00 00 80 3f 55");
    for (const char* n : {"7", "9"})
        EXPECT_EQ(log.LinesEndingWith(std::string(" IODeviceManager control message of ") + n +
                                      " bytes from port 6 refused: length")
                      .size(),
                  1u)
            << n;
    EXPECT_TRUE(NothingMore());
    // A hello without its kind is no hello; one with a stray byte is answered.
    Receive(2, DiscoveryMessage, "02");
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(DiscoveredIODeviceList().Count(), 0);
    Receive(2, DiscoveryMessage, "02 00 55");
    EXPECT_EQ(EngineChats(1), tChats{"2 13: 01 01 01 00"});
    // A whole report of one input and two outputs; the same one byte short has lost its last
    // output's type, which keeps what it had; one byte long is read to its counts.
    tIODevice* d = DiscoveredIODeviceList().IODeviceOnEnginePort(2);
    ASSERT_NE(d, nullptr);
    Receive(2, DiscoveryMessage, "02 11 23 01 01 00 15 02 00 01 01");
    ASSERT_EQ(d->GetInputSocketType(0), 21);
    ASSERT_EQ(d->GetOutputSocketType(1), 1);
    Receive(2, DiscoveryMessage, "02 11 23 01 01 00 16 02 00 00");
    EXPECT_EQ(d->GetInputSocketType(0), 22);
    EXPECT_EQ(d->GetOutputSocketType(1), 1);
    Receive(2, DiscoveryMessage, "02 11 23 01 01 00 15 02 00 01 01 55");
    EXPECT_EQ(d->GetInputSocketType(0), 21);
    EXPECT_EQ(d->GetOutputSocketType(0), 1);
    EXPECT_EQ(d->GetOutputSocketType(2), 0);
    EXPECT_TRUE(NothingMore());
}

TEST_F(IODeviceManagersTest, ControlValuesGoToOnLineDevicesOrTheirQueue) {
    tIODevice* box = CreateIODevice(DiscoveredIODeviceList(), 26, 0, 2);   // no queue
    SendDeviceControl(2, 0, 3.0f, 5, 140);
    EXPECT_TRUE(NothingMore());   // off line
    box->OnLine = true;
    SendDeviceControl(2, 0, 2.5f, 5, 140);   // halves to even
    SendDeviceControl(2, 0, 1.0f, 5, 144);
    SendDeviceControl(2, 0, -3.0f, 5, 134);
    EXPECT_EQ(EngineChats(3), (tChats{"1 14: 00 8c 05 00 02 00 00 00", "1 14: 00 90 05 00 00 00 00 00",
                                  "1 14: 00 86 05 00 00 00 40 c0"}));
    EXPECT_TRUE(NothingMore());

    tIODevice* remote = CreateIODevice(DiscoveredIODeviceList(), 10, 1, 2);
    remote->OnLine = true;
    SendDeviceControl(2, 1, 7.0f, 9, 140);
    EXPECT_TRUE(NothingMore());
    ASSERT_EQ(remote->OutputQueue->Count(), 1);
    EXPECT_EQ(remote->OutputQueue->Items(0).IntValue, 7);
}

// Each service tick sends one pending record per on-line device, in socket and parameter
// order, as a control message from the console; an off-line device keeps its records.
TEST_F(IODeviceManagersTest, TheServiceTickSendsEachQueuedValueOnce) {
    tIODevice* remote = CreateIODevice(DiscoveredIODeviceList(), 10, 1, 2);   // engine port 2
    tIODevice* other = CreateIODevice(DiscoveredIODeviceList(), 10, 3, 2);    // engine port 4
    remote->OnLine = other->OnLine = true;
    SendDeviceControl(2, 1, 7.0f, 9, 140);
    SendDeviceControl(2, 1, 1.0f, 2, 140);
    SendDeviceControl(2, 1, 8.0f, 9, 140);   // replaces the 7
    SendDeviceControl(2, 3, 0.5f, 1, 134);
    other->OnLine = false;
    for (int tick = 0; tick < 4; ++tick) ServiceIODeviceQueues();
    EXPECT_EQ(EngineChats(2), (tChats{"2 14: 00 8c 02 00 01 00 00 00", "2 14: 00 8c 09 00 08 00 00 00"}));
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(other->OutputQueue->Items(0).MessageType, 128);

    // Queued again after it went: sent again; the device back on line sends its own.
    SendDeviceControl(2, 1, 3.0f, 2, 140);
    other->OnLine = true;
    ServiceIODeviceQueues();
    ServiceIODeviceQueues();
    EXPECT_EQ(EngineChats(2), (tChats{"2 14: 00 8c 02 00 03 00 00 00", "4 14: 00 86 01 00 00 00 00 3f"}));
    EXPECT_TRUE(NothingMore());
}

TEST_F(IODeviceManagersTest, LoggedMessagesNameTheirKindPortAndBytes) {
    std::vector<std::string> lines;
    TMessageProcedure previous = SetMessageProc([&](const std::string& Text) { lines.push_back(Text); });
    IODeviceManager().LogMessages = true;
    SendDiscoveryReply(130, 16);
    Receive(6, ControlMessage, "01 86");
    SetMessageProc(std::move(previous));
    EXPECT_EQ(lines, (std::vector<std::string>{"IODeviceManager discovery to port 130: 1 16 1 0 ",
                                               "IODeviceManager control   from port 6: 1 134 "}));
}

TEST_F(IODeviceManagersTest, TheSessionAndDiscoveredDevicesAreCompared) {
    CreateIODevice(SessionIODeviceList(), 51, 0, 5);
    EXPECT_FALSE(IODeviceMatchesSession(5, 0));
    tIODevice* found = DiscoveredIODevice(32, 51);
    EXPECT_TRUE(IODeviceMatchesSession(5, 0));
    found->SetInputSocketType(3, 12);
    EXPECT_FALSE(IODeviceMatchesSession(5, 0));
    // The same kind on the port keeps the device and what was set on it.
    EXPECT_EQ(DiscoveredIODevice(32, 51), found);
    // Another kind on the port replaces the device with one of that kind and its default sockets
    // (the old one is freed, so only what outlives it is compared).
    const tIODevice* replaced = DiscoveredIODevice(32, 43);
    ASSERT_EQ(DiscoveredIODeviceList().Count(), 1);
    EXPECT_EQ(DiscoveredIODeviceList().IODevice(0), replaced);
    EXPECT_EQ(replaced->DeviceType(), 43);
    EXPECT_EQ(replaced->InputCount(), 16);
    EXPECT_EQ(replaced->GetInputSocketType(3), 7);
    EXPECT_FALSE(IODeviceMatchesSession(5, 0));
}

} // namespace

}  // namespace zx::test_IODeviceManagersTest
