/*
 * Checks how console sockets map to racks, ports, names and stored bytes, by writing records into
 * the session's rack table and comparing the results with fixed values. A shared fixture puts
 * console type 21 and 48 kHz in force. A test then fills global state directly through Rack(),
 * IOServices() or Globals(), and the calls under test read it from there. Order therefore matters
 * inside a test, since later expectations often rest on fields left by earlier lines. Small
 * helpers build raw table blocks and socket IDs, so old session layouts can be fed to the upgrade
 * code without any session file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SocketMapTest {

namespace {

using namespace zx;

// The state these tests touch is global, so the fixture has no members: set-up writes the two
// values that names and default racks depend on, and tear-down resets the units after each test.
class SocketMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Type 21 and 48 kHz are only the starting point. Tests that loop over console types or
        // rates overwrite both and do not restore them, so code after such a loop runs with the
        // values of the last case.
        Session().ConsoleType = 21;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
    }
    void TearDown() override {
        ResetAllUnits();
    }
};

// The space after each byte lets a result be joined directly to more hex text: Repeat("00", 3)
// gives "00 00 00 ". With n of 0 the result is empty, so nothing is added to the record.
std::string Repeat(const std::string& hexByte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += hexByte + " ";
    return s;
}

// A raw rack table block holding Records (each Size bytes) from the start.
tRackTableBytes RawTable(const std::vector<std::vector<uint8_t>>& Records, size_t Size) {
    // The braces zero the whole block, so racks beyond the given records read as kind 0 without a
    // port.
    tRackTableBytes b{};
    for (size_t i = 0; i < Records.size(); ++i) {
        // A fatal ASSERT cannot be used in a function that returns a value. A record of the wrong
        // length is therefore reported here and copied all the same, and a longer one would run
        // into its neighbour's place.
        EXPECT_EQ(Records[i].size(), Size);
        std::copy(Records[i].begin(), Records[i].end(), b.begin() + static_cast<std::ptrdiff_t>(i * Size));
    }
    return b;
}

// Makes a vector of the fixed-size array so that it compares directly with what Hex() returns.
std::vector<uint8_t> RecordBytes(const tRackRec& r) {
    auto a = r.ToBytes();
    return {a.begin(), a.end()};
}

// The port is the high byte, and the low byte counts sockets in cards of eight. Card and index
// start at 0 here, while Rack().Card() starts at 1: ID(28, 1, 4) is 28 * 256 + 12, the thirteenth
// socket of the second card. Nothing is range-checked, and a card of 32 or more would carry into
// the port byte.
uint16_t ID(int port, int card, int index) { return static_cast<uint16_t>(port * 256 + card * 8 + index); }

// ---- Ports ----

TEST_F(SocketMapTest, PortsOfRacks) {
    // Input ports start at 28 and output ports at 78, with rack 0 first in both ranges: rack 48
    // has input port 28 + 48 = 76 and output port 78 + 48 = 126. RackOfPort takes ports of either
    // range.
    EXPECT_EQ(InputPortOfRack(48), 76);
    EXPECT_EQ(OutputPortOfRack(1), 79);
    EXPECT_EQ(RackOfPort(78), 0);
    EXPECT_EQ(RackOfPort(28), 0);
    EXPECT_EQ(RackOfPort(76), 48);
    EXPECT_EQ(RackOfPort(126), 48);
}

TEST_F(SocketMapTest, PortClassesConvertBothWays) {
    struct Case { uint8_t Code, Class, Index; };
    // The index counts from the first code of a class: code 8 is class 2 index 7, and code 151 is
    // class 6 index 151 - 128 = 23. Codes 152 and 216 lie one past the two Optocore ranges and
    // code 9 one past the MADI range, so they have class 0.
    const Case cases[] = {{0, 0, 0},   {11, 1, 0},  {1, 2, 0},    {8, 2, 7},    {15, 3, 0},  {34, 3, 2},
                          {20, 4, 0},  {32, 5, 0},  {33, 5, 1},   {128, 6, 0},  {151, 6, 23}, {192, 7, 0},
                          {215, 7, 23}, {152, 0, 0}, {216, 0, 0}, {9, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PortClass(c.Code), c.Class) << int(c.Code);
        EXPECT_EQ(PortClassIndex(c.Code), c.Index) << int(c.Code);
        // Many codes share class 0, so there is no single code to convert back to.
        if (c.Class != 0) {
            EXPECT_EQ(PortTypeOfClass(c.Class, c.Index), c.Code) << int(c.Code);
        }
    }
    // One index past the end of a class gives port 0 and does not run into the codes behind it:
    // class 6 ends at 23, class 2 at 7 and class 5 at 1.
    EXPECT_EQ(PortTypeOfClass(6, 24), 0);
    EXPECT_EQ(PortTypeOfClass(2, 8), 0);
    EXPECT_EQ(PortTypeOfClass(5, 2), 0);
    // Classes 3 and 8 share port code 15, so the code alone cannot tell them apart. Above, it read
    // as class 3; once SyncSourceSetting is 2, the same code reads as class 8.
    EXPECT_EQ(PortTypeOfClass(8, 0), 15);
    EXPECT_EQ(PortTypeOfClass(9, 0), 0);
    IOServices().SyncSourceSetting = 2;
    EXPECT_EQ(PortClass(15), 8);
}

TEST_F(SocketMapTest, PortNames) {
    struct Case { uint8_t ConsoleType; float Rate; uint8_t Class, Index; bool Pair; const char* Name; };
    // Pair joins two MADI ports only at 96 kHz and only from an even index: index 0 becomes "MADI
    // 1/2", while index 1 stays "MADI 2". On console type 16 the first two ports are named CAT5,
    // and index 2 is back to MADI. Optocore names carry the loop and a two-digit index from 1, so
    // class 7 index 10 is "Opto 2.11".
    const Case cases[] = {
        {21, 48000, 1, 0, false, "Local I/O"}, {21, 48000, 2, 0, true, "MADI 1"},
        {21, 96000, 2, 0, true, "MADI 1/2"},   {21, 96000, 2, 0, false, "MADI 1"},
        {21, 96000, 2, 1, true, "MADI 2"},     {21, 96000, 2, 6, true, "MADI 7/8"},
        {16, 48000, 2, 1, false, "CAT5 2"},    {16, 96000, 2, 0, true, "CAT5 1/2"},
        {16, 96000, 2, 2, true, "MADI 3/4"},   {18, 48000, 2, 1, false, "CAT5"},
        {21, 48000, 3, 0, false, "Waves"},     {21, 48000, 4, 0, false, "USB"},
        {21, 48000, 5, 1, false, "KPX 2"},     {21, 48000, 6, 4, false, "Opto 1.05"},
        {21, 48000, 7, 10, false, "Opto 2.11"}, {21, 48000, 8, 0, false, "Transfm"},
        {21, 48000, 9, 0, false, ""},
    };
    for (const auto& c : cases) {
        Session().ConsoleType = c.ConsoleType;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        EXPECT_EQ(PortName(c.Class, c.Index, c.Pair), c.Name) << int(c.ConsoleType) << " " << int(c.Class) << "/"
                                                             << int(c.Index);
    }
}

TEST_F(SocketMapTest, RackKindsAndTypeTables) {
    EXPECT_EQ(RackKindName(0), "Local I/O");
    EXPECT_EQ(RackKindName(14), "Fourier Interface");
    EXPECT_EQ(RackKindName(57), "KPX AVB");
    // A kind without a name, 12 in a gap or 200 past the end, shows its number in brackets, so an
    // unknown rack can still be told from others on screen.
    EXPECT_EQ(RackKindName(12), "(12)");
    EXPECT_EQ(RackKindName(200), "(200)");
    // The name of kind 26 changes exactly between numbering 220 and 221, so both sides of that
    // border are asked.
    Globals().OptocoreVersion = 220;
    EXPECT_EQ(RackKindName(26), "Console");
    Globals().OptocoreVersion = 221;
    EXPECT_EQ(RackKindName(26), "MADI Console");

    EXPECT_EQ(CanonicalRackKind(0), 1);
    EXPECT_EQ(CanonicalRackKind(8), 10);
    EXPECT_EQ(CanonicalRackKind(133), 20);
    EXPECT_EQ(CanonicalRackKind(1), 1);
    EXPECT_TRUE(SameRackKind(9, 11));
    // The paired kinds 31 with 32 and 38 with 37 count as the same, but kinds of different pairs,
    // such as 31 and 37, do not.
    EXPECT_TRUE(SameRackKind(31, 32));
    EXPECT_TRUE(SameRackKind(38, 37));
    EXPECT_TRUE(SameRackKind(8, 8));
    EXPECT_FALSE(SameRackKind(3, 3));   // an old 3 is a kind 4 now
    EXPECT_FALSE(SameRackKind(31, 37));

    EXPECT_EQ(SocketTypeShortName(2), "Mic/Lin");
    EXPECT_EQ(SocketTypeShortName(44), "MADIcat5");
    EXPECT_EQ(SocketTypeShortName(84), "WrackMic");
    // Codes in the gaps of the type table give an empty text and not a bracketed number as rack
    // kinds do, so a caller has to expect an empty name.
    EXPECT_EQ(SocketTypeShortName(17), "");
    EXPECT_EQ(SocketTypeShortName(60), "");
    EXPECT_EQ(SocketTypeShortName(86), "");
    EXPECT_EQ(SocketTypeCode(13), "r47opto");
    EXPECT_EQ(SocketTypeCode(32), "dd4m2");
    EXPECT_EQ(SocketTypeCode(0), "");
    EXPECT_EQ(SocketTypeCode(55), "");
    // Goes through the whole type range, so a type added later with a name of more than eight
    // characters fails here.
    for (int t = 0; t < SocketTypeCount; ++t) {
        EXPECT_LE(SocketTypeShortName(static_cast<uint8_t>(t)).size(), 8u) << t;
        EXPECT_LE(SocketTypeCode(static_cast<uint8_t>(t)).size(), 8u) << t;
    }
}

// The kinds and card types of the Vorna, M7171, ME and Dante64 devices by their own names.
TEST_F(SocketMapTest, DeviceKindAndSocketTypeNamesOfTheNewerCards) {
    // One number is looked up in two separate tables, as a rack kind and as a socket type, and the
    // two need not agree: 79 is the kind "KPX Dante64b" but the type "Dante". The last row, 55, is
    // a gap in both.
    const struct {
        uint8_t Code;
        const char *Kind, *Type, *TypeCode;
    } cases[] = {
        {34, "Vorna", "Vorna", "vorna"},           {49, "KPX Vorna", "Vorna", "vorna"},
        {51, "KPX Dante64", "Dnt64", "dnt64"},     {52, "KPX M7171", "M7171", "m7171"},
        {54, "KPX ME", "ME", "me"},                {79, "KPX Dante64b", "Dante", "dante"},
        {80, "M7171 ana in", "M71an ip", "m7171 a"}, {81, "M7171 ana out", "M71an op", "m7171 a"},
        {82, "M7171 dig in", "M71di ip", "m7171 d"}, {83, "M7171 dig out", "M71di op", "m7171 d"},
        {84, "W-Rack Mic", "WrackMic", "w-mic"},   {85, "Dante64 Mic", "DntMic", "dntmic"},
        {55, "(55)", "", ""},
    };
    for (const auto& c : cases) {
        // The four checks below print no code of their own; the trace adds it to whichever of them
        // fails.
        SCOPED_TRACE(int(c.Code));
        EXPECT_EQ(RackKindName(c.Code), c.Kind);
        EXPECT_EQ(SocketTypeShortName(c.Code), c.Type);
        EXPECT_EQ(SocketTypeCode(c.Code), c.TypeCode);
        EXPECT_LE(SocketTypeShortName(c.Code).size(), 8u);
    }
}

// ---- Rack records and the table section ----

TEST_F(SocketMapTest, RackRecordFieldsSitAtTheirOffsets) {
    std::vector<uint8_t> b(RackRecSize, 0);
    // The bytes are set by offset and read back by field name, so a field that moved shows up at
    // once. Card entries take six bytes, with inputs from 8 and outputs from 56.
    b[0] = 31; b[1] = 133; b[2] = 64; b[3] = 2; b[4] = 0x23; b[5] = 7;
    b[8 + 6 * 1 + 0] = 22;    // input slot 2 card type
    b[8 + 6 * 1 + 5] = 4;     // its owner
    // Cards 9 to 16 are the outputs, so output slot 8 is Card(16). Its first socket lies at 56 +
    // 42 + 1 = 99.
    b[56 + 6 * 7 + 1] = 57;   // output slot 8 first socket
    b[108] = 0x34; b[109] = 0x12;
    b[144] = 0x10; b[145] = 0x00;   // input card 1 starts at loop channel 16
    // Output starts are words from 160, so this low byte at 174 belongs to entry 7, and 206 below
    // is entry 15 of the words from 176.
    b[174] = 0xFF; b[175] = 0x00;
    b[206] = 0xAB;
    b[208] = 6; b[209] = 5;
    const tRackRec r = tRackRec::FromBytes(b.data());
    EXPECT_EQ(r.Kind, 31);
    EXPECT_EQ(r.PortCode, 133);
    EXPECT_EQ(r.StreamCode, 64);
    EXPECT_EQ(r.ConnectMode, 2);
    EXPECT_EQ(r.State, 0x23);
    EXPECT_EQ(r.RackNumber, 7);
    EXPECT_EQ(r.Card(2).CardType, 22);
    EXPECT_EQ(r.Card(2).Owner, 4);
    EXPECT_EQ(r.Card(16).FirstSocket, 57);
    // StatusWord takes an offset in the whole record, not in the status area, and reads the low
    // byte first: 34 12 becomes 0x1234.
    EXPECT_EQ(r.StatusWord(108), 0x1234);
    EXPECT_EQ(r.InputOptoStart[0], 16);
    EXPECT_EQ(r.OutputOptoStart[7], 255);
    EXPECT_EQ(r.MoreTables[15], 0x00AB);
    EXPECT_EQ(r.PortClassByte, 6);
    EXPECT_EQ(r.PortIndexByte, 5);
    // Writing the record back must give the same bytes, which also covers the bytes that no field
    // check above looks at.
    EXPECT_EQ(RecordBytes(r), b);
    // Card numbers run from 1 to 16, and both neighbours throw, so a zero-based slot passed by
    // mistake does not read the record's header.
    EXPECT_THROW(r.Card(0), EListError);
    EXPECT_THROW(r.Card(17), EListError);
}

TEST_F(SocketMapTest, ResetTableDefaultsAndStoredSection) {
    Rack(9).Kind = 25;
    Rack(9).InputOptoStart[0] = 3;
    Rack(2).Kind = 1;
    ResetRackTable();
    EXPECT_EQ(Rack(9).Kind, 25);                 // other bytes kept
    // 0xFFFF marks a card without a place on the loop. It cannot be 0, because loop channel 0 is a
    // valid start.
    EXPECT_EQ(Rack(9).InputOptoStart[0], 0xFFFF);
    EXPECT_EQ(Rack(2).Kind, 1);
    ASSERT_TRUE(SocketMapState().HDSDIList);
    EXPECT_EQ(SocketMapState().HDSDIList->Description.str(), "HDSDIlist");
    EXPECT_TRUE(IOServices().RackVoltages);

    // A fresh session drops the kinds written above, so the bytes stored below are those of an
    // untouched table.
    ResetSession();
    tPXStream S;
    RackTableStore(S);
    const auto bytes = S.Bytes();
    ASSERT_EQ(bytes.size(), 2 + RackTableSize);
    // The pieces must add up to 210 bytes: 8 header, 96 cards, 40 status, 64 loop tables and 2
    // port class bytes. Rack 0 is the exception in the table, with zeros and not ff in its loop
    // starts, and port 11 with class 0.
    const std::string rec0 = "00 0b 00 02 00 00 00 00 " + Repeat("00", 96 + 40 + 64) + "00 00";
    const std::string rec1 = "00 01 00 00 40 00 00 00 " + Repeat("00", 96 + 40) + Repeat("ff", 32) +
                             Repeat("00", 32) + "02 00";
    // Rack 4 sits on port 7, which is MADI index 6, and this gives the closing bytes 02 06. Racks
    // from 5 on have no port and end in 00 00.
    const std::string rec4 = "00 07 00 00 40 00 00 00 " + Repeat("00", 96 + 40) + Repeat("ff", 32) +
                             Repeat("00", 32) + "02 06";
    const std::string rec5 = "00 00 00 00 00 00 00 00 " + Repeat("00", 96 + 40) + Repeat("ff", 32) +
                             Repeat("00", 32) + "00 00";
    // Skips the two length bytes in front of the table before counting in whole records.
    auto slice = [&](size_t rack) {
        return std::vector<uint8_t>(bytes.begin() + 2 + rack * RackRecSize, bytes.begin() + 2 + (rack + 1) * RackRecSize);
    };
    // The section starts with its length as a word, low byte first: 50 records of 210 bytes are
    // 10500, or 0x2904, stored as 04 29.
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[1], 0x29);
    EXPECT_EQ(slice(0), Hex(rec0));
    EXPECT_EQ(slice(1), Hex(rec1));
    EXPECT_EQ(slice(4), Hex(rec4));
    EXPECT_EQ(slice(5), Hex(rec5));
    EXPECT_EQ(slice(49), Hex(rec5));
}

TEST_F(SocketMapTest, CurrentTableRoundTripsByteForByte) {
    // Default racks alone would leave many fields at zero, so rack 12 gets a distinct value in
    // several of them. Its port fields agree with each other: port 131 is class 6 index 3.
    BuildSocketGroups(true);
    Rack(12).Kind = 24;
    Rack(12).PortClassByte = 6;
    Rack(12).PortIndexByte = 3;
    Rack(12).PortCode = 131;
    Rack(12).ConnectMode = 2;
    Rack(12).State = 0x03;
    Rack(12).MoreTables[4] = 0x1234;
    tPXStream S;
    RackTableStore(S);
    const auto first = S.Bytes();

    // Empties the table first, so that the second store can only match if the load really brought
    // the data back.
    ResetSession();
    tPXStream R(first);
    R.Context.FileVersion = 2000;
    RackTableLoad(R, true);
    // The load must consume the section exactly, or whatever is stored behind it in a session
    // would be read from the wrong place.
    EXPECT_TRUE(R.Finished());
    tPXStream S2;
    RackTableStore(S2);
    EXPECT_EQ(S2.Bytes(), first);
}

// A version-300 session: 132-byte records go to 188 and then 210 bytes in one load, and
// every rack loses its port.
TEST_F(SocketMapTest, Version300TableUpgradesThroughBothOlderLayouts) {
    // The oldest record has seven slots a side and no loop tables: 8 header bytes, twice 42 bytes
    // of cards and 40 of status make 132.
    const std::string old1 =
        "01 03 18 02 13 00 00 00 "                        // kind 1, port 3, 24 channels, online
        "16 01 00 00 01 05  16 09 00 00 00 05 " + Repeat("00", 30) +   // input slots 1..7
        "01 01 00 00 00 07 " + Repeat("00", 36) +                       // output slots 1..7
        Repeat("aa", 40);                                                // status
    const std::string old0 = "00 0b 18 02 03 00 00 00 " + Repeat("00", 124);
    tRackTableBytes raw = RawTable({Hex(old0), Hex(old1)}, 132);

    tPXStream S;
    // Stores 50 records of 132 bytes, 6600 in all, and not the whole block, because the section
    // length has to fit the old record size.
    S.WriteLen(raw.data(), 6600);
    tPXStream R(S.Bytes());
    R.Context.FileVersion = 300;
    RackTableLoad(R, true);

    // Three things change besides the port: the owner byte of the cards goes from 05 and 07 to 00,
    // an empty eighth slot follows each side, and the aa status bytes are cleared. The loop starts
    // get seven words of 0xFFFF and an eighth that reads ff 00, which is 255.
    const std::string new1 =
        "01 00 18 02 13 00 00 00 "
        "16 01 00 00 01 00  16 09 00 00 00 00 " + Repeat("00", 30) + Repeat("00", 6) +
        "01 01 00 00 00 00 " + Repeat("00", 36) + Repeat("00", 6) +
        Repeat("00", 40) +
        Repeat("ff", 14) + "ff 00 " + Repeat("ff", 14) + "ff 00 " +
        Repeat("00", 32) + "00 00";
    EXPECT_EQ(RecordBytes(Rack(1)), Hex(new1));
    // Kind 0: the link flags go; the local rack too ends without a port.
    EXPECT_EQ(Rack(0).PortCode, 0);
    // The old state was 0x03. Rack 1 keeps its 0x13, since it has a real kind.
    EXPECT_EQ(Rack(0).State, 0);
    for (int i = 0; i < RackCount; ++i) {
        EXPECT_EQ(Rack(i).PortCode, 0) << i;
        EXPECT_EQ(Rack(i).PortClassByte, 0) << i;
        EXPECT_EQ(Rack(i).PortIndexByte, 0) << i;
    }
}

TEST_F(SocketMapTest, Version500TableWidensFrom188Bytes) {
    std::vector<uint8_t> old(188, 0);
    // The value of a byte is its old offset, so after the upgrade a byte tells where it came from.
    // This works because 188 offsets still fit in one byte.
    for (size_t i = 0; i < 188; ++i) old[i] = static_cast<uint8_t>(i);
    // Port code, mode and state are read by the upgrade and not merely moved, so they get real
    // values in place of their offsets.
    old[1] = 5;       // port code
    old[3] = 2;
    old[4] = 0;
    tRackTableBytes raw = RawTable({std::vector<uint8_t>(188, 0), old}, 188);
    const tRackTable T = UpgradeRackTable(raw, 500, false);
    const auto n = T.Racks[1].ToBytes();
    // The header and the seven input cards stay where they were: 8 + 7 * 6 = 50 bytes.
    for (size_t i = 0; i < 50; ++i)
        if (i != 1 && i != 3 && i != 4) {
            EXPECT_EQ(n[i], i) << i;
        }
    EXPECT_EQ(n[1], 0);                                      // no port class: not connected
    EXPECT_EQ(n[3], 2);
    EXPECT_EQ(n[4], 0);
    // These six bytes are the new eighth input slot. It pushes the output cards from offset 50 to
    // 56.
    for (size_t i = 50; i < 56; ++i) EXPECT_EQ(n[i], 0) << i;
    for (size_t i = 0; i < 42; ++i) EXPECT_EQ(n[56 + i], 50 + i) << i;
    for (size_t i = 104; i < 144; ++i) EXPECT_EQ(n[i], 0) << i;   // status cleared
    // Each of the four loop tables grows from seven to eight words, so their starts drift apart:
    // 132, 146, 160 and 174 become 144, 160, 176 and 192.
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(n[144 + i], 132 + i);
        EXPECT_EQ(n[160 + i], 146 + i);
        EXPECT_EQ(n[176 + i], 160 + i);
        EXPECT_EQ(n[192 + i], 174 + i);
    }
    // The added eighth word is 255 in the two tables of starts but 0 in the two tables behind
    // them, as the checks on bytes 190 and 206 show.
    EXPECT_EQ(T.Racks[1].InputOptoStart[7], 255);
    EXPECT_EQ(T.Racks[1].OutputOptoStart[7], 255);
    EXPECT_EQ(n[190], 0);
    EXPECT_EQ(n[206], 0);
    EXPECT_EQ(n[208], 0);
}

TEST_F(SocketMapTest, Version604TableRenumbersOptocorePorts) {
    auto rec = [](uint8_t kind, uint8_t port, uint8_t state) {
        // A record of 208 bytes ends before the port class and index, so the upgrade has to derive
        // both from the port code.
        std::vector<uint8_t> r(208, 0);
        r[0] = kind;
        r[1] = port;
        r[3] = 2;
        r[4] = state;
        // Gives all sixteen cards type 5; slot 8 of this loop lands at 8 + 48 = 56, the first
        // output. A change of the rack's kind can then be seen on its cards too.
        for (int slot = 0; slot < 16; ++slot) r[8 + 6 * slot] = 5;
        return r;
    };
    const tRackTableBytes raw = RawTable(
        {rec(0, 11, 0), rec(23, 40, 0x03), rec(38, 70, 0x40), rec(1, 3, 0x10), rec(32, 2, 0x80)}, 208);

    const tRackTable T = UpgradeRackTable(raw, 604, true);
    EXPECT_EQ(T.Racks[0].PortCode, 11);
    EXPECT_EQ(T.Racks[0].PortClassByte, 1);
    // Old Optocore codes move up to the present ranges: 40 becomes 136, index 8 on the first loop,
    // and 70 becomes 198, index 6 on the second.
    EXPECT_EQ(T.Racks[1].PortCode, 136);
    EXPECT_EQ(T.Racks[1].PortClassByte, 6);
    EXPECT_EQ(T.Racks[1].PortIndexByte, 8);
    EXPECT_EQ(T.Racks[1].State, 0x03);
    EXPECT_EQ(T.Racks[2].PortCode, 198);
    EXPECT_EQ(T.Racks[2].PortClassByte, 7);
    EXPECT_EQ(T.Racks[2].PortIndexByte, 6);
    EXPECT_EQ(T.Racks[2].Kind, 33);                 // exactly version 604
    for (int e = 1; e <= 16; ++e) EXPECT_EQ(T.Racks[2].Card(e).CardType, 33);
    EXPECT_EQ(T.Racks[2].State, 0x00);              // bits 6 and 7 cleared below 974
    EXPECT_EQ(T.Racks[3].State, 0x10 | rsDualPort); // port 3 with a full load below 623
    EXPECT_EQ(T.Racks[4].Kind, 33);
    EXPECT_EQ(T.Racks[4].PortCode, 2);
    EXPECT_EQ(T.Racks[4].State, 0x00);             // only ports 1 and 3 get the dual-port bit

    // The same bytes one version later and without a full load: kind 38 and its card types now
    // stay, which shows that the change to 33 belongs to version 604 alone.
    const tRackTable U = UpgradeRackTable(raw, 605, false);
    EXPECT_EQ(U.Racks[2].Kind, 38);
    EXPECT_EQ(U.Racks[2].Card(9).CardType, 5);
    EXPECT_EQ(U.Racks[3].State, 0x10);              // no full load: no dual-port bit
}

TEST_F(SocketMapTest, CurrentTableLoadRules) {
    auto rec = [](uint8_t kind, uint8_t cls, uint8_t idx, uint8_t mode, uint8_t state) {
        tRackRec r;
        r.Kind = kind;
        // Derives the port code from class and index, so that the three agree, as they do in a
        // table of the current layout.
        r.PortCode = PortTypeOfClass(cls, idx);
        r.PortClassByte = cls;
        r.PortIndexByte = idx;
        r.ConnectMode = mode;
        r.State = state;
        // Non-zero status bytes make it visible that a load clears them; the loop over T.Racks
        // below checks it.
        r.Status.fill(0x55);
        return RecordBytes(r);
    };
    // The records fill racks 0 to 6 in order. Racks 3 and 4 both ask for Optocore index 9, one on
    // each loop, so that a change to the console's own ID can be seen.
    const tRackTableBytes raw = RawTable({rec(0, 1, 0, 2, 0x03), rec(1, 2, 0, 1, 0x43), rec(39, 4, 0, 2, 0xF3),
                                          rec(29, 7, 9, 2, 0x00), rec(29, 6, 9, 2, 0x00), rec(2, 2, 2, 2, 0x03),
                                          rec(2, 2, 4, 2, 0x83)},
                                         RackRecSize);
    IOServices().OptocoreOwnID = {4, 6};

    const tRackTable T = UpgradeRackTable(raw, 1400, true);
    // Traced by bits: 0x03 loses its two link flags and gains bit 7, giving 0x80. Rack 1 goes from
    // 0x43 to 0x40 and then to 0xC0. Rack 5 is in mode 2, so it keeps its link flags and ends at
    // 0x83.
    EXPECT_EQ(T.Racks[0].State, 0x80);       // kind 0: no link flags; no bit 4: bit 7 set
    EXPECT_EQ(T.Racks[0].PortCode, 11);
    EXPECT_EQ(T.Racks[1].State, 0xC0);       // mode 1 clears the link flags; no bit 4: bit 7 set
    EXPECT_EQ(T.Racks[2].State, 0x01);       // USB
    // The own IDs 4 and 6 replace index 9: 192 + 6 = 198 on the second loop and 128 + 4 = 132 on
    // the first.
    EXPECT_EQ(T.Racks[3].PortCode, 198);     // own ID on loop 2
    EXPECT_EQ(T.Racks[4].PortCode, 132);     // own ID on loop 1
    EXPECT_EQ(T.Racks[5].State, 0x83);
    for (const auto& r : T.Racks) EXPECT_EQ(r.StatusWord(108), 0);

    const tRackTable U = UpgradeRackTable(raw, 2000, true);
    // In version 2000 the link flags still go in mode 1, but bit 7 is no longer added: 0x43 ends
    // as 0x40.
    EXPECT_EQ(U.Racks[1].State, 0x40);
    EXPECT_EQ(U.Racks[6].State, 0x83);       // bit 7 kept from 1423 on
}

// ---- Socket group lists ----

TEST_F(SocketMapTest, SocketGroupListStreamFormat) {
    tSocketGroupList L;
    L.Add("Misc", 0x1B00);
    // An empty name is a line of its own in the text. If it were dropped, the objects behind it
    // would go to the wrong names.
    L.Add("", 0x1D00);
    L.Add("Local 1-8", 0x1C00);
    tPXStream S;
    L.SaveToStream(S);
    // The first four bytes are the text length with its line ends: 6 + 2 + 11 = 19, or 0x13. After
    // the text comes one 32-bit object per line, low byte first.
    const std::string hex =
        "13 00 00 00 4d 69 73 63 0d 0a 0d 0a 4c 6f 63 61 6c 20 31 2d 38 0d 0a "
        "00 1b 00 00 00 1d 00 00 00 1c 00 00";
    EXPECT_EQ(ToHex(S.Bytes()), ToHex(Hex(hex)));

    tSocketGroupList M;
    // Loading replaces the list: this entry must be gone afterwards, or the comparison with L
    // fails.
    M.Add("stale", 1);
    tPXStream R(Hex(hex));
    R.Context.FileVersion = 2000;
    M.LoadFromStream(R);
    EXPECT_TRUE(R.Finished());
    EXPECT_EQ(M, L);
}

TEST_F(SocketMapTest, SocketGroupListReadsOtherLineBreaksAndOldPorts) {
    // LF and bare CR line ends, no break after the last line; version 899 ports 41 and 80
    // become 28 and 77.
    const std::string hex = "0b 00 00 00 41 0a 42 0d 0d 0a 43 43 43 00 5a "
                            "00 29 34 12 00 50 00 00 00 00 00 00 01 28 00 00";
    tSocketGroupList L;
    tPXStream R(Hex(hex));
    R.Context.FileVersion = 899;
    L.LoadFromStream(R);
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L.Strings(0), "A");
    EXPECT_EQ(L.Strings(1), "B");
    EXPECT_EQ(L.Strings(2), "");
    EXPECT_EQ(L.Strings(3), "CCC");   // the text ends at its NUL
    // Only the port byte changes, and the upper half 0x1234 stays: 0x29, port 41, becomes 0x1C,
    // port 28. In the last entry port 40 becomes 27 and its low byte 01 is kept.
    EXPECT_EQ(L.Objects(0), 0x12341C00u);
    EXPECT_EQ(L.Objects(1), 0x00004D00u);
    EXPECT_EQ(L.Objects(3), 0x00001B01u);
    EXPECT_TRUE(R.Finished());
}

TEST_F(SocketMapTest, SocketGroupTextLongerThanTheDataIsRefused) {
    tSocketGroupList L;
    L.Add("kept", 7);
    // The lengths are 2147483647, then 5 with only four bytes behind it, then 4294967295 with
    // nothing behind it. They must be refused before the text is read.
    for (const char* hex : {"ff ff ff 7f 41 42 0d 0a", "05 00 00 00 41 42 0d 0a", "ff ff ff ff"}) {
        tPXStream R(Hex(hex));
        try {
            L.LoadFromStream(R);
            FAIL() << hex;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find("socket group text length"), std::string::npos) << e.what();
        }
        // A refused load leaves the list as it was, so the new entries may only take the place of
        // the old ones once the whole section has been read.
        ASSERT_EQ(L.Count(), 1);
        EXPECT_EQ(L.Strings(0), "kept");
    }
    // A text that fits but whose objects are missing ends as damaged data too.
    tPXStream R(Hex("03 00 00 00 41 0d 0a 01 00"));
    EXPECT_THROW(L.LoadFromStream(R), EInOutError);
    EXPECT_EQ(L.Count(), 1);
}

TEST_F(SocketMapTest, FindSocketGroupOfPortAndListIndexes) {
    tSocketGroupList L;
    L.Add("a", 0x1B00);
    L.Add("b", 0x1D08);
    L.Add("c", 0x1D10);
    // The search returns the first group of a port, so port 29 gives 1 and not 2. Port 30 has no
    // group yet, and the result 3 is the list's count.
    EXPECT_EQ(FindSocketGroupOfPort(L, 29), 1);
    EXPECT_EQ(FindSocketGroupOfPort(L, 27), 0);
    EXPECT_EQ(FindSocketGroupOfPort(L, 30), 3);
    // An index equal to the count is allowed and appends, so a failed search can be used directly
    // as the place to insert. With four entries, 5 is out of range.
    L.Insert(3, "d", 0x1E00);
    EXPECT_EQ(L.IndexOf("d"), 3);
    EXPECT_THROW(L.Strings(4), EListError);
    EXPECT_THROW(L.Insert(5, "x", 0), EListError);
}

// ---- Default socket groups and racks ----

TEST_F(SocketMapTest, BuildSocketGroupsAt48kHz) {
    Globals().OptocoreVersion = 220;
    BuildSocketGroups(true);
    const auto& in = InputSocketGroups();
    const auto& out = OutputSocketGroups();
    // An object is a port times 256 plus the first socket of the group: 7176 is 28 * 256 + 8, the
    // local inputs 9 to 16. Output groups use 78 * 256 = 19968 for the same rack.
    const std::vector<std::pair<std::string, uint32_t>> inHead = {
        {"Misc", 6912},   {"Graphic EQs", 4352}, {"Effects", 3584}, {"Cargo Rack", 6144},
        {"Channels", 256}, {"Groups", 1536},     {"Auxes", 1280},   {"Matrix", 4096},
        {"Solos", 2816},  {"Local 1-8", 7168},   {"Local 9-16", 7176}, {"Local 17-24", 7184}};
    const std::vector<std::pair<std::string, uint32_t>> outHead = {
        {"Misc", 19712}, {"Graphic EQs", 4352}, {"Effects", 3584}, {"Cargo Rack", 6144},
        {"Local 1-8", 19968}, {"Local 9-16", 19976}, {"Local 17-24", 19984}};
    // Behind the fixed groups come 64 more, eight for each of racks 1 to 8. The input list has 12
    // fixed groups and the output list 7, so the same rack sits at different indexes in the two.
    ASSERT_EQ(in.Count(), 12 + 64);
    ASSERT_EQ(out.Count(), 7 + 64);
    for (size_t i = 0; i < inHead.size(); ++i) {
        EXPECT_EQ(in.Strings(static_cast<int>(i)), inHead[i].first);
        EXPECT_EQ(in.Objects(static_cast<int>(i)), inHead[i].second);
    }
    for (size_t i = 0; i < outHead.size(); ++i) {
        EXPECT_EQ(out.Strings(static_cast<int>(i)), outHead[i].first);
        EXPECT_EQ(out.Objects(static_cast<int>(i)), outHead[i].second);
    }
    for (int r = 1; r <= 8; ++r)
        for (int j = 1; j <= 8; ++j) {
            // Rack 2, group 3 is index 12 + 8 + 2 = 22 with object 30 * 256 + 16 = 7696.
            const int k = 12 + (r - 1) * 8 + (j - 1);
            EXPECT_EQ(in.Objects(k), static_cast<uint32_t>((r + 28) * 256 + 8 * j - 8));
            EXPECT_EQ(in.Strings(k), SocketName(static_cast<uint16_t>(in.Objects(k))));
            const int m = 7 + (r - 1) * 8 + (j - 1);
            EXPECT_EQ(out.Objects(m), static_cast<uint32_t>((r + 78) * 256 + 8 * j - 8));
        }
    EXPECT_EQ(in.Strings(12), "1:Mic 0");      // cards carry no first socket number yet
    // Index 12 + 24 is the first group of rack 4, the console rack. In the last check, 7 + 13 is
    // the sixth output group of rack 2, whose card type 7 is checked further down.
    EXPECT_EQ(in.Strings(12 + 24), "4:Con 0");
    EXPECT_EQ(in.Strings(12 + 7), "1:Misc 0");   // an empty slot names type 0
    EXPECT_EQ(out.Strings(7 + 13), "2:AES i/o 0");

    // The racks: kind 1 (rate 1/2 with numbering 220), ports 1, 3, 5, 7 on MADI 0, 2, 4, 6.
    const uint8_t kinds[] = {0, 1, 1, 1, 26};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(Rack(r).Kind, kinds[r]) << r;
        EXPECT_EQ(Rack(r).PortCode, 2 * r - 1) << r;
        EXPECT_EQ(Rack(r).StreamCode, 57);
        EXPECT_EQ(Rack(r).ConnectMode, 2);
        EXPECT_EQ(Rack(r).PortClassByte, 2);
        EXPECT_EQ(Rack(r).PortIndexByte, 2 * r - 2);
        // These two state bits follow the sample rate: 0x40 here at 48 kHz, and 0x20 in the 96 kHz
        // test below.
        EXPECT_EQ(Rack(r).State & 0x60, 0x40);
    }
    EXPECT_EQ(Rack(0).StreamCode, 24);
    EXPECT_EQ(Rack(0).PortClassByte, 1);
    const uint8_t rack0In[] = {22, 4, 22, 4, 22, 4, 0, 0};
    const uint8_t rack0Out[] = {1, 3, 1, 3, 1, 3, 0, 0};
    for (int e = 1; e <= 8; ++e) {
        EXPECT_EQ(Rack(0).Card(e).CardType, rack0In[e - 1]);
        EXPECT_EQ(Rack(0).Card(e + 8).CardType, rack0Out[e - 1]);
    }
    const uint8_t rack1[] = {22, 22, 22, 22, 22, 22, 22, 0, 1, 1, 1, 3, 3, 8, 8, 0};
    const uint8_t rack4[] = {26, 26, 26, 26, 26, 26, 27, 0, 26, 26, 26, 26, 26, 26, 27, 0};
    for (int e = 1; e <= 16; ++e) {
        EXPECT_EQ(Rack(1).Card(e).CardType, rack1[e - 1]) << e;
        EXPECT_EQ(Rack(1).Card(e).Flags & 1, 1) << e;
        EXPECT_EQ(Rack(4).Card(e).CardType, rack4[e - 1]) << e;
        EXPECT_EQ(Rack(4).Card(e).Flags & 1, 0) << e;
    }
    EXPECT_EQ(Rack(2).Card(6).CardType, 7);
    EXPECT_EQ(Rack(2).Card(14).CardType, 7);
    EXPECT_EQ(Rack(3).Card(14).CardType, 3);
    // Asking for the defaults also creates the session's device list; a call that keeps the
    // defined racks leaves it unset.
    ASSERT_TRUE(Session().IODevices);

    // Only the numbering changes between the two builds, and the stage rack kind goes from 1 to 2
    // with it.
    Globals().OptocoreVersion = 221;
    BuildSocketGroups(true);
    EXPECT_EQ(Rack(1).Kind, 2);
}

TEST_F(SocketMapTest, BuildSocketGroupsAt96kHz) {
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    // Rack 6 has no default of its own, so what is left in it from before must be wiped when
    // defaults are asked for.
    Rack(6).Kind = 9;
    Rack(6).InputCards[0].CardType = 5;
    BuildSocketGroups(true);
    EXPECT_EQ(Rack(1).Kind, 2);
    EXPECT_EQ(Rack(2).Kind, 2);
    EXPECT_EQ(Rack(2).PortCode, 3);
    EXPECT_EQ(Rack(2).PortIndexByte, 2);
    EXPECT_EQ(Rack(1).State & 0x60, 0x20);
    EXPECT_EQ(Rack(2).State & 0x60, 0x20);
    EXPECT_EQ(Rack(2).Card(1).CardType, 21);
    for (int r = 3; r <= 4; ++r) {
        EXPECT_EQ(Rack(r).Kind, 33);
        EXPECT_EQ(Rack(r).StreamCode, 64);
        EXPECT_EQ(Rack(r).PortCode, 2 * r - 1);
        EXPECT_EQ(Rack(r).PortIndexByte, 2 * r - 2);
        // The mask adds bit 7 to the two rate bits: racks 3 and 4 have 0x20 for the rate and 0x80
        // besides.
        EXPECT_EQ(Rack(r).State & 0xE0, 0xA0);
        for (int e = 1; e <= 16; ++e) EXPECT_EQ(Rack(r).Card(e).CardType, 33);
    }
    EXPECT_EQ(Rack(6).Kind, 0);
    EXPECT_EQ(Rack(6).InputCards[0].CardType, 0);
    // Index 12 + 16 is the first group of rack 3. Its card type 33 gives "MADI", and the number is
    // 0 because the card has no first socket.
    EXPECT_EQ(InputSocketGroups().Strings(12 + 16), "3:MADI 0");
}

TEST_F(SocketMapTest, BuildSocketGroupsKeepsDefinedRacks) {
    // A non-zero stream code in the local rack tells that the racks are already defined, so kind
    // 20 below survives. The socket group lists are built in either case.
    Rack(0).StreamCode = 24;
    Rack(1).Kind = 20;
    BuildSocketGroups(false);
    EXPECT_EQ(Rack(1).Kind, 20);
    EXPECT_FALSE(Session().IODevices);
    EXPECT_EQ(InputSocketGroups().Count(), 76);
    // An empty local rack gets the defaults even without asking.
    Rack(0).StreamCode = 0;
    BuildSocketGroups(false);
    EXPECT_EQ(Rack(1).Kind, 2);
    EXPECT_EQ(InputSocketGroups().Count(), 76);
}

TEST_F(SocketMapTest, StageRacksAndConnectModes) {
    BuildSocketGroups(true);
    EXPECT_TRUE(IsStageRack(1));
    EXPECT_FALSE(IsStageRack(4));     // kind 26
    EXPECT_FALSE(IsStageRack(0));
    Rack(9).Kind = 11;
    // The same rack of kind 11 is a stage rack on port 33 but not on the Optocore port 128, so the
    // port counts as well as the kind.
    Rack(9).PortCode = 33;
    EXPECT_TRUE(IsStageRack(9));
    Rack(9).PortCode = 128;
    EXPECT_FALSE(IsStageRack(9));
    SetRackConnectState(3, 1);
    EXPECT_EQ(Rack(3).ConnectMode, 1);
    // Racks run from 0 to 49, and a number outside throws before anything is written.
    EXPECT_THROW(SetRackConnectState(50, 1), EListError);
}

// ---- Socket names and types ----

TEST_F(SocketMapTest, InternalAndLocalSocketNames) {
    EXPECT_EQ(SocketName(0x1B05), "talk mic");
    EXPECT_EQ(SocketName(0x1B00), "unused");
    EXPECT_EQ(SocketName(0x1B07), "oscillator 2");
    EXPECT_EQ(SocketName(0x4D02), "headphone L");
    EXPECT_EQ(SocketName(0x4D03), "headphone R");
    struct Case { uint8_t ConsoleType; uint16_t ID; const char* Name; };
    // The number in a local name starts again where the kind of socket changes. On type 21, card 1
    // index 4 is socket 8 + 4 + 1 = 13 of the rack. On type 16 the AES inputs start at card 1, so
    // index 6 there is "AES in 7".
    const Case cases[] = {
        {21, ID(28, 0, 3), "0:Mic/Lin 4"}, {21, ID(28, 1, 4), "0:AES in 13"}, {14, ID(28, 2, 0), "0:Mic/Lin 17"},
        {18, ID(28, 1, 2), "0:Mic 11"},    {27, ID(28, 2, 2), "0:AES in 3"},  {26, ID(28, 0, 5), "0:AES in 6"},
        {26, ID(28, 1, 0), "0:Mic 9"},     {16, ID(28, 0, 6), "0:Mic 7"},     {16, ID(28, 1, 6), "0:AES in 7"},
        {21, ID(78, 1, 1), "0:Line 10"},   {26, ID(78, 0, 7), "0:AES out 8"}, {16, ID(78, 0, 7), "0:Line 8"},
        {16, ID(78, 2, 0), "0:AES out 1"},
    };
    for (const auto& c : cases) {
        Session().ConsoleType = c.ConsoleType;
        EXPECT_EQ(SocketName(c.ID), c.Name) << int(c.ConsoleType) << " " << c.ID;
    }
    // The loop leaves console type 16 in force. Within eight local sockets the type changes at the
    // fifth: index 3 is type 22 and index 4 is type 4, and on the output side 1 and 3 in the same
    // way.
    EXPECT_EQ(SocketType(ID(28, 0, 3)), 22);
    EXPECT_EQ(SocketType(ID(28, 0, 4)), 4);
    EXPECT_EQ(SocketType(ID(78, 1, 3)), 1);
    EXPECT_EQ(SocketType(ID(78, 1, 4)), 3);
    EXPECT_EQ(SocketType(0x1B05), 22);
    EXPECT_EQ(SocketType(0x1B04), 0);
    EXPECT_EQ(SocketType(0x4D02), 1);
    EXPECT_EQ(SocketType(0x0100), 0);
}

TEST_F(SocketMapTest, RackSocketNamesAndTypeNames) {
    Rack(3).Kind = 1;
    // The first two values are the card type and the number of its first socket, and the last is
    // the owner. Socket index 3 of this card is therefore 9 + 3 = 12.
    Rack(3).InputCards[1] = {2, 9, 0, 0, 0, 255};
    Rack(3).OutputCards[0] = {1, 1, 0, 0, 0, 255};
    EXPECT_EQ(SocketName(ID(31, 1, 3)), "3:Mic/Lin 12");
    // The range starts at the socket asked for and not at the first one of its card, and spans
    // eight: 12 to 19.
    EXPECT_EQ(SocketTypeName(ID(31, 1, 3)), "Mic/Lin 12-19");
    EXPECT_EQ(SocketName(ID(81, 0, 0)), "3:Line out 1");
    EXPECT_EQ(SocketTypeName(ID(81, 0, 0)), "Line 1-8");
    EXPECT_EQ(SocketName(ID(31, 2, 4)), "3:Misc 4");   // no card: type 0
    EXPECT_EQ(SocketTypeName(ID(31, 2, 0)), "");
    EXPECT_EQ(SocketName(ID(31, 9, 1)), "3:Misc 1");   // beyond slot 8

    // Plug-in sockets are named without the rack number in front, and their range spans sixteen
    // sockets, not eight.
    Rack(5).Kind = 28;                              // the plug-in rack
    Rack(5).InputCards[0] = {28, 1, 0, 0, 0, 255};
    EXPECT_EQ(SocketName(ID(33, 0, 2)), "Waves 3");
    EXPECT_EQ(SocketTypeName(ID(33, 0, 0)), "Waves 1-16");

    Rack(6).Kind = 14;
    Rack(6).InputCards[0] = {14, 1, 0, 0, 0, 255};
    EXPECT_EQ(SocketName(ID(34, 0, 1)), "6:Fourier 2");
    Rack(7).Kind = 10;
    Rack(7).PortClassByte = 5;
    Session().IODevices = std::make_unique<tIODeviceList>();
    // A rack of kind 10 on port class 5 takes its types from the device list, socket by socket,
    // and not from its cards. Entry 9 is card 1 index 1, so the neighbouring socket has type 0.
    Session().IODevices->Add(5, 0)->InputTypes[9] = 47;
    EXPECT_EQ(SocketType(ID(35, 1, 1)), 47);
    EXPECT_EQ(SocketType(ID(35, 1, 2)), 0);
    EXPECT_EQ(SocketName(ID(35, 1, 1)), "7:5tul5 1");
    EXPECT_EQ(SocketTypeName(ID(35, 1, 1)), "5tul5 1-8");
    Rack(8).Kind = 15;
    Rack(8).InputCards[0] = {51, 1, 0, 0, 0, 255};
    EXPECT_EQ(SocketTypeName(ID(36, 0, 0)), " 1-8");

    // A KLANG input beyond its 34 sockets has no type.
    Rack(9).Kind = 40;
    // Input slot 5 starts at socket index 32. Index 33 is the thirty-fourth and last socket, and
    // index 34 has no type although its card has one.
    Rack(9).InputCards[4] = {56, 1, 0, 0, 0, 255};
    EXPECT_EQ(SocketType(ID(37, 4, 1)), 56);
    EXPECT_EQ(SocketType(ID(37, 4, 2)), 0);
    EXPECT_EQ(SocketTypeName(0x1B00), "Misc 0-7");
}

TEST_F(SocketMapTest, RackNames) {
    struct Case { uint8_t Kind, Port; const char* Name; };
    // The number is the port's, not the rack's: 133 is the first loop at index 5, shown as 1.6,
    // and 200 is the second at index 8, shown as 2.9. A letter marks the half for paired kinds
    // such as 31 and 32. Port 0 gives "n/c", and 160 belongs to no class, so it is shown as it is.
    const Case cases[] = {
        {31, 133, "Rack 1.6a"}, {1, 3, "Rack 3"},      {1, 0, "Rack n/c"},   {32, 200, "Rack 2.9b"},
        {9, 2, "Rack 2b"},      {37, 33, "Rack D2a"},  {25, 5, "MADI"},      {26, 5, "Con"},
        {39, 20, "USB"},        {41, 32, "Line in D1"}, {57, 140, "AVB 1.13"}, {44, 32, "Rack D1"},
        {1, 160, "Rack 160"},
    };
    for (const auto& c : cases) {
        Rack(10).Kind = c.Kind;
        Rack(10).PortCode = c.Port;
        EXPECT_EQ(RackName(10), c.Name) << int(c.Kind) << "/" << int(c.Port);
    }
}

TEST_F(SocketMapTest, SocketControlsAndGainRange) {
    // Fills only the slots listed and leaves the others as they are. The cards start at socket 1
    // and get owner 255.
    auto setRack = [](int r, uint8_t kind, std::vector<uint8_t> in, std::vector<uint8_t> out) {
        Rack(r).Kind = kind;
        for (size_t i = 0; i < in.size(); ++i) Rack(r).InputCards[i] = {in[i], 1, 0, 0, 0, 255};
        for (size_t i = 0; i < out.size(); ++i) Rack(r).OutputCards[i] = {out[i], 1, 0, 0, 0, 255};
    };
    setRack(0, 0, {}, {});
    setRack(1, 1, {22, 4}, {1, 3});
    setRack(2, 4, {2, 4}, {1, 3});
    setRack(5, 11, {}, {1});
    setRack(6, 8, {22}, {});
    setRack(7, 23, {4}, {});
    setRack(8, 53, {53}, {});
    setRack(9, 40, {53}, {});
    setRack(10, 80, {80}, {});
    setRack(11, 42, {}, {1});

    struct Case { uint16_t Socket; uint8_t Code; bool Offered; };
    // To read a row, subtract 28 from an input port or 78 from an output port to get the rack set
    // up above. An answer depends on the card type and the rack kind together: card type 4 offers
    // control 132 in rack 1 of kind 1, but not in rack 2 of kind 4. Control 156 also depends on
    // the socket's place, being offered at index 4 of a local output card but not at index 0.
    const Case cases[] = {
        {ID(29, 0, 0), 128, true},  {ID(29, 0, 0), 131, true},  {ID(29, 0, 0), 134, true},
        {ID(29, 0, 0), 132, false}, {ID(29, 0, 0), 137, false}, {ID(29, 1, 0), 132, true},
        {ID(79, 0, 0), 144, true},  {ID(79, 1, 0), 147, true},  {ID(30, 0, 0), 129, true},
        {ID(30, 0, 0), 137, false}, {ID(30, 1, 0), 132, false}, {ID(80, 0, 0), 144, false},
        {ID(80, 1, 0), 147, false}, {ID(28, 0, 0), 131, true},  {ID(28, 0, 4), 132, true},
        {ID(28, 0, 0), 137, false}, {ID(83, 0, 4), 156, true},  {ID(83, 0, 0), 156, false},
        {ID(83, 0, 4), 144, false}, {ID(34, 0, 0), 128, false}, {ID(34, 0, 0), 131, false},
        {ID(35, 0, 0), 132, false}, {ID(36, 0, 0), 170, true},  {ID(36, 0, 0), 179, true},
        {ID(37, 0, 0), 170, false}, {ID(37, 0, 0), 179, true},  {ID(38, 0, 0), 137, true},
        {ID(38, 0, 0), 134, true},  {ID(89, 0, 0), 144, false}, {0x1B05, 131, true},
        {0x1B05, 132, false},       {0x1B02, 128, true},        {ID(29, 0, 0), 156, false},
        // A socket's route (parameter 0) is no control, whatever its type's set holds.
        {ID(79, 0, 0), 0, false},   {ID(29, 0, 0), 0, false},   {ID(28, 0, 0), 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SocketHasControl(c.Socket, c.Code), c.Offered) << c.Socket << " " << int(c.Code);

    float minGain = 0;
    EXPECT_TRUE(SocketGainRange(ID(38, 0, 0), minGain));
    EXPECT_EQ(minGain, 5);
    EXPECT_TRUE(SocketGainRange(ID(30, 0, 0), minGain));
    EXPECT_EQ(minGain, 10);
    EXPECT_TRUE(SocketGainRange(ID(83, 0, 0), minGain));
    EXPECT_FALSE(SocketGainRange(ID(33, 0, 0), minGain));   // kind 11 inputs
    EXPECT_FALSE(SocketGainRange(ID(28, 0, 0), minGain));
    EXPECT_EQ(minGain, -20);
    // Only the card changes, from type 80 to 84, and the lowest gain rises from 5 to 10.
    Rack(10).InputCards[0].CardType = 84;
    EXPECT_TRUE(SocketGainRange(ID(38, 0, 0), minGain));
    EXPECT_EQ(minGain, 10);

    Session().ConsoleType = 23;
    Rack(11).PortCode = 32;
    // A route holds its socket ID in the upper 16 bits. The first one, 0x0100, is no rack socket
    // and must be passed over without ending the search.
    const uint32_t routes[] = {0x0100'0000u, static_cast<uint32_t>(ID(89, 0, 0)) << 16};
    EXPECT_FALSE(RoutesHaveSocketControl(routes, 144));
    Rack(11).Kind = 1;
    EXPECT_FALSE(RoutesHaveSocketControl(routes, 144));    // KPX slot 1 not asked
    // The same routes and the same rack: on console type 21 the rack on port 32 is asked again, so
    // the answer turns to true.
    Session().ConsoleType = 21;
    EXPECT_TRUE(RoutesHaveSocketControl(routes, 144));
}

TEST_F(SocketMapTest, SocketConnectionAndOptocoreUse) {
    Rack(2).Kind = 1;
    Rack(2).ConnectMode = 2;
    EXPECT_FALSE(SocketRackConnected(ID(30, 0, 0)));
    // In mode 2 the rack also has to be present. An output socket is asked here and inputs before
    // and after, since both sides depend on the one rack record.
    Rack(2).State = rsPresent;
    EXPECT_TRUE(SocketRackConnected(ID(80, 0, 0)));
    Rack(2).ConnectMode = 0;
    EXPECT_FALSE(SocketRackConnected(ID(30, 0, 0)));
    // The console's own ports 27 and 77 need no rack and count as connected. Port 1 is no socket
    // port, so it does not.
    EXPECT_TRUE(SocketRackConnected(0x1B02));
    EXPECT_TRUE(SocketRackConnected(0x4D02));
    EXPECT_FALSE(SocketRackConnected(0x0100));
    Rack(3).Kind = 24;
    // Kind 24 counts as connected in mode 1 although its state never got the present flag.
    Rack(3).ConnectMode = 1;
    EXPECT_TRUE(SocketRackConnected(ID(31, 0, 0)));
    Rack(4).Kind = 1;
    Rack(4).ConnectMode = 1;
    IOServices().OfflineMode = 1;
    EXPECT_TRUE(SocketRackConnected(ID(32, 0, 0)));

    EXPECT_TRUE(SocketRackOnline(0x1B02));
    // Being online is stricter than being connected: in mode 1 the socket above was connected, yet
    // it is online only once the rack is in mode 2.
    EXPECT_FALSE(SocketRackOnline(ID(32, 0, 0)));
    Rack(4).ConnectMode = 2;
    EXPECT_TRUE(SocketRackOnline(ID(82, 0, 0)));
    Rack(4).PortClassByte = 6;
    EXPECT_TRUE(SocketOnPortType(ID(32, 0, 0), 6));
    EXPECT_FALSE(SocketOnPortType(0x1B00, 0));

    // An Optocore rack: outputs belong to the console that owns the card.
    Rack(5).Kind = 31;
    Rack(5).PortCode = 130;
    Rack(5).OutputCards[1].Owner = 5;
    Rack(5).InputCards[0].Owner = 255;
    Rack(5).InputCards[1].Owner = 3;
    IOServices().OptocoreOwnID = {4, 0};
    Globals().OptocoreVersion = 221;
    EXPECT_TRUE(SocketUsable(ID(83, 1, 0)));    // 5 and 4 equal without bit 0
    EXPECT_FALSE(SocketUsable(ID(83, 0, 0)));
    // With numbering 221 an input needs an owner, so 255 makes it unusable, while owner 3 will do
    // although this console is 4. With numbering 220 the input with owner 255 can be used as well.
    EXPECT_FALSE(SocketUsable(ID(33, 0, 0)));
    EXPECT_TRUE(SocketUsable(ID(33, 1, 0)));
    EXPECT_TRUE(SocketUsable(ID(33, 8, 0)));    // beyond slot 8
    Globals().OptocoreVersion = 220;
    // Here owner and console must match exactly, so 5 no longer passes for 4.
    EXPECT_FALSE(SocketUsable(ID(83, 1, 0)));
    EXPECT_TRUE(SocketUsable(ID(33, 0, 0)));
    IOServices().OptocoreOwnID = {1, 0};
    EXPECT_TRUE(SocketUsable(ID(83, 0, 0)));
    EXPECT_TRUE(IsOptocoreSocket(ID(33, 0, 0)));
    EXPECT_FALSE(IsStageRackSocket(ID(33, 0, 0)));
    EXPECT_TRUE(IsStageRackSocket(ID(32, 0, 0)));
    EXPECT_FALSE(IsOptocoreSocket(0x1B00));
}

// ---- Racks ----

TEST_F(SocketMapTest, RacksOnPortsAndPartners) {
    ResetRackTable();   // racks 1..4 on MADI 1, 3, 5, 7
    // With this flag a rack also takes the port after its own, so rack 1 is found on ports 1 and
    // 2. Rack 2 on port 3 lacks it, and port 4 stays free.
    Rack(1).State |= rsDualPort;
    EXPECT_EQ(RackOnPort(1), 1);
    EXPECT_EQ(RackOnPort(2), 1);
    EXPECT_EQ(RackOnPort(4), -1);
    EXPECT_EQ(RackOnPort(5), 3);
    EXPECT_EQ(RackOnPort(11), -1);   // the local rack is not searched

    Rack(10).Kind = 37;
    Rack(10).PortCode = 140;
    Rack(11).Kind = 38;
    Rack(11).PortCode = 140;
    // Gives the rack of the other kind of the pair on the same port: 37 finds the 38 in rack 11,
    // and 38 finds the 37 in rack 10. Kind 1 is not half of a pair and has no partner.
    EXPECT_EQ(PartnerRackOf(37, 140), 11);
    EXPECT_EQ(PartnerRackOf(38, 140), 10);
    EXPECT_EQ(PartnerRackOf(37, 141), -1);
    EXPECT_EQ(PartnerRackOf(1, 140), -1);
    // With port 0 the answer is a free port code and no longer a rack: 128 is taken, so it is 129.
    // For the KPX kinds, 32 and then 33 are used up, which leaves -1.
    Rack(12).PortCode = 128;
    EXPECT_EQ(PartnerRackOf(31, 0), 129);
    Rack(13).PortCode = 32;
    EXPECT_EQ(PartnerRackOf(79, 0), 33);
    Rack(14).PortCode = 33;
    EXPECT_EQ(PartnerRackOf(51, 0), -1);
}

TEST_F(SocketMapTest, OptocoreSlotsAndRackList) {
    Rack(20).Kind = 24;
    Rack(20).PortCode = 194;
    Rack(20).PortClassByte = 7;
    // The first three cards cover loop channels 0 to 23, eight each. Channel 10 is offset 2 on the
    // second card, and the socket counts across cards: 8 + 2 = 10.
    Rack(20).InputOptoStart = {0, 8, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    Rack(20).OutputOptoStart = {64, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    Rack(21).Kind = 23;
    Rack(21).PortCode = 130;
    Rack(21).PortClassByte = 6;
    Rack(21).InputOptoStart.fill(0);
    Rack(22).Kind = 23;
    Rack(22).PortCode = 129;
    int32_t rack, socket;
    FindOptocoreInputSlot(1, 10, rack, socket);
    EXPECT_EQ(rack, 20);
    EXPECT_EQ(socket, 10);
    // Output channel 67 lies on the card that starts at 64, so the socket is 67 - 64 = 3. Inputs
    // and outputs have separate tables of starts.
    FindOptocoreOutputSlot(1, 67, rack, socket);
    EXPECT_EQ(rack, 20);
    EXPECT_EQ(socket, 3);
    // Channel 40 is on no card. Both results are then set to -1, so nothing from the search before
    // is left in them.
    FindOptocoreInputSlot(1, 40, rack, socket);
    EXPECT_EQ(rack, -1);
    EXPECT_EQ(socket, -1);
    FindOptocoreInputSlot(0, 5, rack, socket);
    EXPECT_EQ(rack, 21);
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    FindOptocoreInputSlot(1, 6, rack, socket);   // loop channel 12 in [8, 23]
    EXPECT_EQ(rack, 20);
    EXPECT_EQ(socket, 6);                        // (12 - 0) / 2 on card 1

    tOptocoreRackList L(RackTable());
    EXPECT_EQ(L.Description.str(), "OptoRackList");
    EXPECT_FALSE(L.AutoFree);
    ASSERT_EQ(L.Count(), 3);
    // The order follows kind + 256 × port and not the rack number, so ports 129, 130 and 194 put
    // rack 22 first and rack 20 last.
    EXPECT_EQ(L.RackIndex(0), 22);   // 23 + 256 × 129
    EXPECT_EQ(L.RackIndex(1), 21);
    EXPECT_EQ(L.RackIndex(2), 20);
    EXPECT_EQ(L.RackIndex(3), -1);
    EXPECT_EQ(L.RackIndex(-1), -1);
    // This field was not set above: building the list writes the table index into the record,
    // which is how an entry leads back to its rack.
    EXPECT_EQ(Rack(20).RackNumber, 20);
}

TEST_F(SocketMapTest, RackSizesCardsAndFlags) {
    Rack(1).Kind = 9;
    Rack(1).StreamCode = 24;
    Rack(2).Kind = 10;
    Rack(2).PortClassByte = 5;
    Rack(2).PortIndexByte = 0;
    Rack(2).StreamCode = 32;
    Rack(3).Kind = 10;
    Rack(3).PortClassByte = 2;
    Rack(3).StreamCode = 33;
    Rack(4).Kind = 1;
    Rack(4).StreamCode = 57;
    // Kinds 9 and 10 can have a fixed size: 64 despite stream codes 24 and 32. Otherwise the
    // stream code counts, cut to whole groups of eight, so 33 gives 32 and 57 gives 56.
    EXPECT_EQ(RackSocketGroupSize(1), 64);
    EXPECT_EQ(RackSocketGroupSize(2), 64);
    EXPECT_EQ(RackSocketGroupSize(3), 32);
    EXPECT_EQ(RackSocketGroupSize(4), 56);

    EXPECT_TRUE(RackSocketsUnused(4, false));
    // A card alone does not make the rack used: owner 255 means nobody. Owner 0 is a real owner,
    // so the next change does. The second argument picks the side, false for inputs and true for
    // outputs.
    Rack(4).InputCards[2] = {22, 1, 0, 0, 0, 255};
    EXPECT_TRUE(RackSocketsUnused(4, false));
    Rack(4).InputCards[2].Owner = 0;
    EXPECT_FALSE(RackSocketsUnused(4, false));
    EXPECT_TRUE(RackSocketsUnused(4, true));
    EXPECT_TRUE(RackCardEmpty(4, 1));
    EXPECT_FALSE(RackCardEmpty(4, 3));
    EXPECT_FALSE(RackHasUsedCard(4, 2));
    EXPECT_TRUE(RackHasUsedCard(4, 3));

    Session().IODevices = std::make_unique<tIODeviceList>();
    tIODevice* dev = Session().IODevices->Add(5, 0);
    EXPECT_TRUE(RackSocketsUnused(2, true));
    // Output socket 17 is in the third group of eight, so it is card 8 + 3 = 11. Card 10 before it
    // stays empty, as does card 3, which has the same place on the input side.
    dev->OutputTypes[17] = 12;
    EXPECT_FALSE(RackSocketsUnused(2, true));
    EXPECT_TRUE(RackSocketsUnused(2, false));
    EXPECT_FALSE(RackCardEmpty(2, 11));
    EXPECT_TRUE(RackCardEmpty(2, 10));
    EXPECT_TRUE(RackCardEmpty(2, 3));

    Rack(5).Kind = 47;
    Rack(5).PortCode = 32;
    Rack(5).State = rsPresent;
    // The present flag is not enough for a rack in a KPX slot: the link value of its port must be
    // set too.
    EXPECT_FALSE(RackIsActive(5));
    IOServices().PortLinkValues[32] = 1;
    EXPECT_TRUE(RackIsActive(5));
    EXPECT_FALSE(RackPortFlag(5));
    Rack(5).Kind = 51;
    IOServices().NetworkCardSetting = true;
    EXPECT_TRUE(RackPortFlag(5));
    EXPECT_TRUE(RackPortFlag(4));

    Rack(6).Kind = 26;
    Rack(6).InputCards[3].CardType = 27;
    Rack(7).Kind = 26;
    Rack(7).InputCards[0].CardType = 27;
    // The answer is the first socket of the card with type 27: slot 4 of rack 6 is ID(34, 3, 0). A
    // result of 0 means that no such card was found.
    EXPECT_EQ(FindConsoleLinkSocket(), ID(34, 3, 0));
    Rack(6).InputCards[3].CardType = 26;
    EXPECT_EQ(FindConsoleLinkSocket(), 0);   // only the first console rack counts

    EXPECT_EQ(FirstRackOfSearchKind(), -1);
    Rack(8).Kind = 28;
    EXPECT_EQ(FirstRackOfSearchKind(), 8);

    std::string text;
    Rack(9).Kind = 29;
    Rack(9).PortCode = 133;
    RackLayoutText(text);
    // Two bytes for each of 50 racks, kind and then port code, so rack 9 starts at 18. Its port
    // 133 is written as 132, while the 32 of rack 5 at byte 11 stays 32.
    ASSERT_EQ(text.size(), 100u);
    EXPECT_EQ(static_cast<uint8_t>(text[18]), 29);
    EXPECT_EQ(static_cast<uint8_t>(text[19]), 132);
    EXPECT_EQ(static_cast<uint8_t>(text[11]), 32);
}

TEST_F(SocketMapTest, RackLinkStatesAndPresence) {
    tIOServices& io = IOServices();
    tRackRec& r = Rack(3);
    r.Kind = 31;
    r.PortCode = 130;
    // Port 130 is device 2 on the first loop. That is this console itself, so it counts as linked
    // without any device flag.
    io.OptocoreOwnID = {2, 0};
    EXPECT_EQ(RackLinkState(3), 1);          // the console's own device
    io.OptocoreOwnID = {0, 0};
    EXPECT_EQ(RackLinkState(3), 0);
    // Device 3 shares a pair with device 2. If only the partner answers, the state is 2; once
    // device 2 itself has its flag, it is 1.
    io.OptocoreDevices[0][3].Flags = 0x01;
    EXPECT_EQ(RackLinkState(3), 2);
    io.OptocoreDevices[0][2].Flags = 0x15 & 0x11;
    EXPECT_EQ(RackLinkState(3), 1);

    tRackRec& s = Rack(4);
    s.Kind = 8;
    s.StreamCode = 64;
    s.PortCode = 140;
    EXPECT_EQ(RackLinkState(4), 0);
    io.OptocoreDevices[0][12].Flags = 0x01;
    EXPECT_EQ(RackLinkState(4), 1);
    // The query also writes: a link once seen is noted in the rack's state. This is how the next
    // call can tell a lost link, 2, from one that was never there, 0.
    EXPECT_EQ(s.State & rsLinked, rsLinked);
    io.OptocoreDevices[0][12].Flags = 0;
    EXPECT_EQ(RackLinkState(4), 2);

    tRackRec& t = Rack(5);
    t.Kind = 25;
    t.PortCode = 3;
    EXPECT_EQ(RackLinkState(5), 0);
    t.State = rsLinked;
    EXPECT_EQ(RackLinkState(5), 2);
    io.PortLinkValues[3] = 1;
    EXPECT_EQ(RackLinkState(5), 1);
    // Offline mode hides the link whatever the port reports, so it is switched off again before
    // the checks that follow.
    io.OfflineMode = 1;
    EXPECT_EQ(RackLinkState(5), 0);
    io.OfflineMode = 0;
    // For kind 1 the port's link value no longer decides: it is still 1, yet the state is 2 until
    // the rack's present flag is set.
    t.Kind = 1;
    EXPECT_EQ(RackLinkState(5), 2);
    t.State |= rsPresent;
    EXPECT_EQ(RackLinkState(5), 1);
    t.PortCode = 20;
    io.PortLinkValues[20] = 0;
    EXPECT_EQ(RackLinkState(5), 2);

    // Presence: KPX slot cards and the Optocore device sets.
    t.PortCode = 33;
    t.Kind = 50;
    EXPECT_FALSE(RackPresent(5));
    // Port 33 is the second KPX slot, so entry 1 of the card codes counts. Each kind wants its own
    // code: 30 serves kind 50 but not kind 3, which needs 24.
    io.KPXCardCode[1] = 30;
    EXPECT_TRUE(RackPresent(5));
    t.Kind = 3;
    EXPECT_FALSE(RackPresent(5));
    io.KPXCardCode[1] = 24;
    EXPECT_TRUE(RackPresent(5));
    t.PortCode = 200;
    Globals().OptocoreVersion = 221;
    // Port 200 is device 8 on the second loop, so bit 8 of entry 1 marks it as changed. That makes
    // the rack absent only with numbering 221.
    io.OptocoreChangedDevices[1] = 1u << 8;
    EXPECT_FALSE(RackPresent(5));
    Globals().OptocoreVersion = 220;
    EXPECT_TRUE(RackPresent(5));
    t.PortCode = 7;
    EXPECT_TRUE(RackPresent(5));
}

TEST_F(SocketMapTest, RackStatusIsStoredAndNormalised) {
    std::vector<uint8_t> msg(44, 0);
    // Offsets are those of the rack record, whose status area starts at 104, so 104 is taken off
    // to index the message. The low byte goes first.
    auto put = [&msg](size_t offset, uint16_t w) {
        msg[offset - 104] = static_cast<uint8_t>(w);
        msg[offset - 103] = static_cast<uint8_t>(w >> 8);
    };
    put(108, 5);
    const uint16_t first[7] = {0x0100, 0x0200, 0x0800, 0x0000, 0x0300, 0x0500, 0x0000};
    const uint16_t second[7] = {0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407};
    for (size_t i = 0; i < 7; ++i) {
        put(110 + 2 * i, first[i]);
        put(124 + 2 * i, second[i]);
    }
    // The last four of the 44 bytes lie behind the 40 status bytes. They are not part of the
    // record and go to the rack voltages.
    msg[40] = 0x11;
    msg[43] = 0x44;

    Rack(2).Kind = 1;
    Rack(2).PortClassByte = 2;
    Rack(2).PortIndexByte = 3;
    UpdateRackStatus(2, msg);
    // The high byte of a word is its class. Classes 1, 3 and 8 move from the first row to the
    // second, while 2 and 5 stay. Class 8 takes the next slot as well, so 0x0800 shows up at index
    // 2 and again at 3. Where nothing moves in, the second row keeps its value, such as 0x0407 at
    // the end.
    const uint16_t want1[7] = {0, 0x0200, 0, 0, 0, 0x0500, 0};
    const uint16_t want2[7] = {0x0100, 0x0402, 0x0800, 0x0800, 0x0300, 0x0406, 0x0407};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Rack(2).StatusWord(110 + 2 * i), want1[i]) << i;
        EXPECT_EQ(Rack(2).StatusWord(124 + 2 * i), want2[i]) << i;
    }
    EXPECT_EQ(IOServices().RackVoltages->Voltages(2, 3), Hex("11 00 00 44"));

    Rack(3).Kind = 6;
    UpdateRackStatus(3, msg);
    // Kind 6 has only two slots: these are sorted as before, and the words of the other five are
    // cleared on both rows.
    const uint16_t want6[7] = {0x0100, 0x0402, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(Rack(3).StatusWord(110 + 2 * i), i == 1 ? 0x0200 : 0) << i;
        EXPECT_EQ(Rack(3).StatusWord(124 + 2 * i), want6[i]) << i;
    }

    // A copied class-8 word is not copied on; status 7 leaves the words as sent.
    put(110, 0x0800);
    put(112, 0);
    for (size_t i = 1; i < 7; ++i) put(110 + 2 * i, 0);
    for (size_t i = 0; i < 7; ++i) put(124 + 2 * i, 0x0400);
    Rack(4).Kind = 1;
    Rack(4).PortClassByte = 5;
    UpdateRackStatus(4, msg);
    EXPECT_EQ(Rack(4).StatusWord(124), 0x0800);
    EXPECT_EQ(Rack(4).StatusWord(126), 0x0800);
    EXPECT_EQ(Rack(4).StatusWord(128), 0x0400);
    // On port class 5 no voltages are kept, although the message still carries them.
    EXPECT_TRUE(IOServices().RackVoltages->Voltages(5, 0).empty());
    put(108, 7);
    UpdateRackStatus(4, msg);
    EXPECT_EQ(Rack(4).StatusWord(110), 0x0800);
    EXPECT_EQ(Rack(4).StatusWord(126), 0x0400);

    UpdateRackStatus(4, Hex("01 02 03"));   // a short message leaves the rest empty
    EXPECT_EQ(Rack(4).StatusWord(104), 0x0201);
    EXPECT_EQ(Rack(4).StatusWord(108), 0);
}

TEST_F(SocketMapTest, SlotCardTypesFromStatus) {
    tRackRec& r = Rack(6);
    auto put = [&r](size_t offset, uint16_t w) { r.SetStatusWord(offset, w); };
    // Other kinds: slots 8 and 16 are never cards.
    for (uint8_t kind : {1, 3, 11, 25, 40}) {
        r.Kind = kind;
        // Fills the status with class 5 throughout, so a zero for slots 8 and 16 can only come
        // from the rule and not from empty data.
        for (size_t o = 104; o <= 142; o += 2) put(o, 0x0505);
        EXPECT_EQ(OptocoreSlotCardType(6, 8), 0) << int(kind);
        EXPECT_EQ(OptocoreSlotCardType(6, 16), 0) << int(kind);
        EXPECT_EQ(OptocoreSlotCardType(6, 3), 5) << int(kind);
    }
    r.Status.fill(0);
    r.Kind = 1;
    put(110, 0x0200);
    EXPECT_EQ(OptocoreSlotCardType(6, 1), 22);
    // The status gives only the class, and class 2 is read as type 22 by default. A stored type 21
    // is more exact, so it wins.
    r.InputCards[0].CardType = 21;
    EXPECT_EQ(OptocoreSlotCardType(6, 1), 21);
    put(126, 0x0900);                    // output slot 2 serves inputs too
    EXPECT_EQ(OptocoreSlotCardType(6, 2), 9);
    put(126, 0x0300);
    EXPECT_EQ(OptocoreSlotCardType(6, 2), 0);
    // The second row starts at 124 for slot 9, so the word at 128 is slot 11.
    put(128, 0x0100);
    EXPECT_EQ(OptocoreSlotCardType(6, 11), 1);

    // An Optocore device status gives the card types in the high bytes.
    r.PortCode = 131;
    put(108, 23);
    put(114, 0x2100);
    // Slots 8 and 16 have no word in the two rows. An Optocore device puts their types in the
    // single bytes 138 and 139.
    r.Status[138 - 104] = 40;
    r.Status[139 - 104] = 41;
    put(136, 0x2C00);
    EXPECT_EQ(OptocoreSlotCardType(6, 3), 0x21);
    EXPECT_EQ(OptocoreSlotCardType(6, 8), 40);
    EXPECT_EQ(OptocoreSlotCardType(6, 15), 0x2C);
    EXPECT_EQ(OptocoreSlotCardType(6, 16), 41);

    r.PortCode = 5;
    r.Kind = 13;
    // For this kind the words hold numbers of channels: 16 inputs fill slots 1 and 2, and 8
    // outputs fill slot 9 only.
    put(114, 16);
    put(116, 8);
    EXPECT_EQ(OptocoreSlotCardType(6, 2), 13);
    EXPECT_EQ(OptocoreSlotCardType(6, 3), 0);
    EXPECT_EQ(OptocoreSlotCardType(6, 9), 13);
    EXPECT_EQ(OptocoreSlotCardType(6, 10), 0);
    r.Kind = 15;
    EXPECT_EQ(OptocoreSlotCardType(6, 8), 15);
    r.Kind = 8;
    put(112, 0x2000);                    // device code 32: socket type 52 on slots 1..4
    EXPECT_EQ(OptocoreSlotCardType(6, 2), 52);
    EXPECT_EQ(OptocoreSlotCardType(6, 5), 0);
    put(112, 0x1E00);                    // code 30 only on slot 1
    EXPECT_EQ(OptocoreSlotCardType(6, 1), 22);
    EXPECT_EQ(OptocoreSlotCardType(6, 2), 0);
    // A slot outside 1 to 16 gives 0 here and does not throw, unlike Card() on the record.
    EXPECT_EQ(OptocoreSlotCardType(6, 0), 0);
    EXPECT_EQ(OptocoreSlotCardType(6, 17), 0);
}

// The engine messages sent, as header bytes and data bytes.
class tRackDataRecorder : public tEngineServices {
public:
    // Registering returns the services that were there before. The destructor puts them back, so
    // recorders that overlap have to be destroyed in reverse order, as locals are.
    tRackDataRecorder() : FOld(tUpward<tEngineServices>::Register(this)) {}
    ~tRackDataRecorder() override { tUpward<tEngineServices>::Register(FOld); }
    void SendMessage(const tEngineHeader&, uint32_t) override {}
    void SendMessage8(const tEngineHeader&, const std::array<uint8_t, 8>&) override {}
    // Only data messages are recorded, and the other calls do nothing. An entry is the header in
    // hex, a bar and the payload, so a message without data ends in "| ".
    void SendData(const tEngineHeader& Header, std::span<const uint8_t> Data) override {
        const auto id = Header.IDbytes();
        Sent.push_back(ToHex(std::vector<uint8_t>(id.begin(), id.end())) + " | " +
                       ToHex(std::vector<uint8_t>(Data.begin(), Data.end())));
    }
    void AddMeter(tController&) override {}
    void RemoveMeter(tController&) override {}
    void NetSendNullPoint(tRTControl&) override {}
    void NetSendRTControlValue(tRTControl&, uint8_t) override {}
    std::vector<std::string> Sent;

private:
    tEngineServices* FOld;
};

// Rack messages are engine messages of module 11 addressed to the rack's port code.
TEST_F(SocketMapTest, RackMessagesGoToTheEngineAddressedToTheRackPort) {
    // Must exist before any rack call, so that messages reach it and not the services registered
    // before.
    tRackDataRecorder engine;
    BuildSocketGroups(true);
    Rack(2).ConnectMode = 1;
    RequestAVBStatus();
    // Stage racks 1 and 3 (ports 1 and 5); 2 is not online, 4 is no stage rack.
    EXPECT_EQ(engine.Sent, (std::vector<std::string>{"00 00 25 0b 01 00 00 00 | ", "00 00 25 0b 05 00 00 00 | "}));

    engine.Sent.clear();
    PostRackCardCommand(2, 3, 5, 0x12, 0x34);   // not online: nothing
    EXPECT_TRUE(engine.Sent.empty());
    // Socket 3 is channel 24; value 0x12 of parameter 0x34 goes parameter first; the payload
    // padded to whole words.
    PostRackCardCommand(2, 3, 64, 0x12, 0x34);
    // With 64 as the third argument the message goes out although rack 2 is still in mode 1. Byte
    // 4 is its port 3, and byte 6 is 0x18 = 24, the channel.
    EXPECT_EQ(engine.Sent, std::vector<std::string>{"00 00 8b 0b 03 00 18 00 | 04 40 34 12 38 52 00 00"});
}

TEST_F(SocketMapTest, OptocoreAndDeviceServices) {
    tIOServices& io = IOServices();
    io.OptocoreOwnID = {3, 9};
    EXPECT_EQ(OptocoreEngineBaseID(0), 2);   // computers 2 and 3 are a present pair at start
    // Changing the set-up of loop 0 dissolves the pair, so the console falls back to its own index
    // 3.
    io.OptocoreSystemSetup[0][3] = 0x1D;
    EXPECT_EQ(OptocoreEngineBaseID(0), 3);
    EXPECT_EQ(OptocoreEngineBaseID(1), 2);   // the pair uses its loop 0 index on both loops
    io.OptocoreSystemSetup[1][2] = 0x04;       // pair 20, 21
    EXPECT_TRUE(OptocoreDevicePresent(1, 21));
    EXPECT_FALSE(OptocoreDevicePresent(1, 19));
    EXPECT_FALSE(OptocoreDevicePresent(1, 32));
    io.OptocoreDevices[1][23].Flags = 7;
    // Port 215 is device 23 on the second loop, 192 + 23. Ports 216 and 152 are one past the end
    // of their loops, and 5 is not on a loop at all; they give 0.
    EXPECT_EQ(OptocoreDeviceFlags(215), 7);
    EXPECT_EQ(OptocoreDeviceFlags(216), 0);
    EXPECT_EQ(OptocoreDeviceFlags(152), 0);
    EXPECT_EQ(OptocoreDeviceFlags(5), 0);

    EXPECT_EQ(RackTypeToSocketType(24), 33);
    EXPECT_EQ(RackTypeToSocketType(31), 51);
    EXPECT_EQ(RackTypeToSocketType(37), 57);
    EXPECT_EQ(RackTypeToSocketType(38), 0);
    EXPECT_TRUE(SocketTypeAllowed(8, 25));
    EXPECT_FALSE(SocketTypeAllowed(8, 21));
    EXPECT_TRUE(SocketTypeAllowed(2, 21));
    EXPECT_FALSE(SocketTypeAllowed(3, 21));
    EXPECT_TRUE(SocketTypeAllowed(7, 27));
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    // The same pair was allowed at 48 kHz just above, so the rate is part of the rule.
    EXPECT_FALSE(SocketTypeAllowed(7, 27));

    tRackRec r;
    r.Kind = 9;
    r.PortCode = 140;
    r.SetStatusWord(118, 64 + 24);
    EXPECT_TRUE(RackSocketAvailable(r, 3, 20));
    EXPECT_FALSE(RackSocketAvailable(r, 4, 20));
    r.Kind = 51;
    EXPECT_FALSE(RackSocketAvailable(r, 8, 21));   // no channel count at 114

    SetAudioMaster(true);
    EXPECT_EQ(io.OverHoldOff, 50);
    // Set to 0 so that a restart would show. The hold-off starts only when the console becomes
    // master, not when it is told so again.
    io.OverHoldOff = 0;
    SetAudioMaster(true);
    EXPECT_EQ(io.OverHoldOff, 0);

    // Besides emptying a list, the call creates one when the session has none, so devices can be
    // added right after it.
    ClearIODeviceList();
    ASSERT_TRUE(Session().IODevices);
    Session().IODevices->Add(2, 1);
    EXPECT_TRUE(IODeviceOnPort(2, 1));
    EXPECT_FALSE(IODeviceOnPort(2, 2));
    ClearIODeviceList();
    EXPECT_EQ(Session().IODevices->Count(), 0);
}

TEST_F(SocketMapTest, HDSDIRecordLayout) {
    tHDSDIrec h;
    h.RackSlot = 0x0305;
    h.EmbedderEnabled = 0x81;
    h.VideoDelay = 2;
    h.AudioDelayOn = true;
    h.AudioDelayMS[1] = 0x0153;   // 339 ms, a word at 8 + 2
    h.AudioDelayMS[15] = 0x0102;
    // The arrays have different widths: delays in ms are words from 8 to 39, while samples and
    // routes are single bytes from 40 on. First and last entries are set to pin both ends of each
    // array.
    h.AudioDelaySamples[0] = 47;   // bytes from 40
    h.AudioDelaySamples[15] = 3;
    h.DeEmbedRoutes[0] = 9;        // bytes from 56
    h.DeEmbedRoutes[7] = 16;
    h.EmbedRoutes[0] = 8;          // bytes from 64
    h.EmbedRoutes[15] = 1;
    h.VideoStatus = 3;
    h.VideoFormat = 0x84;
    const auto b = h.ToBytes();
    std::vector<uint8_t> want(82, 0);
    // The record starts with its own size, 82, which the test does not set.
    want[0] = 82;
    want[2] = 0x05; want[3] = 0x03;
    want[4] = 0x81; want[5] = 2; want[7] = 1;
    want[10] = 0x53; want[11] = 0x01;
    want[38] = 0x02; want[39] = 0x01;
    want[40] = 47; want[55] = 3;
    want[56] = 9; want[63] = 16;
    want[64] = 8; want[79] = 1;
    want[80] = 3; want[81] = 0x84;
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), want);
    const tHDSDIrec back = tHDSDIrec::FromBytes(b.data());
    // Reading the bytes and writing them again must change nothing, and the last entries of two
    // arrays are checked by value as well.
    EXPECT_EQ(back.ToBytes(), b);
    EXPECT_EQ(back.AudioDelayMS[15], 0x0102);
    EXPECT_EQ(back.EmbedRoutes[15], 1);
}

}  // namespace

}  // namespace zx::test_SocketMapTest
