// Optocore channel maps: the plan computed from the rack table over sample rates, link
// speeds and card counts, the limit texts, the mismatch report, and the map frames sent and
// read back through the engine word link on 127.0.0.1 (bytes written out by hand).
#include <gtest/gtest.h>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/SocketMap.h"
#include "links/Optocore.h"
#include "links/OptocoreLoop.h"
#include "links/OptocoreMaps.h"
#include "tests/UpwardDoubles.h"
#include "tests/links/OptocoreTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptocoreMapsTest {

namespace {

void SetRate(float Hz) { ConsoleMapGlobals().ConsoleRec.SampleFrequency = Hz; }

// A rack in use on an Optocore port: input cards (microphones) owned by InputOwner, output
// cards (line outputs) playing the devices Sources.
void MakeRack(int32_t r, uint8_t Port, int32_t Inputs, std::vector<uint8_t> Sources = {}, uint8_t InputOwner = 0,
              uint8_t Kind = 23) {
    tRackRec& rec = Rack(r);
    rec.Kind = Kind;
    rec.PortCode = Port;
    rec.StreamCode = 1;
    for (int32_t s = 1; s <= Inputs; ++s) {
        rec.Card(s).CardType = 22;
        rec.Card(s).Owner = InputOwner;
    }
    for (size_t k = 0; k < Sources.size(); ++k) {
        rec.Card(9 + static_cast<int32_t>(k)).CardType = 1;
        rec.Card(9 + static_cast<int32_t>(k)).Owner = Sources[k];
    }
}

// Count cards spread over racks from rack First on loop 0 (indices 10 upward), 8 per rack.
void MakeCards(int32_t First, int32_t Count, bool Outputs, uint8_t Owner) {
    for (int32_t r = First; Count > 0; ++r) {
        const int32_t n = std::min(Count, 8);
        if (Outputs) MakeRack(r, static_cast<uint8_t>(128 + 10 + r - 1), 0, std::vector<uint8_t>(static_cast<size_t>(n), Owner));
        else MakeRack(r, static_cast<uint8_t>(128 + 10 + r - 1), n, {}, Owner);
        Count -= n;
    }
}

TEST(OptocoreMaps, TheInputMapAndFibreChannelsFollowTheRate) {
    struct tCase {
        float Rate;
        uint8_t Entry;
        uint16_t Step;
    };
    for (const tCase& c : {tCase{48000, 3, 8}, tCase{96000, 6, 16}, tCase{192000, 12, 32}}) {
        SCOPED_TRACE(c.Rate);
        SetRate(c.Rate);
        MakeRack(1, 140, 3);   // index 12
        OptocoreBuildInputMap(0);
        EXPECT_EQ(OptocoreMapState().OptocoreInputMap[0][12], c.Entry);
        for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(RackFibreWord(1, s), (s - 1) * c.Step);
    }
}

TEST(OptocoreMaps, DevicesTakeTheirBlocksInIndexOrder) {
    SetRate(48000);
    IOServices().OptocoreOwnID = {2, 2};
    MakeRack(1, 139, 1);       // index 11
    MakeRack(2, 138, 2, {2});  // index 10, one output card played from the engine (2)
    OptocoreBuildInputMap(0);
    const auto& map = OptocoreMapState().OptocoreInputMap[0];
    EXPECT_EQ(map[10], 2);
    EXPECT_EQ(map[11], 1);
    EXPECT_EQ(map[2], 1);
    // Device 2's block comes first (0..7), then device 10's (8..23), then 11's.
    EXPECT_EQ(RackFibreWord(2, 9), 0);
    EXPECT_EQ(RackEngineWord(2, 9), 0);
    EXPECT_EQ(RackFibreWord(2, 1), 8);
    EXPECT_EQ(RackFibreWord(2, 2), 16);
    EXPECT_EQ(RackFibreWord(1, 1), 24);
    EXPECT_EQ(RackEngineWord(2, 10), 0xFFFF);   // no card

    // Unowned inputs stay off the fibre when asked.
    Rack(1).Card(1).Owner = 255;
    OptocoreMapState().OptocoreOmitUnassignedInputs = true;
    OptocoreBuildInputMap(0);
    EXPECT_EQ(map[11], 0);
}

TEST(OptocoreMaps, EngineOutputsOnTheSecondLoopFollowThoseOfTheFirst) {
    SetRate(48000);
    IOServices().OptocoreOwnID = {2, 2};
    MakeRack(1, 140, 0, {2, 2, 2});   // loop 0: three cards played from the engine
    MakeRack(2, 204, 0, {2, 7});      // loop 1: one from the engine, one from computer 7
    OptocoreBuildInputMap(0);
    OptocoreBuildInputMap(1);
    EXPECT_EQ(RackEngineWord(1, 9), 0);
    EXPECT_EQ(RackEngineWord(1, 11), 16);
    EXPECT_EQ(RackEngineWord(2, 9), 24);   // 8 × loop 0's entry of the engine's base index
    EXPECT_EQ(RackEngineWord(2, 10), 0xFFFF);
    EXPECT_EQ(RackFibreWord(2, 10), 8);    // after the engine's block on loop 1
}

TEST(OptocoreMaps, LimitTextsOverRatesSpeedsAndCardCounts) {
    struct tCase {
        const char* Name;
        float Rate;
        uint8_t Speed;
        int32_t Inputs, Outputs;
        uint8_t InputOwner;   // 255: unassigned, not counted against the engine
        const char* Text;
    };
    const tCase cases[] = {
        {"engine inputs", 48000, 0, 63, 0, 0, "Engine inputs exceeded. You need to remove 1 card"},
        {"inputs met", 48000, 0, 62, 0, 0, ""},
        {"engine outputs", 48000, 0, 0, 64, 0, "Engine outputs exceeded. You need to remove 2 cards"},
        {"both", 96000, 1, 63, 64, 0,
         "Engine inputs and outputs exceeded. You need to remove 1 input card and 2 output cards"},
        {"loop at 1 Gb", 48000, 0, 64, 0, 255,
         "Maximum inputs and outputs exceeded on Loop 1. You need to remove 1 card or switch to 2Gb"},
        {"loop at 2 Gb, 48 kHz", 48000, 1, 64, 0, 255,
         "Maximum inputs and outputs exceeded on Loop 1. You need to remove 1 card"},
        {"loop at 1 Gb, 96 kHz", 96000, 0, 32, 0, 255,
         "Maximum inputs and outputs exceeded on Loop 1. You need to remove 1 card or switch to 2Gb"},
        {"loop at 2 Gb, 96 kHz", 96000, 1, 32, 0, 255, ""},
        {"loop at 192 kHz", 192000, 1, 33, 0, 255,
         "Maximum inputs and outputs exceeded on Loop 1. You need to remove 2 cards"},
    };
    IOServices().OptocoreOwnID = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t r = 1; r < RackCount; ++r) Rack(r) = tRackRec{};
        SetRate(c.Rate);
        IOServices().OptocoreSystemSetup[0][0] = c.Speed;
        MakeCards(1, c.Inputs, false, c.InputOwner);
        MakeCards(20, c.Outputs, true, 0);
        tOptocoreIOLimits limits;
        EXPECT_EQ(OptocoreCheckEngineIOLimits(limits, 255), std::string(c.Text).empty());
        EXPECT_EQ(limits.Message, c.Text);
        EXPECT_EQ(limits.Inputs[0], 8 * c.Inputs);
        EXPECT_EQ(limits.Outputs[0], 8 * c.Outputs);
    }
    tOptocoreIOLimits limits;
    OptocoreCheckEngineIOLimits(limits, 14);
    EXPECT_EQ(limits.Message, "Maximum inputs");
}

TEST(OptocoreMaps, AMismatchIsReportedOncePerLoopUntilTheLoopIsRefreshed) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowWarning = [&](int32_t Screen, const std::string& Text) {
        EXPECT_EQ(Screen, 0);
        shown.push_back(Text);
        return true;
    };
    IOServices().OptocoreOwnID = {0, 0};
    OptocoreCheckDeviceConfig(0, 12, 0, 0);
    EXPECT_TRUE(shown.empty());   // no rack on a loop: nothing to remap, but the device is marked
    EXPECT_EQ(IOServices().OptocoreChangedDevices[0], 1u << 12);
    IOServices().OptocoreChangedDevices[0] = 0;
    MakeRack(3, 140, 1, {4});
    OptocoreCheckDeviceConfig(0, 12, 3, 9);
    OptocoreCheckDeviceConfig(0, 13, 0, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Remap Optocore Required\r\nOptocore configuration for device ID 1.13 (3) output card 1\r\n"
                        "does not match the Audio I/O for this session.\r\nPlease press Remap All Optocore on the Audio "
                        "I/O panel to reconfigure all optically connected devices.");
    EXPECT_EQ(IOServices().OptocoreChangedDevices[0], (1u << 12) | (1u << 13));
    OptocoreCheckDeviceConfig(1, 12, 0, 0);   // the other loop reports on its own
    EXPECT_EQ(shown.size(), 2u);
    Globals().OptocoreVersion = 220;          // never under the first protocol
    OptocoreRefreshLoop(0, 12);
    OptocoreCheckDeviceConfig(0, 12, 0, 0);
    EXPECT_EQ(shown.size(), 2u);
    Globals().OptocoreVersion = 221;
    OptocoreCheckDeviceConfig(0, 12, 0, 0);
    EXPECT_EQ(shown.size(), 3u);
}

using OptocoreMapsLink = tOptocoreLinkFixture;

TEST_F(OptocoreMapsLink, ARefreshSendsThePlanAndTheRepliesAreComparedWithIt) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowWarning = [&](int32_t, const std::string& Text) {
        shown.push_back(Text);
        return true;
    };
    SetRate(48000);
    IOServices().OptocoreOwnID = {0, 0};
    OptocoreState().LogOptocore = true;
    MakeRack(1, 140, 1, {0});   // index 12: one microphone card, one output card from the engine
    OptocoreRefreshLoop(0, 255);
    // The input map (entries 0 and 12), the distribution, the engine's output map (the
    // rack's card at fibre 8..15) and the system setup; device 12 is not present.
    EXPECT_EQ(EngineReads(48), "0b 00 a5 ff 01 00 00 0b 0e 00 00 00 1c 64 00 00 01 00 00 00 00 00 00 00 00 00 00 00 "
                               "01 00 00 00 00 00 00 00 00 00 00 00 82 00 00 00 ba 64 a5 0a");
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 02 00 00 0b 0e 00 00 00 06 24 00 00 00 00 2a 00 1b 24 cf 0a");
    EXPECT_EQ(EngineReads(40), "09 00 a5 ff 03 00 00 0b 0e 00 00 00 16 20 00 00 00 00 00 08 00 09 00 0a 00 0b 00 0c "
                               "00 0d 00 0e 00 0f 92 00 30 50 37 37");
    EXPECT_EQ(EngineReads(40), "09 00 a5 ff 04 00 00 0b 0e 00 00 00 14 60 00 00 00 00 00 1f 00 00 00 00 3f 00 00 00 "
                               "00 00 00 00 d2 00 00 00 40 61 a5 29");
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(RackEngineWord(1, 1), 0);
    EXPECT_EQ(RackFibreWord(1, 1), 8);

    // The same input map and output map read back: nothing to report.
    EngineSendsOptocore("0b 00 a5 ff 00 00 00 0b 0e 00 00 00 1c e4 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 "
                        "00 00 00 00 00 00 00 00 00 00 02 00 00 00 39 e4 a5 0a");
    EngineSendsOptocore("09 00 a5 ff 00 00 00 0b 0e 00 00 00 16 a0 00 00 00 00 00 08 00 09 00 0a 00 0b 00 0c 00 0d "
                        "00 0e 00 0f 12 00 2d d0 b7 36");
    EXPECT_TRUE(shown.empty());
    // The engine reads the card on the second loop at fibre 9.
    EngineSendsOptocore("09 00 a5 ff 00 00 00 0b 0e 00 00 00 16 a0 00 00 00 00 10 09 10 0a 10 0b 10 0c 10 0d 10 0e "
                        "10 0f 10 10 9a 00 6d d4 7f 3b");
    EXPECT_TRUE(Lines.Has("TestEngineMap failed: port 1 slot 1 type 23, fibre channel: calculated = 8 read = 1/9"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("for device ID 1.13 (1) input card 1\r\n"), std::string::npos);
    EXPECT_NE(shown[0].find("Please press Remap Inputs"), std::string::npos);
    // A different input map: reported once for the loop.
    const std::string otherMap = "0b 00 a5 ff 00 00 00 0b 0e 00 00 00 1c e4 00 00 02 00 00 00 00 00 00 00 00 00 00 00 "
                                 "01 00 00 00 00 00 00 00 00 00 00 00 03 00 00 00 3b e4 a5 0a";
    EngineSendsOptocore(otherMap);
    EngineSendsOptocore(otherMap);
    EXPECT_TRUE(Lines.Has("Check AudioInputMap failed"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Remap Optocore Required\r\nOptocore configuration does not match the Audio I/O for this "
                        "session.\r\nPlease press Remap All Optocore on the Audio I/O panel to reconfigure all "
                        "optically connected devices.");
}

TEST_F(OptocoreMapsLink, ARacksMapsAreAskedForCardByCard) {
    SetRate(48000);
    IOServices().OptocoreOwnID = {0, 0};
    MakeRack(1, 140, 2, {0}, 0, 24);   // index 12: two microphone cards, one output card
    Rack(1).ConnectMode = 1;
    IOServices().OptocoreDevices[0][12].DeviceCode = 33;
    OptocoreRequestMaps(0, 12);
    // Signature, input map, the output card's entry 0 (8 channels), port settings, the
    // analogue settings of channels 0..15, system setup.
    EXPECT_EQ(EngineReads(24 * 6), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 04 f0 00 0c 00 00 00 00 18 f0 a5 16 "
                                   "05 00 a5 ff 02 00 00 0b 0e 00 00 00 04 e4 00 0c f4 00 00 00 0d e5 a5 16 "
                                   "05 00 a5 ff 03 00 00 0b 0e 00 00 00 07 a0 00 0c 00 00 08 bb 1d a0 ad d1 "
                                   "05 00 a5 ff 04 00 00 0b 0e 00 00 00 04 85 00 0c 95 00 00 00 b0 85 a5 16 "
                                   "05 00 a5 ff 05 00 00 0b 0e 00 00 00 07 90 00 0c 80 00 10 33 9f 90 b5 49 "
                                   "05 00 a5 ff 06 00 00 0b 0e 00 00 00 04 e0 00 0c f0 00 00 00 0d e1 a5 16");
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(OptocoreLoopState().OptocorePendingRequests[0], 1u << 12);

    // Tally mode 2 on the audio master: the console owns the microphone gains instead.
    Rack(1).ConnectMode = 2;
    IOServices().AudioMaster = true;
    OptocoreRequestMaps(0, 12);
    EngineReads(24 * 5);
    EXPECT_TRUE(NothingMore());
    EXPECT_EQ(Rack(1).Card(1).Flags & 0x40, 0x40);
    EXPECT_EQ(Rack(1).Card(2).Flags & 0x40, 0x40);
}

TEST(OptocoreMaps, PortSettingsDescribeTheRacksCards) {
    SetRate(48000);
    MakeRack(1, 140, 0);
    const auto reply = Hex("14 85 00 0c 01 00 04 50 0d 00 ff ff ff ff ff ff ff ff ff ff fd");
    OptocoreReceiveMessage(0, reply, false);
    const tRackRec& r = Rack(1);
    EXPECT_EQ(r.StatusWord(108), 23);
    EXPECT_EQ(r.State & 3, 3);
    // Inputs: two X6 sockets, AES in, microphones; outputs: two line outputs.
    const uint16_t inputs[] = {0x1800, 0x1800, 0x0400, 0x1600, 0, 0, 0};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(r.StatusWord(110 + 2 * k), inputs[k]) << k;
    EXPECT_EQ(r.StatusWord(124), 0x0100);
    EXPECT_EQ(r.StatusWord(126), 0x0100);
    EXPECT_EQ(r.StatusWord(128), 0);

    // A two-part MADI device: the first part takes 8 blocks each way, the second the rest.
    ResetRackTable();
    MakeRack(1, 141, 0, {}, 0, 31);
    MakeRack(2, 141, 0, {}, 0, 32);
    auto& dev = IOServices().OptocoreDevices[0][13];
    dev.DeviceCode = 34;
    dev.SlotWords = {0x0700, 0x0300, 0x0300, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    OptocoreUpdateRackFromDevice(0, 13);
    EXPECT_EQ(Rack(1).StatusWord(108), 31);
    EXPECT_EQ(Rack(2).StatusWord(108), 32);
    EXPECT_EQ(Rack(1).StatusWord(122), 0x2100);   // input card 7 of 12 blocks: MADI 64
    EXPECT_EQ(Rack(1).Status[138 - 104], 33);
    EXPECT_EQ(Rack(2).StatusWord(116), 0x2100);   // input cards 9..12 on the second part
    EXPECT_EQ(Rack(2).StatusWord(118), 0);
    EXPECT_EQ(Rack(1).StatusWord(130), 0x2100);   // four output blocks
    EXPECT_EQ(Rack(1).StatusWord(132), 0);
    EXPECT_EQ(Rack(2).State & 3, 3);
}

} // namespace

}  // namespace zx::test_OptocoreMapsTest
