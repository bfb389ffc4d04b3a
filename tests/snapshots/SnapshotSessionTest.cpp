// Sections 210 and 211 of the session file: byte layouts against hand-written bytes, round
// trips, version thresholds and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "foundation/SharedState.h"
#include "platform/Bytes.h"
#include "platform/Files.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotListStore.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotSessionTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// The version and console type the test's data is written and read as.
tLoadContext& TestContext() {
    static tLoadContext c;
    return c;
}

// ---- Hand-written bytes ----

// A module snapshot record: EQ, 2 records (the second a route code), as stored by 2211.
const std::string kModuleBlock =
    "04 00 00 00 "                          // TypeID 4
    "02 45 51 " + Rep("00", 29) +           // Name "EQ"
    "00 00 00 00 00 00 f8 3f "              // TimeStored 1.5
    "02 00 00 00 "                          // nControls 2
    "06 "                                   // ScopeFlags
    "2c 01 00 00 "                          // CrossfadeTime 300
    "01 ";                                  // IgnoreScope
const std::string kUserCount = "03 00 00 00 ";
const std::string kModuleTail =
    "03 04 00 01 00 00 80 3f "              // parameter 3, module 4, band 0, flags 1, 1.0
    "04 04 01 00 00 02 01 06 "              // parameter 4, band 1: route code 06010200
    "ff ff ff ff ff ff ff ff 00 00 00 00 "; // no parent, no original snapshot, no player
const std::string kModuleRecord = "3a 00 " + kModuleBlock + kUserCount + kModuleTail;

// A channel snapshot that owns its one module snapshot.
const std::string kChannelRecord =
    "01 00 01 "                             // OwnModuleSnapshots
    "01 00 00 00 da 00 " + kModuleRecord +  // one item: object 218 + record
    "27 00 01 01 04 4b 69 63 6b " + Rep("00", 27) + // channel 0x0101 "Kick"
    "ff ff ff ff 02 ";                      // no preset, stereo

// The default settings block (237 bytes).
const std::string kDefaultSettings =
    "ff ff ff ff 00 00 00 00 ff ff ff ff 00 00 00 00 00 00 00 00 " // indexes, scroll, auto mode
    + Rep("00", 8) + "00 00 01 "            // options, auto-update and group options, undo on
    "00 00 00 00 " + Rep("00", 4) +         // changed since snapshot, four options
    Rep("00", 22) + "00 22 " + Rep("00", 42) + // auto-update exclusions: module type 12 = $2200
    "00 00 00 00 00 " +                     // column, Waves safe
    Rep("ff ff ff 1f", 12) +                // custom colours
    "00 " + Rep("00", 6) + "ff ff ff ff 00 00 ff ff " + Rep("00", 38) + Rep("ff", 8) + Rep("00", 6) +
    "00 00 00 00 "                          // relay scope
    "00 00 01 a3 01 00 00 00 ";             // rows, text, notes colour, brightness 163, ripple 1, safes
const std::string kDefaultSectionScopes = Rep("be 73 48 7c be 73 48 7c " + Rep("ff", 64), 4);
const std::string kDefaultSectionExclusions = Rep(Rep("00", 22) + "00 22 " + Rep("00", 42), 4);

class SnapshotSessionTest : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        TestContext() = tLoadContext{};
        Version(2211);
    }
    static void Version(uint16_t v) { TestContext().FileVersion = v; }
    static std::unique_ptr<tSnapshotList> Read(const std::vector<uint8_t>& b, bool WholeSection = true) {
        tPXStream S(b);
        S.Context = TestContext();
        auto L = tSnapshotList::Load(S);
        if (WholeSection) {
            EXPECT_TRUE(S.Finished());
        }
        return L;
    }
};

TEST_F(SnapshotSessionTest, ModuleSnapshotRecordMatchesItsBytesBothWays) {
    tPXStream in(Hex(kModuleRecord));
    in.Context = TestContext();
    auto m = tModuleSnapshot::Load(in, nullptr);
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(m->TypeID, 4);
    EXPECT_EQ(m->Name.str(), "EQ");
    EXPECT_EQ(m->TimeStored, 1.5);
    EXPECT_EQ(m->ScopeFlags, 6);
    EXPECT_EQ(m->CrossfadeTime, 300);
    EXPECT_TRUE(m->IgnoreScope);
    EXPECT_EQ(m->StoredUserCount, 3);
    ASSERT_EQ(m->nControls(), 2);
    EXPECT_EQ(m->Data[0].Flags, 1);
    EXPECT_EQ(m->Data[0].Value, 1.0f);
    EXPECT_EQ(m->Data[1].ValueBits(), 0x06010200u);
    EXPECT_EQ(m->ListIndex, -1);
    tPXStream out;
    out.Context = TestContext();
    m->Store(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(kModuleRecord)));
}

TEST_F(SnapshotSessionTest, RecordsOfOlderAndNewerVersionsAreReadAndStoredInTheCurrentLayout) {
    // Older: the block ends before UserCount. Newer: four more bytes after it.
    const std::string older = "36 00 " + kModuleBlock + kModuleTail;
    const std::string newer = "3e 00 " + kModuleBlock + kUserCount + "aa bb cc dd " + kModuleTail;
    const std::string zeroUsers = "3a 00 " + kModuleBlock + "00 00 00 00 " + kModuleTail;
    struct tCase {
        const std::string* Bytes;
        const std::string* Expected;
    } cases[] = {{&older, &zeroUsers}, {&newer, &kModuleRecord}};
    for (const tCase& c : cases) {
        tPXStream in(Hex(*c.Bytes));
        in.Context = TestContext();
        auto m = tModuleSnapshot::Load(in, nullptr);
        EXPECT_TRUE(in.Finished());
        EXPECT_EQ(m->Data[1].ValueBits(), 0x06010200u);
        tPXStream out;
        out.Context = TestContext();
        m->Store(out);
        EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(*c.Expected)));
    }
}

TEST_F(SnapshotSessionTest, ChannelSnapshotRecordMatchesItsBytesBothWays) {
    tPXStream in(Hex(kChannelRecord));
    in.Context = TestContext();
    auto cs = tChannelSnapshot::Load(in, &SnapshotList(), nullptr);
    EXPECT_TRUE(in.Finished());
    EXPECT_TRUE(cs->OwnModuleSnapshots);
    EXPECT_EQ(cs->ChannelID, 0x0101);
    EXPECT_EQ(cs->ChannelTitle.str(), "Kick");
    EXPECT_EQ(cs->StereoMode, 2);
    ASSERT_EQ(cs->Count(), 1);
    EXPECT_EQ(cs->Items(0)->Pool, nullptr);
    tPXStream out;
    out.Context = TestContext();
    cs->Store(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(kChannelRecord)));
}

TEST_F(SnapshotSessionTest, ChannelTitlesAreCutAndStereoModesRangeChecked) {
    struct tCase {
        std::string Title;   // length byte and characters of the stored title
        uint8_t StoredMode;
        size_t TitleLength;
        uint8_t Mode;
    } cases[] = {
        {"28 " + Rep("41", 31), 8, 31, 8},   // length byte 40: 31 characters
        {"05 " + Rep("41", 31), 0, 5, 1},
        {"05 " + Rep("41", 31), 9, 5, 1},
    };
    for (const tCase& c : cases) {
        const std::string bytes = "01 00 01 00 00 00 00 27 00 01 01 " + c.Title + "ff ff ff ff " +
                                  ToHex({c.StoredMode});
        tPXStream in(Hex(bytes));
        in.Context = TestContext();
        auto cs = tChannelSnapshot::Load(in, &SnapshotList(), nullptr);
        EXPECT_EQ(cs->ChannelTitle.size(), c.TitleLength);
        EXPECT_EQ(cs->StereoMode, c.Mode);
    }
}

