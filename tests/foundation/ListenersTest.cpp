// Listener lists: subscription tokens, order, and changes while a change is announced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "tests/LogCaptureSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ListenersTest {

namespace {

TEST(ListenersTest, EveryListenerHearsEachChangeInSubscriptionOrderWhileItsTokenLives) {
    tListenerList<int> list("Test.Changed");
    std::vector<std::string> heard;
    tSubscription a = list.Subscribe([&](int v) { heard.push_back(std::string("a").append(std::to_string(v))); });
    {
        tSubscription b = list.Subscribe([&](int v) { heard.push_back(std::string("b").append(std::to_string(v))); });
        list.Announce(1);
    }
    list.Announce(2);
    a.Reset();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2"}));
}

TEST(ListenersTest, TokensMoveAndOutliveTheirList) {
    std::vector<int> heard;
    tSubscription kept;
    {
        tListenerList<int> list("Test.Changed");
        tSubscription first = list.Subscribe([&](int v) { heard.push_back(v); });
        kept = std::move(first);
        EXPECT_FALSE(first.Active());
        list.Announce(3);
        EXPECT_EQ(list.Count(), 1u);
    }
    EXPECT_TRUE(kept.Active());
    kept.Reset();   // the list is gone: nothing to do
    EXPECT_EQ(heard, (std::vector<int>{3}));
}

TEST(ListenersTest, UnsubscribingOrSubscribingWhileAChangeIsAnnounced) {
    tListenerList<int> list("Test.Changed");
    std::vector<std::string> heard;
    tSubscription second, late;
    tSubscription first = list.Subscribe([&](int v) {
        heard.push_back("first" + std::to_string(v));
        second.Reset();   // not called any more, even in this announcement
        if (!late.Active()) late = list.Subscribe([&](int w) { heard.push_back("late" + std::to_string(w)); });
    });
    second = list.Subscribe([&](int v) { heard.push_back("second" + std::to_string(v)); });
    list.Announce(1);
    list.Announce(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first1", "first2", "late2"}));
}

TEST(ListenersTest, AChangeNobodyListensToIsLoggedOnce) {
    testsupport::tLogCapture log;
    tListenerList<int> list("Test.NobodyListens");
    list.Announce(1);
    list.Announce(2);
    EXPECT_EQ(log.UnregisteredNotes("Test.NobodyListens"), 1u);
    tSubscription s = list.Subscribe([](int) {});
    list.Announce(3);
    EXPECT_EQ(log.UnregisteredNotes("Test.NobodyListens"), 1u);
}

} // namespace

}  // namespace zx::test_ListenersTest
