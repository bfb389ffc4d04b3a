/*
 * Checks that a console written to a byte stream comes back as the same tree of groups and
 * channels, and that sections of older file versions are converted, repaired or refused while
 * loading. The fixture stores the current session's console, swaps in a fresh session, carries
 * over the model, the record, the options and the rack tables, and then builds a new console from
 * the bytes. Other tests feed hand-written hex sections straight to the tConsole constructor or
 * convert a live console. Everything runs through global session state, so a console is released
 * before its session is replaced or reset.
 */
#include <gtest/gtest.h>

#include "foundation/SessionState.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsolePersistTest {

namespace {

using namespace zx;
using namespace zx::treetest;

class ConsolePersistTest : public TreeFixture {
protected:
    std::vector<uint8_t> StoreConsole() {
        tPXStream out;
        Console()->Store(out);
        return out.Bytes();
    }
    // Loads the section into a fresh session state with the record and type of the stored one.
    tConsole& LoadInFreshSession(const std::vector<uint8_t>& Bytes, uint16_t Version) {
        // Record and options are copied by value before the swap, because the same accessor
        // reaches the fresh session's values afterwards. Whatever a test writes to them before the
        // call is therefore what the load starts from.
        const tConsoleRec rec = ConsoleMapGlobals().ConsoleRec;
        const tConsoleOptionsRec options = ConsoleMapGlobals().ConsoleOptions;
        // The rack table section comes before the console section.
        tPXStream racks;
        // The rack tables have to be written while the old session is still current; after the
        // swap there would be only the fresh session's tables to store.
        RackTableStore(racks);
        // Previous keeps the replaced session alive, so a test can still compare its socket map
        // with the loaded one. A second call replaces Previous and so destroys the session held
        // before.
        Previous = SwapSession(nullptr);
        // The fresh session runs as the same model.
        Session().ConsoleType = Previous->ConsoleType;
        Session().ConsoleVariant = Previous->ConsoleVariant;
        ConsoleMapGlobals().ConsoleRec = rec;
        ConsoleMapGlobals().ConsoleOptions = options;
        tPXStream racksIn(racks.Bytes());
        racksIn.Context.FileVersion = Version;
        RackTableLoad(racksIn, true);
        // The stream is a member so that a test can ask In->Finished() after the load and prove
        // that the section was read to its end.
        In = std::make_unique<tPXStream>(Bytes);
        In->Context.FileVersion = Version;
        Session().Console = std::make_unique<tConsole>(*In);
        return *Session().Console;
    }
    // The loaded console goes first, while its session is still current, then the kept session,
    // and the base fixture cleans up last.
    void TearDown() override {
        Session().Console.reset();
        Previous.reset();
        TreeFixture::TearDown();
    }
    std::unique_ptr<tSessionState> Previous;
    std::unique_ptr<tPXStream> In;
};

// Matches at any offset, without regard to record boundaries, so the patterns must be long enough
// not to occur by chance. An empty part would always match.
bool Contains(const std::vector<uint8_t>& b, const std::vector<uint8_t>& part) {
    return std::search(b.begin(), b.end(), part.begin(), part.end()) != b.end();
}

TEST_F(ConsolePersistTest, StoreThenLoadGivesTheSameConsole) {
    tConsoleRec rec = SmallRec({8, 4}, {4, 2}, {4, 2});
    rec.nMultiGroups = 2;
    Create(14, rec);
    Console()->FindGroup(ctInputs)->Items(3)->DataRec.Title = "Kick";
    const std::vector<int> types = GroupTypes(*Console());
    std::vector<int> counts;
    for (const tGroup* g : *Console()) counts.push_back(g->Count());
    const auto bytes = StoreConsole();

    tConsole& c = LoadInFreshSession(bytes, 2211);
    EXPECT_TRUE(In->Finished());
    EXPECT_EQ(GroupTypes(c), types);
    std::vector<int> loadedCounts;
    for (const tGroup* g : c) loadedCounts.push_back(g->Count());
    EXPECT_EQ(loadedCounts, counts);
    EXPECT_EQ(c.FindGroup(ctInputs)->Items(3)->DataRec.Title.str(), "Kick");
    EXPECT_EQ(c.Description.str(), "ConsoleList");
    // The global shortcuts must point into the loaded console; left over from the stored one, they
    // would refer to objects of another session.
    EXPECT_EQ(ConsoleMapGlobals().BussesGroup, c.FindGroup(ctBusses));
    EXPECT_EQ(ConsoleMapGlobals().TalkbackInputChannel, c.FindGroup(ctTalkbackInput)->Items(0));
    EXPECT_EQ(InputSocketGroups(), Previous->SocketMap.InputSocketGroups);
    EXPECT_EQ(OutputSocketGroups(), Previous->SocketMap.OutputSocketGroups);

    c.CreateModules();
    // StoreConsole now writes the loaded console, because that is the current session's. Equal
    // bytes also cover the fields that have no check of their own above.
    EXPECT_EQ(ToHex(StoreConsole()), ToHex(bytes));
}

TEST_F(ConsolePersistTest, NodalProcessorsAreStoredUnderTheirOwnID) {
    Create(21, SmallRec());
    const auto bytes = StoreConsole();
    // Object ID 209, the record length 108 and channel type 20.
    EXPECT_TRUE(Contains(bytes, {0xD1, 0x00, 0x6C, 0x00, 0x14}));
    tConsole& c = LoadInFreshSession(bytes, 2211);
    Session().ConsoleType = 21;
    EXPECT_NE(dynamic_cast<tNodalProcessors*>(c.FindGroup(ctNodal)), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().NodalProcessors, c.FindGroup(ctNodal));

    // Starting over within one test needs the same order as TearDown: console, kept session, then
    // the reset.
    Session().Console.reset();
    Previous.reset();
    ResetSession();
    Create(14, SmallRec());
    // The pattern leaves out the channel type byte, so no record of this length may carry ID 209,
    // whatever its type.
    EXPECT_FALSE(Contains(StoreConsole(), {0xD1, 0x00, 0x6C, 0x00}));
}

TEST_F(ConsolePersistTest, NodalProcessorsOfOtherModelsAreDropped) {
    Create(21, SmallRec());
    const auto bytes = StoreConsole();
    // Changed only after storing: LoadInFreshSession copies the type, so a section written by
    // model 21 is read as model 14.
    Session().ConsoleType = 14;
    tConsole& c = LoadInFreshSession(bytes, 2211);
    EXPECT_EQ(c.FindGroup(ctNodal), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().NodalProcessors, nullptr);
}

TEST_F(ConsolePersistTest, UnknownItemIDIsRefusedWithTheListDescription) {
    // Two empty socket-group lists, one item with object ID 7.
    tPXStream in(Hex("00 00 00 00 00 00 00 00 01 00 00 00 07 00"));
    try {
        tConsole c(in);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Invalid  object: 7 read instead of 202 or 209");
        EXPECT_EQ(e.HelpContext, 1202);
    }
    // The constructor threw, so no half-read console may remain reachable through the session.
    EXPECT_EQ(Console(), nullptr);
}

TEST_F(ConsolePersistTest, OldSectionWithoutSocketGroupsRebuildsThem) {
    // Version 41: the group count comes first; three old 92-byte group records of the old
    // types 15 (graphic EQ), 12 (FX) and 9 (solo), each without channels.
    auto group = [](const char* oldType) {
        std::string s = std::string("5c 00 ") + oldType + " 00";
        // The two type bytes and these 15 + 8 + 64 + 3 = 90 zeros make up the 92 bytes that the
        // length 5c 00 announces. The four zeros after them are the channel count.
        for (int i = 0; i < 15 + 8 + 64 + 3; ++i) s += " 00";
        return s + " 00 00 00 00";
    };
    // The bytes ca 00 are object ID 202 in little-endian order, the ID of an ordinary group.
    const std::string hex = "03 00 00 00 ca 00 " + group("0f") + " ca 00 " + group("0c") + " ca 00 " + group("09");
    tPXStream in(Hex(hex));
    in.Context.FileVersion = 41;
    Session().Console = std::make_unique<tConsole>(in);
    EXPECT_TRUE(in.Finished());
    // Old type numbers move up by two here: 15 becomes 17, 12 becomes 14 and 9 becomes 11.
    EXPECT_EQ(GroupTypes(*Console()), (std::vector<int>{17, 14, 11}));
    EXPECT_FALSE(InputSocketGroups().Empty());
    EXPECT_FALSE(OutputSocketGroups().Empty());
}

TEST_F(ConsolePersistTest, OldBrightnessesAreScaled) {
    tConsoleRec rec = SmallRec();
    rec.BridgeLightBrightness = 15;
    rec.BridgeScreenBrightness = 2;
    rec.TouchScreenBrightness = 0x1F;
    Create(14, rec);
    ConsoleMapGlobals().ConsoleRec = rec;
    ConsoleMapGlobals().ConsoleOptions.BankSwitchScreenBrightness = 3;
    const auto bytes = StoreConsole();
    // Version 917 is the last one scaled. Values are multiplied by 16 and kept in a byte: 15 gives
    // 240, 2 gives 32, and 0x1F gives 0x1F0, of which 0xF0 remains.
    LoadInFreshSession(bytes, 917);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BridgeLightBrightness, 240);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BridgeScreenBrightness, 32);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.TouchScreenBrightness, 0xF0);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BankSwitchScreenBrightness, 48);

    Session().Console.reset();
    // The current record holds the 240 from the first load, and the next load copies it, so the
    // old value is put back first. Version 918 must then leave the 15 alone.
    ConsoleMapGlobals().ConsoleRec.BridgeLightBrightness = 15;
    LoadInFreshSession(bytes, 918);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.BridgeLightBrightness, 15);
}

