// The relays each snapshot switches: the commands that set them and the relay recall scope, what
// they change in the stored snapshot list, what they pass on, and the recall flag that follows
// the relays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionListeners.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotRelays.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotRelaysTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotRelaysTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        for (int n = 1; n <= 4; ++n) Take(nullptr, n * 100)->RelaySnapshot = {0, 0};
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    static void Run(uint16_t Sub, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(SnapshotRelaysCommandSection, Sub, Index, Value, Local);
    }
    static int32_t RelayValue(int32_t Relay, int32_t State) { return Relay * 65536 + State; }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotRelaysTest, TheCommandsAreRegisteredWithTheirGroupsAndValueNames) {
    const tCommandRec* relay = CommandList().Find(1816, 120);
    const tCommandRec* scope = CommandList().Find(1816, 122);
    ASSERT_TRUE(relay && scope);
    EXPECT_EQ(relay->Description.str(), "Snapshot GPO Relay");
    EXPECT_EQ(relay->MacroGroup, 0);
    std::vector<std::string> names;
    for (const auto& n : relay->ValueNames) names.push_back(n.str());
    EXPECT_EQ(names, (std::vector<std::string>{"off", "on", "pulse"}));
    EXPECT_EQ(scope->Description.str(), "GPO Recall Scope");
    EXPECT_EQ(scope->MacroGroup, 204);
    EXPECT_EQ(scope->MinValue, 0);
    EXPECT_EQ(scope->MaxValue, 1);
}

// Relay 1 on and relay 3 pulsed in the second snapshot: its relay words (after their length
// 8) become 05 00 00 00 and 04 00 00 00, and no other byte of the stored list changes.
TEST_F(SnapshotRelaysTest, ASnapshotRelayChangesOnlyThatSnapshotsRelayWords) {
    const std::vector<uint8_t> before = Stored(L());
    Run(120, 1, RelayValue(1, 1));
    Run(120, 1, RelayValue(3, 2));
    const std::vector<uint8_t> after = Stored(L());
    size_t at = 0;
    EXPECT_EQ(ChangedSpan(before, after, &at), "05 00 00 00 04");
    ASSERT_GE(at, 2u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(after.begin() + static_cast<long>(at) - 2, after.begin() + static_cast<long>(at) + 8)),
              "08 00 05 00 00 00 04 00 00 00");
    EXPECT_EQ(SnapshotRelayState(*L().Items(1), 1), 1);
    EXPECT_EQ(SnapshotRelayState(*L().Items(1), 2), 0);
    EXPECT_EQ(SnapshotRelayState(*L().Items(1), 3), 2);
    EXPECT_EQ(Sent, (std::vector<std::string>{"1816/120 1 65537", "1816/120 1 196610"}));
    // Pulsed back to off clears both words; from another console nothing is passed on.
    Run(120, 1, RelayValue(3, 0), false);
    Run(120, 1, RelayValue(1, 0), false);
    EXPECT_EQ(ChangedSpan(before, Stored(L())), "");
    EXPECT_EQ(Sent.size(), 2u);
}

TEST_F(SnapshotRelaysTest, RelaysStatesAndSnapshotsOutOfRangeAreRefused) {
    const struct {
        int32_t Index, Value;
    } cases[] = {
        {4, RelayValue(1, 1)},  {-1, RelayValue(1, 1)}, {0, RelayValue(0, 1)},
        {0, RelayValue(33, 1)}, {0, RelayValue(2, 3)},  {0, -65535},
    };
    const std::vector<uint8_t> before = Stored(L());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        SCOPED_TRACE(c.Value);
        Run(120, c.Index, c.Value);
    }
    EXPECT_EQ(ChangedSpan(before, Stored(L())), "");
    EXPECT_TRUE(Sent.empty());
    const struct {
        int32_t Relay, Value;
    } scopes[] = {{0, 0}, {33, 0}, {1, 2}, {1, -2}};
    for (const auto& c : scopes) Run(122, c.Relay, c.Value);
    EXPECT_EQ(L().RelayScope, 0u);
    EXPECT_TRUE(Sent.empty());
}

TEST_F(SnapshotRelaysTest, TheRecallScopeIsSetClearedAndToggledPerRelay) {
    int heard = 0;
    const tSubscription s = SubscribeSession(RelayRecallScopeChanged, [&] { ++heard; });
    const std::vector<uint8_t> before = Stored(L());
    const struct {
        int32_t Relay, Value;
        uint32_t Scope;
    } steps[] = {{1, 0, 0x1}, {10, -1, 0x201}, {1, -1, 0x200}, {10, 1, 0x0}, {32, 0, 0x80000000}, {32, 0, 0x80000000}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.Relay);
        Run(122, c.Relay, c.Value);
        EXPECT_EQ(L().RelayScope, c.Scope);
        EXPECT_EQ(RelayInRecallScope(L(), c.Relay), !(c.Scope & (1u << (c.Relay - 1))));
    }
    EXPECT_EQ(heard, 6);
    // The scope word of the list's settings: relay 32 out.
    EXPECT_EQ(ChangedSpan(before, Stored(L())), "80");
    EXPECT_EQ(Sent.front(), "1816/122 1 0");
    ASSERT_GE(Sent.size(), 2u);
    EXPECT_EQ(Sent[1], "1816/122 10 -1");
}

// Snapshots 0..3: the flag is wanted when a snapshot pulses a relay or differs from the steady
// relays the one before leaves (its on relays without the pulsed ones).
TEST_F(SnapshotRelaysTest, TheRecallFlagFollowsWhatTheSnapshotBeforeLeavesBehind) {
    struct tCase {
        const char* What;
        std::array<uint32_t, 2> Before, This;
        bool Wanted;
    };
    const tCase cases[] = {
        {"same as the steady state before", {0x3, 0x0}, {0x3, 0x0}, false},
        {"one relay more", {0x3, 0x0}, {0x7, 0x0}, true},
        {"pulses a relay", {0x4, 0x4}, {0x4, 0x4}, true},
        {"the pulsed relay of the one before is off again", {0x5, 0x4}, {0x1, 0x0}, false},
        {"keeps on what the one before pulsed", {0x5, 0x4}, {0x5, 0x0}, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        L().Items(1)->RelaySnapshot = c.Before;
        L().Items(2)->RelaySnapshot = c.This;
        L().Items(2)->MiscScope = static_cast<uint16_t>(c.Wanted ? 0 : msRelays);
        EXPECT_EQ(RelayRecallWanted(L(), 2), c.Wanted);
        UpdateRelayRecallFlag(2);
        EXPECT_EQ((L().Items(2)->MiscScope & msRelays) != 0, c.Wanted);
    }
    // The first snapshot compares with all relays off.
    L().Items(0)->RelaySnapshot = {0, 0};
    EXPECT_FALSE(RelayRecallWanted(L(), 0));
    L().Items(0)->RelaySnapshot = {0x1, 0};
    EXPECT_TRUE(RelayRecallWanted(L(), 0));
    EXPECT_FALSE(RelayRecallWanted(L(), 9));
    // A flag already right is not set again: nothing is passed on for it.
    Sent.clear();
    L().Items(0)->MiscScope = msRelays;
    UpdateRelayRecallFlag(0);
    EXPECT_TRUE(Sent.empty());
    L().Items(0)->MiscScope = 0;
    UpdateRelayRecallFlag(0);
    EXPECT_EQ(Sent, (std::vector<std::string>{"1800/101 0 1"}));
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotRelaysTest
