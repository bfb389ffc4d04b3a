// Protocol records and connection records: the record layouts against hand-written bytes, the
// protocol list's look-ups, and the connection functions over the bridge's list.
#include <gtest/gtest.h>

#include "external/ProtocolLists.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ProtocolListsTest {

namespace {

using externaltest::Stored;
using externaltest::tReadStream;

TEST(ProtocolList, RecordsAsStored) {
    // A record starts with a two-byte block size, 10 hex for the 16 bytes after it: type 1, flags
    // 3, start channel 2 and channel count 1 at two bytes each, then the floats -1 and 1. Two
    // texts follow, each behind a two-byte length, here five characters and none.
    const std::string rec = "10 00 01 00 03 00 02 00 01 00 00 00 80 bf 00 00 80 3f  05 00 42 30 20 30 37  00 00";
    tReadStream S(Hex("01 00 00 00 " + rec), 2219);
    tProtocolList l(S);
    ASSERT_EQ(l.Count(), 1);
    const tProtocolRec& p = *l.Protocol(0);
    EXPECT_EQ(p.ProtocolType, ptMIDI);
    EXPECT_EQ(p.Flags, 3);
    EXPECT_EQ(p.StartChannel, 2);
    EXPECT_EQ(p.ChannelCount, 1);
    EXPECT_EQ(p.MinValue, -1.0f);
    EXPECT_EQ(p.Data, "B0 07");
    EXPECT_EQ(ToHex(Stored([&](tPXStream& W) { l.Store(W); })), ToHex(Hex("01 00 00 00 " + rec)));
}

TEST(ProtocolList, ShorterBlocksAndLongTexts) {
    // A 12-byte block leaves MaxValue 0; a text of 300 characters is stored as its first 255.
    tReadStream S(Hex("01 00 00 00  0c 00 00 00 01 00 01 00 00 00 00 00 80 3f  01 00 61  01 00 62"), 2219);
    tProtocolList l(S);
    // The block size 0c is 12, so the record ends after its first float and the text lengths are
    // read from there; taking a fixed 16 bytes would eat into the texts.
    EXPECT_EQ(l.Protocol(0)->MinValue, 1.0f);
    EXPECT_EQ(l.Protocol(0)->MaxValue, 0.0f);
    EXPECT_EQ(l.Protocol(0)->RxData, "b");
    l.Protocol(0)->Data = std::string(300, 'x');
    tReadStream R(Stored([&](tPXStream& W) { l.Store(W); }), 2219);
    EXPECT_EQ(tProtocolList(R).Protocol(0)->Data, std::string(255, 'x'));
}

TEST(ProtocolList, LookUps) {
    tProtocolList l;
    EXPECT_EQ(l.AllFlags(), 0);
    tProtocolRec* a = l.AddProtocol(ptOSC, 0, 0, 1, "/a", "");
    tProtocolRec* b = l.AddProtocol(ptOSC, 1, 0, 1, "/b", "/rb");
    a->Flags = 4;
    EXPECT_EQ(l.GetProtocol(ptOSC), a);
    EXPECT_EQ(l.GetProtocol(ptHUI), nullptr);
    EXPECT_EQ(l.Protocol(2), nullptr);
    EXPECT_EQ(l.Protocol(-1), nullptr);
    // The flags of all records are combined: the 4 set on a above, and bit 0, which b got from
    // AddProtocol.
    EXPECT_EQ(l.AllFlags(), 5);
    // A record with an empty receive text answers with its Data instead; a null record gives an
    // empty text.
    EXPECT_EQ(tProtocolList::RxCommand(a), "/a");
    EXPECT_EQ(tProtocolList::RxCommand(b), "/rb");
    EXPECT_EQ(tProtocolList::RxCommand(nullptr), "");
    EXPECT_EQ(b->StartChannel, 1);
    EXPECT_EQ(b->ChannelCount, 0);
}

TEST(ConnectionRec, LaidOutAsTheBridgeSharesIt) {
    tConnectionRec r;
    r.Name = "Pad";
    r.IPAddress = "10.0.0.2";
    r.SendPort = 9000;
    r.ReceivePort = 9001;
    r.DeviceID = 3;
    r.Flags = 0x0121;
    r.ProtocolType = ptRoss;
    r.MissedAYTs = 2;
    std::string expected = "03 50 61 64" + std::string(28 * 3, ' ');
    expected = "03 50 61 64";
    // Texts sit in fixed fields behind a length byte and are filled up with zeros: 1 + 3 + 28
    // makes 32 bytes for the name, 1 + 8 + 7 makes 16 for the address.
    for (int i = 0; i < 28; ++i) expected += " 00";
    expected += " 08 31 30 2e 30 2e 30 2e 32 00 00 00 00 00 00 00";
    // Numbers are little-endian and packed without padding: 9000 is 2328 hex and is stored as 28
    // 23 00 00, and the one-byte protocol type directly follows the two-byte flags.
    expected += " 28 23 00 00  29 23 00 00  03 00 00 00  21 01  02  02 00 00 00";
    for (int i = 0; i < 16; ++i) expected += " 00";
    const auto bytes = r.ToBytes();
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(expected)));
    const tConnectionRec back = tConnectionRec::FromBytes(bytes.data());
    EXPECT_EQ(back.IPAddress.str(), "10.0.0.2");
    EXPECT_EQ(back.Flags, 0x0121);
    EXPECT_EQ(back.MissedAYTs, 2);
}

// A list of connections, each (protocol, flags, device ID).
tConnectionList List(std::initializer_list<std::tuple<uint8_t, uint16_t, int32_t>> Items) {
    tConnectionList l;
    for (const auto& [type, flags, id] : Items) {
        tConnectionRec* r = AddConnection(l);
        r->ProtocolType = type;
        r->Flags = flags;
        r->DeviceID = id;
    }
    return l;
}

constexpr uint16_t B(uint16_t n) { return static_cast<uint16_t>(1u << n); }

TEST(Connections, EnablingOneOfAKindDisablesTheOthers) {
    // 0: generic OSC, enabled; 1: generic OSC; 2: KLANG (bits 1 and 4), 3: Zurozu, enabled; 4: Zurozu.
    tConnectionList l = List({{ptOSC, B(0) | B(1), 0}, {ptOSC, B(1), 0}, {ptOSC, B(1) | B(4), 0},
                              {ptOSC, B(0) | B(6), 1}, {ptOSC, B(6), 2}});
    SetConnectionEnabled(l, 2, true);   // KLANG: a different bit 4
    EXPECT_TRUE(l.Records[0]->Has(cfEnabled));
    // Records 0 and 1 have the same kind bits, bit 1 alone, so enabling 1 turns 0 off; record 2
    // also has bit 4 and stays on.
    SetConnectionEnabled(l, 1, true);
    EXPECT_FALSE(l.Records[0]->Has(cfEnabled));
    EXPECT_TRUE(l.Records[1]->Has(cfEnabled));
    EXPECT_TRUE(l.Records[2]->Has(cfEnabled));
    SetConnectionEnabled(l, 4, true);   // several Zurozu devices may run
    EXPECT_TRUE(l.Records[3]->Has(cfEnabled));
    EXPECT_EQ(l.ProtocolsInUse, 1);
    EXPECT_FALSE(l.TabletConnectionEnabled);
    SetConnectionEnabled(l, 9, true);   // no such connection: nothing
}

TEST(Connections, DisablingTheOnlyOSCConnectionKeepsTheProtocolInUse) {
    tConnectionList l = List({{ptOSC, 0, 0}, {ptRoss, 0, 0}});
    SetConnectionEnabled(l, 0, true);
    EXPECT_TRUE(l.TabletConnectionEnabled);
    SetConnectionEnabled(l, 1, true);
    EXPECT_EQ(l.RossConnectionFlags, 1);
    // Each protocol has the bit of its type number: OSC is bit 0 and Ross, type 2, is bit 2.
    // Disabling Ross clears its bit later on, whereas the OSC bit stays.
    EXPECT_EQ(l.ProtocolsInUse, 0b101);
    SetConnectionEnabled(l, 0, false);
    EXPECT_FALSE(l.TabletConnectionEnabled);
    EXPECT_EQ(l.ProtocolsInUse, 0b101);
    SetConnectionEnabled(l, 1, false);
    EXPECT_EQ(l.ProtocolsInUse, 0b001);
    EXPECT_EQ(l.RossConnectionFlags, 0);
}

TEST(Connections, FreeDeviceIDs) {
    tConnectionList z;
    for (int32_t id = 1; id <= 11; ++id) { tConnectionRec* r = AddConnection(z); r->Flags = B(6); r->DeviceID = id; }
    // 12 is free too, yet 13 is the answer, because the search steps over even numbers. With 13,
    // 15, 17 and 19 taken as well it goes on to 21.
    EXPECT_EQ(FreeZurozuDeviceID(z), 13);
    for (int32_t id = 13; id <= 19; id += 2) { tConnectionRec* r = AddConnection(z); r->Flags = B(6); r->DeviceID = id; }
    EXPECT_EQ(FreeZurozuDeviceID(z), 21);
    tConnectionList m = List({{ptOSC, B(5), 1}, {ptOSC, B(5), 2}, {ptOSC, B(5), 4}, {ptOSC, B(6), 3}});
    // ID 3 is taken only by a record with bit 6, so it is still free among those with bit 5: IDs
    // are counted per kind.
    EXPECT_EQ(FreeMacroOSCDeviceID(m), 3);
    EXPECT_EQ(FreeDeviceID(m, 16), 1);
    const std::bitset<256> ids = ZurozuDeviceIDs(m, false);
    EXPECT_EQ(ids.count(), 1u);
    EXPECT_TRUE(ids.test(3));
    EXPECT_EQ(ZurozuDeviceIDs(m, true).count(), 0u);
}

TEST(Connections, Searches) {
    tConnectionList l = List({{ptOSC, B(5), 2}, {ptOSC, B(5), 9}, {ptOSC, B(5), 5}, {ptOSC, B(8), 0},
                              {ptOSC, B(0) | B(6), 7}, {ptMIDI, B(1), 0}, {ptOSC, B(1), 0}});
    const struct {
        int32_t Arg, Lower, Higher;
    } adj[] = {{5, 2, 9}, {9, 5, -1}, {1, -1, 2}};
    // Neighbours are looked up by ID among the records with bit 5, whatever their order in the
    // list. Above 5 comes 9, because 7 belongs to a record with bit 6; -1 means no neighbour on
    // that side.
    for (const auto& c : adj) {
        const TAdjacentDeviceIDs a = FindAdjacentConnectionIDs(l, c.Arg);
        EXPECT_EQ(a.Lower, c.Lower) << c.Arg;
        EXPECT_EQ(a.Higher, c.Higher) << c.Arg;
    }
    // The last argument is a bit number, not a mask: bit 1 finds record 6, whereas a mask of 1
    // would have matched record 4, whose bit 0 is set.
    EXPECT_EQ(FindConnectionWithFlag(l, ptOSC, 1), l.Records[6]);
    EXPECT_EQ(FindConnectionWithFlag(l, ptMIDI, 1), l.Records[5]);
    EXPECT_EQ(FindConnectionWithFlag(l, ptOSC, 16), nullptr);
    EXPECT_EQ(FindMurrenConnection(l), 3);
    EXPECT_EQ(FindEnabledZurozuConnection(l, 7), 4);
    EXPECT_EQ(FindEnabledZurozuConnection(l, 8), -1);
    EXPECT_EQ(IndexOfConnection(l, l.Records[2]), 2);
    EXPECT_EQ(IndexOfConnection(l, nullptr), -1);
    EXPECT_EQ(GetConnection(l, 7), nullptr);
}

} // namespace

}  // namespace zx::test_ProtocolListsTest
