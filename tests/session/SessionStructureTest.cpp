#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"
#include "session/SessionStructure.h"
#include "tests/TestConsole.h"

namespace zx::test_SessionStructureTest {

using namespace zx;

namespace {

std::string Modes(std::initializer_list<int> Widths) {
    std::string s;
    for (int w : Widths) s.push_back(static_cast<char>(w));
    return s;
}

// A running console of a console type with the channels given by ID and width; the
// model opened on it.
class SessionStructureTest : public ::testing::Test {
protected:
    void TearDown() override {
        Session().Console.reset();
        ResetAllUnits();
    }

    struct tRunning {
        uint8_t ConsoleType = 14;
        std::vector<uint16_t> InputIDs;
        std::string InputModes;
        std::vector<uint16_t> AuxIDs;
        std::string AuxModes;
        std::vector<uint16_t> GroupIDs;
        std::string GroupModes;
        uint8_t MasterGroupID = 255;
    };

    // Counts by width taken from the mode strings, so the record and the tree agree.
    void Run(const tRunning& R) {
        Session().ConsoleType = R.ConsoleType;
        tConsoleRec rec = ::testsupport::ConsoleRecOf({});
        rec.nInputs[0] = static_cast<uint16_t>(R.InputModes.size());
        for (char c : R.AuxModes) ++rec.nAuxes[size_t(c - 1)];
        for (char c : R.GroupModes) ++rec.nGroups[size_t(c - 1)];
        rec.MasterGroupID = R.MasterGroupID;
        rec.BussingMode = 1;
        ConsoleMapGlobals().ConsoleRec = rec;
        Session().Console = std::make_unique<tConsole>(rec, R.InputIDs, R.AuxIDs, R.GroupIDs, std::vector<uint16_t>{},
                                                       R.InputModes, R.AuxModes, R.GroupModes, "");
        S.Open();
    }

    // n mono inputs numbered from 256 on, and 3 mono + 3 stereo auxes and groups.
    void RunPlain(uint8_t ConsoleType, int32_t nInputs) {
        tRunning r;
        r.ConsoleType = ConsoleType;
        for (int32_t i = 0; i < nInputs; ++i) {
            r.InputIDs.push_back(static_cast<uint16_t>(256 + i));
            r.InputModes.push_back(1);
        }
        r.AuxIDs = {0x500, 0x501, 0x502, 0x503, 0x504, 0x505};
        r.AuxModes = Modes({1, 1, 1, 2, 2, 2});
        r.GroupIDs = {0x600, 0x601, 0x602, 0x603, 0x604, 0x605};
        r.GroupModes = Modes({1, 1, 1, 2, 2, 2});
        Run(r);
    }