TEST_F(SnapshotSessionTest, ChannelTitlesAreKeptOnceAndWrittenBackByteForByte) {
    // "Kick" with the unused bytes after it zero, the same with other bytes there, and again.
    const std::string zeros = "04 4b 69 63 6b " + Rep("00", 27);
    const std::string rest = "04 4b 69 63 6b " + Rep("5a", 27);
    auto record = [](const std::string& Title) { return "01 00 01 00 00 00 00 27 00 01 01 " + Title + "ff ff ff ff 02"; };
    auto load = [&](const std::string& Title) {
        tPXStream in(Hex(record(Title)));
        in.Context = TestContext();
        return tChannelSnapshot::Load(in, &SnapshotList(), nullptr);
    };
    auto bytes = [](const tChannelSnapshot& C) {
        tPXStream out;
        out.Context = TestContext();
        C.Store(out);
        return ToHex(out.Bytes());
    };
    auto a = load(zeros);
    auto b = load(rest);
    const size_t titles = tChannelTitle::TableSize();
    auto c = load(zeros);
    EXPECT_EQ(tChannelTitle::TableSize(), titles);   // a title met before takes no room
    EXPECT_EQ(&a->ChannelTitle.Title(), &c->ChannelTitle.Title());
    EXPECT_NE(&a->ChannelTitle.Title(), &b->ChannelTitle.Title());
    EXPECT_TRUE(a->ChannelTitle == b->ChannelTitle);   // the same characters
    EXPECT_EQ(bytes(*a), ToHex(Hex(record(zeros))));
    EXPECT_EQ(bytes(*b), ToHex(Hex(record(rest))));
    // A title changed in one channel snapshot stays as it was in the others.
    c->ChannelTitle = "Snare";
    EXPECT_EQ(c->ChannelTitle.str(), "Snare");
    EXPECT_EQ(a->ChannelTitle.str(), "Kick");
    EXPECT_EQ(bytes(*a), ToHex(Hex(record(zeros))));
}

TEST_F(SnapshotSessionTest, ConsoleSnapshotRecordMatchesItsBytesBothWays) {
    const std::string bytes =
        "00 00 00 00 "                                       // no channel snapshots
        "03 00 43 75 65 "                                    // Name "Cue"
        "00 00 00 00 00 00 f8 3f "                           // TimeStored
        "e0 03 " + Rep("ff", 9 * 32) + Rep("00", 32) + Rep("ff", 21 * 32) + // controller scope
        "02 00 04 01 "                                       // MiscScope $0104
        "04 00 00 00 03 41 c0 05 "                           // MIDI list: program change 5, port A
        "08 00 03 00 00 00 01 00 00 00 "                     // relays
        "27 03 " + Rep("00", 807) +                          // layout
        "51 00 e2 04 00 00 00 00 00 00 12 00 " + Rep("00", 20) + // number 12.50, row height 18
        "00 00 00 00 ff ff ff 00 01 09 00 "                  // colours, char set, size, style
        "05 41 72 69 61 6c " + Rep("00", 26) +               // font "Arial"
        "10 05 00 00 ff ff ff ff "                           // MIDI control 16 value 5, no macro
        "02 00 68 69 "                                       // notes "hi"
        "08 00 00 01 00 00 ff ff ff ff ";                    // nodal allocation 256, -1
    tPXStream in(Hex(bytes));
    in.Context = TestContext();
    auto s = tConsoleSnapshot::Load(in, &SnapshotList());
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(s->Name.str(), "Cue");
    EXPECT_FALSE(InSet256(s->ControllerScope[9], 0));
    EXPECT_TRUE(InSet256(s->ControllerScope[10], 255));
    EXPECT_EQ(s->MiscScope, 0x0104);
    ASSERT_TRUE(s->MIDIlist);
    EXPECT_EQ(s->MIDIlist->MIDIstrings, std::string("\x03\x41\xc0\x05", 4));
    EXPECT_EQ(s->RelaySnapshot[1], 1u);
    EXPECT_EQ(s->Number, 1250);
    EXPECT_EQ(s->NotesFontName.str(), "Arial");
    EXPECT_EQ(s->MIDIcontrolNumber, 0x0510);
    EXPECT_EQ(s->Notes, "hi");
    EXPECT_EQ(s->NodalProcessorAllocation, (std::vector<int32_t>{256, -1}));
    EXPECT_EQ(ToHex(Stored(*s)), ToHex(Hex(bytes)));
}

TEST_F(SnapshotSessionTest, AnEmptyStoreWritesFourEmptyListsAndThreeBlocks) {
    const std::string lists = "d2 00 " + Rep("00", 16);
    const std::string tail = "20 01 " + kDefaultSectionScopes + "08 01 " + kDefaultSectionExclusions;
    const std::string settings236 = kDefaultSettings.substr(0, kDefaultSettings.size() - 3);
    struct tCase {
        uint16_t Version;
        std::string Expected;
    } cases[] = {
        {2211, lists + "ed 00 " + kDefaultSettings + tail},
        {2010, lists + "ed 00 " + kDefaultSettings + tail},
        {2009, lists + "ec 00 " + settings236 + tail},
        {0, lists + "ec 00 " + settings236 + tail},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Version);
        Version(c.Version);
        EXPECT_EQ(ToHex(Stored(SnapshotList(), c.Version)), ToHex(Hex(c.Expected)));
        if (c.Version == 0) continue;
        auto L = Read(Hex(c.Expected));
        EXPECT_EQ(ToHex(Stored(*L, c.Version)), ToHex(Hex(c.Expected)));
    }
    // The program writes its own layout, whatever it read before.
    EXPECT_EQ(ToHex(Stored(SnapshotList())), ToHex(Hex(cases[0].Expected)));
}

TEST_F(SnapshotSessionTest, ASettingsBlockOf236BytesReadAs237LeavesFourierSafeOff) {
    SnapshotList().FourierSafe = true;
    SnapshotList().KlangPositionsSafe = true;
    const auto bytes = Stored(SnapshotList(), 2009);
    Version(2010);
    auto L = Read(bytes);
    EXPECT_TRUE(L->KlangPositionsSafe);
    EXPECT_FALSE(L->FourierSafe);
}

TEST_F(SnapshotSessionTest, AConsolesSnapshotsGoThroughTheSectionsValueByValueAndByteForByte) {
    MakeConsole();
    tSnapshotList& L = SnapshotList();
    auto first = tConsoleSnapshot::Create(&L, nullptr, 100, false, false, false, false);
    tConsoleSnapshot* a = first.get();
    L.Add(std::move(first));
    SetValue(*Console()->FindChannelID(0x0102)->FindController(4, 1, 3), -7.5f);
    L.Add(tConsoleSnapshot::Create(&L, a, 150, false, false, false, false));
    L.Items(1)->Notes = "second";
    L.Groups->AddGroup("Band", 0);
    L.Items(1)->GroupNumber = 1;
    L.Aliases->Add(tChannelSnapshot::CreateCopy(&L, nullptr, *L.Items(0)->Items(0), true));
    auto session = tConsoleSnapshot::Create(&L, nullptr, 0, false, true, true, false);

    tPXStream out;
    out.Context = TestContext();
    out.WriteObjectID(SnapshotListObjectID);
    L.Store(out);
    out.WriteObjectID(ConsoleSnapshotObjectID);
    session->Store(out);
    const auto bytes = out.Bytes();

    tPXStream in(bytes);
    in.Context = TestContext();
    in.CheckObjectID(SnapshotListObjectID, "SnapshotList");
    auto R = tSnapshotList::Load(in);
    in.CheckObjectID(ConsoleSnapshotObjectID, "SessionSnapshot");
    auto readSession = tConsoleSnapshot::Load(in, R.get());
    EXPECT_TRUE(in.Finished());

    ASSERT_EQ(R->Count(), 2);
    EXPECT_EQ(R->Pool->Count(), L.Pool->Count());
    EXPECT_EQ(R->Aliases->Count(), 1);
    EXPECT_EQ(R->Items(1)->Notes, "second");
    EXPECT_EQ(R->Items(1)->GroupNumber, 1);
    for (int s = 0; s < 2; ++s) {
        const tConsoleSnapshot& x = *L.Items(s);
        const tConsoleSnapshot& y = *R->Items(s);
        ASSERT_EQ(x.Count(), y.Count());
        for (int c = 0; c < x.Count(); ++c) {
            ASSERT_EQ(x.Items(c)->ChannelID, y.Items(c)->ChannelID);
            ASSERT_EQ(x.Items(c)->Count(), y.Items(c)->Count());
            for (int m = 0; m < x.Items(c)->Count(); ++m) {
                const tModuleSnapshot& p = *x.Items(c)->Items(m);
                const tModuleSnapshot& q = *y.Items(c)->Items(m);
                EXPECT_TRUE(p.SameDataAs(q));
                EXPECT_EQ(p.UserCount(), q.UserCount());
                EXPECT_EQ(q.Pool, R->Pool.get());
            }
        }
    }
    // Shared members stay shared: one pool member, two users, referenced by both snapshots.
    const tModuleSnapshot* shared = R->Items(0)->Items(0)->Items(0);
    EXPECT_EQ(R->Items(1)->Items(0)->Items(0), shared);
    EXPECT_EQ(shared->UserCount(), 3);   // two snapshots and the alias
    const int changed = R->Items(0)->FindChannelIndex(0x0102);
    EXPECT_NE(R->Items(0)->Items(changed)->Items(1), R->Items(1)->Items(changed)->Items(1));
    EXPECT_EQ(R->Items(1)->Items(changed)->Items(1)->OriginalConsoleSnapshot, R->Items(1));
    EXPECT_EQ(R->Items(1)->Items(changed)->Items(1)->Data[2].Value, -7.5f);
    EXPECT_TRUE(readSession->Items(0)->OwnModuleSnapshots);

    // Stored again, byte for byte.
    tPXStream again;
    again.Context = TestContext();
    again.WriteObjectID(SnapshotListObjectID);
    R->Store(again);
    again.WriteObjectID(ConsoleSnapshotObjectID);
    readSession->Store(again);
    EXPECT_EQ(again.Bytes(), bytes);
}

