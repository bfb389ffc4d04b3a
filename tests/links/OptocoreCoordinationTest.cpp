// Engines that share the Optocore loops, wired as the program is and talking through the
// engine word link to an engine peer on 127.0.0.1: rack card lists and identities asked and
// answered, output engines reported, audio I/O commands passed to the other engines, remap
// notices, the input card order check and the remap's capacity check (bytes written out by
// hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "links/EngineReceive.h"
#include "links/Optocore.h"
#include "links/OptocoreCoordination.h"
#include "links/OptocoreMaps.h"
#include "platform/Timers.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptocoreCoordinationTest {

namespace {

// Audio I/O commands run by what arrives, recorded as "sub index value"; Then does the
// command's work where the test needs it. The previous handlers come back at the end.
struct tCommandRecorder {
    std::vector<std::string> Calls;
    std::vector<std::pair<pCommandRec, tCommandProc>> Saved;
    void Record(uint16_t SubID, std::function<void(int32_t, int32_t)> Then = {}, bool PassOn = false) {
        pCommandRec rec = CommandList().Find(2000, SubID);
        if (!rec) rec = CommandList().CreateHiddenItem(2000, SubID, "recorded", 0, nullptr, INT_MIN, INT_MAX);
        Saved.emplace_back(rec, rec->Process);
        tCommandProc old = rec->Process;
        rec->Process = [this, Then, PassOn, old](tCommandList* L, uint16_t Sub, int32_t Index, int32_t Value, bool Net) {
            Calls.push_back(std::to_string(Sub) + " " + std::to_string(Index) + " " + std::to_string(Value));
            if (Then) Then(Index, Value);
            if (PassOn && old) old(L, Sub, Index, Value, Net);
        };
    }
    ~tCommandRecorder() {
        for (auto& [rec, proc] : Saved) rec->Process = proc;
    }
};

struct OptocoreCoordination : testsupport::tEngineFixture {
    testsupport::tLogCapture Log;
    testsupport::tFormCallsDouble Forms;
    std::vector<std::string> Shown;

    void SetUp() override {
        tEngineFixture::SetUp();
        // The meter rate stays as it is, so that the engine hears only what the tests send.
        MeterRateState().Rate = 0.04f;
        WireProgram();
        // The program's form calls are wired now; the recording double answers instead.
        tUpward<tFormCalls>::Register(&Forms);
        Forms.OnShowInformation = [this](const std::string& Text, int32_t) { Shown.push_back(Text); };
        auto& io = IOServices();
        io.OptocoreOwnID = {2, 2};
        // Engine 3 runs on loop 1 beside this one (2).
        io.OptocoreDevices[0][3].Flags = 0x11;
        io.OptocoreDevices[0][3].DeviceCode = 65;
        // Rack 1: a stage rack on device 12 of loop 1; its outputs fed by engines 2, 2, 0, 0.
        tRackRec& r = Rack(1);
        r.Kind = 23;
        r.PortCode = 140;
        r.PortClassByte = 6;
        r.PortIndexByte = 12;
        r.StreamCode = 16;
        r.ConnectMode = 2;
        const uint8_t owners[] = {2, 2, 0, 0, 255, 255, 255, 255};
        for (int32_t s = 9; s <= 16; ++s) {
            r.Card(s).CardType = 1;
            r.Card(s).Owner = owners[s - 9];
        }
        // Rack 5: what this engine sends on loop 1 ("Opto Send").
        tRackRec& send = Rack(5);
        send.Kind = OptoSendRackKind;
        send.PortCode = 130;
        send.Card(9).CardType = 1;
        send.Card(10).CardType = 1;
        send.Card(11).CardType = 3;
    }
    // At 48 kHz, 65 input cards kept off the engine on loop 1 (504 channels at 1 Gb/s), each
    // marked changed; racks 10 to 18.
    static void FillLoopBeyondCapacity() {
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = 48000;
        Rack(1) = tRackRec{};
        Rack(5) = tRackRec{};
        for (int32_t n = 10; n <= 18; ++n) {
            tRackRec& r = Rack(n);
            r.Kind = 23;
            r.PortCode = static_cast<uint8_t>(140 + n - 9);
            r.StreamCode = 16;
            for (int32_t s = 1; s <= (n == 18 ? 1 : 8); ++s) {
                r.Card(s).CardType = 22;
                r.Card(s).Owner = 255;
                r.Card(s).Flags = 0x80;
            }
        }
    }
    void DeliverFresh(const std::string& Hex) {
        EngineMessageState().EngineSequence = 0;
        Deliver(Hex);
    }
};

// Chat kinds 9 and 11 are answered with kinds 10 and 12 to the asking engine.
TEST_F(OptocoreCoordination, CardListsAndIdentitiesAreAnswered) {
    const struct {
        const char* Asked;
        const char* Answer;   // empty: none
    } cases[] = {
        // The card list of the "Opto Send" rack: loop 1, own ID 2, cards 1, 1, 3.
        {"05 00 a5 ff 01 00 2f 0b 83 00 00 00 09 00 02 00 00 03 00 00 92 03 d6 0a",
         "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 0a 00 09 00 00 02 01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 9e 02 de 0b"},
        // Engine 4 is not on the loop.
        {"05 00 a5 ff 01 00 2f 0b 83 00 00 00 09 00 02 00 00 04 00 00 92 04 d6 0a", ""},
        // Every rack's output engines (the "Opto Send" rack is not one of them), then rack 1's.
        {"05 00 a5 ff 01 00 2f 0b 83 00 00 00 0b 00 03 00 03 00 ff 00 97 00 d6 0b",
         "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 0c 00 0b 00 02 00 0c 02 02 00 00 ff ff ff ff 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 a0 00 eb 0c"},
        {"05 00 a5 ff 01 00 2f 0b 83 00 00 00 0b 00 03 00 03 00 0c 00 97 00 e3 0a",
         "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 0c 00 0b 00 02 00 0c 02 02 00 00 ff ff ff ff 00 00 00 00 00 00 00 00 00 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 a0 00 eb 0c"},
        // No rack on device 13.
        {"05 00 a5 ff 01 00 2f 0b 83 00 00 00 0b 00 03 00 03 00 0d 00 97 00 e4 0a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Asked);
        DeliverFresh(c.Asked);
        if (*c.Answer) { EXPECT_EQ(EngineReads(56), c.Answer); }
        EXPECT_TRUE(NothingMore());
    }
}

// Chat kind 12: the output slots whose engine differs from the report get commands 22 and,
// the last, 21, as from another engine: nothing goes back to the engines.
TEST_F(OptocoreCoordination, ReportedOutputEnginesRunTheOutputEngineCommands) {
    tCommandRecorder commands;
    commands.Record(21, {}, true);
    commands.Record(22, {}, true);
    // The rack's own engines: nothing to do.
    DeliverFresh("07 00 a5 ff 01 00 2f 0b 83 00 00 00 0c 00 0b 00 03 00 0c 02 02 00 00 ff ff ff ff 00 9b 00 eb 0c");
    EXPECT_TRUE(commands.Calls.empty());
    // Slots 10 and 12 now fed by engine 3.
    DeliverFresh("07 00 a5 ff 01 00 2f 0b 83 00 00 00 0c 00 0b 00 03 00 0c 02 03 00 03 ff ff ff ff 00 9c 00 ee 0c");
    EXPECT_EQ(commands.Calls, (std::vector<std::string>{"22 20232 65539", "21 20248 65539"}));
    EXPECT_EQ(Rack(1).Card(10).Owner, 3);
    EXPECT_EQ(Rack(1).Card(12).Owner, 3);
    EXPECT_EQ(Rack(1).Card(9).Owner, 2);
    EXPECT_TRUE(NothingMore());
}

// An output engine set here goes to the other engine as chat kind 7, the card named by its
// rack's port and kind; the same command from the other engine is run here and not sent on.
TEST_F(OptocoreCoordination, OutputEngineCommandsGoToTheOtherEnginesOnce) {
    EngineMessageState().EngineSequence = 0;
    CommandList().Execute(2000, 21, 79 * 256, 3, true);   // rack 1, output slot 9
    EXPECT_EQ(Rack(1).Card(9).Owner, 3);
    // A console-network command message: type 1, sub-ID 21, section 2000, rack word 060c1708
    // (port type 6, number 12, kind 23, card 8), value 3.
    EXPECT_EQ(EngineReads(88), "15 00 a5 ff 01 00 2f 0b 83 00 00 00 07 00 16 00 16 00 00 00 ff 00 01 15 00 00 d0 07 "
                               "08 17 0c 06 03 00 00 00 36 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "f6 1a c7 2d");
    DeliverFresh("0a 00 a5 ff 01 00 2f 0b 83 00 00 00 07 00 16 00 16 00 00 00 ff 00 01 15 00 00 d0 07 08 17 0c 06 04 00 "
                 "00 00 37 02 00 00 ed 1a c7 2d");
    EXPECT_EQ(Rack(1).Card(9).Owner, 4);
    EXPECT_TRUE(NothingMore());
}

// Chat kind 10: an "Opto Rcv" rack stands for the other engine's "Opto Send" rack.
TEST_F(OptocoreCoordination, AReportedOptoSendRackBecomesAnOptoRcvRack) {
    tCommandRecorder commands;
    bool racksFree = true;
    commands.Record(9, [&](int32_t Kind, int32_t Port) {
        if (!racksFree) return;
        Rack(4).Kind = static_cast<uint8_t>(Kind);
        Rack(4).PortCode = static_cast<uint8_t>(Port);
    });
    commands.Record(2);
    commands.Record(1);
    Rack(6).Kind = 23;   // engine 5's device already has a rack of another kind
    Rack(6).PortCode = 133;
    Rack(6).Card(1).CardType = 22;
    const struct {
        const char* Report;
        bool Free;
        std::vector<std::string> Calls;
        const char* Shown;
    } cases[] = {
        // Engine 4 sends no cards: no rack.
        {"07 00 a5 ff 01 00 2f 0b 84 00 00 00 0a 00 09 00 00 04 00 00 00 00 00 00 00 00 00 00 96 04 dd 0a", true, {}, ""},
        // No rack free.
        {"07 00 a5 ff 01 00 2f 0b 84 00 00 00 0a 00 09 00 00 04 16 16 00 00 00 00 00 00 00 00 96 04 f3 20", false,
         {"9 30 132"}, "Maximum number of racks exceeded"},
        // Two microphone cards: a rack on the engine's device ID, its input cards 1 and 2.
        {"07 00 a5 ff 01 00 2f 0b 84 00 00 00 0a 00 09 00 00 04 16 16 00 00 00 00 00 00 00 00 96 04 f3 20", true,
         {"9 30 132", "1 8192 22", "1 8200 22"}, ""},
        // An existing rack of another kind becomes an "Opto Rcv" rack; its card 1 is right.
        {"07 00 a5 ff 01 00 2f 0b 85 00 00 00 0a 00 09 00 00 05 16 00 00 00 00 00 00 00 00 00 97 05 f3 0a", true,
         {"2 6 30"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Report);
        commands.Calls.clear();
        Shown.clear();
        racksFree = c.Free;
        DeliverFresh(c.Report);
        EXPECT_EQ(commands.Calls, c.Calls);
        EXPECT_EQ(Shown, *c.Shown ? std::vector<std::string>{c.Shown} : std::vector<std::string>{});
    }
}

TEST_F(OptocoreCoordination, RemapNoticesGoToTheOtherEngines) {
    EngineMessageState().EngineSequence = 0;
    NotifyOptocoreRemap(false);
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 02 00 01 00 02 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 95 00 d5 0a");
    EngineMessageState().EngineSequence = 0;
    NotifyOptocoreRemap(true);
    EXPECT_EQ(EngineReads(56), "0d 00 a5 ff 01 00 2f 0b 83 00 00 00 03 00 01 00 02 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 96 00 d5 0a");
    // Engine 3 gone: nobody to tell.
    IOServices().OptocoreDevices[0][3].Flags = 0;
    NotifyOptocoreRemap(false);
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreCoordination, GapsBetweenInputCardsAreMarkedAndReported) {
    const char* gapText = "Incorrect order of Optocore rack cards\r\nPlease ensure the input cards on Rack 7 are all "
                          "adjacent.\r\nThere should be no gaps to the left of any input cards.";
    const struct {
        uint8_t Kind;
        uint8_t Port;
        std::vector<int32_t> Cards;   // input slots with a card
        bool Active;
        std::vector<int32_t> Unassigned;
        uint8_t Marked;   // bit per slot 1..7
        const char* Shown;
    } cases[] = {
        {2, 140, {1, 2, 4}, false, {}, 1 << 2, gapText},
        {2, 140, {1, 2, 3}, false, {}, 0, ""},
        {2, 140, {2, 3, 7}, false, {}, 1 << 0 | 1 << 5, gapText},
        // Not on Optocore, or a kind the check leaves alone.
        {2, 12, {1, 2, 4}, false, {}, 0, ""},
        {29, 140, {1, 2, 4}, false, {}, 0, ""},
        // With unassigned inputs off the fibre, an unassigned card below an assigned one is a gap.
        {23, 140, {1, 2, 3}, true, {2}, 1 << 1,
         "Incorrect order of Optocore rack cards\r\nPlease ensure the active input cards on Rack 7 are all "
         "adjacent.\r\nThere should be no gaps to the left of any input cards."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Kind) << " " << int(c.Port) << " " << c.Active);
        Shown.clear();
        tRackRec& r = Rack(7);
        r = tRackRec{};
        r.Kind = c.Kind;
        r.PortCode = c.Port;
        for (int32_t s : c.Cards) r.Card(s).CardType = 22;
        for (int32_t s : c.Unassigned) r.Card(s).Owner = 255;
        OptocoreMapState().OptocoreOmitUnassignedInputs = c.Active;
        EXPECT_EQ(CheckOptocoreCardOrder(7), c.Marked != 0);
        for (int32_t s = 1; s <= 7; ++s) EXPECT_EQ((r.Card(s).Flags & 0x80) != 0, ((c.Marked >> (s - 1)) & 1) != 0) << s;
        EXPECT_EQ(Shown, *c.Shown ? std::vector<std::string>{c.Shown} : std::vector<std::string>{});
    }
}

// A remap that would exceed the loop's capacity says so and changes nothing; one within it
// clears the changed marks, checks the card order and resends the plan.
TEST_F(OptocoreCoordination, ARemapStaysWithinTheLoopsCapacity) {
    FillLoopBeyondCapacity();
    EXPECT_FALSE(RemapOptocore(false));
    EXPECT_EQ(Shown, std::vector<std::string>{"Optical capacity exceeded\r\nMaximum inputs and outputs exceeded on "
                                              "Loop 1. You need to remove 2 cards or switch to 2Gb"});
    EXPECT_EQ(Rack(10).Card(1).Flags, 0x80);
    EXPECT_TRUE(NothingMore());

    for (int32_t n = 11; n <= 18; ++n) Rack(n) = tRackRec{};
    Rack(10).Card(3) = tRackCardSlot{};   // a gap at slot 3
    Shown.clear();
    EXPECT_TRUE(RemapOptocore(false));
    // The devices take up the new setup first; the timer's caller is the message loop.
    EXPECT_EQ(Rack(10).Card(1).Flags, 0x80);
    ASSERT_NE(OptocoreRemapTimer(), nullptr);
    OptocoreRemapTimer()->Fire();
    EXPECT_EQ(Rack(10).Card(1).Flags, 0);
    EXPECT_EQ(Rack(10).Card(3).Flags, 0x80);
    EXPECT_EQ(Shown, std::vector<std::string>{"Incorrect order of Optocore rack cards\r\nPlease ensure the input cards "
                                              "on Rack 10 are all adjacent.\r\nThere should be no gaps to the left of "
                                              "any input cards."});
    EXPECT_FALSE(NothingMore());   // the loop's new plan went out
}

// The remap command of the wired program: over the loop's capacity no engine is told of a
// remap that does not happen.
TEST_F(OptocoreCoordination, TheRemapCommandTellsNoEngineOfARemapBeyondTheLoopsCapacity) {
    FillLoopBeyondCapacity();
    for (uint16_t sub : {uint16_t{24}, uint16_t{26}}) {
        SCOPED_TRACE(sub);
        Shown.clear();
        CommandList().Execute(2000, sub, 0, 0, true);
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].rfind("Optical capacity exceeded\r\n", 0), 0u);
        EXPECT_TRUE(NothingMore());
    }
}

// Another engine's remap notice (chat kind 2, from engine 4) is taken in well under the
// devices' settling time: the remap waits on its timer, 1000 ms, or 3000 ms when a loop's speed
// is to change, and completes when it fires. Notices while it waits or rests after it are not
// heeded, also when the pending flag was cleared meanwhile.
TEST_F(OptocoreCoordination, AnotherEnginesRemapWaitsOnATimerAndRestsAfterIt) {
    const char* const notice = "05 00 a5 ff 01 00 2f 0b 07 00 00 00 02 00 01 00 04 00 00 00 13 00 d5 0a";
    const std::string heeded = "Remapping Optocore\r\nOptocore is being remapped by engine ID 5";
    auto receive = [&] {
        OptocoreState().OptocoreRemapPending = false;
        Shown.clear();
        const auto start = std::chrono::steady_clock::now();
        DeliverFresh(notice);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (const bool speedChange : {false, true}) {
        SCOPED_TRACE(speedChange);
        OptocoreState().OptocoreLoopStatus[0][0] = speedChange ? 1 : 0;
        Rack(1).Card(9).Flags = 0x80;
        // Bounded generously for a loaded machine: the devices' wait alone is 1000 ms.
        const double ms = receive();
        EXPECT_LT(ms, 500.0);
        std::printf("[ figures  ] remap notice of another engine taken in %.1f ms (speed change %d)\n", ms, speedChange ? 1 : 0);
        EXPECT_EQ(Shown, std::vector<std::string>{heeded});
        ASSERT_NE(OptocoreRemapTimer(), nullptr);
        EXPECT_TRUE(OptocoreRemapTimer()->Enabled());
        EXPECT_EQ(OptocoreRemapTimer()->Interval(), speedChange ? 3000u : 1000u);
        EXPECT_EQ(Rack(1).Card(9).Flags, 0x80);   // not remapped yet
        receive();
        EXPECT_TRUE(Shown.empty());
        OptocoreRemapTimer()->Fire();
        EXPECT_EQ(Rack(1).Card(9).Flags, 0);
        EXPECT_TRUE(OptocoreRemapBusy());
        EXPECT_EQ(OptocoreRemapTimer()->Interval(), OptocoreRemapRestMs);
        receive();
        EXPECT_TRUE(Shown.empty());
        OptocoreRemapTimer()->Fire();
        EXPECT_FALSE(OptocoreRemapBusy());
        EXPECT_FALSE(OptocoreRemapTimer()->Enabled());
    }
    receive();
    EXPECT_EQ(Shown, std::vector<std::string>{heeded});
}

// The remap of every engine tells the others it is done when it completes, not before; asked
// while another engine's remap of this one waits, it starts again for every engine.
TEST_F(OptocoreCoordination, TheRemapOfEveryEngineTellsTheOthersItIsDoneWhenItCompletes) {
    auto chats = [&] {
        std::vector<std::string> all;
        while (!NothingMore()) {
            auto c = EngineChats(1);
            if (c.empty()) break;
            all.push_back(c[0]);
        }
        return all;
    };
    auto told = [](const std::vector<std::string>& Chats, const std::string& What) {
        return std::count_if(Chats.begin(), Chats.end(), [&](const std::string& c) {
            return c.size() >= What.size() && c.compare(c.size() - What.size(), What.size(), What) == 0;
        });
    };
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another);
        if (another) {
            DeliverFresh("05 00 a5 ff 01 00 2f 0b 07 00 00 00 02 00 01 00 04 00 00 00 13 00 d5 0a");
            ASSERT_TRUE(OptocoreRemapSettling());
            chats();
        }
        CommandList().Execute(2000, 24, 0, 0, true);
        auto before = chats();
        EXPECT_EQ(told(before, " 2: 02"), 1);
        EXPECT_EQ(told(before, " 3: 02"), 0);
        ASSERT_NE(OptocoreRemapTimer(), nullptr);
        OptocoreRemapTimer()->Fire();
        EXPECT_EQ(told(chats(), " 3: 02"), 1);
        OptocoreRemapTimer()->Fire();   // the rest ends
        EXPECT_FALSE(OptocoreRemapBusy());
    }
}

} // namespace

}  // namespace zx::test_OptocoreCoordinationTest