TEST_F(ConsolePersistTest, MissingFXGroupGoesBeforeSolo) {
    Create(14, SmallRec());
    // With FX gone before storing, the section has no such group, and the load has to create an
    // empty one.
    Console()->FreeItem(Console()->FindGroup(ctFX));
    // The graphic EQs stand elsewhere too: they are put back in front of FX.
    Console()->Move(Console()->IndexOf(Console()->FindGroup(ctGraphicEQs)), Console()->Count() - 1);
    tConsole& c = LoadInFreshSession(StoreConsole(), 2211);
    const int fx = c.IndexOf(c.FindGroup(ctFX));
    // Stops the test before Items(fx - 1) could be asked for an index below zero.
    ASSERT_GE(fx, 1);
    EXPECT_EQ(c.Items(fx + 1)->ID, ctSolo);
    EXPECT_EQ(c.Items(fx - 1)->ID, ctGraphicEQs);
    EXPECT_EQ(c.FindGroup(ctFX)->Count(), 0);
}

TEST_F(ConsolePersistTest, SessionWithoutTheRepairGroupsIsRefusedByName) {
    struct {
        std::vector<uint8_t> Remove;
        // A missing FX group alone is repaired, but its place is found from Solo, so removing both
        // is refused with Solo's name. The quotes are part of the searched text.
        const char* Text;
    } cases[] = {{{ctFX, ctSolo}, "\"Solo\""}, {{ctGraphicEQs}, "\"Graphic EQ\""}};
    for (const auto& k : cases) {
        // The load of the turn before threw after the swap, leaving a partly filled session
        // behind, so each case starts from a reset one.
        Session().Console.reset();
        Previous.reset();
        ResetSession();
        Create(14, SmallRec());
        for (uint8_t t : k.Remove) Console()->FreeItem(Console()->FindGroup(t));
        const auto bytes = StoreConsole();
        try {
            LoadInFreshSession(bytes, 2211);
            FAIL() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(k.Text), std::string::npos) << e.what();
        }
    }
}