// ---- Sections written field by field for older versions ----

struct tRecord {
    uint8_t P, M, B, F;
    uint32_t Bits;
};

void PutModule(tPXStream& S, int32_t Type, const std::vector<tRecord>& Records, int32_t Users = 1,
               uint8_t ScopeFlags = 0, bool IgnoreScope = false, int32_t Parent = -1, int32_t Original = -1,
               int BlockDelta = 0) {
    std::vector<uint8_t> b;
    tByteWriter W(b);
    W.I32(Type);
    W.Zeros(32);
    W.F64(0);
    W.I32(static_cast<int32_t>(Records.size()));
    W.U8(ScopeFlags);
    W.I32(0);
    W.Bool(IgnoreScope);
    W.I32(Users);
    ResizeBlock(b, BlockDelta);
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
    for (const tRecord& r : Records) {
        for (uint8_t x : {r.P, r.M, r.B, r.F}) S.WriteValue<uint8_t>(x);
        S.WriteValue<uint32_t>(r.Bits);
    }
    S.WriteValue<int32_t>(Parent);
    if (TestContext().FileVersion >= 457) {
        S.WriteValue<int32_t>(Original);
        S.WriteValue<int32_t>(0);
    }
}

// Section 210 after its marker, as a file of the current version lays it out.
std::vector<uint8_t> Section(const std::function<void(tPXStream&)>& Pool,
                             const std::function<void(tPXStream&)>& Snapshots,
                             const std::function<void(tPXStream&)>& Groups = {},
                             const std::function<void(std::array<uint8_t, 237>&)>& Settings = {}) {
    const uint16_t v = TestContext().FileVersion;
    tPXStream S;
    S.Context = TestContext();
    S.WriteObjectID(SnapshotListObjectID);
    Pool(S);
    if (v >= 150) S.WriteValue<int32_t>(0);   // aliases
    if (v >= 950) {
        if (Groups) Groups(S);
        else S.WriteValue<int32_t>(0);
    }
    Snapshots(S);
    tSnapshotList defaults;
    auto block = defaults.SettingsBlock();
    if (Settings) Settings(block);
    S.WriteLen(block.data(), v > 2009 ? 237 : 236);
    if (v >= 1503) {
        std::vector<uint8_t> scopes(288, 0x11);
        S.WriteLen(scopes.data(), 288);
    }
    if (v >= 1507) {
        std::vector<uint8_t> ex(264, 0x22);
        S.WriteLen(ex.data(), 264);
    }
    return S.Bytes();
}

void NoPool(tPXStream& S) { S.WriteValue<int32_t>(0); }
void NoSnapshots(tPXStream& S) { S.WriteValue<int32_t>(0); }

TEST_F(SnapshotSessionTest, SavingAndReadingTheListTellTheProgressListenersPerSnapshot) {
    MakeConsole();
    tSnapshotList& L = SnapshotList();
    for (int32_t n = 0; n < 4; ++n) L.Add(tConsoleSnapshot::Create(&L, nullptr, 100 + n, false, false, false, false));
    std::vector<double> saved;
    std::vector<int64_t> read;
    tSubscription saving = SnapshotSaveProgress().Subscribe([&](double p) { saved.push_back(p); });
    tSubscription reading = SnapshotLoadProgress().Subscribe([&](int64_t p) { read.push_back(p); });
    tPXStream out;
    L.Store(out);
    EXPECT_EQ(saved, std::vector<double>(4, 12.5));
    tPXStream in(out.Bytes());
    auto R = tSnapshotList::Load(in);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
    EXPECT_LT(read.back(), static_cast<int64_t>(out.Bytes().size()));   // the list's blocks follow
    // Nobody listens afterwards.
    saving.Reset();
    reading.Reset();
    EXPECT_TRUE(SnapshotSaveProgress().Empty());
    EXPECT_TRUE(SnapshotLoadProgress().Empty());
}

TEST_F(SnapshotSessionTest, PoolIndexesPresetsAndGroupsOutOfRangeGiveNothing) {
    for (int i = 0; i < 3; ++i) Lists.Make(tRefList::Presets);
    const auto bytes = Section(
        [](tPXStream& S) {
            S.WriteValue<int32_t>(1);
            S.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(S, 4, {{3, 4, 0, 0, 0}}, 2);
        },
        [](tPXStream& S) {
            S.WriteValue<int32_t>(2);
            S.WriteObjectID(ConsoleSnapshotObjectID);
            PutSnapshot(S, [](tPXStream& C) {
                C.WriteValue<int32_t>(2);
                C.WriteObjectID(ChannelSnapshotObjectID);
                PutChannel(C, 0x0101, {-1, 0, 5}, 5);
                C.WriteObjectID(ChannelSnapshotObjectID);
                PutChannel(C, 0x0102, {0}, 1);
            }, 4);
            S.WriteObjectID(ConsoleSnapshotObjectID);
            PutSnapshot(S, [](tPXStream& C) { C.WriteValue<int32_t>(0); }, 3);
        },
        [](tPXStream& S) {
            S.WriteValue<int32_t>(3);
            std::vector<uint8_t> g(336, 0);
            for (int i = 0; i < 3; ++i) S.WriteLen(g.data(), 336);
        });
    auto L = Read(bytes);
    const tConsoleSnapshot& s = *L->Items(0);
    ASSERT_EQ(s.Items(0)->Count(), 1);   // -1 and 5 dropped
    EXPECT_EQ(s.Items(0)->Items(0), L->Pool->Items(0));
    EXPECT_EQ(s.Items(0)->ChannelPreset, nullptr);
    EXPECT_EQ(s.Items(1)->ChannelPreset, Lists.Item(tRefList::Presets, 1));
    EXPECT_EQ(s.GroupNumber, 0);           // 4 of 3 groups
    EXPECT_EQ(L->Items(1)->GroupNumber, 3);
}

