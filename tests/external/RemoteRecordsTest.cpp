// The records the remote library is handed, against bytes written out by hand: channel
// references of each kind of channel on a loaded session and back, socket records and meter
// routes, and the code tables the descriptions and callbacks share.
#include <gtest/gtest.h>

#include "external/RemoteRecords.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteRecordsTest {

using namespace zx::mainunittest;

namespace {

// Copies the fixed-size array into the vector that ToHex takes. The result is lower-case byte
// pairs with spaces between them, the form of the expected texts below.
template <size_t N> std::string ArrHex(const std::array<uint8_t, N>& b) { return ToHex(std::vector<uint8_t>(b.begin(), b.end())); }

class RemoteRecords : public MainFormFixture {
protected:
    // Loads a small session and builds one multi from two inputs. The fatal checks come first
    // because the joining below goes through these pointers.
    void SetUp() override {
        MainFormFixture::SetUp();
        tConsoleRec r = treetest::SmallRec({12, 4});
        // These are the two channels of type 18 that ChannelKindsCountTheirTypes counts under kind
        // 8.
        r.nMultiGroups = 2;
        MakeForm().LoadSession(WriteSession("remote.ses", 14, r));
        ASSERT_NE(Console(), nullptr);
        // The high byte of an ID is the type and the low byte a number from 0. 0x1200 is thus type
        // 18, first channel, which appears in references as type 18, number 1.
        Multi = Console()->FindChannelID(0x1200);
        ASSERT_NE(Multi, nullptr);
        // Inputs 1 and 2 in the first multi, input 2 shown on top.
        JoinMultiChannel(*Channel(ctInputs, 1), 0x1200, 0);
        JoinMultiChannel(*Channel(ctInputs, 2), 0x1200, 1);
        // An index into the members from 0, so 1 picks the second one joined, input 2.
        Multi->DataRec.OnTopIndex = 1;
        ASSERT_EQ(GetMultiMember(*Multi, 1), Channel(ctInputs, 2));
    }
    // Returns null after a failed lookup, since a fatal check cannot be used in a function that
    // returns a value. Callers that go on to use the channel have to check it themselves.
    static tChannel* Channel(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        EXPECT_NE(ch, nullptr) << int(Type) << "/" << Number;
        return ch;
    }
    tChannel* Multi = nullptr;
};

TEST_F(RemoteRecords, ChannelReferencesOfEachKindAndBack) {
    tGroup* busses = Console()->FindGroup(ctBusses);
    ASSERT_NE(busses, nullptr);
    ASSERT_GT(busses->Count(), 0);
    tChannel* auxBuss = busses->Items(0);
    // These checks pin down the session's layout, because the bytes expected for the busses below
    // contain their numbers.
    ASSERT_EQ(auxBuss->DataRec.nLogicalChannel, 1);
    ASSERT_EQ(auxBuss->MainChannelGroup(), ctAuxOutputs);   // the right leg of a stereo aux
    // Takes the first buss that belongs to a group output. It is number 3 here, which gives the 23
    // 4e in the table.
    tChannel* buss = nullptr;
    for (tChannel* b : *busses)
        if (!buss && b->MainChannelGroup() == ctGroupOutputs) buss = b;
    ASSERT_NE(buss, nullptr);
    ASSERT_EQ(buss->DataRec.nLogicalChannel, 3);

    const tControlID fader = MakeControlID(0, 0, 0, 12, 33);
    // The name belongs to the input itself, so even the member on top keeps its own reference for
    // it. The fader of the same input goes out under the multi.
    const tControlID inputName = MakeControlID(0, 0, 0, 1, 255);
    struct tCase {
        const char* Kind;
        tChannel* Channel;
        tControlID Control;
        // Outputs get 30000 added and busses 20000. Aux 3 is 30003 or 0x7533, giving 33 75. Buss 1
        // of an aux takes the aux's type 5 with 20001 or 0x4E21, giving 21 4e.
        const char* Made;
        // The channel's own type and number without any offset, so a buss appears as type 7
        // whichever output it feeds.
        const char* Plain;
        tChannel* Back;   // what the made reference resolves to
    };
    const tCase cases[] = {
        {"aux 3", Channel(ctAuxOutputs, 3), fader, "05 00 33 75", "05 00 03 00", Channel(ctAuxOutputs, 3)},
        {"group 2", Channel(ctGroupOutputs, 2), fader, "06 00 32 75", "06 00 02 00", Channel(ctGroupOutputs, 2)},
        {"buss 1 of an aux", auxBuss, fader, "05 00 21 4e", "07 00 01 00", auxBuss},
        {"buss 3 of a group", buss, fader, "06 00 23 4e", "07 00 03 00", buss},
        {"multi member on top", Channel(ctInputs, 2), fader, "12 00 01 00", "01 00 02 00", Multi},
        {"on top, its name", Channel(ctInputs, 2), inputName, "01 00 02 00", "01 00 02 00", Channel(ctInputs, 2)},
        {"multi member below", Channel(ctInputs, 1), fader, "01 00 01 00", "01 00 01 00", Channel(ctInputs, 1)},
        {"input 5", Channel(ctInputs, 5), fader, "01 00 05 00", "01 00 05 00", Channel(ctInputs, 5)},
        {"matrix 4", Channel(ctMatrixOutputs, 4), fader, "10 00 04 00", "10 00 04 00", Channel(ctMatrixOutputs, 4)},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        ASSERT_NE(c.Channel, nullptr);
        const tRemoteChannelRef made = MakeRemoteChannelRef(*c.Channel, c.Control);
        EXPECT_EQ(ArrHex(made.ToBytes()), c.Made);
        EXPECT_EQ(ArrHex(PlainRemoteChannelRef(*c.Channel).ToBytes()), c.Plain);
        // The made reference need not lead back to the channel it was made from: the fader of
        // input 2 gives 12 00 01 00, which resolves to the multi.
        EXPECT_EQ(ResolveRemoteChannelRef(tRemoteChannelRef::FromBytes(::Hex(c.Made).data())), c.Back);
        // The plain reference does lead back to the same channel in each case, the multi's member
        // included.
        EXPECT_EQ(ResolveRemoteChannelRef(tRemoteChannelRef::FromBytes(::Hex(c.Plain).data())), c.Channel);
    }
    // The library's own value: low word first.
    EXPECT_EQ(MakeRemoteChannelRef(*Channel(ctAuxOutputs, 3), fader).Value(), 0x75330005u);
}

TEST_F(RemoteRecords, ReferencesToNoChannelResolveToNothing) {
    // Unknown channels must give null and not a neighbouring one. Type 300 is 0x012C and needs
    // both bytes of the type, and number 0 is refused because numbers start at 1.
    for (const char* bytes : {"05 00 63 75",    // aux 99 (30099)
                              "07 00 63 00",    // buss 99
                              "06 00 4f 4e",    // buss 79 (20079) of a group
                              "00 00 01 00",    // no type
                              "2c 01 01 00",    // type 300
                              "05 00 00 00"}) { // aux 0
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ResolveRemoteChannelRef(tRemoteChannelRef::FromBytes(::Hex(bytes).data())), nullptr);
    }
    // Taking off 20000 also changes the type: whatever output the reference was made under, the
    // result is a buss, type 7. Taking off 30000 in the next line keeps the type.
    EXPECT_EQ(UnoffsetRemoteChannelRef({6, 20003}), (tRemoteChannelRef{7, 3}));
    EXPECT_EQ(UnoffsetRemoteChannelRef({5, 30003}), (tRemoteChannelRef{5, 3}));
    // 19999 lies just under the buss offset and must pass through unchanged.
    EXPECT_EQ(UnoffsetRemoteChannelRef({1, 19999}), (tRemoteChannelRef{1, 19999}));
}

