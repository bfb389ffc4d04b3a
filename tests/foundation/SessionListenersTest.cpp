// Listener lists kept in session parts: a replaced session drops its subscribers with its
// lists, and a receiver that outlives sessions follows the state in place.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Listeners.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SessionListenersTest {

namespace {

struct tNoticesPart : tSessionPart {
    tListenerList<int> Changed{"Test.SessionChanged"};
};
tListenerList<int>& Changed() { return Session().Part<tNoticesPart>().Changed; }

TEST(SessionListeners, AReceiverFollowsEverySwapAndTheReplacedListsTakeTheirSubscribersAlong) {
    ResetSession();
    std::vector<int> followed, direct;
    tSubscription follows = SubscribeSession(Changed, [&](int v) { followed.push_back(v); });
    const tSubscription once = Changed().Subscribe([&](int v) { direct.push_back(v); });
    Changed().Announce(1);

    // A load: the fresh state comes in, the old one goes with its lists and their subscribers.
    std::unique_ptr<tSessionState> old = SwapSession(std::make_unique<tSessionState>());
    EXPECT_EQ(Changed().Count(), 1u);
    Changed().Announce(2);
    old->Part<tNoticesPart>().Changed.Announce(99);   // nobody follows a replaced session
    EXPECT_EQ(old->Part<tNoticesPart>().Changed.Count(), 1u);   // only the direct subscriber
    old.reset();

    // A failed load: the fresh state is swapped out again.
    std::unique_ptr<tSessionState> running = SwapSession(std::make_unique<tSessionState>());
    std::unique_ptr<tSessionState> failed = SwapSession(std::move(running));
    failed.reset();
    Changed().Announce(3);
    EXPECT_EQ(Changed().Count(), 1u);

    // The token ends both subscriptions: later swaps subscribe nothing.
    follows.Reset();
    EXPECT_TRUE(Changed().Empty());
    ResetSession();
    EXPECT_TRUE(Changed().Empty());
    EXPECT_EQ(followed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(direct, (std::vector<int>{1, 99}));
}

// A receiver that holds objects of every session it saw hears each session's list once, the
// replaced ones' until they are freed, also when a state comes back after a failed load.
TEST(SessionListeners, AReceiverOfEverySessionHearsEachLiveStateOnce) {
    ResetSession();
    std::vector<int> heard;
    tSubscription every = SubscribeEverySession(Changed, [&](int v) { heard.push_back(v); });
    tNoticesPart& first = Session().Part<tNoticesPart>();

    std::unique_ptr<tSessionState> old = SwapSession(std::make_unique<tSessionState>());
    Changed().Announce(1);
    old->Part<tNoticesPart>().Changed.Announce(2);   // the replaced state, not yet freed
    EXPECT_EQ(&old->Part<tNoticesPart>(), &first);

    // A failed load swaps the running state out and back: it is not subscribed twice.
    std::unique_ptr<tSessionState> running = SwapSession(std::make_unique<tSessionState>());
    std::unique_ptr<tSessionState> failed = SwapSession(std::move(running));
    failed.reset();
    Changed().Announce(3);
    EXPECT_EQ(Changed().Count(), 1u);
    old->Part<tNoticesPart>().Changed.Announce(4);
    old.reset();

    // Many loads later it still hears the running state, once.
    for (int n = 0; n < 20; ++n) SwapSession(std::make_unique<tSessionState>()).reset();
    Changed().Announce(5);

    // The token ends every subscription, the replaced states' too.
    std::unique_ptr<tSessionState> kept = SwapSession(std::make_unique<tSessionState>());
    every.Reset();
    Changed().Announce(6);
    EXPECT_TRUE(kept->Part<tNoticesPart>().Changed.Empty());
    EXPECT_TRUE(Changed().Empty());
    ResetSession();
    EXPECT_TRUE(Changed().Empty());
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5}));
}

} // namespace

}  // namespace zx::test_SessionListenersTest