TEST_F(SnapshotSessionTest, OlderAndNewerRecordsInASectionAreStoredInTheCurrentLayoutThenKeptByteForByte) {
    // Delta 0 is this version's layout. Otherwise: a module block without its user count and
    // one with four bytes more; a channel block without its stereo mode and one with four
    // bytes more; a longer timing block.
    const auto section = [](bool Mixed) {
        const int shorter = Mixed ? -4 : 0, noStereo = Mixed ? -1 : 0, longer = Mixed ? 4 : 0;
        return Section(
            [=](tPXStream& S) {
                S.WriteValue<int32_t>(2);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 4, {{3, 4, 0, 1, 0x3F800000}}, 1, 0, false, -1, -1, shorter);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 12, {{33, 12, 0, 0, 0xC2C80000}, {34, 12, 0, 4, 0}}, 1, 2, false, -1, -1, longer);
            },
            [=](tPXStream& S) {
                S.WriteValue<int32_t>(1);
                S.WriteObjectID(ConsoleSnapshotObjectID);
                PutSnapshot(S, [=](tPXStream& C) {
                    C.WriteValue<int32_t>(2);
                    C.WriteObjectID(ChannelSnapshotObjectID);
                    PutChannel(C, 0x0101, {0}, -1, noStereo);
                    C.WriteObjectID(ChannelSnapshotObjectID);
                    PutChannel(C, 0x0102, {1}, -1, longer);
                }, 0, 150, longer);
            });
    };
    const auto mixed = section(true), current = section(false);
    ASSERT_NE(mixed, current);
    auto L = Read(mixed);
    EXPECT_EQ(L->Pool->Items(0)->UserCount(), 1);   // not stored: the references read
    EXPECT_EQ(L->Items(0)->Items(0)->StereoMode, 1);
    EXPECT_EQ(L->Items(0)->Items(1)->Items(0)->Data[1].Flags, 4);
    EXPECT_EQ(L->Items(0)->MacroIndex, 7);
    EXPECT_EQ(ToHex(Stored(*L)), ToHex(current));
    auto again = Read(current);
    EXPECT_EQ(ToHex(Stored(*again)), ToHex(current));
}

TEST_F(SnapshotSessionTest, AVersion899SessionIsUpgradedOncePerSharedModuleSnapshot) {
    // The auxes hold a Dynamics module whose parameter 22 (band 1) is a route.
    Factory.Types[5] = std::string("\x0b\x0c\x05", 3);
    auto& key = Defs.Controller(22, 1, 2);
    Defs.Module(5, 0, {&key});
    MakeConsole();
    for (uint16_t v : {899, 900}) {
        SCOPED_TRACE(v);
        Version(v);
        // One Dynamics module snapshot (old aux channel type 3) shared by two snapshots; its
        // parameter 0 is a route to old channel type 3, parameter 22 a key route.
        const auto bytes = Section(
            [](tPXStream& S) {
                S.WriteValue<int32_t>(1);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 5, {{0, 5, 0, 0, 0x03020000}, {22, 5, 1, 2, 0x03010000}, {231, 12, 0, 0, 0x00000300}}, 2);
            },
            ConsoleSnapshotsOfOneChannel(0x0301, {0}));
        auto L = Read(bytes);
        const tModuleSnapshot& m = *L->Pool->Items(0);
        EXPECT_EQ(L->Items(1)->Items(0)->Items(0), &m);
        EXPECT_EQ(m.ListIndex, -1);
        if (v == 899) {
            EXPECT_EQ(L->Items(0)->Items(0)->ChannelID, 0x0501);
            EXPECT_EQ(m.Data[0].ValueBits(), 0x05020000u);   // 3 -> 5, once
            ASSERT_EQ(m.nControls(), 4);
            EXPECT_EQ(m.Data[2].ValueBits(), 0x00000500u);
            EXPECT_EQ(m.Data[3].ParameterID, 55);
            EXPECT_EQ(m.Data[3].BandID, 1);
            EXPECT_EQ(m.Data[3].Flags, 2);
            EXPECT_EQ(m.Data[3].Value, 1.0f);
        } else {
            EXPECT_EQ(L->Items(0)->Items(0)->ChannelID, 0x0301);
            EXPECT_EQ(m.Data[0].ValueBits(), 0x03020000u);
            EXPECT_EQ(m.nControls(), 3);
        }
    }
}

TEST_F(SnapshotSessionTest, SettingsAreUpgradedByVersion) {
    struct tCase {
        uint16_t Version;
        uint8_t ConsoleType;
        std::function<void(std::array<uint8_t, 237>&)> Stored;
        std::function<void(const tSnapshotList&)> Check;
    } cases[] = {
        {16, 14, [](auto& b) { b[31] = 0xFF; }, [](const tSnapshotList& L) { EXPECT_EQ(L.ChangedSinceSnapshot, 0u); }},
        {17, 14, [](auto& b) { b[31] = 0xFF; }, [](const tSnapshotList& L) { EXPECT_EQ(L.ChangedSinceSnapshot, 0xFFu); }},
        {124, 14, [](auto& b) { b[39 + 22] = 0; b[39 + 23] = 0; },
         [](const tSnapshotList& L) { EXPECT_EQ(L.AutoUpdateExclusions[11], 0x2200); }},
        {455, 14, [](auto& b) { std::fill(b.begin() + 110, b.begin() + 158, 0); },
         [](const tSnapshotList& L) { EXPECT_EQ(L.CustomColours[11], 0x1FFFFFFFu); }},
        {723, 14, [](auto& b) { b[159 + 22] = 34; b[159 + 23] = 33; },   // module type 12 held 34 and 33
         [](const tSnapshotList& L) {
             EXPECT_EQ(L.PlayerUpdateExclusions[21], 0xFFFF);
             EXPECT_EQ(L.PlayerUpdateExclusions[11], 0xFFFF);
         }},
        {723, 14, [](auto& b) { b[159 + 22] = 5; },
         [](const tSnapshotList& L) {
             EXPECT_EQ(L.PlayerUpdateExclusions[21], 0);
             EXPECT_EQ(L.PlayerUpdateExclusions[11], 0);
         }},
        {704, 14, [](auto& b) { b[27] = 1; b[231] = 0; b[232] = 0; },
         [](const tSnapshotList& L) {
             EXPECT_TRUE(L.LargeRows);
             EXPECT_TRUE(L.UseNotesColour);
             EXPECT_EQ(L.BackgroundBrightness, 163);
         }},
        // Branded types follow the standard ones below 1100, or on a console without them.
        {1099, 26, [](auto& b) { b[39 + 8] = 0x34; }, [](const tSnapshotList& L) { EXPECT_EQ(L.AutoUpdateExclusions[28], 0x34); }},
        {1100, 26, [](auto& b) { b[39 + 8] = 0x34; }, [](const tSnapshotList& L) { EXPECT_EQ(L.AutoUpdateExclusions[28], 0); }},
        {1100, 14, [](auto& b) { b[39 + 8] = 0x34; b[159] = 9; },
         [](const tSnapshotList& L) {
             EXPECT_EQ(L.AutoUpdateExclusions[28], 0x34);
             EXPECT_EQ(L.PlayerUpdateExclusions[25], 9);
         }},
        // Section scopes and exclusions: defaults before they were stored.
        {1502, 14, {}, [](const tSnapshotList& L) { EXPECT_EQ(L.SectionScope[3].ModuleRecallScope, DefaultSectionModuleScope); }},
        {1503, 14, {}, [](const tSnapshotList& L) { EXPECT_EQ(L.SectionScope[3].ModuleRecallScope, 0x11111111u); }},
        {1506, 14, {}, [](const tSnapshotList& L) { EXPECT_EQ(L.SectionAutoUpdateExclusions[3][11], 0x2200); }},
        {1507, 14, {}, [](const tSnapshotList& L) { EXPECT_EQ(L.SectionAutoUpdateExclusions[3][11], 0x2222); }},
        // Theatre bits are dropped on other consoles.
        {2211, 14, [](auto& b) { b[28] = 3; b[29] = 2; },
         [](const tSnapshotList& L) {
             EXPECT_EQ(L.AutoUpdateOptions, 1);
             EXPECT_EQ(L.GroupOptions, 0);
             EXPECT_TRUE(SnapshotGlobals().SnapshotAutoUpdate);
         }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.Version);
        Version(c.Version);
        TestContext().FileConsoleType = c.ConsoleType;
        auto L = Read(Section(NoPool, NoSnapshots, {}, c.Stored));
        c.Check(*L);
    }
}

