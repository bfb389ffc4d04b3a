// The I/O devices: the device list's stored form against bytes written out by hand, the
// socket type rules, the port look-ups and moves, the keep-alive count and the control queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SessionState.h"
#include "links/IODevices.h"
#include "platform/Exceptions.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_IODevicesTest {

using namespace zx;

namespace {

// Two devices in stored order: a device of kind 10 on MADI port 3 (type 2) with 2 inputs
// and 3 outputs and the filler byte 5A, then a kind-79 device on the local port without
// sockets.
const char* TwoDevicesHex =
    "fc 00  02 00 00 00"
    "  fb 00 0c 00  02 00 00 00  03 00 00 00  0a 5a 03 02  15 16  21 00 22"
    "  fb 00 0c 00  00 00 00 00  00 00 00 00  4f 00 00 01";

// Writes the object ID ahead of the list, because Loaded checks and consumes that ID before it
// hands the stream to the list constructor. The two helpers therefore work on the same complete
// byte form and can be used for round trips.
std::vector<uint8_t> Stored(const tIODeviceList& List) {
    tPXStream S;
    S.WriteObjectID(IODeviceListObjectID);
    List.Store(S);
    return S.Bytes();
}

// A refused stream leaves through the exception from the ID check or the list constructor, which
// is what the damaged-data test catches.
std::unique_ptr<tIODeviceList> Loaded(const std::string& HexText) {
    tPXStream S(Hex(HexText));
    S.CheckObjectID(IODeviceListObjectID, "IODeviceList");
    return std::make_unique<tIODeviceList>(S);
}

class IODevicesTest : public ::testing::Test {
protected:
    // Reset on both sides of a test, because the session is shared state: a device list left
    // behind would otherwise show up in the next test.
    void SetUp() override { ResetSession(); }
    void TearDown() override { ResetSession(); }
};

TEST_F(IODevicesTest, TheListIsStoredAsTheHandWrittenBytes) {
    // Two bytes of object ID, then a four-byte count of zero.
    EXPECT_EQ(ToHex(Stored(tIODeviceList())), "fc 00 00 00 00 00");

    const std::unique_ptr<tIODeviceList> owned = Loaded(TwoDevicesHex);
    tIODeviceList& list = *owned;
    ASSERT_EQ(list.Count(), 2);
    // Kept in the stored order.
    const tIODevice& madi = *list.IODevice(0);
    // The last four bytes of the twelve-byte record, 0a 5a 03 02, are read as kind, filler, port
    // number and port type, so the number comes before the type.
    EXPECT_EQ(madi.DeviceType(), 10);
    EXPECT_EQ(madi.PortType(), 2);
    EXPECT_EQ(madi.PortNumber(), 3);
    EXPECT_EQ(madi.fData.filler, 0x5A);
    EXPECT_EQ(madi.InputTypes, (std::vector<uint8_t>{0x15, 0x16}));
    EXPECT_EQ(madi.OutputTypes, (std::vector<uint8_t>{0x21, 0x00, 0x22}));
    // A loaded device has no queue and no keep-alive count.
    EXPECT_EQ(madi.OutputQueue, nullptr);
    // Differs from a device constructed from its kind, which starts at 10.
    EXPECT_EQ(madi.AYTCounter, 0);
    EXPECT_EQ(list.IODevice(1)->DeviceType(), 79);
    EXPECT_EQ(list.IODevice(2), nullptr);
    EXPECT_EQ(list.IODevice(-1), nullptr);

    // Passing the constant through Hex and ToHex evens out its spacing, so only the bytes are
    // compared. The filler 5A has to survive the round trip too.
    EXPECT_EQ(ToHex(Stored(list)), ToHex(Hex(TwoDevicesHex)));
    EXPECT_TRUE(list.SameAs(*Loaded(TwoDevicesHex)));
}

TEST_F(IODevicesTest, ADeviceWithOnlyOutputsStoresItsRecordAndExactlyItsOutputs) {
    tIODeviceList list;
    // The list takes ownership and Add gives back the index, so d is a borrowed pointer that is
    // good only while the list holds the device.
    tIODevice* d = list.Items(list.Add(std::make_unique<tIODevice>(uint8_t{51})));
    d->SetPort(7, 4);
    // The count has to be set first: a type written to a socket outside the count is ignored.
    d->SetOutputCount(64);
    d->SetOutputSocketType(63, 0x33);
    const std::vector<uint8_t> b = Stored(list);
    // List ID 2, device count 4, device ID 2, record length 2, record 12, then one byte for each
    // of the 64 outputs: 86 in all. The absent inputs add nothing.
    ASSERT_EQ(b.size(), 2u + 4 + 2 + 2 + 12 + 64);
    // The 22 bytes before the socket types. 40 00 00 00 is the output count 64, and 33 00 04 07 is
    // kind 51, filler 0, port number 4 and port type 7.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin(), b.begin() + 22)),
              "fc 00 01 00 00 00 fb 00 0c 00 00 00 00 00 40 00 00 00 33 00 04 07");
    EXPECT_EQ(b.back(), 0x33);
}

TEST_F(IODevicesTest, ShorterAndLongerRecordsAreReadAsTheirLengthSays) {
    // 10 bytes: the port bytes read as 0; 14 bytes: two surplus bytes skipped.
    std::unique_ptr<tIODeviceList> shorterList = Loaded("fc 00 01 00 00 00 fb 00 0a 00 01 00 00 00 00 00 00 00 0a 00 47");
    tIODeviceList& shorter = *shorterList;
    ASSERT_EQ(shorter.Count(), 1);
    // The length 0a ends the record after kind and filler, so the next byte, 47, is already the
    // first input type and must not be taken for a port byte.
    EXPECT_EQ(shorter.IODevice(0)->InputTypes, std::vector<uint8_t>{0x47});
    EXPECT_EQ(shorter.IODevice(0)->PortType(), 0);
    std::unique_ptr<tIODeviceList> longerList = Loaded("fc 00 01 00 00 00 fb 00 0e 00 01 00 00 00 00 00 00 00 0a 00 02 01 ee ee 47");
    tIODeviceList& longer = *longerList;
    EXPECT_EQ(longer.IODevice(0)->InputTypes, std::vector<uint8_t>{0x47});
    // The port bytes 02 01 are number 2 and type 1. The key holds the type in its high byte: 1 *
    // 256 + 2 = 0x0102.
    EXPECT_EQ(longer.IODevice(0)->fData.PortKey(), 0x0102);
}