TEST(RemoteRecordBytes, SocketRecordsAndMeterRoutes) {
    // The layout is band, module, parameter, a zero byte, then number and type as 16 bits each,
    // low byte first. 05 00 is number 5 and 1c 00 is type 28.
    const std::vector<uint8_t> b = ::Hex("03 0e fe 00 05 00 1c 00");
    const tRemoteSocketRecord r = tRemoteSocketRecord::FromBytes(b.data());
    EXPECT_EQ(r.Band, 3);
    EXPECT_EQ(r.Module, 14);
    EXPECT_EQ(r.Parameter, 254);
    EXPECT_EQ(r.Number, 5);
    EXPECT_EQ(r.Type, 28);
    const tControlID id = r.ControlID();
    // The control ID holds the same three values in the opposite order, so the record's first
    // bytes cannot simply be copied across.
    EXPECT_EQ(ArrHex(id.ToBytes()), "fe 0e 03 00 00");   // Parameter, Module, Band
    EXPECT_EQ(ArrHex(r.ToBytes()), "03 0e fe 00 05 00 1c 00");
    // The record as it lies in memory is what the library reads.
    tRemoteSocketRecord m;
    m.Module = 1;
    // The two bytes differ, so a swapped order would show: 0x0102 must lie in memory as 02 01.
    m.Number = 0x0102;
    m.Type = 77;
    // Reads the object's own memory and not ToBytes, so a reordered field or added padding fails
    // here even while ToBytes still gives the right bytes.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&m), reinterpret_cast<const uint8_t*>(&m) + 8)),
              "00 01 00 00 02 01 4d 00");
    // The second word packs type and number as 28 * 65536 + 5, which in memory matches the last
    // four bytes of the socket record above.
    const tRemoteSocketRoute route{17 * 256, 28 * 65536 + 5};
    EXPECT_EQ(ArrHex(route.ToBytes()), "00 11 00 00 05 00 1c 00");
    const tRemoteChannelRef ref{18, 0x0201};
    EXPECT_EQ(ToHex(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&ref), reinterpret_cast<const uint8_t*>(&ref) + 4)),
              "12 00 01 02");
}

