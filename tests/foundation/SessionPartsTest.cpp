// The typed registry of session parts: one part per type, made on first use, freed in the
// reverse order of registration, a replaced part keeping its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SessionPartsTest {

using namespace zx;

namespace {

std::vector<std::string>& Freed() {
    static std::vector<std::string> f;
    return f;
}

template <int N> struct tPart : tSessionPart {
    ~tPart() override { Freed().push_back(Name + std::to_string(N)); }
    std::string Name = "part";
};

// A part that refers to another one registered before it, and looks at it when freed.
struct tReferring : tSessionPart {
    tPart<1>* Store = nullptr;
    ~tReferring() override { Freed().push_back("referring saw " + Store->Name); }
};

TEST(SessionParts, OnePartPerTypeMadeOnFirstUse) {
    tSessionParts parts;
    EXPECT_EQ(parts.Find<tPart<1>>(), nullptr);
    tPart<1>& a = parts.Get<tPart<1>>();
    EXPECT_EQ(&parts.Get<tPart<1>>(), &a);
    EXPECT_EQ(parts.Find<tPart<1>>(), &a);
    EXPECT_EQ(parts.Find<tPart<2>>(), nullptr);
    EXPECT_EQ(parts.Count(), 1u);
}

TEST(SessionParts, FreedInReverseOrderOfRegistrationAndAReplacedPartKeepsItsPlace) {
    Freed().clear();
    {
        tSessionParts parts;
        parts.Get<tPart<1>>().Name = "store";
        parts.Get<tReferring>().Store = parts.Find<tPart<1>>();
        parts.Get<tPart<3>>();
        // The store is replaced after the part that refers to it was registered: it still
        // goes after it.
        auto fresh = std::make_unique<tPart<1>>();
        fresh->Name = "new store";
        std::unique_ptr<tPart<1>> old = parts.Replace(std::move(fresh));
        parts.Find<tReferring>()->Store = parts.Find<tPart<1>>();
        old.reset();
        EXPECT_EQ(Freed(), std::vector<std::string>{"store1"});
        Freed().clear();
    }
    EXPECT_EQ(Freed(), (std::vector<std::string>{"part3", "referring saw new store", "new store1"}));
}

TEST(SessionParts, AResetPartIsMadeAgainInItsPlace) {
    Freed().clear();
    {
        tSessionParts parts;
        parts.Get<tPart<1>>();
        parts.Get<tPart<2>>();
        parts.Reset<tPart<1>>();
        EXPECT_EQ(parts.Find<tPart<1>>(), nullptr);
        parts.Get<tPart<1>>();
        Freed().clear();
    }
    EXPECT_EQ(Freed(), (std::vector<std::string>{"part2", "part1"}));
}

TEST(SessionParts, TheSessionStateFreesItsPartsWithIt) {
    Freed().clear();
    auto state = std::make_unique<tSessionState>();
    state->Part<tPart<4>>();
    EXPECT_EQ(state->FindPart<tPart<4>>(), state->Parts.Find<tPart<4>>());
    state.reset();
    EXPECT_EQ(Freed(), std::vector<std::string>{"part4"});
}

// A part that gives back, when freed, what it took from its own session's pool.
struct tPool : tSessionPart {
    int32_t Taken = 0;
};
struct tTaking : tSessionPart {
    ~tTaking() override { --Session().Part<tPool>().Taken; }
};

TEST(SessionParts, AStateBeingFreedIsTheSessionItsTeardownSees) {
    ResetSession();
    Session().Part<tPool>().Taken = 5;
    auto aside = std::make_unique<tSessionState>();
    aside->Part<tPool>().Taken = 1;
    aside->Part<tTaking>();
    // Freed aside: it gives back to its own pool, and the running session keeps its count.
    aside.reset();
    EXPECT_EQ(Session().Part<tPool>().Taken, 5);

    // Freed after a swap put another in its place, too.
    Session().Part<tTaking>();
    tSessionState* first = &Session();
    std::unique_ptr<tSessionState> old = SwapSession(nullptr);
    ASSERT_EQ(old.get(), first);
    Session().Part<tPool>().Taken = 7;
    old.reset();
    EXPECT_EQ(Session().Part<tPool>().Taken, 7);
    ResetSession();
}

// The next event due points into the session's events: a load swaps in a fresh session and
// both are gone, with nobody clearing them.
TEST(SessionParts, TheAutomationEventsAndTheNextOneDueGoWithTheSession) {
    ResetSession();
    tAutomationEvents& events = AutomationServices().Events;
    events.Append(10, {});
    events.NextEvent = events.Append(20, {});
    SwapSession(std::make_unique<tSessionState>()).reset();
    EXPECT_EQ(AutomationServices().Events.NextEvent, nullptr);
    EXPECT_EQ(AutomationServices().Events.Count(), 0u);
    ResetSession();
}

// The unsaved-changes flags are the running session's: a state swapped in starts without the
// old one's, and what is marked in it stays with it when the old one is swapped back (a failed
// load).
TEST(SessionParts, TheUnsavedChangesFlagsGoWithTheSession) {
    ResetSession();
    SetSessionModified(true);
    SetSessionModified(false);   // saved; the change made without a console network stays noted
    std::unique_ptr<tSessionState> running = SwapSession(std::make_unique<tSessionState>());
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_FALSE(SessionFlags().SessionChanged);
    SetSessionModified(true);
    SwapSession(std::move(running)).reset();
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_TRUE(SessionFlags().SessionChanged);
    ResetSession();
}

} // namespace

}  // namespace zx::test_SessionPartsTest