TEST_F(SnapshotSessionTest, OldGroupFlagsBecomeGroupsOfConsecutiveSnapshots) {
    Version(940);
    const uint8_t flags[] = {1, 1, 0, 1, 0, 0, 1};
    const auto bytes = Section(NoPool, [&](tPXStream& S) {
        S.WriteValue<int32_t>(7);
        for (uint8_t f : flags) {
            S.WriteObjectID(ConsoleSnapshotObjectID);
            PutSnapshot(S, [](tPXStream& C) { C.WriteValue<int32_t>(0); }, f);
        }
    });
    auto L = Read(bytes);
    ASSERT_EQ(L->Groups->Count(), 3);
    EXPECT_EQ(L->Groups->Items(0)->Name.str(), "A");
    EXPECT_EQ(L->Groups->Items(2)->Name.str(), "C");
    EXPECT_EQ(L->Groups->Items(1)->SectionScope[0].ModuleRecallScope, DefaultSectionModuleScope);
    const uint8_t expected[] = {1, 1, 0, 2, 0, 0, 3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(L->Items(i)->GroupNumber, expected[i]);
}

TEST_F(SnapshotSessionTest, OldSnapshotsAreSortedFreedOfDuplicateChannelsAndLoseTheirMacro) {
    for (uint16_t v : {988, 989}) {
        Version(v);
        const auto bytes = Section(
            [](tPXStream& S) {
                S.WriteValue<int32_t>(1);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 12, {{33, 12, 0, 0, 0}}, 3, 0x07);
            },
            [](tPXStream& S) {
                S.WriteValue<int32_t>(1);
                S.WriteObjectID(ConsoleSnapshotObjectID);
                PutSnapshot(S, [](tPXStream& C) {
                    C.WriteValue<int32_t>(3);
                    for (uint16_t id : {0x0102, 0x0101, 0x0102}) {
                        C.WriteObjectID(ChannelSnapshotObjectID);
                        PutChannel(C, id, {0});
                    }
                });
            });
        auto L = Read(bytes);
        const tConsoleSnapshot& s = *L->Items(0);
        EXPECT_EQ(L->Pool->Items(0)->ScopeFlags, 0x03);   // fader-mute is never out of recall scope
        if (v == 988) {
            ASSERT_EQ(s.Count(), 2);
            EXPECT_EQ(s.Items(0)->ChannelID, 0x0101);
            EXPECT_EQ(s.Items(1)->ChannelID, 0x0102);
            EXPECT_EQ(L->Pool->Items(0)->UserCount(), 2);   // the dropped duplicate let go of it
        } else {
            EXPECT_EQ(s.Count(), 3);
        }
        EXPECT_EQ(s.MacroIndex, -1);
    }
}

TEST_F(SnapshotSessionTest, ModuleSnapshotsOfOlderVersionsAreUpgraded) {
    struct tCase {
        uint16_t Version;
        int32_t Type;
        bool IgnoreScope;
        std::vector<tRecord> Records;
        std::vector<std::pair<uint8_t, float>> FlagsOrValues;   // per record: expected flags, value
        bool CompareFlags;
    } cases[] = {
        // The KLANG flags of aux sends of 1100..1400 follow parameter 1.
        {1400, 2, false, {{1, 2, 0, 5, 0}, {11, 2, 0, 0, 0}, {19, 2, 0, 0, 0}}, {{5, 0}, {5, 0}, {0, 0}}, true},
        {1401, 2, false, {{1, 2, 0, 5, 0}, {11, 2, 0, 0, 0}}, {{5, 0}, {0, 0}}, true},
        // Pan values of inputs were percentages before 967.
        {966, 1, false, {{10, 1, 0, 0, 0x42c80000}, {15, 1, 0, 0, 0x42480000}}, {{0, 1.0f}, {0, 0.5f}}, false},
        // The session snapshot's fader module before 407 gets parameter 12 on.
        {406, 12, true, {{12, 12, 0, 0, 0}}, {{0, 1.0f}}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.Version);
        Version(c.Version);
        tPXStream S;
        S.Context = TestContext();
        PutModule(S, c.Type, c.Records, 1, 0, c.IgnoreScope);
        tPXStream in(S.Bytes());
        in.Context = TestContext();
        auto m = tModuleSnapshot::Load(in, nullptr);
        EXPECT_TRUE(in.Finished());
        for (size_t i = 0; i < c.FlagsOrValues.size(); ++i) {
            if (c.CompareFlags) EXPECT_EQ(m->Data[i].Flags, c.FlagsOrValues[i].first);
            else EXPECT_FLOAT_EQ(m->Data[i].Value, c.FlagsOrValues[i].second);
        }
    }
}

TEST_F(SnapshotSessionTest, VeryOldSharedChannelSnapshotsHoldTheirValuesInline) {
    Version(17);   // no aliases, no groups, inline module snapshots, no original snapshot
    const auto bytes = Section(NoPool, [](tPXStream& S) {
        S.WriteValue<int32_t>(1);
        S.WriteObjectID(ConsoleSnapshotObjectID);
        PutSnapshot(S, [](tPXStream& C) {
            C.WriteValue<int32_t>(1);
            C.WriteObjectID(ChannelSnapshotObjectID);
            const uint8_t own = 0;
            C.WriteLen(&own, 1);
            C.WriteValue<int32_t>(1);
            C.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(C, 4, {{3, 4, 0, 0, 0}}, 0);
            std::vector<uint8_t> block(39, 0);
            block[0] = 1;
            block[1] = 1;
            block[34] = block[35] = block[36] = block[37] = 0xFF;
            block[38] = 1;
            C.WriteLen(block.data(), 39);
        });
    });
    auto L = Read(bytes);
    ASSERT_EQ(L->Pool->Count(), 1);
    tModuleSnapshot* m = L->Items(0)->Items(0)->Items(0);
    EXPECT_EQ(m, L->Pool->Items(0));
    EXPECT_EQ(m->UserCount(), 1);   // counted from its one reference
}

// ---- Damaged files ----

TEST_F(SnapshotSessionTest, ADamagedSectionLeavesTheRunningStoreAsItWas) {
    tSnapshotList& running = SnapshotList();
    running.Add(std::make_unique<tConsoleSnapshot>(&running));
    const auto good = Section(
        [](tPXStream& S) {
            S.WriteValue<int32_t>(1);
            S.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(S, 4, {{3, 4, 0, 0, 0}});
        },
        NoSnapshots);

    struct tCase {
        const char* What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100)},
        {"list count beyond the data", Hex("d2 00 ff ff ff 7f")},
        {"record count beyond the data", [] {
             tPXStream S;
             S.Context = TestContext();
             S.WriteObjectID(SnapshotListObjectID);
             S.WriteValue<int32_t>(1);
             S.WriteObjectID(ModuleSnapshotObjectID);
             std::vector<uint8_t> b(58, 0);
             b[44] = 0x10;   // nControls $10000000
             b[47] = 0x10;
             S.WriteLen(b.data(), 58);
             return S.Bytes();
         }()},
        {"MIDI length beyond the data", [] {
             tPXStream S;
             S.Context = TestContext();
             S.WriteObjectID(SnapshotListObjectID);
             S.WriteValue<int32_t>(0);
             S.WriteValue<int32_t>(0);
             S.WriteValue<int32_t>(0);
             S.WriteValue<int32_t>(1);
             S.WriteObjectID(ConsoleSnapshotObjectID);
             S.WriteValue<int32_t>(0);
             S.StrWrite("");
             S.WriteValue<double>(0);
             std::vector<uint8_t> z(992, 0);
             S.WriteLen(z.data(), 992);
             S.WriteLen(z.data(), 2);
             S.WriteValue<int32_t>(0x7FFFFFF0);
             return S.Bytes();
         }()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tPXStream in(c.Bytes);
        in.Context = TestContext();
        EXPECT_THROW(tSnapshotList::Load(in), EInOutError);
        EXPECT_EQ(&SnapshotList(), &running);
        EXPECT_EQ(SnapshotList().Count(), 1);
    }
    // A good section read is put in place; the old store comes back to the caller.
    tPXStream in(good);
    in.Context = TestContext();
    auto old = ReplaceSnapshotList(tSnapshotList::Load(in));
    EXPECT_EQ(old.get(), &running);
    EXPECT_EQ(SnapshotList().Count(), 0);
    EXPECT_EQ(SnapshotList().Pool->Count(), 1);
}