TEST(RemoteCodeTables, InputControlsOfOutputsAndStatusCodes) {
    // The fourth argument is the module. For these parameters module 1 becomes 11, and for those
    // in the next line it stays 1.
    for (uint8_t p : {1, 2, 17, 18, 19, 30}) EXPECT_EQ(RemapRemoteInputControlID(MakeControlID(5, 1, 0, 1, p)).Module, 11);
    for (uint8_t p : {0, 3, 16, 255}) EXPECT_EQ(RemapRemoteInputControlID(MakeControlID(5, 1, 0, 1, p)).Module, 1);
    // Parameter 1 alone is not enough: under module 12 the ID is left as it is.
    EXPECT_EQ(RemapRemoteInputControlID(MakeControlID(5, 1, 0, 12, 1)).Module, 12);

    // Item -> node, every item 0 to 40.
    const std::map<int32_t, int32_t> nodes = {{9, 6},   {10, 8},  {11, 9},  {12, 10}, {15, 12}, {16, 3}, {17, 14},
                                              {18, 15}, {20, 7},  {21, 16}, {25, 13}, {28, 18}, {29, 2}, {30, 0},
                                              {31, 1},  {32, 5},  {33, 11}, {34, 4},  {35, 17}};
    // Runs one step beyond each end of the items as well. Item 9 gives 6, while an item that is
    // not in the map, such as 13 or -1, gives 19.
    for (int32_t item = -1; item <= 40; ++item) {
        const auto it = nodes.find(item);
        EXPECT_EQ(RemoteStatusNodeCode(item), it == nodes.end() ? 19 : it->second) << item;
    }
    // Value -> host, discovered.
    const int32_t values[][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 2, 2}, {4, 3, 2}, {9, 3, 2}};
    // The two functions part at 4: the host status goes on to 3, while the discovered status stays
    // at 2. The value 9 shows that larger ones are held there.
    for (const auto& v : values) {
        EXPECT_EQ(RemoteHostStatusValue(v[0]), v[1]) << v[0];
        EXPECT_EQ(RemoteDiscoveredStatusValue(v[0]), v[2]) << v[0];
    }
}