// Counts from a file size the socket arrays: counts the data cannot hold are refused by name.
TEST_F(IODevicesTest, DamagedDeviceCountsAreRefusedWithANamedError) {
    // The counts are little-endian and signed: ff ff ff ff is -1 and 00 00 00 40 is 1073741824. In
    // the "one short" case 2 inputs and 1 output need three type bytes, but two are left.
    const struct {
        const char* Name;
        const char* Hex;
        const char* Message;
    } cases[] = {
        {"negative inputs", "fc 00 01 00 00 00 fb 00 0c 00 ff ff ff ff 00 00 00 00 0a 00 00 01",
         "I/O device socket counts -1 and 0"},
        {"outputs beyond the data", "fc 00 01 00 00 00 fb 00 0c 00 01 00 00 00 00 00 00 40 0a 00 00 01 22",
         "I/O device socket counts 1 and 1073741824"},
        {"sockets one short", "fc 00 01 00 00 00 fb 00 0c 00 02 00 00 00 01 00 00 00 0a 00 00 01 22 22",
         "I/O device socket counts 2 and 1"},
        {"wrong device object ID", "fc 00 01 00 00 00 fa 00 0c 00 00 00 00 00 00 00 00 00 0a 00 00 01",
         "Invalid IODevice object"},
        {"device count beyond the data", "fc 00 09 00 00 00 fb 00", "unexpected end of data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Loaded(c.Hex);
            ADD_FAILURE() << "loaded";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST_F(IODevicesTest, SocketTypesKeepTheLineOrMicrophoneChoiceOfInputs) {
    // Only type 2 is special, and only for inputs: it leaves a 21 as it is and otherwise becomes
    // 22, so 0 set to 2 reads 22. Outputs take the 2 unchanged.
    const struct {
        uint8_t Before, Set, Input, Output;
    } cases[] = {
        {21, 2, 21, 2}, {0, 2, 22, 2}, {22, 2, 22, 2}, {21, 33, 33, 33}, {21, 0, 0, 0},
    };
    for (const auto& c : cases) {
        tIODevice d(uint8_t{10});
        d.CreateAllSockets(8, c.Before);
        d.SetInputSocketType(5, c.Set);
        d.SetOutputSocketType(5, c.Set);
        EXPECT_EQ(d.GetInputSocketType(5), c.Input) << int(c.Before) << " " << int(c.Set);
        EXPECT_EQ(d.GetOutputSocketType(5), c.Output) << int(c.Before) << " " << int(c.Set);
    }
    // Outside the sockets: ignored on writes, 0 on reads.
    tIODevice d(uint8_t{10});
    d.SetInputCount(4);
    d.SetInputSocketType(4, 7);
    d.SetInputSocketType(-1, 7);
    EXPECT_EQ(d.InputTypes, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(d.GetInputSocketType(4), 0);
    EXPECT_EQ(d.GetInputSocketType(-1), 0);
}

TEST_F(IODevicesTest, RangesOfSocketsStopAtTheCount) {
    tIODevice d(uint8_t{10});
    d.SetInputCount(64);
    d.SetOutputCount(64);
    // Asks for sockets 60 to 67 and is cut to 60 to 63. The output call below starts at 64, just
    // past the end, and so changes nothing.
    d.SetInputSocketTypes(60, 8, 33);
    d.SetOutputSocketTypes(64, 8, 33);
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(d.GetInputSocketType(i), i >= 60 ? 33 : 0) << i;
    EXPECT_TRUE(d.OutputsEmpty(0, 63));
    // The last socket of the range is included: 0 to 60 meets the 33 on socket 60, while 0 to 59
    // does not. A reversed range such as 61 to 60 holds no socket and counts as empty.
    EXPECT_FALSE(d.InputsEmpty(0, 60));
    EXPECT_TRUE(d.InputsEmpty(0, 59));
    EXPECT_TRUE(d.InputsEmpty(61, 60));
    // The result is a socket index, not a count. It is 0 when no socket is in use and -1 when the
    // device has no sockets at all.
    EXPECT_EQ(d.MaxInputSocketUsed(), 63);
    EXPECT_EQ(d.MaxOutputSocketUsed(), 0);
    d.SetOutputSocketType(0, 4);
    EXPECT_EQ(d.MaxOutputSocketUsed(), 0);   // socket 0 is not looked at
    EXPECT_EQ(tIODevice(uint8_t{10}).MaxInputSocketUsed(), -1);
    // Fewer sockets cut the types; more sockets come as type 0.
    d.SetInputCount(62);
    d.SetInputCount(64);
    EXPECT_EQ(d.GetInputSocketType(61), 33);
    EXPECT_EQ(d.GetInputSocketType(62), 0);
}

TEST_F(IODevicesTest, DevicesAreFoundAndMovedByPort) {
    tIODeviceList list;
    // Added out of order on purpose: the keys are 0x0200, 0x0100 and 0x0501, and the list has to
    // sort them.
    for (auto [type, number] : {std::pair{2, 0}, std::pair{1, 0}, std::pair{5, 1}}) {
        auto d = std::make_unique<tIODevice>(uint8_t{10});
        d->SetPort(static_cast<uint8_t>(type), static_cast<uint8_t>(number));
        list.Add(std::move(d));
    }
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IODevice(0)->fData.PortKey(), 0x0100);   // sorted by port
    EXPECT_EQ(list.IODeviceOnPort(1, 0), list.IODevice(0));
    EXPECT_EQ(list.IODeviceOnPort(1, 1), nullptr);
    // Engine port 33 is the second KPX slot (type 5, number 1); 11 the local I/O.
    EXPECT_EQ(list.IODeviceOnEnginePort(33), list.IODevice(2));
    EXPECT_EQ(list.IODevice(2)->EnginePortID(), 33);

    // Held by pointer because the move sorts the list again and the device's index changes.
    tIODevice* kpx = list.IODevice(2);
    list.ChangeEnginePort(33, 11);   // to the local port: not allowed twice, but not refused
    list.ChangeEnginePort(200, 1);   // no device there: nothing
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(kpx->fData.PortKey(), 0x0100);
    // Two devices now share the key 0x0100, and their order between themselves is left open.
    EXPECT_TRUE(list.IODevice(0) == kpx || list.IODevice(1) == kpx);
    EXPECT_EQ(list.IODevice(2)->fData.PortKey(), 0x0200);
}

TEST_F(IODevicesTest, AnOnLineDeviceSurvivesFiveMissedPollsAndANewOneTen) {
    tIODevice d(uint8_t{10});
    EXPECT_EQ(d.AYTCounter, 10);
    d.OnLine = true;
    // An answered poll replaces the starting count of 10 with the shorter allowance of five
    // misses. The sixth miss in a row takes the device off line.
    d.ServiceAYT(true);
    for (int i = 0; i < 5; ++i) d.ServiceAYT(false);
    EXPECT_TRUE(d.OnLine);
    d.ServiceAYT(false);
    EXPECT_FALSE(d.OnLine);

    tIODevice fresh(uint8_t{51});
    fresh.OnLine = true;
    for (int i = 0; i < 10; ++i) fresh.ServiceAYT(false);
    EXPECT_TRUE(fresh.OnLine);
    fresh.ServiceAYT(false);
    EXPECT_FALSE(fresh.OnLine);
}

TEST_F(IODevicesTest, OnlyDeviceKinds10And51HaveAControlQueue) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int kind = 0; kind < 256; ++kind)
        EXPECT_EQ(tIODevice(static_cast<uint8_t>(kind)).OutputQueue != nullptr, kind == 10 || kind == 51) << kind;
}

TEST_F(IODevicesTest, DeviceLinesNameThePortKindAndSockets) {
    tIODevice d(uint8_t{10});
    d.SetPort(2, 0);
    d.SetInputCount(64);
    d.SetOutputCount(8);
    const std::string s = d.AsString();
    EXPECT_NE(s.find(" 64 inputs,   8 outputs"), std::string::npos) << s;
    EXPECT_EQ(s.find("version"), std::string::npos);
    d.DeviceVersion = 312;
    EXPECT_NE(d.AsString().find(". version 312"), std::string::npos);

    std::vector<std::string> lines;
    d.GetOutputTypesAsStrings(lines);
    // Eight sockets fill one line of 64 characters, so the ninth output further down starts a
    // second line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 64u);
    lines.clear();
    d.SetOutputCount(9);
    d.GetOutputTypesAsStrings(lines);
    EXPECT_EQ(lines.size(), 2u);
    lines.clear();
    tIODevice(uint8_t{10}).GetInputTypesAsStrings(lines);
    EXPECT_TRUE(lines.empty());
}

// ---- Control queues ----

tIODeviceControlRec Control(uint16_t Socket, uint8_t Parameter, float Value) {
    // The message type keeps its default here: queueing marks the record with 128, and the byte
    // test sets its own.
    tIODeviceControlRec r;
    r.SocketNumber = Socket;
    r.ParameterID = Parameter;
    r.SetFloatValue(Value);
    return r;
}

TEST(IODeviceControlQueue, TheRecordIsEightBytes) {
    tIODeviceControlRec r = Control(0x0102, 134, 1.0f);
    r.MessageType = 1;
    // Message type, parameter 134 (0x86), socket 0x0102 with its low byte first, then 1.0f
    // (0x3f800000) as a little-endian float.
    EXPECT_EQ(ToHex(r.ToBytes()), "01 86 02 01 00 00 80 3f");
    EXPECT_EQ(tIODeviceControlRec::FromBytes(r.ToBytes()), r);
}

TEST(IODeviceControlQueue, APairKeepsOnlyItsLatestValueInSocketAndParameterOrder) {
    tIODeviceControlQueue q;
    q.QueueControlMessage(Control(3, 134, 1.0f));
    q.QueueControlMessage(Control(3, 134, 2.0f));
    ASSERT_EQ(q.Count(), 1);
    EXPECT_EQ(q.Items(0).MessageType, 128);
    EXPECT_EQ(q.Items(0).FloatValue(), 2.0f);

    tIODeviceControlQueue o;
    o.QueueControlMessage(Control(2, 140, 0));
    o.QueueControlMessage(Control(1, 150, 0));
    o.QueueControlMessage(Control(1, 131, 0));
    std::vector<std::pair<int, int>> order;
    for (int32_t i = 0; i < o.Count(); ++i) order.emplace_back(o.Items(i).SocketNumber, o.Items(i).ParameterID);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 131}, {1, 150}, {2, 140}}));
}

