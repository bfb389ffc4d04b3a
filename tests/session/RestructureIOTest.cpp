// The restructure's audio I/O, wired as the program is: the rack records across a rate
// change (against hand-written record bytes), the output card routes at 96 kHz, the rack
// table and socket groups cleared or kept, the rack groups of later racks, the monitor
// sources, the I/O recall, and what the plug-in rack and the transform.engine hear.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <set>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/TransformData.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "io/MonitorCommands.h"
#include "modules/ModuleTypes.h"
#include "session/Restructure.h"
#include "session/RestructureIO.h"
#include "snapshots/SnapshotData.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/upward/SessionExternalCallsDouble.h"

namespace zx::test_RestructureIOTest {

namespace {

using namespace zx;

// A rack record's head (kind, port code, stream code, connection mode, state flags) and its
// port class and index (bytes 208, 209), as "kk pp ss mm ff / cc ii".
std::string RackBytes(const tRackRec& R) {
    const std::array<uint8_t, RackRecSize> b = R.ToBytes();
    return ToHex(std::vector<uint8_t>(b.begin(), b.begin() + 5)) + " / " +
           ToHex(std::vector<uint8_t>(b.begin() + 208, b.end()));
}

// A record from the same hand-written text; every other byte 0.
tRackRec RackFrom(const std::string& Text) {
    std::vector<uint8_t> b(RackRecSize, 0);
    const size_t slash = Text.find('/');
    PokeHex(b, 0, Text.substr(0, slash));
    PokeHex(b, 208, Text.substr(slash + 1));
    return tRackRec::FromBytes(b.data());
}

// A running type 14 console at 48 kHz: 8 mono inputs, 3 mono and 3 stereo auxes and groups,
// with the default racks of that rate.
class RestructureIO : public factorytest::ProcessingModulesFixture {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        WireProgram();
        ChooseModel(14, false);
        tConsoleRec r = ::testsupport::ConsoleRecOf({.Inputs = {8}, .Auxes = {3, 3}, .Groups = {3, 3}});
        r.BussingMode = 1;
        Session().Console = ::testsupport::NewConsole(r);
        S.Open();
    }

    tChannel& Ch(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        EXPECT_NE(ch, nullptr) << ID;
        return *ch;
    }

    static uint32_t Bits(const tController* C) { return C ? std::bit_cast<uint32_t>(C->NextValue) : 0xDEADu; }

    tSessionStructure S;
};

TEST(RestructureIORacks, PortsArePairedForTheHigherRate) {
    const struct {
        const char* Name;
        std::vector<std::string> Before, After;   // racks 1..n
    } cases[] = {
        // A kind 2 rack on port 2 moves to port 3; the racks on ports 3 and 4 lose theirs.
        // An Optocore kind 32 off the MADI ports loses its port; a kind 33 keeps it.
        {"kind 2 on port 2",
         {"02 01 39 02 40 / 02 00", "02 02 39 02 40 / 02 01", "01 03 39 02 40 / 02 02", "01 04 39 02 40 / 02 03",
          "20 80 40 02 00 / 06 00", "21 81 40 02 00 / 06 01"},
         {"02 01 39 02 20 / 02 00", "02 03 39 02 20 / 02 02", "01 00 39 02 40 / 00 00", "01 00 39 02 40 / 00 00",
          "20 00 40 02 00 / 00 00", "21 81 40 02 00 / 06 01"}},
        // A kind 1 rack on port 2 stays kind 1 beside a kind 2 on port 3, and loses its port.
        {"kind 1 on port 2",
         {"01 02 39 02 00 / 02 01", "02 03 39 02 00 / 02 02", "01 04 39 02 00 / 02 03"},
         {"01 00 39 02 00 / 00 00", "02 03 39 02 20 / 02 02", "01 00 39 02 00 / 00 00"}},
        // Odd ports take their pair: kind 1 becomes 2, the even port after goes.
        {"odd ports",
         {"01 01 39 02 00 / 02 00", "01 05 39 02 00 / 02 04", "01 06 39 02 00 / 02 05", "01 07 39 02 00 / 02 06"},
         {"02 01 39 02 20 / 02 00", "02 05 39 02 20 / 02 04", "01 00 39 02 00 / 00 00", "02 07 39 02 20 / 02 06"}},
        // A dual-port rack on port 4 with nothing on port 3 keeps port 5 for itself.
        {"port claimed from before",
         {"02 04 39 02 20 / 02 03", "01 05 39 02 00 / 02 04", "01 06 39 02 00 / 02 05"},
         {"02 04 39 02 20 / 02 03", "01 00 39 02 00 / 00 00", "01 06 39 02 00 / 02 05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        tRackTable table;
        for (size_t i = 0; i < c.Before.size(); ++i) table.Racks[i + 1] = RackFrom(c.Before[i]);
        PairRackPortsFor96kHz(table);
        std::vector<std::string> after;
        for (size_t i = 0; i < c.After.size(); ++i) after.push_back(RackBytes(table.Racks[i + 1]));
        EXPECT_EQ(after, c.After);
        EXPECT_EQ(RackBytes(table.Racks[c.After.size() + 1]), "00 00 00 00 00 / 00 00");
    }
}

TEST_F(RestructureIO, RackRecordsAndOutputCardRoutesFollowTheRate) {
    const struct {
        const char* Name;
        std::vector<uint8_t> BusModes;   // one restructure per mode
        std::vector<std::string> Racks;  // racks 1..7 afterwards
        bool HighRateCardRouted;
    } cases[] = {
        // The default racks on ports 1, 3, 5, 7 each take their pair. Racks not in use, or
        // whose links are cleared on load, are neither linked nor present.
        {"48 to 96 kHz",
         {8},
         {"02 01 39 02 22 / 02 00", "02 03 39 02 20 / 02 02", "02 05 39 02 20 / 02 04", "1a 07 39 02 20 / 02 06",
          "00 00 00 00 00 / 00 00", "02 00 00 02 00 / 00 00", "02 81 00 01 00 / 06 01"},
         false},
        {"48 kHz kept",
         {1},
         {"02 01 39 02 42 / 02 00", "02 03 39 02 40 / 02 02", "02 05 39 02 40 / 02 04", "1a 07 39 02 40 / 02 06",
          "00 00 00 00 03 / 00 00", "02 00 00 02 03 / 00 00", "02 81 00 01 03 / 06 01"},
         true},
        // Going down only drops the dual-port flag.
        {"96 kHz and back",
         {8, 1},
         {"02 01 39 02 02 / 02 00", "02 03 39 02 00 / 02 02", "02 05 39 02 00 / 02 04", "1a 07 39 02 00 / 02 06",
          "00 00 00 00 00 / 00 00", "02 00 00 02 00 / 00 00", "02 81 00 01 00 / 06 01"},
         false},
    };
    // Rack 1's output cards 6 and 7 are of type 8.
    constexpr uint16_t highRateSocket = 79 * 256 + 5 * 8, plainSocket = 79 * 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        ASSERT_EQ(Rack(1).OutputCards[5].CardType, 8);
        ASSERT_EQ(Rack(1).OutputCards[0].CardType, 1);
        Rack(1).State |= rsPresent;
        Rack(5).State = rsLinked | rsPresent;
        Rack(6) = RackFrom("02 00 00 02 03 / 00 00");
        Rack(7) = RackFrom("02 81 00 01 03 / 06 01");
        Ch(0x500).FindController(mtOutputRouting, 0, 254)->SetFromSurfaceNow(false, std::bit_cast<float>(uint32_t(highRateSocket) << 16));
        Ch(0x501).FindController(mtOutputRouting, 0, 254)->SetFromSurfaceNow(false, std::bit_cast<float>(uint32_t(plainSocket) << 16));
        for (uint8_t mode : c.BusModes) {
            S.Open();
            S.SetSampleRate(mode);
            ASSERT_TRUE(NewSession(S, false));
        }
        std::vector<std::string> racks;
        for (int32_t r = 1; r <= 7; ++r) racks.push_back(RackBytes(Rack(r)));
        EXPECT_EQ(racks, c.Racks);
        // An unrouted output holds the socket it left, negated.
        EXPECT_EQ(Bits(Ch(0x500).FindController(mtOutputRouting, 0, 254)), c.HighRateCardRouted ? 0x4F280000u : 0xB0D80000u);
        EXPECT_EQ(Ch(0x500).OutputSockets ? Ch(0x500).OutputSockets->Count() : 0, c.HighRateCardRouted ? 1 : 0);
        EXPECT_EQ(Bits(Ch(0x501).FindController(mtOutputRouting, 0, 254)), 0x4F000000u);
    }
}

TEST_F(RestructureIO, ClearedAudioIOStartsFromTheDefaultRacksWithoutTheSocketSettings) {
    // Rack 9's record afterwards: zero but for the unset Optocore loop channels.
    std::string defaultRack = ZeroHex(144).substr(1);
    for (int i = 0; i < 32; ++i) defaultRack += " ff";
    defaultRack += ZeroHex(34);
    const uint16_t code = Globals().OptocoreVersion;
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "kept");
        TearDown();
        SetUp();
        Globals().OptocoreVersion = 220;
        TransformData().Racks.AddRack(0x1C01);
        Rack(9) = RackFrom("05 09 08 02 00 / 02 08");
        InputSocketGroups().Add("Extra", 0x2500);
        // A local input socket's analogue gain.
        tController* gain = Ch(0x1C00).FindController(17, 0, 134);
        ASSERT_NE(gain, nullptr);
        const tControlID gainID = gain->ID;
        gain->SetOutputValue(true, true, 12.0f);

        S.ClearSettings.set(csClearAudioIO, cleared);
        S.DefaultRackChoice = cleared;
        ASSERT_TRUE(NewSession(S, false));

        EXPECT_EQ(Globals().OptocoreVersion, cleared ? 221 : 220);
        EXPECT_EQ(TransformData().Racks.Count(), cleared ? 0 : 1);
        EXPECT_EQ(InputSocketGroups().IndexOf("Extra") >= 0, !cleared);
        if (cleared) {
            EXPECT_EQ(ToHex(Rack(9).ToBytes()), defaultRack);
            EXPECT_EQ(InputSocketGroups().Count(), 12 + 64);
            EXPECT_EQ(OutputSocketGroups().Count(), 7 + 64);
            EXPECT_EQ(RackBytes(Rack(1)), "02 01 39 02 40 / 02 00");
        } else {
            EXPECT_EQ(RackBytes(Rack(9)), "05 09 08 02 00 / 02 08");
        }
        const tController* now = Console()->FindController(gainID);
        ASSERT_NE(now, nullptr);
        EXPECT_FLOAT_EQ(now->NextValue, cleared ? 0.0f : 12.0f);
        // The I/O types joined the clear set for the recall; their groups recall everything again.
        size_t ioBits = 0;
        for (size_t t = ctInternalSocketInputs; t <= 126; ++t) ioBits += S.ClearSettings.test(t);
        EXPECT_EQ(ioBits, cleared ? 100u : 0u);
        for (uint8_t t : {ctInternalSocketInputs, ctLocalSocketInputs, uint8_t(79)}) {
            tByteSet256 full{};
            full.fill(0xFF);
            EXPECT_EQ(Console()->FindGroup(t)->GlobalControllerRecallScope, full) << int(t);
        }
    }
    Globals().OptocoreVersion = code;
}

TEST_F(RestructureIO, LaterRacksGetTheirGroupsWithTheirChannelCounts) {
    Rack(5) = RackFrom("08 00 00 02 00 / 00 00");   // kind 8: 64 sockets whatever its stream
    Rack(6) = RackFrom("02 00 39 02 00 / 00 00");   // 57 counts as 56
    Rack(7) = RackFrom("02 00 00 02 00 / 00 00");   // no channels, no groups
    Rack(49) = RackFrom("02 00 10 02 00 / 00 00");  // no socket ports of its own
    ASSERT_EQ(Console()->FindGroup(33), nullptr);
    const int32_t internalOutputs = Console()->FindGroup(ctInternalSocketOutputs)->Count();
    ASSERT_TRUE(NewSession(S, false));

    auto count = [](uint8_t Type) {
        const tGroup* g = Console()->FindGroup(Type);
        return g ? g->Count() : -1;
    };
    EXPECT_EQ(count(33), 64);
    EXPECT_EQ(count(83), 64);
    EXPECT_EQ(count(34), 56);
    EXPECT_EQ(count(84), 56);
    EXPECT_EQ(count(35), -1);
    EXPECT_EQ(count(85), -1);
    EXPECT_EQ(count(ctInternalSocketOutputs), internalOutputs);
    EXPECT_EQ(count(127), -1);
    ASSERT_NE(Console()->FindChannelID(0x21 * 256 + 63), nullptr);

    // Cleared audio I/O starts from the default racks: none of them has a group.
    S.Open();
    S.ClearSettings.set(csClearAudioIO);
    ASSERT_TRUE(NewSession(S, false));
    EXPECT_EQ(count(33), -1);
    EXPECT_EQ(count(84), -1);
}

TEST_F(RestructureIO, ClearedSourcesEmptyTheListAndTellItsPanel) {
    for (bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "cleared" : "kept");
        TearDown();
        SetUp();
        MonitorSources().Add(std::make_unique<tAudioSource>(2));
        MonitorSources().Add(std::make_unique<tAudioSource>(1));
        std::vector<uint16_t> told;
        auto heard = SubscribeSession(MonitorSourcesChanged, [&told](uint16_t Index) { told.push_back(Index); });
        S.ClearSettings.set(csSources, cleared);
        ASSERT_TRUE(NewSession(S, false));
        EXPECT_EQ(MonitorSources().Count(), cleared ? 0 : 2);
        EXPECT_EQ(told, cleared ? std::vector<uint16_t>{scDeleteSource} : std::vector<uint16_t>{});
    }
}

TEST_F(RestructureIO, ThePluginRackAndTheTransformEngineHearOfTheNewSession) {
    const struct {
        const char* Name;
        std::set<size_t> Cleared;
        bool LinksOn, AutoUpdate;
        std::vector<std::string> Heard;
        int32_t CuesLeft;
    } cases[] = {
        {"nothing cleared", {}, true, true, {"show new session 0"}, 2},
        // Auto update was on, but the old session's close has switched it off by now.
        {"snapshots",
         {csSnapshots},
         true,
         true,
         {"plug-in rack snapshots deleted 2", "show new session 0", "show sync 0", "show resync 0"},
         0},
        // A new plug-in rack session replaces its snapshots anyway.
        {"snapshots and the plug-in rack",
         {csSnapshots, csWaves},
         true,
         false,
         {"plug-in rack unrouted", "plug-in rack new session", "show new session 0", "show sync 0", "show resync 0"},
         0},
        {"snapshots and the transform.engine",
         {csSnapshots, csFourier},
         true,
         true,
         {"plug-in rack snapshots deleted 2", "show new session 1"},
         0},
        // Without the links the session's own cue list still goes with the snapshots.
        {"links off", {csSnapshots, csWaves, csFourier}, false, true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        for (int32_t n = 1; n <= 2; ++n) {
            SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, n * 100, false, false, true, false));
            TransformData().SnapshotCues->InsertSnapshot(n - 1, TUuid{uint64_t(n), 7});
        }
        SnapshotGlobals().SnapshotAutoUpdateRequest = c.AutoUpdate;
        testsupport::tJournal j;
        testsupport::tSessionExternalCallsDouble external{j};
        external.Active = c.LinksOn;
        for (size_t bit : c.Cleared) S.ClearSettings.set(bit);
        ASSERT_TRUE(NewSession(S, false));
        std::vector<std::string> heard;
        for (const std::string& e : j)
            for (const char* kind : {"plug-in rack unrouted", "plug-in rack snapshots", "plug-in rack new", "show new",
                                     "show sync", "show resync"})
                if (e.starts_with(kind)) heard.push_back(e);
        EXPECT_EQ(heard, c.Heard);
        EXPECT_EQ(TransformData().SnapshotCues->Count(), c.CuesLeft);
    }
}

// A stereo aux's buss leg is the aux's second half: cleared with the aux, it starts afresh
// too, while a kept group's leg keeps its values.
TEST_F(RestructureIO, TheBussLegsOfClearedAuxesStartAfreshWithThem) {
    auto legOf = [](uint16_t Owner) -> tChannel* {
        for (tChannel* ch : *Console()->FindGroup(ctBusses))
            if (ch->DataRec.BussID == Owner) return ch;
        return nullptr;
    };
    // A controller of the leg that a user may change, by its place in the channel.
    auto setting = [](tChannel& Ch) -> tController* {
        for (tModule* m : Ch)
            for (tController* k : *m)
                if (k->ID.Parameter != 0 && k->DefaultValue != 0.25f && k->ID.Module == mtFader) return k;
        return nullptr;
    };
    for (uint16_t owner : {uint16_t(0x503), uint16_t(0x603)}) {
        tChannel* leg = legOf(owner);
        ASSERT_NE(leg, nullptr) << owner;
        ASSERT_NE(setting(*leg), nullptr) << owner;
        setting(*leg)->SetOutputValue(true, true, 0.25f);
    }
    S.ClearSettings.set(csAuxes);
    ASSERT_TRUE(NewSession(S, false));
    tChannel* auxLeg = legOf(0x503);
    tChannel* groupLeg = legOf(0x603);
    ASSERT_NE(auxLeg, nullptr);
    ASSERT_NE(groupLeg, nullptr);
    EXPECT_NE(setting(*auxLeg)->NextValue, 0.25f);
    EXPECT_FLOAT_EQ(setting(*auxLeg)->NextValue, setting(*auxLeg)->DefaultValue);
    EXPECT_FLOAT_EQ(setting(*groupLeg)->NextValue, 0.25f);
}

}  // namespace

} // namespace zx::test_RestructureIOTest