TEST(RemoteCodeTables, MeterPointsSocketTypesAndDirections) {
    // The codes hang on exact values: 304 gives 1, but its neighbour 305 falls to 2, the answer
    // for points that are not known.
    const int32_t meters[][2] = {{288, 0}, {2848, 0}, {304, 1}, {2864, 1}, {3648, 3}, {3120, 2}, {0, 2}, {305, 2}};
    for (const auto& m : meters) EXPECT_EQ(RemoteMeterMonitoringCode(static_cast<uint16_t>(m[0])), m[1]) << m[0];

    const std::map<int32_t, int32_t> codes = {{1, 8},  {2, 8},  {21, 8}, {24, 8},  {35, 8},  {80, 8},
                                              {81, 8}, {3, 9},  {4, 9},  {36, 9},  {22, 10}, {85, 10},
                                              {25, 11}, {37, 11}, {38, 11}};
    // The counter is wider than a byte on purpose, since a uint8_t could never exceed 255 and the
    // loop would not end. Types that are not in the map must give 0.
    for (int32_t t = 0; t <= 255; ++t) {
        const auto it = codes.find(t);
        EXPECT_EQ(RemoteSocketTypeCode(static_cast<uint8_t>(t)), it == codes.end() ? 0 : it->second) << t;
    }

    // The type is the ID's high byte: 0x1C05 is type 28, 0x4D05 is 77, 0x1B01 is 27 and 0x4C01 is
    // 76. The last input type, 76, and the output type right after it, 77, mark the border between
    // the directions.
    tChannel input(nullptr, 1, 0, 0x0100), socketIn(nullptr, 1, 0, 0x1C05), socketOut(nullptr, 1, 0, 0x4D05),
        internalIn(nullptr, 1, 0, 0x1B01), lastIn(nullptr, 1, 0, 0x4C01);
    struct tDir {
        const tChannel* Channel;
        uint8_t Module, Parameter;
        int32_t Direction;
    } dirs[] = {{&socketOut, 14, 0, 1}, {&socketIn, 1, 0, 0},  {&internalIn, 1, 0, 0}, {&lastIn, 8, 0, 0},
                {&input, 1, 0, 1},      {&input, 8, 254, 0},   {&input, 8, 0, 1},      {&input, 14, 0, 0},
                {&input, 5, 22, 1}};
    // For a socket channel its type decides, and for other channels the module and parameter do.
    // Module 14 gives 0 on the input but 1 on the output socket. Module 8 with parameter 0 gives 1
    // on the input but 0 on the last input socket.
    for (const tDir& d : dirs)
        EXPECT_EQ(RemoteSocketDirection(*d.Channel, d.Module, d.Parameter), d.Direction)
            << d.Channel->DataRec.ID << " M" << int(d.Module) << " P" << int(d.Parameter);
    // Queries 3 and beyond are never asked of the socket map.
    EXPECT_FALSE(RemoteSocketHasControl(socketIn, 3));
    EXPECT_FALSE(RemoteSocketHasControl(socketIn, 5));
}

TEST_F(RemoteRecords, ChannelKindsCountTheirTypes) {
    struct tKind {
        int32_t Kind;
        // Both ends are included, so kind 1 covers types 1 to 4. A kind without types has 0 for
        // both.
        uint8_t First, Last;
        // The number of channels in the loaded session over all the kind's types, or -1 where the
        // count is not checked.
        int32_t Count;
    } kinds[] = {{1, 1, 4, 16}, {2, 5, 5, 6},   {3, 6, 6, 6},   {4, 6, 6, 6}, {5, 10, 10, 4}, {7, 16, 16, 4},
                 {8, 18, 18, 2}, {9, 20, 23, -1}, {6, 11, 11, -1}, {10, 9, 9, -1}, {11, 0, 0, 0}, {-1, 0, 0, 0},
                 {0, 1, 24, -1}};
    for (const tKind& k : kinds) {
        SCOPED_TRACE(k.Kind);
        // Kinds 3 and 4 share type 6, so a type cannot be turned back into a single kind.
        const tRemoteKindTypes t = RemoteKindToChannelType(k.Kind);
        EXPECT_EQ(t.First, k.First);
        EXPECT_EQ(t.Last, k.Last);
        if (k.Count >= 0) { EXPECT_EQ(RemoteKindChannelCount(k.Kind), k.Count); }
    }
}

} // namespace

} // namespace zx::test_RemoteRecordsTest