TEST(IODeviceControlQueue, PendingEntriesAreTakenRoundRobin) {
    tIODeviceControlQueue q;
    q.QueueControlMessage(Control(1, 1, 0));   // A
    q.QueueControlMessage(Control(2, 1, 0));   // B
    q.QueueControlMessage(Control(3, 1, 0));   // C
    std::vector<int> taken;
    for (int i = 0; i < 3; ++i) {
        tIODeviceControlRec* r = q.GetNextQueuedMessage();
        ASSERT_NE(r, nullptr);
        // Taking a record clears its pending mark from 128 to 0 but leaves it in the queue, so the
        // pointer refers to a queue entry and the count stays at 3 below.
        EXPECT_EQ(r->MessageType, 0);
        taken.push_back(r->SocketNumber);
    }
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.GetNextQueuedMessage(), nullptr);
    q.QueueControlMessage(Control(2, 1, 5));
    tIODeviceControlRec* again = q.GetNextQueuedMessage();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SocketNumber, 2);
    EXPECT_EQ(q.Count(), 3);

    // Pending entries before the service index wait for the next call.
    q.QueueControlMessage(Control(1, 1, 5));
    // Taking socket 2 moved the service index on to the third entry. This call finds nothing from
    // there to the end, returns null and goes back to the start, so the next call reaches socket
    // 1.
    EXPECT_EQ(q.GetNextQueuedMessage(), nullptr);
    ASSERT_NE(q.GetNextQueuedMessage(), nullptr);
    // An index past the end (entries removed) starts again at 0.
    q.QueueControlMessage(Control(1, 1, 6));
    // With three entries, index 3 is the end. Deleting one leaves two, so the index lies beyond
    // the queue and has to be brought back before it is used.
    q.ServiceIndex = 3;
    q.Delete(2);
    tIODeviceControlRec* restarted = q.GetNextQueuedMessage();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->SocketNumber, 1);
}

TEST_F(IODevicesTest, TheSessionSectionReplacesTheSessionList) {
    // A device that must be gone after loading: if the section were appended to the list, the
    // count would be 3 instead of 2.
    SessionIODeviceList().Add(1, 0);
    tPXStream in(Hex(TwoDevicesHex));
    LoadIODeviceListSection(in);
    EXPECT_EQ(Session().IODevices->Count(), 2);
    tPXStream out;
    StoreIODeviceListSection(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(TwoDevicesHex)));
    // The discovered devices are a list of their own, never the session's.
    EXPECT_EQ(DiscoveredIODeviceList().Count(), 0);
    EXPECT_NE(&DiscoveredIODeviceList(), Session().IODevices.get());
}

} // namespace

}  // namespace zx::test_IODevicesTest