    tSessionStructure S;
};

TEST_F(SessionStructureTest, OpeningCopiesTheRunningStructureWithEmptySets) {
    tRunning r;
    r.InputIDs = {0x100, 0x105, 0x102};
    r.InputModes = Modes({1, 2, 1});
    r.GroupIDs = {0x600, 0x601};
    r.GroupModes = Modes({2, 2});
    S.ClearSettings.set(csInputs);
    S.AutoRouting.set(csGroups);
    S.AuxSendPrePost = 3;
    Run(r);
    EXPECT_EQ(S.NewConsoleRec, ConsoleMapGlobals().ConsoleRec);
    EXPECT_TRUE(S.ClearSettings.none());
    EXPECT_TRUE(S.AutoRouting.none());
    EXPECT_EQ(S.AuxSendPrePost, 0);
    EXPECT_TRUE(S.RevertClearSettings.none());
    EXPECT_EQ(S.Inputs.IDs, (std::vector<uint16_t>{0x100, 0x105, 0x102}));
    EXPECT_EQ(S.Inputs.StereoModes, Modes({1, 2, 1}));
    EXPECT_EQ(S.InputStereoCount, 1);
    EXPECT_EQ(S.Groups.Count(), 0);
    EXPECT_EQ(S.Auxes.Count(), 0);

    // Inputs cleared: the list stays empty.
    S.ClearSettings.set(csInputs);
    S.GetInputStereoModes();
    EXPECT_EQ(S.Inputs.Count(), 0);
    EXPECT_EQ(S.InputStereoCount, 0);

    // More inputs asked for than run: the rest are appended as mono with free IDs.
    S.ClearSettings.reset(csInputs);
    S.NewConsoleRec.nInputs[0] = 5;
    S.GetInputStereoModes();
    EXPECT_EQ(S.Inputs.IDs, (std::vector<uint16_t>{0x100, 0x105, 0x102, 0x101, 0x103}));
    EXPECT_EQ(S.Inputs.StereoModes, Modes({1, 2, 1, 1, 1}));

    // Fewer: cut from the end, stereo recounted.
    S.NewConsoleRec.nInputs[0] = 1;
    S.CheckInputStereoModes();
    EXPECT_EQ(S.Inputs.IDs, (std::vector<uint16_t>{0x100}));
    EXPECT_EQ(S.InputStereoCount, 0);
}

TEST_F(SessionStructureTest, ResourceRulesGiveSpareCountsAndMaxima) {
    struct tCase {
        const char* Name;
        uint8_t ConsoleType;
        uint8_t BusMode;
        int32_t Inputs, StereoInputs;
        int32_t SpareProcessing, SpareBusses, InputsMax, MonoAuxMax, StereoAuxMax, SurroundGroupMax;
    };
    // Busses used: 4 + 3 + 6 + 3 + 6 = 22.
    const tCase cases[] = {
        // Processing 253, busses min(256, 128 + 2).
        {"type 14 at 48k", 14, 1, 253, 0, 0, 108, 253, 111, 57, 18},
        {"one stereo input needs one more", 14, 1, 253, 1, -1, 108, 252, 111, 57, 18},
        // Mode 8: 228 - 1 and 96 - 4 against 253 and 130.
        {"type 14 mode 8", 14, 8, 40, 0, 187, 70, 227, 73, 38, 11},
        // Mode 4: 64 - 4 busses.
        {"type 14 mode 4", 14, 4, 40, 0, 213, 38, 253, 41, 22, 6},
        // Type 17: processing 144, busses min(256, 68 + 2).
        {"type 17 at 48k", 17, 1, 100, 2, 42, 48, 142, 51, 27, 8},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RunPlain(c.ConsoleType, 32);
        S.NewConsoleRec.SampleFrequency = c.BusMode == 1 ? 48000.0f : 96000.0f;
        S.NewConsoleRec.BussingMode = c.BusMode;
        S.NewConsoleRec.nInputs[0] = static_cast<uint16_t>(c.Inputs);
        S.InputStereoCount = c.StereoInputs;
        const tStructureLimits L = S.RecalcAudioResources();
        EXPECT_EQ(L.SpareProcessing, c.SpareProcessing);
        EXPECT_EQ(L.SpareBusses, c.SpareBusses);
        EXPECT_EQ(L.InputsMax, c.InputsMax);
        EXPECT_EQ(L.AuxesMax[0], c.MonoAuxMax);
        EXPECT_EQ(L.AuxesMax[1], c.StereoAuxMax);
        EXPECT_EQ(L.GroupsMax[5], c.SurroundGroupMax);
        EXPECT_EQ(L.InputsMin, 32);
        EXPECT_EQ(L.ControlGroupsMax, 36);
        EXPECT_EQ(L.StereoGroupsMin, 1);
        EXPECT_FALSE(L.StereoGroupForced);
        Session().Console.reset();
    }
}

TEST_F(SessionStructureTest, InputsAboveTheirMaximumAreCut) {
    RunPlain(14, 32);
    S.NewConsoleRec.nInputs[0] = 250;
    S.InputStereoCount = 10;
    const tStructureLimits L = S.RecalcAudioResources();
    EXPECT_EQ(L.InputsMax, 243);
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 243);
}

TEST_F(SessionStructureTest, StereoGroupMinimumHoldsWithoutSurroundGroups) {
    RunPlain(14, 32);
    // No surround groups: the stereo count goes back to 1.
    S.NewConsoleRec.nGroups[1] = 0;
    tStructureLimits L = S.RecalcAudioResources();
    EXPECT_TRUE(L.StereoGroupForced);
    EXPECT_EQ(S.NewConsoleRec.nGroups[1], 1);
    EXPECT_EQ(L.StereoGroupsMin, 1);
    // The computation ran again with the raised count: 4 + 3 + 6 + 3 + 2 busses used.
    EXPECT_EQ(L.SpareBusses, 130 - 18);

    // With an LCR group present the stereo count may reach 0.
    S.NewConsoleRec.nGroups[1] = 0;
    S.NewConsoleRec.nGroups[2] = 1;
    L = S.RecalcAudioResources();
    EXPECT_FALSE(L.StereoGroupForced);
    EXPECT_EQ(S.NewConsoleRec.nGroups[1], 0);
    EXPECT_EQ(L.StereoGroupsMin, 0);
    // The buss limit grows by the widest group width: min(256, 128 + 3).
    EXPECT_EQ(L.BussLimit, 131);
}

TEST_F(SessionStructureTest, SampleRateChangeDropsWhatTheBusModeCannotHold) {
    // Mode 4 of type 14: 64 - 4 busses, 256 - 1 processing channels.
    tRunning r;
    for (int32_t i = 0; i < 254; ++i) {
        r.InputIDs.push_back(static_cast<uint16_t>(256 + i));
        r.InputModes.push_back(1);
    }
    r.InputModes[252] = 2; // the last but one input is stereo
    r.InputModes[253] = 2;
    r.AuxIDs = {0x500, 0x501, 0x502, 0x503, 0x504, 0x505, 0x506, 0x507, 0x508};
    r.AuxModes = Modes({1, 1, 1, 2, 2, 2, 8, 8, 8});
    r.GroupIDs = {0x600, 0x601, 0x602, 0x603, 0x604, 0x605};
    r.GroupModes = Modes({2, 6, 6, 6, 6, 6});
    Run(r);
    EXPECT_EQ(S.InputStereoCount, 2);
    ASSERT_GT(S.BussesUsed(), 60);

    S.SetSampleRate(4);
    EXPECT_FLOAT_EQ(S.NewConsoleRec.SampleFrequency, 96000.0f);
    EXPECT_EQ(S.NewConsoleRec.BussingMode, 4);
    EXPECT_EQ(S.NewConsoleRec.nAuxes, (tModeCounts{3, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(S.NewConsoleRec.nGroups, (tModeCounts{3, 3, 0, 0, 0, 0, 0, 0}));
    // 254 + 2 stereo = 256 > 255: the last (stereo) input goes, and with it one stereo count.
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 253);
    EXPECT_EQ(S.InputStereoCount, 1);

    S.SetSampleRate(1);
    EXPECT_FLOAT_EQ(S.NewConsoleRec.SampleFrequency, 48000.0f);
    EXPECT_EQ(S.NewConsoleRec.BussingMode, 1);

    // Mode 8 holds 92 busses: the counts stay.
    S.NewConsoleRec.nAuxes = {2, 2, 0, 0, 0, 0, 0, 0};
    S.SetSampleRate(8);
    EXPECT_EQ(S.NewConsoleRec.nAuxes, (tModeCounts{2, 2, 0, 0, 0, 0, 0, 0}));
    // 227 processing channels: the remaining stereo input goes first, then mono ones.
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 227);
    EXPECT_EQ(S.InputStereoCount, 0);
}

TEST_F(SessionStructureTest, NewIDsNeverReuseARunningChannelsNumber) {
    tRunning r;
    r.InputIDs = {0x100, 0x101, 0x103, 0x104};
    r.InputModes = Modes({1, 1, 1, 1});
    r.AuxIDs = {0x500, 0x502};
    r.AuxModes = Modes({1, 1});
    Run(r);
    // The user dropped input 0x101 from the list: its number stays taken all the same.
    S.Inputs.IDs = {0x100, 0x103, 0x104};
    S.Inputs.StereoModes = Modes({1, 1, 1});
    S.AddChannels(ctInputs, S.Inputs, 2, 3);
    EXPECT_EQ(S.Inputs.IDs, (std::vector<uint16_t>{0x100, 0x103, 0x104, 0x102, 0x105, 0x106}));
    EXPECT_EQ(S.Inputs.StereoModes, Modes({1, 1, 1, 2, 2, 2}));

    // A list ID unknown to the running console is not handed out twice.
    S.Auxes.IDs = {0x500, 0x501};
    S.Auxes.StereoModes = Modes({1, 1});
    S.AddChannels(ctAuxOutputs, S.Auxes, 1, 2);
    EXPECT_EQ(S.Auxes.IDs, (std::vector<uint16_t>{0x500, 0x501, 0x503, 0x504}));
    EXPECT_FALSE(S.DefaultOptions);
}

TEST_F(SessionStructureTest, InputsFillTheFourBanks) {
    tRunning r;
    for (int32_t i = 0; i < 256; ++i) {
        r.InputIDs.push_back(static_cast<uint16_t>(256 + i));
        r.InputModes.push_back(1);
    }
    Run(r);
    S.AddChannels(ctInputs, S.Inputs, 1, 2);
    EXPECT_EQ(S.Inputs.IDs[256], 0x200);
    EXPECT_EQ(S.Inputs.IDs[257], 0x201);
}

TEST_F(SessionStructureTest, OneBankTypeWithEveryNumberTakenReusesOnlyNumbersOffTheList) {
    tRunning r;
    for (int32_t i = 0; i < 256; ++i) {
        r.AuxIDs.push_back(static_cast<uint16_t>(0x500 + i));
        r.AuxModes.push_back(1);
    }
    Run(r);
    S.BuildChannelOrders(coAuxes);
    S.DeleteChannels(ctAuxOutputs, S.Auxes, 1, 2); // 0x5FE and 0x5FF leave the list
    S.AddChannels(ctAuxOutputs, S.Auxes, 2, 3);
    ASSERT_EQ(S.Auxes.Count(), 256);
    EXPECT_EQ(S.Auxes.IDs[254], 0x5FE);
    EXPECT_EQ(S.Auxes.IDs[255], 0x5FF);
    EXPECT_EQ(S.Auxes.StereoModes.substr(254), Modes({2, 2}));
}

TEST_F(SessionStructureTest, DeletionKeepsTheMasterGroup) {
    struct tCase {
        const char* Name;
        std::string RunningModes;
        uint8_t Master;  // channel number
        tModeCounts NewGroups;
        std::vector<uint16_t> ExpectIDs;
        std::string ExpectModes;
    };
    const tCase cases[] = {
        // The master is the last stereo group: the one before it goes.
        {"earlier group of the width goes", Modes({2, 2, 2}), 2, {0, 2, 0, 0, 0, 0, 0, 0}, {0x600, 0x602},
         Modes({2, 2})},
        // The only 5.1 group is the master: it becomes stereo and a stereo group goes.
        {"only 5.1 master narrows", Modes({2, 2, 6}), 2, {0, 2, 0, 0, 0, 0, 0, 0}, {0x600, 0x602}, Modes({2, 2})},
        // The only stereo group is the master: it goes itself.
        {"stereo master alone goes", Modes({1, 2, 3}), 1, {1, 0, 1, 0, 0, 0, 0, 0}, {0x600, 0x602},
         Modes({1, 3})},
        // The only LCR group is the master and a 5.1 group stays: the master takes 5.1, the
        // 5.1 group takes LCR and goes.
        {"LCR master widens", Modes({2, 3, 6}), 1, {0, 1, 0, 0, 0, 1, 0, 0}, {0x600, 0x601}, Modes({2, 6})},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tRunning r;
        for (size_t i = 0; i < c.RunningModes.size(); ++i) r.GroupIDs.push_back(static_cast<uint16_t>(0x600 + i));
        r.GroupModes = c.RunningModes;
        r.MasterGroupID = c.Master;
        Run(r);
        S.NewConsoleRec.nGroups = c.NewGroups;
        S.BuildChannelOrders(coGroups);
        S.AddDeleteChannels(coGroups);
        EXPECT_EQ(S.Groups.IDs, c.ExpectIDs);
        EXPECT_EQ(S.Groups.StereoModes, c.ExpectModes);
        Session().Console.reset();
    }
}

TEST_F(SessionStructureTest, ListsFollowTheCounts) {
    RunPlain(14, 4);
    S.NewConsoleRec.nInputs[0] = 6;
    S.NewConsoleRec.nAuxes = {1, 4, 0, 0, 0, 0, 0, 0};
    S.BuildChannelOrders(coAuxes | coGroups);
    S.AddDeleteChannels(coInputs | coAuxes);
    EXPECT_EQ(S.Inputs.IDs, (std::vector<uint16_t>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105}));
    EXPECT_EQ(S.Auxes.IDs, (std::vector<uint16_t>{0x500, 0x503, 0x504, 0x505, 0x506}));
    EXPECT_EQ(S.Auxes.StereoModes, Modes({1, 2, 2, 2, 2}));
    // Groups untouched without their flag.
    EXPECT_EQ(S.Groups.Count(), 6);

    S.ClearChannelOrders();
    EXPECT_EQ(S.Auxes.Count(), 0);
    EXPECT_EQ(S.Groups.Count(), 0);
    EXPECT_EQ(S.Inputs.Count(), 6);
}

TEST_F(SessionStructureTest, MasterWidthChangeSwapsWithAWiderGroup) {
    tRunning r;
    r.GroupIDs = {0x600, 0x601, 0x602, 0x603};
    r.GroupModes = Modes({2, 6, 2, 6});
    r.MasterGroupID = 2;
    Run(r);
    S.BuildChannelOrders(coGroups);
    S.DefaultOptions = true;
    S.ChangeMasterGroupMode(6);
    // The first 5.1 group before the master takes its old width.
    EXPECT_EQ(S.Groups.StereoModes, Modes({2, 2, 6, 6}));
    EXPECT_FALSE(S.DefaultOptions);

    // No master among the groups: the new record has none.
    S.NewConsoleRec.MasterGroupID = 2;
    S.Groups.IDs = {0x600, 0x601};
    S.Groups.StereoModes = Modes({2, 2});
    S.ChangeMasterGroupMode(2);
    EXPECT_EQ(S.NewConsoleRec.MasterGroupID, 255);
}

TEST_F(SessionStructureTest, CountsOverTheLimitsAreHeldToThem) {
    struct tCase {
        const char* Name;
        tStructureCount Kind;
        uint8_t Width;
        const char* Text;
        int32_t Stored;
    };
    // Type 14 at 48 kHz: 253 processing channels, 130 busses with 22 in use.
    const tCase cases[] = {
        {"inputs above the processing", tStructureCount::Inputs, 1, "300", 253},
        {"inputs below 32", tStructureCount::Inputs, 1, "10", 32},
        {"inputs not a number", tStructureCount::Inputs, 1, "abc", 32},
        {"inputs with trailing text", tStructureCount::Inputs, 1, "40x", 32},
        {"inputs within", tStructureCount::Inputs, 1, "100", 100},
        {"mono auxes above the busses", tStructureCount::Auxes, 1, "500", 111},
        {"stereo auxes above the busses", tStructureCount::Auxes, 2, "500", 57},
        {"stereo groups without surround", tStructureCount::Groups, 2, "0", 1},
        {"5.1 groups", tStructureCount::Groups, 6, "40", 18},
        {"control groups", tStructureCount::ControlGroups, 1, "40", 36},
        {"matrix outputs", tStructureCount::MatrixOutputs, 1, "99", 32},
        {"negative matrix inputs", tStructureCount::MatrixInputs, 1, "-4", 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RunPlain(14, 32);
        S.DefaultOptions = true;
        EXPECT_EQ(S.ChangeCount(c.Kind, c.Width, c.Text), c.Stored);
        const tConsoleRec& r = S.NewConsoleRec;
        switch (c.Kind) {
            case tStructureCount::Inputs: EXPECT_EQ(r.nInputs[0], c.Stored); break;
            case tStructureCount::Auxes: EXPECT_EQ(r.nAuxes[c.Width - 1], c.Stored); break;
            case tStructureCount::Groups: EXPECT_EQ(r.nGroups[c.Width - 1], c.Stored); break;
            case tStructureCount::ControlGroups: EXPECT_EQ(r.nControlGroups, c.Stored); break;
            case tStructureCount::MatrixOutputs: EXPECT_EQ(r.nMatrixOutputs, c.Stored); break;
            case tStructureCount::MatrixInputs: EXPECT_EQ(r.nMatrixInputs, c.Stored); break;
        }
        const bool number = std::string(c.Text).find_first_not_of("-0123456789") ==
                                                                 std::string::npos;
        EXPECT_EQ(S.ClearSettings.test(csRebuildBanks), number && c.Kind != tStructureCount::MatrixInputs);
        EXPECT_EQ(S.DefaultOptions, !number);
        // The input list follows its count.
        EXPECT_EQ(S.Inputs.Count(), r.nInputs[0]);
        Session().Console.reset();
    }
}

TEST_F(SessionStructureTest, CountChangesReachTheListsThatExist) {
    RunPlain(14, 32);
    // No group list yet: the count alone changes.
    S.ChangeCount(tStructureCount::Groups, 1, "5");
    EXPECT_EQ(S.Groups.Count(), 0);
    // The aux list exists: two mono auxes join at once, then one stereo aux goes.
    S.BuildChannelOrders(coAuxes);
    S.ChangeCount(tStructureCount::Auxes, 1, "5");
    S.ChangeCount(tStructureCount::Auxes, 2, "2");
    EXPECT_EQ(S.Auxes.IDs, (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x503, 0x504, 0x506, 0x507}));
    EXPECT_EQ(S.Auxes.StereoModes, Modes({1, 1, 1, 2, 2, 1, 1}));
}

TEST_F(SessionStructureTest, BussSeedingKeepsTheBussesOfKeptOutputs) {
    // 3 mono and 3 stereo auxes and groups; the first stereo group is the master on the
    // reserved busses 0.., the other stereo outputs take busses from 8 in console order.
    RunPlain(14, 32);
    const std::vector<std::pair<uint16_t, uint16_t>> running = {
        {0x503, 0x708}, {0x504, 0x709}, {0x505, 0x70A}, {0x603, 0x700}, {0x604, 0x70B}, {0x605, 0x70C}};
    for (const auto& [id, buss] : running) ASSERT_EQ(Console()->FindChannelID(id)->DataRec.BussID, buss) << id;

    struct tCase {
        const char* Name;
        std::function<void(tSessionStructure&)> Edit;
        std::vector<std::pair<uint16_t, uint8_t>> Rows;   // output ID, first buss (255 none)
    } cases[] = {
        {"lists as running", [](tSessionStructure&) {},
         {{0x503, 8}, {0x504, 9}, {0x505, 10}, {0x603, 0}, {0x604, 11}, {0x605, 12}, {0x500, 255}, {0x600, 255}}},
        {"a stereo aux and group gone",
         [](tSessionStructure& s) {
             s.DeleteChannels(ctAuxOutputs, s.Auxes, 2, 1);
             s.DeleteChannels(ctGroupOutputs, s.Groups, 2, 1);
         },
         {{0x503, 8}, {0x504, 9}, {0x505, 255}, {0x603, 0}, {0x604, 11}, {0x605, 255}}},
        // Wider, its legs would run into the next aux's busses.
        {"a stereo aux made 5.1", [](tSessionStructure& s) { s.Auxes.StereoModes[3] = 6; },
         {{0x503, 255}, {0x504, 9}, {0x505, 10}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        S.Open();
        S.BuildChannelOrders(coAuxes | coGroups);
        c.Edit(S);
        S.SetInitialBussIDs();
        tChannelAllocation& A = ChannelAllocation();
        EXPECT_TRUE(A.BussTableSeeded);
        for (const auto& [id, first] : c.Rows) EXPECT_EQ((*A.BussRow(uint8_t(id >> 8)))[id & 0xFF], first) << id;
        // Every running buss stays taken, those of outputs that go too; no other.
        for (size_t b = 0; b < 256; ++b) EXPECT_EQ(A.AllocatedBusses.test(b), b <= 12) << b;
    }
    // The next build keeps the seeded table once.
    Session().Console = ::testsupport::NewConsole(ConsoleMapGlobals().ConsoleRec);
    EXPECT_FALSE(ChannelAllocation().BussTableSeeded);
}

TEST_F(SessionStructureTest, BussesOfOutputsThatGoAreGivenUpOnlyWithoutRoom) {
    // 124 stereo auxes on busses 8..131; the stereo master group on the reserved ones.
    tRunning r;
    for (uint16_t n = 0; n < 124; ++n) {
        r.AuxIDs.push_back(static_cast<uint16_t>(0x500 + n));
        r.AuxModes.push_back(2);
    }
    r.GroupIDs = {0x600};
    r.GroupModes = Modes({2});
    const struct {
        const char* Name;
        int32_t Replaced;      // stereo auxes that go, and as many new ones plus Extra
        int32_t Extra;
        size_t BussesTaken;    // after seeding
    } cases[] = {
        {"room for the new ones", 1, 0, 132},
        {"no room: the old busses are taken again", 124, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Run(r);
        ASSERT_EQ(Console()->FindChannelID(0x57B)->DataRec.BussID, 0x783);
        S.BuildChannelOrders(coAuxes | coGroups);
        S.DeleteChannels(ctAuxOutputs, S.Auxes, 2, c.Replaced);
        S.AddChannels(ctAuxOutputs, S.Auxes, 2, c.Replaced + c.Extra);
        S.SetInitialBussIDs();
        EXPECT_EQ(ChannelAllocation().AllocatedBusses.count(), c.BussesTaken);
        // The kept auxes keep their busses either way.
        if (c.Replaced < 124) {
            EXPECT_EQ((*ChannelAllocation().BussRow(ctAuxOutputs))[0], 8);
        }
        Session().Console.reset();
        ResetAllUnits();
    }
}

// The order editor's insert, move and delete on each list: the row the entry lands on, the
// new ID (never a running channel's number), the counts that follow, and the refusals.
TEST_F(SessionStructureTest, OrderEditsPlaceEntriesAndKeepTheCountsInLine) {
    RunPlain(14, 40);
    // Running 40 inputs: a stereo input at row 2 takes the first free number, 0x128.
    ASSERT_TRUE(S.InsertChannel(ctInputs, 2, 2));
    EXPECT_EQ(S.Inputs.IDs[0], 0x100);
    EXPECT_EQ(S.Inputs.IDs[1], 0x128);
    EXPECT_EQ(S.Inputs.IDs[2], 0x101);
    EXPECT_EQ(S.Inputs.StereoModes.substr(0, 3), Modes({1, 2, 1}));
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 41);
    EXPECT_EQ(S.InputStereoCount, 1);
    EXPECT_TRUE(S.ClearSettings.test(csRebuildBanks));

    // The aux list is made from the running console when first edited; a row past the end
    // appends.
    ASSERT_EQ(S.Auxes.Count(), 0);
    ASSERT_TRUE(S.InsertChannel(ctAuxOutputs, 1, 99));
    EXPECT_EQ(S.Auxes.IDs, (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x503, 0x504, 0x505, 0x506}));
    EXPECT_EQ(S.NewConsoleRec.nAuxes[0], 4);

    // Move the new aux to the top, then the first aux to row 3.
    ASSERT_TRUE(S.MoveChannel(ctAuxOutputs, 0x506, 1));
    ASSERT_TRUE(S.MoveChannel(ctAuxOutputs, 0x506, 3));
    EXPECT_EQ(S.Auxes.IDs, (std::vector<uint16_t>{0x500, 0x501, 0x506, 0x502, 0x503, 0x504, 0x505}));
    EXPECT_EQ(S.Auxes.StereoModes, Modes({1, 1, 1, 1, 2, 2, 2}));

    // Delete a stereo aux: its width's count follows.
    ASSERT_TRUE(S.DeleteChannel(ctAuxOutputs, 0x504));
    EXPECT_EQ(S.NewConsoleRec.nAuxes[1], 2);
    EXPECT_EQ(S.Auxes.Count(), 6);
    ASSERT_TRUE(S.DeleteChannel(ctInputs, 0x128));
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 40);
    EXPECT_EQ(S.InputStereoCount, 0);

    // Refused, changing nothing: IDs not in the list, unknown types and widths.
    const tChannelOrder auxes = S.Auxes;
    EXPECT_FALSE(S.MoveChannel(ctAuxOutputs, 0x5ff, 1));
    EXPECT_FALSE(S.DeleteChannel(ctAuxOutputs, 0x5ff));
    EXPECT_FALSE(S.InsertChannel(ctAuxOutputs, 3, 1));
    EXPECT_FALSE(S.InsertChannel(ctGroupOutputs, 8, 1));
    EXPECT_FALSE(S.InsertChannel(ctMatrixOutputs, 1, 1));
    EXPECT_EQ(S.Auxes.IDs, auxes.IDs);
    EXPECT_EQ(S.NewConsoleRec.nAuxes[0], 4);
}

TEST_F(SessionStructureTest, OrderEditsStayWithinTheLimits) {
    // Type 14 processes 253 channels: 252 mono inputs leave room for one mono, not a stereo.
    RunPlain(14, 252);
    EXPECT_FALSE(S.InsertChannel(ctInputs, 2, 1));
    EXPECT_TRUE(S.InsertChannel(ctInputs, 1, 1));
    EXPECT_FALSE(S.InsertChannel(ctInputs, 1, 1));
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 253);