TEST_F(SnapshotSessionTest, EveryCutOfASectionIsADamagedFileAndNeverFreesAHeldMember) {
    // The member says one user but is held by both snapshots; the second one is cut.
    const auto bytes = Section(
        [](tPXStream& S) {
            S.WriteValue<int32_t>(1);
            S.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(S, 4, {{3, 4, 0, 0, 0}}, 1);
        },
        ConsoleSnapshotsOfOneChannel(0x0101, {0}));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        tPXStream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        in.Context = TestContext();
        EXPECT_THROW(tSnapshotList::Load(in), EInOutError) << "cut at " << cut;
    }
    EXPECT_EQ(Read(bytes)->Pool->Items(0)->UserCount(), 2);
}

// A console snapshot record after its channel snapshots: no name, time 1.5, every parameter
// in scope, nothing else.
const std::string kSnapshotTail =
    "00 00 00 00 00 00 00 00 f8 3f "        // Name "", TimeStored 1.5
    "e0 03 " + Rep("ff", 992) +             // controller scope
    "02 00 00 00 00 00 00 00 "              // MiscScope 0, no MIDI list
    "08 00 " + Rep("00", 8) +               // relays
    "27 03 " + Rep("00", 807) +             // layout
    "51 00 " + Rep("00", 81) +              // timing
    "00 00 00 00 ";                         // no notes, no nodal allocation

// Section 210: one pool member with one user, the channel snapshot of the one snapshot.
const std::string kSectionWithOneSharedMember =
    "d2 00 "
    "01 00 00 00 da 00 3a 00 " + kModuleBlock + "01 00 00 00 " + kModuleTail +
    "00 00 00 00 00 00 00 00 "              // no aliases, no groups
    "01 00 00 00 d3 00 "                    // one snapshot
    "01 00 00 00 d5 00 "                    // one channel snapshot
    "01 00 00 "                             // the own flag clear
    "01 00 00 00 00 00 00 00 "              // one item: pool member 0
    "27 00 01 01 04 4b 69 63 6b " + Rep("00", 27) + "ff ff ff ff 02 " + kSnapshotTail +
    "ed 00 " + kDefaultSettings + "20 01 " + kDefaultSectionScopes + "08 01 " + kDefaultSectionExclusions;

TEST_F(SnapshotSessionTest, ASessionSnapshotWhoseSharedItemsRunPastTheDataIsRefusedAndLeavesThePoolAlone) {
    const std::vector<uint8_t> section = Hex(kSectionWithOneSharedMember);
    const std::string sessionSnapshot =
        "d3 00 01 00 00 00 d5 00 "            // one channel snapshot
        "01 00 00 "                           // the own flag clear
        "03 00 00 00 "                        // three pool indexes...
        "00 00 00 00 ";                       // ...of which one is there
    std::vector<uint8_t> bytes = section;
    for (uint8_t b : Hex(sessionSnapshot)) bytes.push_back(b);

    tPXStream in(bytes);
    auto L = tSnapshotList::Load(in);
    ASSERT_EQ(L->Pool->Count(), 1);
    tModuleSnapshot* member = L->Pool->Items(0);
    ASSERT_EQ(L->Items(0)->Items(0)->Items(0), member);
    EXPECT_EQ(member->UserCount(), 1);

    in.CheckObjectID(ConsoleSnapshotObjectID, "SessionSnapshot");
    try {
        tConsoleSnapshot::Load(in, L.get());
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        char expected[80];
        std::snprintf(expected, sizeof expected, "Damaged file: unexpected end of data at position %.8X",
                      static_cast<unsigned>(bytes.size()));
        EXPECT_STREQ(e.what(), expected);
    }
    // The member the failed read took and let go is still the snapshot's, counted once.
    ASSERT_EQ(L->Pool->Count(), 1);
    EXPECT_EQ(L->Items(0)->Items(0)->Items(0), member);
    EXPECT_EQ(member->UserCount(), 1);
    EXPECT_EQ(ToHex(Stored(*L)), ToHex(section));
}

TEST_F(SnapshotSessionTest, ASharedChannelSnapshotReadsAlikeFromEveryKindOfStreamAndEveryCutFailsWhereItsPieceStarts) {
    // 56 bytes: the own flag clear, two pool positions (member 0, and 5 outside the pool), the
    // channel block of channel 0x0102 "Bass".
    const std::vector<uint8_t> record = Hex(
        "01 00 00 "                             // the own flag clear
        "02 00 00 00 00 00 00 00 05 00 00 00 "  // two positions
        "27 00 02 01 04 42 61 73 73 " + Rep("00", 27) + "ff ff ff ff 02 ");
    ASSERT_EQ(record.size(), 56u);
    auto L = Read(Hex(kSectionWithOneSharedMember));
    tModuleSnapshot* member = L->Pool->Items(0);
    ASSERT_EQ(member->UserCount(), 1);
    const auto check = [&](tPXStream& in, int64_t End) {
        in.Context = TestContext();
        auto cs = tChannelSnapshot::Load(in, L.get(), nullptr);
        EXPECT_EQ(in.Position(), End);
        EXPECT_FALSE(cs->OwnModuleSnapshots);
        EXPECT_EQ(cs->ChannelID, 0x0102);
        EXPECT_EQ(cs->ChannelTitle.str(), "Bass");
        EXPECT_EQ(cs->ChannelPreset, nullptr);
        EXPECT_EQ(cs->StereoMode, 2);
        ASSERT_EQ(cs->Count(), 1);
        EXPECT_EQ(cs->Items(0), member);
        EXPECT_EQ(member->UserCount(), 2);
        cs.reset();
        EXPECT_EQ(member->UserCount(), 1);
    };
    {
        SCOPED_TRACE("its own bytes");
        tPXStream in(record);
        check(in, 56);
    }
    {
        SCOPED_TRACE("more bytes after it");
        std::vector<uint8_t> more = record;
        more.insert(more.end(), {0xAA, 0xBB});
        tPXStream in(more);
        check(in, 56);
    }
    {
        SCOPED_TRACE("borrowed bytes");
        tPXStream in(record.data(), record.size());
        check(in, 56);
    }
    {
        SCOPED_TRACE("a mapped file");
        const std::string file =
            (std::filesystem::temp_directory_path() / ("zx_shared_record_" + std::to_string(::getpid()) + ".bin")).string();
        WriteFileAtomic(file, record.data(), record.size());
        {
            tPXStream in(file, fmOpenReadWrite);
            check(in, 56);
        }
        std::filesystem::remove(file);
    }

    // Where each cut fails: the own flag's length, the flag, the count; the count runs past the
    // data, so the positions one by one from the count again; the block's length, the block.
    const auto failsAt = [](size_t Cut) -> unsigned {
        if (Cut < 2) return 0;
        if (Cut < 3) return 2;
        if (Cut < 9) return 3;
        if (Cut < 11) return 7;
        if (Cut < 15) return 11;
        if (Cut < 17) return 15;
        return 17;
    };
    for (bool borrowed : {false, true})
        for (size_t cut = 0; cut < record.size(); ++cut) {
            const std::vector<uint8_t> part(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
            auto in = borrowed ? std::make_unique<tPXStream>(part.data(), part.size()) : std::make_unique<tPXStream>(part);
            in->Context = TestContext();
            char expected[80];
            std::snprintf(expected, sizeof expected, "Damaged file: unexpected end of data at position %.8X", failsAt(cut));
            try {
                tChannelSnapshot::Load(*in, L.get(), nullptr);
                ADD_FAILURE() << "no error at cut " << cut;
            } catch (const EInOutError& e) {
                EXPECT_STREQ(e.what(), expected) << "cut at " << cut << (borrowed ? " (borrowed)" : "");
            }
            EXPECT_EQ(member->UserCount(), 1) << "cut at " << cut;
        }
    EXPECT_EQ(L->Pool->Count(), 1);
}

TEST_F(SnapshotSessionTest, EveryCutOfATwoSnapshotSessionFailsCleanlyAndTheWholeLoadsAsStored) {
    tSnapshotList& L = SnapshotList();
    TakeSharedSnapshots(L, 2, 3);
    const std::vector<uint8_t> section = Stored(L);

    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "own values" : "pool members");
        const auto made = SessionSnapshotOf(L, own);
        const std::vector<uint8_t> session = Stored(*made);
        std::vector<uint8_t> bytes = section;
        bytes.push_back(ConsoleSnapshotObjectID & 0xFF);
        bytes.push_back(ConsoleSnapshotObjectID >> 8);
        bytes.insert(bytes.end(), session.begin(), session.end());

        const auto load = [](const std::vector<uint8_t>& b, std::unique_ptr<tSnapshotList>& R) {
            tPXStream in(b);
            R = tSnapshotList::Load(in);
            in.CheckObjectID(ConsoleSnapshotObjectID, "SessionSnapshot");
            auto s = tConsoleSnapshot::Load(in, R.get());
            EXPECT_TRUE(in.Finished());
            return s;
        };
        std::unique_ptr<tSnapshotList> R;
        auto readSession = load(bytes, R);
        // Both snapshots and the alias use the first input, and so does the session snapshot
        // that uses pool members, until it goes.
        EXPECT_EQ(R->Pool->Items(0)->UserCount(), own ? 3 : 4);
        Stored(*R);   // pool positions for the session snapshot's indexes
        EXPECT_EQ(ToHex(Stored(*readSession)), ToHex(session));
        readSession.reset();
        EXPECT_EQ(R->Pool->Items(0)->UserCount(), 3);
        EXPECT_EQ(UserCountMismatches(*R), "");
        EXPECT_EQ(ToHex(Stored(*R)), ToHex(section));
        const int members = R->Pool->Count();

        // Every record boundary, and every byte of the session snapshot's channel snapshots.
        std::set<size_t> cuts = RecordBoundaries(bytes, section.size());
        tPXStream channels;
        made->tPXListBase::Store(channels);
        for (size_t k = 0; k <= channels.Bytes().size(); ++k) cuts.insert(section.size() + 2 + k);
        for (size_t cut : cuts) {
            const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            R.reset();
            EXPECT_THROW(load(part, R), EInOutError) << "cut at " << cut;
            if (cut < section.size()) continue;
            // The list was read whole; the failed session snapshot let go of all it took.
            ASSERT_TRUE(R) << "cut at " << cut;
            ASSERT_EQ(R->Pool->Count(), members) << "cut at " << cut;
            EXPECT_EQ(UserCountMismatches(*R), "");
        }
    }
}