TEST_F(ConsolePersistTest, OldSessionsLoseGroupZeroAndSoftChannels) {
    // Version 708: two empty socket-group lists, then old group records of the old types 15
    // (graphic EQ), 12 (FX), 0, 9 (solo) and 11 (soft channels), each without channels.
    auto group = [](const char* oldType) {
        std::string s = std::string("ca 00 5c 00 ") + oldType + " 00";
        for (int i = 0; i < 15 + 8 + 64 + 3; ++i) s += " 00";
        return s + " 00 00 00 00";
    };
    const std::string hex = "00 00 00 00 00 00 00 00 05 00 00 00 " + group("0f") + " " + group("0c") + " " +
                            group("00") + " " + group("09") + " " + group("0b");
    // The same bytes are read on both sides of the version limit: 708 drops group 0 and the soft
    // channels, 709 keeps them as types 0 and 13.
    for (uint16_t v : {708, 709}) {
        tPXStream in(Hex(hex));
        in.Context.FileVersion = v;
        Session().Console = std::make_unique<tConsole>(in);
        // Dropped groups must still be read in full, or the groups after them would be read from
        // the wrong position.
        EXPECT_TRUE(in.Finished());
        const std::vector<int> expected =
            v == 708 ? std::vector<int>{17, 14, 11} : std::vector<int>{17, 14, 0, 11, 13};
        EXPECT_EQ(GroupTypes(*Console()), expected);
        Session().Console.reset();
    }
}

TEST_F(ConsolePersistTest, WavesSocketsAreRenumbered) {
    tConsole& c = Create(14, SmallRec());
    Rack(2).Kind = IOServices().PluginRackKind;
    tGroup* in = c.FindGroup(30);
    ASSERT_NE(in, nullptr);
    const int32_t n = RackSocketGroupSize(2);
    ASSERT_GE(in->Count(), 6);
    // Gives two neighbouring sockets the same number: items 0 and 1 become "Waves 1", items 4 and
    // 5 "Waves 3". After the conversion the number is the index plus one, so item 4 reads "Waves
    // 5".
    for (int32_t k = 0; k < in->Count(); ++k) in->Items(k)->DataRec.Title = "Waves " + std::to_string(k / 2 + 1);
    in->Items(5)->DataRec.Title = "Kick";
    // An empty title is renumbered like a default one, while a name such as "Kick" is kept.
    in->Items(1)->DataRec.Title = "";
    while (in->Count() > 6) in->Delete(in->Count() - 1);
    tSocketGroupList& groups = InputSocketGroups();
    groups.Clear();
    groups.Add("", 0x1E00);
    groups.Add("Waves 9-16", 0x1E08);
    groups.Add("Mine", 0x1E10);
    // 0x1F00 lies in group 31 (0x1F), outside the converted group 30 (0x1E), so this entry must
    // survive.
    groups.Add("Other", 0x1F00);

    c.Convert_WavesSockets();
    EXPECT_EQ(in->Items(4)->DataRec.Title.str(), "Waves 5");
    EXPECT_EQ(in->Items(1)->DataRec.Title.str(), "Waves 2");
    EXPECT_EQ(in->Items(5)->DataRec.Title.str(), "Kick");
    EXPECT_EQ(groups.Strings(0), "Waves 1-16");
    EXPECT_EQ(groups.Strings(1), "Waves 17-32");
    EXPECT_EQ(groups.Strings(2), "Mine");
    // The appended channels file their own socket groups; the other ports' entries stay.
    EXPECT_GE(groups.IndexOf("Other"), 3);
    ASSERT_EQ(in->Count(), n);
    // A channel ID holds the group type in the high byte and the index in the low byte, so
    // appended channels continue the sequence.
    EXPECT_EQ(in->Items(n - 1)->DataRec.ID, 30 * 256 + n - 1);
    EXPECT_EQ(in->Items(n - 1)->DataRec.StereoMode, 1);
    for (int32_t e = 1; e <= 16; ++e) EXPECT_EQ(Rack(2).Card(e).CardType, 28);
}

TEST_F(ConsolePersistTest, LoadTakesSharedStageRacksByTheAudioMaster) {
    Create(14, SmallRec());
    // Rack 1: shared and marked for the audio master; rack 2: shared, for the other console;
    // rack 3: not shared.
    for (int r = 1; r <= 3; ++r) {
        Rack(r).Kind = 2;
        Rack(r).StreamCode = 57;
    }
    Rack(1).Card(1).Flags = 1;
    Rack(1).ConnectMode = 1;
    Rack(2).Card(1).Flags = 1;
    Rack(2).ConnectMode = 2;
    Rack(3).Card(1).Flags = 0;
    Rack(3).ConnectMode = 0;
    Rack(0).Card(5).Flags = 3;
    const auto bytes = StoreConsole();
    ASSERT_TRUE(IsStageRack(1));
    Session().Console.reset();
    // This test loads into the same session instead of a fresh one, so the rack settings made
    // above are what the load finds and changes.
    IOServices().AudioMaster = true;
    In = std::make_unique<tPXStream>(bytes);
    Session().Console = std::make_unique<tConsole>(*In);
    EXPECT_EQ(Rack(1).ConnectMode, 2);
    EXPECT_EQ(Rack(2).ConnectMode, 2);   // kept for the other console: left as it is
    EXPECT_EQ(Rack(3).ConnectMode, 2);
    // Only the lowest bit is cleared: 3 becomes 2.
    EXPECT_EQ(Rack(0).Card(5).Flags, 2);

    // Not the audio master: the rack kept for the other console goes to mode 1.
    Session().Console.reset();
    IOServices().AudioMaster = false;
    // The first load moved rack 1 to mode 2, so its mark is set again. Rack 2 still has mode 2 and
    // enters the second load unchanged.
    Rack(1).ConnectMode = 1;
    In = std::make_unique<tPXStream>(bytes);
    Session().Console = std::make_unique<tConsole>(*In);
    EXPECT_EQ(Rack(1).ConnectMode, 1);
    EXPECT_EQ(Rack(2).ConnectMode, 1);
}

}  // namespace

}  // namespace zx::test_ConsolePersistTest