    // At least 32 inputs stay.
    TearDown();
    RunPlain(14, 32);
    EXPECT_FALSE(S.DeleteChannel(ctInputs, 0x100));
    EXPECT_EQ(S.Inputs.Count(), 32);

    // Inputs that are cleared have no order to edit.
    S.ClearSettings.set(csInputs);
    S.GetInputStereoModes();
    EXPECT_FALSE(S.InsertChannel(ctInputs, 1, 1));
    EXPECT_EQ(S.NewConsoleRec.nInputs[0], 32);
}

TEST_F(SessionStructureTest, GroupsTheStructureNeedsCannotBeDeleted) {
    tRunning r;
    for (int32_t i = 0; i < 32; ++i) {
        r.InputIDs.push_back(static_cast<uint16_t>(256 + i));
        r.InputModes.push_back(1);
    }
    r.GroupIDs = {0x600, 0x601, 0x602};
    r.GroupModes = Modes({1, 2, 1});
    r.MasterGroupID = 2;
    Run(r);
    ASSERT_TRUE(S.PrepareOrderList(ctGroupOutputs));
    EXPECT_EQ(S.GroupDeleteRefusal(0x602), CannotDeleteMasterGroupText);
    EXPECT_EQ(S.GroupDeleteRefusal(0x601), StereoGroupRequiredText);
    EXPECT_EQ(S.GroupDeleteRefusal(0x600), "");
    EXPECT_FALSE(S.DeleteChannel(ctGroupOutputs, 0x602));
    EXPECT_FALSE(S.DeleteChannel(ctGroupOutputs, 0x601));
    EXPECT_EQ(S.Groups.Count(), 3);
    EXPECT_TRUE(S.DeleteChannel(ctGroupOutputs, 0x600));

    // With a second stereo group either may go.
    ASSERT_TRUE(S.InsertChannel(ctGroupOutputs, 2, 1));
    EXPECT_EQ(S.GroupDeleteRefusal(0x601), "");
}

TEST_F(SessionStructureTest, AWiderGroupThanTheMasterMakesTheMasterThatWide) {
    tRunning r;
    for (int32_t i = 0; i < 32; ++i) {
        r.InputIDs.push_back(static_cast<uint16_t>(256 + i));
        r.InputModes.push_back(1);
    }
    r.GroupIDs = {0x600, 0x601, 0x602};
    r.GroupModes = Modes({1, 2, 2});
    r.MasterGroupID = 1;
    Run(r);
    ASSERT_TRUE(S.InsertChannel(ctGroupOutputs, 6, 4));
    EXPECT_EQ(S.Groups.IDs, (std::vector<uint16_t>{0x600, 0x601, 0x602, 0x603}));
    // The master (0x601) is 5.1 now; the new entry took its stereo width.
    EXPECT_EQ(S.Groups.StereoModes, Modes({1, 6, 2, 2}));
    EXPECT_EQ(S.NewConsoleRec.nGroups[1], 2);
    EXPECT_EQ(S.NewConsoleRec.nGroups[5], 1);
}

}  // namespace

} // namespace zx::test_SessionStructureTest
