/*
 * Pins down shared identifiers, tables and text helpers by comparing them with fixed values. The
 * first tests fix byte layouts: an ID or header is filled in, written out as bytes and read back,
 * so that a moved field or a changed byte order shows at once. Later ones go through lookup
 * tables, with indexes outside them included, and try conversions of MIDI bytes, levels, dates and
 * timecode at their limits. Some tests change state that the whole program shares, such as the
 * frame rate or the network flag, so they run in a fixture that resets it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <limits>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_MIDI.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GlobalsIdentifiersTest {

namespace {

using namespace zx;

template <size_t N>
std::vector<uint8_t> Vec(const std::array<uint8_t, N>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}

class GlobalsIdentifiers : public ::testing::Test {
protected:
    void SetUp() override {
        MainThreadQueue().Clear();
    }
    void TearDown() override {
        // Undoes what a test has set in shared state. Most timecode checks count on 25 frames a
        // second, for one, while TimecodeFollowsTheGlobalFrameRate sets 30.
        ResetAllUnits();
        MainThreadQueue().Clear();
    }
};

// ---- Control IDs and engine headers: byte layouts ----

TEST_F(GlobalsIdentifiers, ControlIDBytesAndViews) {
    // Type 3, channel 5, band 2, module 12, parameter 34.
    const tControlID id = MakeControlID(3, 5, 2, 12, 34);
    // From low to high the bytes are parameter, module, band, channel and type. ID32 is the first
    // four read as a little-endian number, so the type is not in it.
    EXPECT_EQ(ToHex(Vec(id.ToBytes())), ToHex(Hex("22 0c 02 05 03")));
    EXPECT_EQ(id.ID32(), 0x05020C22u);
    EXPECT_EQ(id.Group(), 3);
    EXPECT_EQ(id.IDlo(), 12 * 256 + 34);
    EXPECT_EQ(id.IDBand(), 2);
    EXPECT_EQ(id.IDhi(), 0x0305);
    EXPECT_EQ(tControlID::FromBytes(Hex("22 0c 02 05 03").data()), id);

    tControlID w;
    w.SetIDhi(0x1501);
    w.SetIDlo(0x0A07);
    w.Band = 9;
    EXPECT_EQ(ToHex(Vec(w.ToBytes())), "07 0a 09 01 15");
    // SetID32 covers four bytes, so the type byte 15 that came in through SetIDhi stays.
    w.SetID32(0x44332211);
    EXPECT_EQ(ToHex(Vec(w.ToBytes())), "11 22 33 44 15");
}

TEST_F(GlobalsIdentifiers, ControlIDSignalViewsStartAtByteOne) {
    tControlID id;
    id.Parameter = 0xEE;
    id.SetSignalFloat(1.0f);   // 0x3F800000
    // The signal lies over module, band, channel and type, and the parameter in byte 0 is kept.
    // Writing a signal therefore destroys the address held in those four bytes.
    EXPECT_EQ(ToHex(Vec(id.ToBytes())), "ee 00 00 80 3f");
    EXPECT_EQ(id.SignalLong(), 0x3F800000);
    id.SetSignalLong(-2);
    EXPECT_EQ(ToHex(Vec(id.ToBytes())), "ee fe ff ff ff");
    // Bytes 1 to 4 read little-endian give 0xC1200000, the pattern of -10.0f.
    const tControlID r = tControlID::FromBytes(Hex("00 00 00 20 c1").data());
    EXPECT_FLOAT_EQ(r.SignalFloat(), -10.0f);
}

TEST_F(GlobalsIdentifiers, EngineHeaderBytesAndViews) {
    tEngineHeader h;
    h.Sequence = 0x1234;
    h.Parameter = 0x21;
    h.Module = 0x07;
    h.Band = 0x0102;
    h.Channel = 0x0305;
    // The sequence comes first and fills the low half of ID32, with module and parameter above it.
    // IDhi puts the channel over the band, and IDfull puts IDhi over ID32.
    EXPECT_EQ(ToHex(Vec(h.IDbytes())), "34 12 21 07 02 01 05 03");
    EXPECT_EQ(h.IDSeq(), 0x1234);
    EXPECT_EQ(h.IDlo(), 0x0721);
    EXPECT_EQ(h.IDhi(), 0x03050102u);
    EXPECT_EQ(h.ID32(), 0x07211234u);
    EXPECT_EQ(h.IDfull(), 0x0305010207211234ull);
    EXPECT_EQ(tEngineHeader::FromBytes(Hex("34 12 21 07 02 01 05 03").data()), h);

    tEngineHeader g;
    g.SetIDfull(0x8877665544332211ull);
    EXPECT_EQ(ToHex(Vec(g.IDbytes())), "11 22 33 44 55 66 77 88");
    g.SetIDhi(0xA0B0C0D0);
    g.SetID32(0x01020304);
    EXPECT_EQ(ToHex(Vec(g.IDbytes())), "04 03 02 01 d0 c0 b0 a0");
    g.SetIDlo(0xFFEE);
    EXPECT_EQ(g.Module, 0xFF);
    EXPECT_EQ(g.Parameter, 0xEE);
}

TEST_F(GlobalsIdentifiers, ControllerScopeIs24LittleEndianSets) {
    tControllerScope s;
    s.Set(1, 0x00000001);
    s.Set(24, 0x80000000);
    s.Set(0, 0xFFFFFFFF);    // no such type: ignored
    s.Set(25, 0xFFFFFFFF);
    const auto b = s.ToBytes();
    ASSERT_EQ(b.size(), 96u);
    std::vector<uint8_t> want(96, 0);
    want[0] = 0x01;
    // Sets are stored from type 1 on, 4 bytes each: type 24 starts at (24 - 1) * 4 = 92, and its
    // top bit lands in byte 95.
    want[95] = 0x80;
    EXPECT_EQ(Vec(b), want);
    const auto back = tControllerScope::FromBytes(want.data());
    EXPECT_EQ(back.Get(1), 1u);
    EXPECT_EQ(back.Get(24), 0x80000000u);
    EXPECT_EQ(back.Get(0), 0u);
}

// ---- Channel ID arithmetic ----

TEST_F(GlobalsIdentifiers, ChannelIndexesAcrossBanks) {
    // Types 1 to 4 are banks of 256 channels, and so are 20 to 23: type 3 channel 5 is (3 - 1) *
    // 256 + 5 = 517, and type 22 channel 1 is 2 * 256 + 1 = 513. Types 0 and 5 give the channel
    // alone.
    EXPECT_EQ(ChannelIndexOfID(MakeControlID(3, 5, 0, 0, 0)), 517);
    EXPECT_EQ(ChannelIndexOfID(MakeControlID(22, 1, 0, 0, 0)), 513);
    EXPECT_EQ(ChannelIndexOfID(MakeControlID(0, 7, 0, 0, 0)), 7);
    EXPECT_EQ(ChannelIndexOfID(MakeControlID(5, 7, 0, 0, 0)), 7);
    // The way back: 517 is two banks and 5 over, so type 1 moves on to type 3, and 3 * 256 + 5 =
    // 773.
    EXPECT_EQ(ChannelIDOfIndex(1, 517), 773);
    EXPECT_EQ(ChannelIDOfIndex(4, 3), 259);          // any input bank type restarts from bank 1
    EXPECT_EQ(ChannelIDOfIndex(20, 1023), 23 * 256 + 255);
    EXPECT_EQ(ChannelIDOfIndex(5, 3), 1283);
    EXPECT_EQ(ChannelIDOfIndex(5, 300), 5 * 256 + 44); // other types keep their type

    EXPECT_EQ(MainChannelType(0x0305), 1);
    EXPECT_EQ(MainChannelType(0x1500), 20);
    EXPECT_EQ(MainChannelType(0x0C00), 12);
    EXPECT_EQ(MainChannelType(0x1800), 24);
}

TEST_F(GlobalsIdentifiers, MasterAndUpgradedChannelTypes) {
    const uint8_t masters[25] = {0, 12, 12, 12, 12, 12, 12, 12, 0, 0, 16, 12, 0,
                                 20, 0, 0, 12, 0, 16, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t <= 24; ++t) EXPECT_EQ(MasterChannelTypeOf(t), masters[t]) << t;

    // The shift depends on the range: 3, 9, 11 and 17 go up by 2, then 40, 45 and 79 go down by
    // 13, and 80 and 126 down by 3.
    struct { int in, out; } cases[] = {
        {0, 0}, {1, 1}, {2, 12}, {3, 5}, {9, 11}, {10, 0}, {11, 13}, {17, 19}, {18, 0},
        {39, 0}, {40, 27}, {45, 32}, {79, 66}, {80, 77}, {126, 123}, {127, 0}, {255, 0},
    };
    for (auto c : cases) EXPECT_EQ(UpgradeChannelType(c.in), c.out) << c.in;
    EXPECT_EQ(UpgradeChannelID(0x0207), 0x0C07);
    EXPECT_EQ(UpgradeChannelID(0x0A07), 0x0007);
}

TEST_F(GlobalsIdentifiers, ControllerInScopeReadsTheTypesSet) {
    tControllerScope s;
    // Bit n of a type's set stands for module n. A set has 32 bits, so module 40 has to be refused
    // before the shift, which C++ leaves undefined for that distance.
    s.Set(1, (1u << 0) | (1u << 5) | (1u << 31));
    EXPECT_TRUE(ControllerInScope(MakeControlID(1, 0, 0, 5, 1), s));
    EXPECT_FALSE(ControllerInScope(MakeControlID(1, 0, 0, 6, 1), s));
    EXPECT_TRUE(ControllerInScope(MakeControlID(1, 0, 0, 31, 1), s));
    EXPECT_FALSE(ControllerInScope(MakeControlID(1, 0, 0, 40, 1), s));
    EXPECT_FALSE(ControllerInScope(MakeControlID(2, 0, 0, 5, 1), s));
    // Fader-level parameter 34 of modules 12 and 16 counts as module 0.
    EXPECT_TRUE(ControllerInScope(MakeControlID(1, 0, 0, 12, 34), s));
    EXPECT_TRUE(ControllerInScope(MakeControlID(1, 0, 0, 16, 34), s));
    EXPECT_FALSE(ControllerInScope(MakeControlID(1, 0, 0, 12, 33), s));
    s.Set(1, 1u << 12);
    EXPECT_FALSE(ControllerInScope(MakeControlID(1, 0, 0, 12, 34), s));
    EXPECT_TRUE(ControllerInScope(MakeControlID(1, 0, 0, 12, 33), s));
    // Types without a set (socket types, 0) never read past the table.
    tControllerScope all;
    all.Sets.fill(0xFFFFFFFF);
    EXPECT_FALSE(ControllerInScope(MakeControlID(0, 0, 0, 1, 1), all));
    EXPECT_FALSE(ControllerInScope(MakeControlID(29, 0, 0, 1, 1), all));
    EXPECT_TRUE(ControllerInScope(MakeControlID(24, 0, 0, 1, 1), all));
}

TEST_F(GlobalsIdentifiers, Set48PacksAndSplits) {
    // The first value goes in whole, but of the second just the middle bytes BB and AA; CC and 99
    // are lost.
    const tSet48 s = MakeSet48(0x44332211, 0x99AABBCC);
    EXPECT_EQ(ToHex(Vec(s)), "11 22 33 44 bb aa");
    const auto bytes = Hex("11 22 33 44 bb aa");
    tSet48 stored;
    std::copy(bytes.begin(), bytes.end(), stored.begin());
    // SplitSet48 cuts after three bytes, not where MakeSet48 joined: 44, the top byte of the first
    // value, becomes the low byte of the second. The two functions are not inverses.
    const auto v = SplitSet48(stored);
    EXPECT_EQ(v.First, 0x332211u);
    EXPECT_EQ(v.Second, 0xAABB44u);
    EXPECT_EQ(Identity(-7), -7);
    EXPECT_EQ(PortTypeCode(1), 11);
    EXPECT_EQ(PortTypeCode(0), 0);
    EXPECT_EQ(PortTypeCode(11), 11);
}

TEST_F(GlobalsIdentifiers, ConsoleRecCountByType) {
    tConsoleRec rec;
    // The arrays are summed, here 8 + 4 + 1 = 13. The whole sum is reported under type 1, so the
    // other input types 2 to 4 give 0 and adding up the types counts no input twice.
    rec.nInputs = {8, 4, 0, 0, 0, 0, 0, 1};
    rec.nAuxes = {2, 2, 0, 0, 0, 0, 0, 0};
    rec.nGroups = {1, 0, 0, 0, 0, 0, 0, 0};
    rec.nSoftChannels = 3;
    rec.nMatrixOutputs = 4;
    rec.nControlGroups = 5;
    rec.nMultiGroups = 6;
    rec.nMatrixInputs = 7;
    rec.nGraphicEQs = 8;
    const int want[25] = {0, 13, 0, 0, 0, 4, 1, 0, 0, 0, 5, 0, 0, 3, 0, 7, 4, 8, 6, 0, 0, 0, 0, 0, 0};
    for (int t = 0; t <= 24; ++t) EXPECT_EQ(ConsoleRecCount(rec, t), want[t]) << t;
}

// ---- Tables ----

TEST_F(GlobalsIdentifiers, ChannelTypeTableRows) {
    struct { uint8_t type; const char* name; const char* prefix; const char* shortp; int rank; TColor colour; int lcd; } rows[] = {
        {1, "Input Channels", "Ch", "", 1, 0xC2A9A8, 20},
        {4, "Input Channels", "Ch", "", 4, 0xC2A9A8, 20},
        {6, "Group Outputs", "Grp", "G", 10, 0x8A8BB2, 2},
        {8, "Monitoring", "CR", "CR", 24, 0x000000, 23},
        {12, "Talkback Input", "TB In", "Ti", 18, 0xC89480, 14},
        {15, "Matrix Inputs", "mtx In", "Mi", 12, 0x87B7C5, 22},
        {17, "Graphic EQ", "Graphic", "GE", 15, 0xAE7C72, 11},
        {19, "Video Link", "Video", "V", 21, 0xC89480, 0},
        {20, "Nodal Processing", "Nodal", "N", 5, 0xB68896, 19},
        {23, "Nodal Processing", "Nodal", "N", 8, 0x857C7B, 19},
        {24, "Cargo Rack", "Cargo", "CK", 16, 0x404080, 0},
    };
    for (const auto& r : rows) {
        const auto& c = ChannelTypeConsts(r.type);
        EXPECT_STREQ(c.DisplayName, r.name) << int(r.type);
        EXPECT_STREQ(c.DefaultPrefix, r.prefix) << int(r.type);
        EXPECT_STREQ(c.ShortPrefix, r.shortp) << int(r.type);
        EXPECT_EQ(c.SortRank, r.rank) << int(r.type);
        EXPECT_EQ(c.Colour, r.colour) << int(r.type);
        EXPECT_EQ(c.LCDColour, r.lcd) << int(r.type);
    }
    // Every rank 1..24 is used once; prefixes fit their capacities.
    std::set<int> ranks;
    for (int t = 1; t <= 24; ++t) {
        ranks.insert(ChannelTypeConsts(t).SortRank);
        EXPECT_LE(std::strlen(ChannelTypeConsts(t).DefaultPrefix), 8u);
        EXPECT_LE(std::strlen(ChannelTypeConsts(t).ShortPrefix), 2u);
    }
    // A set drops repeats, so 24 entries mean that no two types share a rank and sorting by it
    // leaves no ties.
    EXPECT_EQ(ranks.size(), 24u);
    EXPECT_STREQ(ChannelTypeConsts(0).DisplayName, "");
    EXPECT_STREQ(ChannelTypeConsts(27).DefaultPrefix, "");
}

TEST_F(GlobalsIdentifiers, StereoModeAndLegNames) {
    EXPECT_EQ(StereoModeName(1), "mono");
    EXPECT_EQ(StereoModeShortName(1), "Mo");
    EXPECT_EQ(StereoModeName(4), "LCRS");
    EXPECT_EQ(StereoModeShortName(4), "Ls");
    EXPECT_EQ(StereoModeShortName(8), "7.1");
    EXPECT_EQ(StereoModeName(0), "");
    EXPECT_EQ(StereoModeName(9), "");
    EXPECT_EQ(LegName(1, 0), "");
    EXPECT_EQ(LegName(4, 3), "SURROUND");
    EXPECT_EQ(LegName(6, 5), "LFE");
    EXPECT_EQ(LegName(6, 6), "");
    EXPECT_EQ(LegName(8, 7), "LFE");
    EXPECT_EQ(LegName(7, 6), "B-RIGHT");
    EXPECT_EQ(ShortLegName(5, 4), "Sr");
    EXPECT_EQ(ShortLegName(8, 5), "Bl");
    EXPECT_EQ(ShortLegName(8, 8), "");
    EXPECT_EQ(ShortLegName(1, 0), "");
    // Leg counts: mode m has m legs for modes 2..8 (no name for mono's one leg).
    for (int m = 2; m <= 8; ++m) {
        int n = 0;
        // Going through all eight legs, not just the first m, also catches a name given beyond the
        // mode's last leg.
        for (int l = 0; l < 8; ++l) n += !LegName(m, l).empty();
        EXPECT_EQ(n, m) << m;
    }
}

TEST_F(GlobalsIdentifiers, LegOrderRows) {
    // One row for each mode, filled up with zeros. In modes 5 to 8 the fourth position is kept for
    // the LFE leg, which is 5 in mode 6 and 7 in mode 8; modes 5 and 7 have none and hold 0 there.
    // As 0 is also the first leg, the value alone does not tell a gap from a leg.
    const uint8_t want[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 0, 0, 0, 0},
        {0, 2, 1, 3, 0, 0, 0, 0}, {0, 2, 1, 0, 3, 4, 0, 0}, {0, 2, 1, 5, 3, 4, 0, 0},
        {0, 4, 2, 0, 5, 6, 1, 3}, {0, 4, 2, 7, 5, 6, 1, 3},
    };
    for (int m = 1; m <= 8; ++m)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(LegOrder(m, k), want[m - 1][k]) << m << "/" << k;
    EXPECT_EQ(LegOrder(0, 1), 0);
    EXPECT_EQ(LegOrder(8, 8), 0);
}

TEST_F(GlobalsIdentifiers, MeterPositionsAndSlots) {
    // The arguments are the number of legs and a position from 0. Legs count from 1 here, which
    // leaves 0 free to mean that there is none.
    EXPECT_EQ(MeterLegAt(2, 4), 2);
    EXPECT_EQ(MeterLegAt(6, 7), 6);
    EXPECT_EQ(MeterLegAt(11, 10), 11);
    EXPECT_EQ(MeterLegAt(7, 7), 0);
    EXPECT_EQ(MeterLegAt(12, 0), 0);
    // The reverse lookup: leg 2 of two sits at slot 4, matching MeterLegAt(2, 4) above. Slot 0 has
    // two meanings, the first position and not found, so a caller must know that the leg exists.
    struct { int legs, leg, slot; } cases[] = {
        {1, 1, 0}, {2, 2, 4}, {3, 2, 2}, {3, 3, 4}, {4, 4, 5}, {6, 6, 7}, {7, 7, 6},
        {8, 8, 7}, {9, 9, 0},   // position 8 is past the first eight: "not found"
        {2, 3, 0}, {0, 1, 0},
    };
    for (auto c : cases) EXPECT_EQ(MeterSlotOfLeg(c.legs, c.leg), c.slot) << c.legs << "/" << c.leg;
}

TEST_F(GlobalsIdentifiers, SpillSetsAndBankNamesAtStart) {
    const auto& t = GlobalTables();
    EXPECT_EQ(t.SpillSets[0].Name.str(), "Set 1");
    EXPECT_EQ(t.SpillSets[0].Colour, 0x0000FFu);
    EXPECT_EQ(t.SpillSets[6].Colour, 0x000000u);
    EXPECT_EQ(t.SpillSets[22].Colour, 0x8040C0u);
    EXPECT_EQ(t.SpillSets[31].Name.str(), "Set 32");
    EXPECT_EQ(t.SpillSets[31].Colour, 0x4080C0u);
    EXPECT_EQ(t.BankNames[0].Name.str(), "A1");
    // The ID has the letter in its high byte and the number counted from 0 in the low one, while
    // the name counts from 1: C16 stands at index 2 * 16 + 15 = 47 with a low byte of 15.
    EXPECT_EQ(t.BankNames[0].BankID, 'A' * 256 + 0);
    EXPECT_EQ(t.BankNames[15].Name.str(), "A16");
    EXPECT_EQ(t.BankNames[16].Name.str(), "B1");
    EXPECT_EQ(t.BankNames[16].BankID, 'B' * 256);
    EXPECT_EQ(t.BankNames[47].Name.str(), "C16");
    EXPECT_EQ(t.BankNames[47].BankID, 'C' * 256 + 15);
    for (const auto& b : t.BankNames) EXPECT_EQ(b.Flag, 1);

    GlobalTables().SpillSets[3].Name = "Drums";
    GlobalTables().BankNames[3].Flag = 0;
    // Both functions write the defaults over whatever is in the tables, so a second call loses
    // edits such as the name set above.
    InitSpillSets();
    InitBankNames();
    EXPECT_EQ(GlobalTables().SpillSets[3].Name.str(), "Set 4");
    EXPECT_EQ(GlobalTables().BankNames[3].Flag, 1);
}

TEST_F(GlobalsIdentifiers, SpillSetAndBankRecordBytes) {
    tSpillSetRec s;
    s.Name = "Set 1";
    s.Colour = 0x8040C0;
    // The name takes 16 bytes, a length and 15 characters, and the colour follows with its lowest
    // byte first, 20 in all. The bank record below ends with a 2-byte ID and a flag instead, 19 in
    // all.
    EXPECT_EQ(ToHex(Vec(s.ToBytes())),
              ToHex(Hex("05 53 65 74 20 31 00 00 00 00 00 00 00 00 00 00  c0 40 80 00")));
    tBankNameRec b;
    b.Name = "B3";
    b.BankID = 0x4202;
    b.Flag = 1;
    EXPECT_EQ(ToHex(Vec(b.ToBytes())),
              ToHex(Hex("02 42 33 00 00 00 00 00 00 00 00 00 00 00 00 00  02 42 01")));
    const auto rb = tBankNameRec::FromBytes(Hex("02 42 33 00 00 00 00 00 00 00 00 00 00 00 00 00 02 42 01").data());
    EXPECT_EQ(rb.Name.str(), "B3");
    EXPECT_EQ(rb.BankID, 0x4202);
    EXPECT_EQ(rb.Flag, 1);
    // A stored name length above 15 is cut, never read past the record.
    const auto rs = tSpillSetRec::FromBytes(Hex("ff 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 01 02 03 04").data());
    EXPECT_EQ(rs.Name.size(), 15u);
    EXPECT_EQ(rs.Colour, 0x04030201u);
}

TEST_F(GlobalsIdentifiers, SessionModifiedFollowsTheNetworkFlag) {
    const tSessionFlags& f = SessionFlags();
    SetSessionModified(true);
    EXPECT_TRUE(f.SessionModified);
    EXPECT_TRUE(f.SessionChanged);
    SetSessionModified(false);   // no network: the changed flag stays
    EXPECT_FALSE(f.SessionModified);
    EXPECT_TRUE(f.SessionChanged);
    // The network flag turns both cases round: with it, false also clears SessionChanged, and true
    // no longer sets it.
    GlobalTables().ConsoleNetworkActive = true;
    SetSessionModified(false);
    EXPECT_FALSE(f.SessionChanged);
    SetSessionModified(true);    // with a network a change is not recorded
    EXPECT_TRUE(f.SessionModified);
    EXPECT_FALSE(f.SessionChanged);
}

TEST_F(GlobalsIdentifiers, SmallNameTables) {
    EXPECT_EQ(StereoIDName(0), "Stereo ID");
    EXPECT_EQ(StereoIDName(3), "EBU");
    EXPECT_EQ(StereoIDName(4), "");
    EXPECT_EQ(FXTypeName(3), "Enhancer");
    EXPECT_EQ(FXTypeName(11), "TenTap Delay");
    EXPECT_EQ(FXTypeName(65), "MonoToStereo Reverb");
    EXPECT_EQ(FXTypeName(69), "Quad Reverb");
    EXPECT_EQ(FXTypeName(4), "unknown (4)");
    EXPECT_EQ(FXTypeName(-1), "unknown (-1)");
    EXPECT_EQ(MacroGroupName(200), "System");
    EXPECT_EQ(MacroGroupName(204), "Snapshot Scope");
    EXPECT_EQ(MacroGroupName(212), "Murren");
    EXPECT_EQ(MacroGroupName(199), "");
    EXPECT_EQ(MacroGroupName(213), "");
    EXPECT_STREQ(FrameRate(3).Name, "29.97 drop");
    EXPECT_EQ(FrameRate(0).FramesPerSecond, 24);
    EXPECT_EQ(FrameRate(1).FramesPerSecond, 25);
    EXPECT_EQ(FrameRate(2).FramesPerSecond, 30);
    EXPECT_STREQ(FrameRate(5).Name, "30 drop");
    // An index past the last rate gives 0 frames, so a caller has to check before dividing by it.
    EXPECT_EQ(FrameRate(6).FramesPerSecond, 0);
    EXPECT_EQ(MarkerColour(0), 0u);
    EXPECT_EQ(MarkerColour(1), 0x52C44Au);
    EXPECT_EQ(MarkerColour(15), 0x1845B6u);
    EXPECT_EQ(MarkerColourOfSet(1), 0x52C44Au);
    EXPECT_EQ(MarkerColourOfSet(15), 0x1845B6u);
    // Sets use the 15 colours in turn: (16 - 1) % 15 + 1 = 1.
    EXPECT_EQ(MarkerColourOfSet(16), 0x52C44Au);
    EXPECT_EQ(MarkerColourOfSet(0), 0u);
    EXPECT_EQ(MarkerColourOfSet(-3), 0u);
}

// ---- MIDI ----

TEST_F(GlobalsIdentifiers, MIDILengthsAndValidity) {
    // A length of 0 for F0 means that it is not fixed, since such a message runs on to its F7.
    // Numbers below 80 hex are no status bytes but still get a length, so ValidMIDIMessage has to
    // refuse them itself.
    struct { int status, len; } lens[] = {
        {0x80, 3}, {0xBF, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3},
        {0xF3, 2}, {0xF5, 3}, {0xF6, 1}, {0xFF, 1}, {0x46, 1}, {0x00, 3}, {0x7F, 3},
    };
    for (auto c : lens) EXPECT_EQ(MIDIMessageLength(c.status), c.len) << std::hex << c.status;

    // Built from a byte range and not from a C string, so that the zero in c0 05 00 counts as a
    // third byte.
    auto m = [](const char* hex) {
        auto b = Hex(hex);
        return std::string(b.begin(), b.end());
    };
    EXPECT_TRUE(ValidMIDIMessage(m("90 40 7f")));
    EXPECT_FALSE(ValidMIDIMessage(m("90 40 80")));
    EXPECT_FALSE(ValidMIDIMessage(m("90 40")));
    EXPECT_TRUE(ValidMIDIMessage(m("c0 05")));
    EXPECT_FALSE(ValidMIDIMessage(m("c0 05 00")));
    EXPECT_TRUE(ValidMIDIMessage(m("f0 f7")));
    // The bytes between F0 and F7 are not held below 80 hex as ordinary data bytes are: ff passes
    // here.
    EXPECT_TRUE(ValidMIDIMessage(m("f0 43 10 ff 01 f7")));
    EXPECT_FALSE(ValidMIDIMessage(m("f0 43 10")));
    EXPECT_FALSE(ValidMIDIMessage(m("f0")));
    EXPECT_TRUE(ValidMIDIMessage(m("fe")));
    EXPECT_FALSE(ValidMIDIMessage(m("40 40 7f")));
    EXPECT_FALSE(ValidMIDIMessage(""));
}

TEST_F(GlobalsIdentifiers, MIDIStatusNamesAndChannelIndexes) {
    EXPECT_EQ(MIDIStatusName(0x7F, false), "");
    EXPECT_EQ(MIDIStatusName(0x7F, true), "");
    EXPECT_EQ(MIDIStatusName(0xC5, true), "PC");
    EXPECT_EQ(MIDIStatusName(0x80, false), "Note off");
    EXPECT_EQ(MIDIStatusName(0x9F, true), "N-On");
    EXPECT_EQ(MIDIStatusName(0xB0, false), "Controller Change");
    EXPECT_EQ(MIDIStatusName(0xEF, false), "Pitch Wheel");
    EXPECT_EQ(MIDIStatusName(0xFF, true), "S-Ex");

    // A starts at 1, B at 17 and C at 33, 16 apart, and the digit is added: A1 is 1 + 1 = 2.
    EXPECT_EQ(MIDIChannelIndex('A', '1'), 2);     // '1' and 15 = 1
    EXPECT_EQ(MIDIChannelIndex('B', '0'), 17);
    EXPECT_EQ(MIDIChannelIndex('T', '3'), 36);    // 'T' counts as the third letter
    EXPECT_EQ(MIDIChannelIndex('C', '3'), 36);
    // A first character of another kind gives 33 plus its own low four bits: 'a' is 0x61 and makes
    // 34, '5' is 0x35 and makes 38.
    EXPECT_EQ(MIDIChannelIndex('a', '0'), 33 + ('a' & 15));
    EXPECT_EQ(MIDIChannelIndex('5', '0'), 38);
}

// ---- Levels, dates and texts ----

TEST_F(GlobalsIdentifiers, DecibelConversions) {
    // -150 dB is the floor in both directions: from there down the result is exactly 0, and
    // LinearToDB turns 0 into -150 where the logarithm would give minus infinity.
    EXPECT_EQ(DBToLinear(-150.0f), 0.0f);
    EXPECT_EQ(DBToLinear(-200.0f), 0.0f);
    EXPECT_EQ(DBToLinear(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(DBToLinear(0.0f), 1.0f);
    EXPECT_NEAR(DBToLinear(-6.0f), 0.501187f, 1e-5);
    EXPECT_NEAR(DBToLinear(20.0f), 10.0f, 1e-4);
    // The cap lies no higher than 770 dB: 10^(770 / 20) is about 3.16e38, just under the largest
    // float of 3.4e38, so even infinity gives a finite result.
    EXPECT_EQ(DBToLinear(1000.0f), DBToLinear(770.0f));
    EXPECT_TRUE(std::isfinite(DBToLinear(std::numeric_limits<float>::infinity())));
    EXPECT_EQ(LinearToDB(0.0f), -150.0f);
    EXPECT_NEAR(LinearToDB(10.0f), 20.0f, 1e-4);
    EXPECT_NEAR(LinearToDB(1.0f), 0.0f, 1e-6);
}

TEST_F(GlobalsIdentifiers, BCDDates) {
    EXPECT_EQ(BCDToByte(0x59), 59);
    EXPECT_EQ(BCDToByte(0x00), 0);
    // 25/12/2023 is day 45285 after 30/12/1899.
    EXPECT_EQ(BCDToDate({0x25, 0x12, 0x20, 0x23}), 45285.0);
    EXPECT_EQ(BCDDateText({0x25, 0x12, 0x20, 0x23}), "25/12/2023");
    EXPECT_EQ(BCDToDate({0x29, 0x02, 0x20, 0x24}), 45351.0);
    EXPECT_EQ(BCDToDate({0x29, 0x02, 0x20, 0x23}), 0.0);   // no 29 February
    EXPECT_EQ(BCDToDate({0x00, 0x01, 0x20, 0x23}), 0.0);
    EXPECT_EQ(BCDToDate({0x32, 0x01, 0x20, 0x23}), 0.0);
    EXPECT_EQ(BCDToDate({0x01, 0x13, 0x20, 0x23}), 0.0);
    EXPECT_EQ(BCDToDate({0x01, 0x01, 0x00, 0x00}), 0.0);   // year 0
    EXPECT_EQ(BCDToDate({0x01, 0x01, 0xFF, 0x00}), 0.0);   // year 16500
    EXPECT_EQ(BCDDateText({0x30, 0x12, 0x18, 0x99}), "");  // the date-time 0 itself
    EXPECT_EQ(BCDDateText({0x31, 0x04, 0x20, 0x23}), "");
    // Year 5 lies long before day 0, so its day number is negative; a negative number must not be
    // taken for a failure.
    EXPECT_EQ(BCDDateText({0x01, 0x01, 0x00, 0x05}), "01/01/0005");

    EXPECT_EQ(DateTimeShortText(0), "");
    EXPECT_EQ(DateTimeShortText(45285.75), "25/12/23 18:00");
    EXPECT_EQ(DateTimeShortText(1.0 + 61.0 / 1440), "31/12/99 01:01");
}

TEST_F(GlobalsIdentifiers, TimecodeSplitsAndJoins) {
    // Positions count quarter frames: at 25 frames a second a day has 24 * 3600 * 25 * 4 =
    // 8640000, and the last one is frame 24, quarter 3. With the flag set, Frames holds hundredths
    // of a second instead.
    auto t = FramesToTime(8640000 - 1, false);
    EXPECT_EQ(t.Hours, 23);
    EXPECT_EQ(t.Minutes, 59);
    EXPECT_EQ(t.Seconds, 59);
    EXPECT_EQ(t.Frames, 24);
    EXPECT_EQ(t.SubFrames, 3);
    t = FramesToTime(8640000, false);     // a day wraps to 0 hours
    EXPECT_EQ(t.Hours, 0);
    t = FramesToTime(8640000 - 1, true);  // (24 × 4 + 3) × 100 div 100
    EXPECT_EQ(t.Frames, 99);
    t = FramesToTime(4 * 12 + 2, true);   // 12 frames 2 quarters = 50 of 100
    EXPECT_EQ(t.Frames, 50);

    EXPECT_EQ(TimeToFrames(23, 59, 59, 24, false), 8640000u - 4);
    EXPECT_EQ(TimeToFrames(0, 0, 1, 50, true), 100u + 50u);
    EXPECT_EQ(TimeToFrames(0, 0, 0, 99, true), 99u);   // 25 × 99 × 4 div 100

    EXPECT_EQ(TimecodeText(8640000 - 1, false), "23:59:59:24");
    EXPECT_EQ(TimecodeText(TimeToFrames(1, 2, 3, 4, false), false), "01:02:03:04");
    EXPECT_EQ(TimecodeText(TimeToFrames(1, 2, 3, 50, true), true), "01:02:03.50");
}

TEST_F(GlobalsIdentifiers, TimecodeFollowsTheGlobalFrameRate) {
    Session().FramesPerSecond = 30;
    // At 30 frames a second has 30 * 4 = 120 quarters, so the 236 below are one second and 116 / 4
    // = 29 frames.
    EXPECT_EQ(TimeToFrames(0, 0, 1, 0, false), 120u);
    const auto t = FramesToTime(120 + 29 * 4, false);
    EXPECT_EQ(t.Seconds, 1);
    EXPECT_EQ(t.Frames, 29);
}

TEST_F(GlobalsIdentifiers, TimecodeFromText) {
    EXPECT_EQ(TimecodeFromText("01:02:03:04", false), TimeToFrames(1, 2, 3, 4, false));
    // Fields are matched from the right, so two of them are seconds and frames, and one is frames
    // alone. Of five fields the first four count.
    EXPECT_EQ(TimecodeFromText("12:34", false), TimeToFrames(0, 0, 12, 34, false));
    EXPECT_EQ(TimecodeFromText("7", false), TimeToFrames(0, 0, 0, 7, false));
    EXPECT_EQ(TimecodeFromText("", false), 0u);
    EXPECT_EQ(TimecodeFromText("1:2:3:4:5", false), TimeToFrames(1, 2, 3, 4, false));
    // Hundredths: a missing fraction is ".0", a trailing point gets a "0".
    EXPECT_EQ(TimecodeFromText("01:02:03", true), TimeToFrames(1, 2, 3, 0, true));
    EXPECT_EQ(TimecodeFromText("02:03.", true), TimeToFrames(0, 2, 3, 0, true));
    EXPECT_EQ(TimecodeFromText("02:03.50", true), TimeToFrames(0, 2, 3, 50, true));
    EXPECT_EQ(TimecodeFromText(TimecodeText(123457, false), false), 123456u);  // sub-frames drop
}

TEST_F(GlobalsIdentifiers, ValueTexts) {
    // The unit follows the size of the value, and the text keeps three digits: 0.05 s becomes 50.0
    // mS, while 150 s needs no decimals. Zero gets the smallest unit.
    struct { float v; const char* text; const char* unit; } times[] = {
        {0.0005f, "500", "uS"}, {0.005f, "5.00", "mS"}, {2.0f, "2.00", "S"},
        {0.0f, "0.00", "uS"}, {0.05f, "50.0", "mS"}, {0.5f, "500", "mS"}, {25.0f, "25.0", "S"},
        {150.0f, "150", "S"},
    };
    for (auto c : times) {
        const auto r = TimeValueText(c.v);
        EXPECT_EQ(r.Text, c.text) << c.v;
        EXPECT_EQ(r.Units, c.unit) << c.v;
    }
    struct { float v; const char* text; const char* unit; } freqs[] = {
        {20.0f, "20.0", "Hz"}, {99.0f, "99.0", "Hz"}, {440.0f, "440", "Hz"},
        {1000.0f, "1.00", "kHz"}, {2500.0f, "2.50", "kHz"}, {20000.0f, "20.0", "kHz"},
    };
    for (auto c : freqs) {
        const auto r = FrequencyText(c.v);
        EXPECT_EQ(r.Text, c.text) << c.v;
        EXPECT_EQ(r.Units, c.unit) << c.v;
    }
    EXPECT_EQ(DBValueText(-6.0f).Text, "-6.00");
    // Exactly 10 dB still has two decimals, unlike the 20.0 of the frequencies, while -10.5 has
    // one.
    EXPECT_EQ(DBValueText(10.0f).Text, "10.00");
    EXPECT_EQ(DBValueText(-10.5f).Text, "-10.5");
    EXPECT_EQ(DBValueText(1.0f).Units, "dB");
    // Written out, 3e38 has 39 digits, so the text has to be held to 31 characters.
    EXPECT_LE(DBValueText(3e38f).Text.size(), 31u);
}

TEST_F(GlobalsIdentifiers, StatusColours) {
    // A TColor has red in its lowest byte and blue in the third, so 0x0000FF is red and 0xFFFF00
    // is aqua.
    const TColor aqua = 0xFFFF00, lime = 0x00FF00, yellow = 0x00FFFF, red = 0x0000FF;
    EXPECT_EQ(UsageColour(-5), aqua);
    EXPECT_EQ(UsageColour(0), aqua);
    EXPECT_EQ(UsageColour(1), lime);
    EXPECT_EQ(UsageColour(79), lime);
    EXPECT_EQ(UsageColour(80), yellow);
    EXPECT_EQ(UsageColour(85), yellow);
    EXPECT_EQ(UsageColour(86), red);
    // Voltage is red on both sides, at 4.5 and at 5.11, where usage and temperature turn red only
    // upwards.
    EXPECT_EQ(SupplyVoltageColour(4.5f), red);
    EXPECT_EQ(SupplyVoltageColour(4.6f), yellow);
    EXPECT_EQ(SupplyVoltageColour(5.0f), lime);
    EXPECT_EQ(SupplyVoltageColour(5.11f), red);
    EXPECT_EQ(TemperatureColour(50), lime);
    EXPECT_EQ(TemperatureColour(51), 0u);
    EXPECT_EQ(TemperatureColour(79), 0u);
    EXPECT_EQ(TemperatureColour(80), yellow);
    EXPECT_EQ(TemperatureColour(94), yellow);
    EXPECT_EQ(TemperatureColour(95), red);
}

TEST_F(GlobalsIdentifiers, SnapshotWordAndPendingMessages) {
    Globals().SnapshotWord = "Cue";
    // The match depends on case: the word in capitals is replaced, and the one in small letters
    // stays as ordinary text.
    std::string c = "Recall SNAPSHOT and snapshot";
    ApplySnapshotWord(c);
    EXPECT_EQ(c, "Recall Cue and snapshot");
    std::string none = "Scenes";
    ApplySnapshotWord(none);
    EXPECT_EQ(none, "Scenes");

    // Holds only with an empty queue, which SetUp provides by clearing what earlier tests may have
    // posted.
    EXPECT_FALSE(MessagesPending());
    MainThreadQueue().Post([] {});
    EXPECT_TRUE(MessagesPending());
    MainThreadQueue().Drain();
    EXPECT_FALSE(MessagesPending());
}

}  // namespace

}  // namespace zx::test_GlobalsIdentifiersTest