TEST_F(SnapshotSessionTest, AStoredUserCountIsWhatTheReferencesReadMakeIt) {
    // However many users a member says it has, two channel snapshots use it and it stores 2;
    // a member nobody uses stores 0.
    const auto section = [](int32_t Users, int32_t Unused) {
        return Section(
            [=](tPXStream& S) {
                S.WriteValue<int32_t>(2);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 4, {{3, 4, 0, 0, 0}}, Users);
                S.WriteObjectID(ModuleSnapshotObjectID);
                PutModule(S, 12, {{33, 12, 0, 0, 0}}, Unused);
            },
            ConsoleSnapshotsOfOneChannel(0x0101, {0}));
    };
    const auto expected = section(2, 0);
    for (int32_t users : {0, 1, 2, 5}) {
        SCOPED_TRACE(users);
        auto L = Read(section(users, users + 3));
        EXPECT_EQ(L->Pool->Items(0)->UserCount(), 2);
        EXPECT_EQ(L->Pool->Items(1)->UserCount(), 0);
        EXPECT_EQ(ToHex(Stored(*L)), ToHex(expected));
        // Its users gone, a member leaves the pool whatever the file said.
        L->Clear();
        EXPECT_EQ(L->Pool->Count(), 0);
    }
}

TEST_F(SnapshotSessionTest, SharedRecordsNameThePoolPlacesTheirChannelSnapshotHoldsNowAsSnapshotsChangeThem) {
    // A pool of four members (0..3) and channels 0x0101 and 0x0102 whose module snapshots
    // stay, change, swap places, grow in number and come back from one snapshot to the next;
    // an alias of 0x0101 holds the first two swapped. Every record names its own places.
    const auto member = [](const std::string& Users) { return "da 00 3a 00 " + kModuleBlock + Users + kModuleTail; };
    const auto shared = [](const std::string& Channel, const std::string& Places) {
        return "d5 00 01 00 00 " + Places + "27 00 " + Channel + "ff ff ff ff 01 ";
    };
    const std::string kick = "01 01 04 4b 69 63 6b " + Rep("00", 27);   // 0x0101 "Kick"
    const std::string snare = "02 01 00 " + Rep("00", 31);                // 0x0102, no title
    const auto snapshot = [](const std::string& Channels) { return "d3 00 02 00 00 00 " + Channels + kSnapshotTail; };
    const std::string section =
        "d2 00 04 00 00 00 " + member("05 00 00 00 ") + member("05 00 00 00 ") + member("03 00 00 00 ") +
        member("02 00 00 00 ") +
        "01 00 00 00 " + shared(kick, "02 00 00 00 01 00 00 00 00 00 00 00 ") +   // the alias: 1, 0
        "00 00 00 00 "                                                             // no groups
        "04 00 00 00 " +
        snapshot(shared(kick, "02 00 00 00 00 00 00 00 01 00 00 00 ") +            // 0, 1
                 shared(snare, "01 00 00 00 02 00 00 00 ")) +                      // 2
        snapshot(shared(kick, "02 00 00 00 00 00 00 00 01 00 00 00 ") +            // 0, 1 again
                 shared(snare, "01 00 00 00 03 00 00 00 ")) +                      // 3 instead of 2
        snapshot(shared(kick, "02 00 00 00 01 00 00 00 00 00 00 00 ") +            // 1, 0: swapped
                 shared(snare, "02 00 00 00 02 00 00 00 03 00 00 00 ")) +          // 2, 3: one more
        snapshot(shared(kick, "02 00 00 00 00 00 00 00 01 00 00 00 ") +            // 0, 1 back
                 shared(snare, "01 00 00 00 02 00 00 00 ")) +                      // 2 back
        "ed 00 " + kDefaultSettings + "20 01 " + kDefaultSectionScopes + "08 01 " + kDefaultSectionExclusions;
    auto L = Read(Hex(section));
    ASSERT_EQ(L->Count(), 4);
    EXPECT_EQ(L->Items(2)->Items(0)->Items(0), L->Pool->Items(1));
    EXPECT_EQ(ToHex(Stored(*L)), ToHex(Hex(section)));
    // Stored again, after the third snapshot's 0x0101 takes the second's order and the second's
    // 0x0102 takes member 2: the places are read anew, not those of the store before.
    L->Items(2)->Items(0)->SetModuleSnapshot(0, tModuleSnapshotRef(*L->Pool->Items(0)));
    L->Items(2)->Items(0)->SetModuleSnapshot(1, tModuleSnapshotRef(*L->Pool->Items(1)));
    L->Items(1)->Items(1)->SetModuleSnapshot(0, tModuleSnapshotRef(*L->Pool->Items(2)));
    const std::vector<uint8_t> again = Stored(*L);
    std::string expected = section;
    const auto replace = [&](const std::string& From, const std::string& To, int Nth) {
        size_t at = 0;
        for (int n = 0; n <= Nth; ++n) at = expected.find(From, n == 0 ? 0 : at + 1);
        ASSERT_NE(at, std::string::npos);
        expected.replace(at, From.size(), To);
    };
    // The swapped record of 0x0101 is the second "1, 0" (the alias's is the first); then the
    // users: member 2 gains one, member 3 loses one.
    replace(shared(kick, "02 00 00 00 01 00 00 00 00 00 00 00 "), shared(kick, "02 00 00 00 00 00 00 00 01 00 00 00 "), 1);
    replace(shared(snare, "01 00 00 00 03 00 00 00 "), shared(snare, "01 00 00 00 02 00 00 00 "), 0);
    replace(member("03 00 00 00 "), member("04 00 00 00 "), 0);
    replace(member("02 00 00 00 "), member("01 00 00 00 "), 0);
    EXPECT_EQ(ToHex(again), ToHex(Hex(expected)));
}

// A snapshot of many shared records, some tens of KB more than the store writes at once, with a
// channel snapshot that owns its module snapshot among them: every record comes out as written.
TEST_F(SnapshotSessionTest, ASnapshotOfManySharedRecordsWithAnOwnedOneAmongThemIsStoredByteForByte) {
    const auto le = [](uint32_t V, int Bytes) {
        std::string out;
        char b[4];
        for (int i = 0; i < Bytes; ++i, V >>= 8) {
            std::snprintf(b, sizeof b, "%02x ", V & 0xFF);
            out += b;
        }
        return out;
    };
    const auto member = [&](int Users) { return "da 00 3a 00 " + kModuleBlock + le(uint32_t(Users), 4) + kModuleTail; };
    constexpr int Records = 1500;   // some 85 KB
    std::string records;
    int users0 = 0, users1 = 0;
    for (int k = 0; k < Records; ++k) {
        if (k == Records / 2) records += "d5 00 " + kChannelRecord;
        const bool both = k % 3 == 0;
        users0 += both ? 1 : 0;
        ++users1;
        records += "d5 00 01 00 00 " +
                   std::string(both ? "02 00 00 00 00 00 00 00 01 00 00 00 " : "01 00 00 00 01 00 00 00 ") +
                   "27 00 " + le(0x0101u + uint32_t(k), 2) + Rep("00", 32) + "ff ff ff ff 01 ";
    }
    const std::string section =
        "d2 00 02 00 00 00 " + member(users0) + member(users1) +
        "00 00 00 00 "                                    // no aliases
        "00 00 00 00 "                                    // no groups
        "01 00 00 00 d3 00 " + le(Records + 1, 4) + records + kSnapshotTail +
        "ed 00 " + kDefaultSettings + "20 01 " + kDefaultSectionScopes + "08 01 " + kDefaultSectionExclusions;
    auto L = Read(Hex(section));
    ASSERT_EQ(L->Count(), 1);
    ASSERT_EQ(L->Items(0)->Count(), Records + 1);
    EXPECT_TRUE(L->Items(0)->Items(Records / 2)->OwnModuleSnapshots);
    EXPECT_EQ(ToHex(Stored(*L)), ToHex(Hex(section)));
}

TEST_F(SnapshotSessionTest, AListStoredBesideNamesThePlacesTakenBeforeAndLeavesItsNoticesToTheMainThread) {
    // One pool member played by the second player, in one snapshot whose channel plays the
    // third preset; the snapshot auto-update on.
    const std::string member = "da 00 3a 00 " + kModuleBlock + "01 00 00 00 " +
                               "03 04 00 01 00 00 80 3f 04 04 01 00 00 02 01 06 "   // the two values
                               "ff ff ff ff ff ff ff ff 02 00 00 00 ";              // no parent, no original, player 2
    const std::string channel = "d5 00 01 00 00 01 00 00 00 00 00 00 00 "           // shared: member 0
                                "27 00 01 01 04 4b 69 63 6b " + Rep("00", 27) +     // 0x0101 "Kick"
                                "02 00 00 00 01 ";                                  // preset place 2, mono
    std::string settings = kDefaultSettings;
    settings.replace(84, 2, "01");   // the auto-update option
    const std::string section = "d2 00 01 00 00 00 " + member + "00 00 00 00 00 00 00 00 01 00 00 00 " +
                                "d3 00 01 00 00 00 " + channel + kSnapshotTail + "ed 00 " + settings + "20 01 " +
                                kDefaultSectionScopes + "08 01 " + kDefaultSectionExclusions;
    std::vector<tListItem*> presets, players;
    for (int i = 0; i < 3; ++i) presets.push_back(Lists.Make(tRefList::Presets));
    for (int i = 0; i < 2; ++i) players.push_back(Lists.Make(tRefList::Players));
    auto L = Read(Hex(section));
    ASSERT_EQ(L->Count(), 1);
    EXPECT_EQ(L->Items(0)->Items(0)->ChannelPreset, presets[2]);
    L->Pool->Items(0)->Player = players[1];
    SnapshotGlobals().SnapshotAutoUpdate = true;
    std::atomic<int> announced{0};
    const tSubscription progress = SnapshotSaveProgress().Subscribe([&](double) { ++announced; });

    // On the main thread: through the session's lists, announced, the snapshots saved.
    SetSnapshotsModified(true);
    EXPECT_EQ(ToHex(Stored(*L)), ToHex(Hex(section)));
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);

    // Beside: the values taken before it starts. The lists and the switch change meanwhile and
    // are not asked; the snapshot is counted, not announced, and the session told afterwards.
    const tSnapshotListStoreValues values = SnapshotListStoreValuesNow();
    tListServices* lists = tUpward<tListServices>::Register(nullptr);
    SnapshotGlobals().SnapshotAutoUpdate = false;
    SetSnapshotsModified(true);
    std::atomic<int32_t> stored{0};
    std::vector<uint8_t> beside;
    std::thread([&] {
        const tSnapshotListStoreScope scope(values, stored);
        beside = Stored(*L);
    }).join();
    tUpward<tListServices>::Register(lists);
    EXPECT_EQ(ToHex(beside), ToHex(Hex(section)));
    EXPECT_EQ(stored.load(), 1);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
    FinishSnapshotListStoredBeside(*L);
    EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);
}

TEST_F(SnapshotSessionTest, AWrongObjectIDNamesTheObjectAndPosition) {
    const auto bytes = Section(NoPool, [](tPXStream& S) {
        S.WriteValue<int32_t>(1);
        S.WriteObjectID(212);
    });
    tPXStream in(bytes);
    in.Context = TestContext();
    try {
        tSnapshotList::Load(in);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Invalid SnapshotList object: 212 read instead of 211 at position 00000014");
        EXPECT_EQ(e.HelpContext, 1211);
    }
}

TEST_F(SnapshotSessionTest, UnderstatedUserCountsAreRaisedToTheReferencesRead) {
    const auto bytes = Section(
        [](tPXStream& S) {
            S.WriteValue<int32_t>(1);
            S.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(S, 4, {{3, 4, 0, 0, 0}}, 1);   // says one user
        },
        ConsoleSnapshotsOfOneChannel(0x0101, {0, 0}));
    auto L = Read(bytes);
    tModuleSnapshot* m = L->Pool->Items(0);
    EXPECT_EQ(m->UserCount(), 4);
    // Deleting one snapshot leaves the member to the other.
    L->Delete(0);
    ASSERT_EQ(L->Pool->Count(), 1);
    EXPECT_EQ(m->UserCount(), 2);
    EXPECT_EQ(L->Items(0)->Items(0)->Items(1), m);
}

TEST_F(SnapshotSessionTest, ASessionSnapshotReferringToPoolMembersCountsItsUses) {
    const auto section = Section(
        [](tPXStream& S) {
            S.WriteValue<int32_t>(1);
            S.WriteObjectID(ModuleSnapshotObjectID);
            PutModule(S, 4, {{3, 4, 0, 0, 0}}, 0);
        },
        NoSnapshots);
    tPXStream session;
    session.Context = TestContext();
    PutSnapshot(session, [](tPXStream& C) {
        C.WriteValue<int32_t>(1);
        C.WriteObjectID(ChannelSnapshotObjectID);
        PutChannel(C, 0x0101, {0});
    });
    auto L = Read(section);
    tModuleSnapshot* m = L->Pool->Items(0);
    tPXStream in(session.Bytes());
    in.Context = TestContext();
    auto s = tConsoleSnapshot::Load(in, L.get());
    EXPECT_EQ(s->Items(0)->Items(0), m);
    EXPECT_EQ(m->UserCount(), 1);
    s.reset();
    EXPECT_EQ(L->Pool->Count(), 0);   // its last user is gone
}

TEST_F(SnapshotSessionTest, ANodalBlockThatIsNoWholeNumberOfEntriesKeepsItsWholeEntries) {
    tConsoleSnapshot s(&SnapshotList());
    tPXStream out;
    out.Context = TestContext();
    s.Store(out);
    auto b = out.Bytes();
    // Replace the empty nodal block by 6 bytes: one entry and two stray bytes.
    b.resize(b.size() - 2);
    for (uint8_t x : {6, 0, 1, 0, 0, 0, 0xAA, 0xBB}) b.push_back(x);
    tPXStream in(b);
    in.Context = TestContext();
    auto r = tConsoleSnapshot::Load(in, &SnapshotList());
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(r->NodalProcessorAllocation, std::vector<int32_t>{1});
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotSessionTest
