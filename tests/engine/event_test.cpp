/*
 * Pins down what an event does when its handlers change it while it is being raised: removal takes
 * effect at once, additions wait for the next raise, and nested raises run to their end first.
 * Handlers append to a list of calls, and its order is compared. The last tests cover
 * Subscription, which holds a handler's registration and ends it when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "engine/event.h"

namespace ev {
namespace {

using Calls = std::vector<std::string>;

TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
  Event<int, std::string> e;
  Calls calls;
  e.Subscribe([&](int n, std::string s) { calls.push_back("a" + std::to_string(n) + s); });
  e.Subscribe([&](int n, std::string s) { calls.push_back("b" + std::to_string(n) + s); });
  e.Raise(3, "x");
  EXPECT_EQ(calls, (Calls{"a3x", "b3x"}));
}

TEST(EventTest, AHandlerRemovedDuringARaiseIsNotCalled) {
  Event<> e;
  Calls calls;
  // Declared ahead of the first handler, which captures it by reference; the token is filled in
  // before the first raise.
  EventToken second = 0;
  e.Subscribe([&] {
    calls.push_back("first");
    e.Unsubscribe(second);
  });
  second = e.Subscribe([&] { calls.push_back("second"); });
  e.Raise();
  // This raise unsubscribes a token that is already gone, which must do no harm.
  e.Raise();
  EXPECT_EQ(calls, (Calls{"first", "first"}));
  EXPECT_EQ(e.ListenerCount(), 1u);
}

TEST(EventTest, AHandlerMayUnsubscribeItselfAndTheOthersStillRun) {
  Event<> e;
  Calls calls;
  EventToken self = 0;
  self = e.Subscribe([&] {
    calls.push_back("once");
    e.Unsubscribe(self);
  });
  e.Subscribe([&] { calls.push_back("always"); });
  e.Raise();
  e.Raise();
  EXPECT_EQ(calls, (Calls{"once", "always", "always"}));
}

TEST(EventTest, AHandlerAddedDuringARaiseWaitsForTheNextRaise) {
  Event<> e;
  Calls calls;
  bool added = false;
  e.Subscribe([&] {
    calls.push_back("outer");
    // Without the guard the second raise would subscribe another inner handler.
    if (!added) {
      added = true;
      e.Subscribe([&] { calls.push_back("inner"); });
    }
  });
  e.Raise();
  EXPECT_EQ(calls, (Calls{"outer"}));
  e.Raise();
  EXPECT_EQ(calls, (Calls{"outer", "outer", "inner"}));
}

TEST(EventTest, ClearDuringARaiseStopsTheRest) {
  Event<> e;
  Calls calls;
  e.Subscribe([&] {
    calls.push_back("a");
    e.Clear();
  });
  e.Subscribe([&] { calls.push_back("b"); });
  e.Raise();
  EXPECT_EQ(calls, (Calls{"a"}));
  EXPECT_FALSE(e.HasListeners());
}

TEST(EventTest, ARaiseFromInsideAHandlerReachesEveryone) {
  Event<int> e;
  Calls calls;
  e.Subscribe([&](int depth) {
    calls.push_back("a" + std::to_string(depth));
    // The depth check ends the recursion. The inner raise finishes before the outer one reaches
    // its second handler, so b1 comes before b0.
    if (depth == 0) e.Raise(1);
  });
  e.Subscribe([&](int depth) { calls.push_back("b" + std::to_string(depth)); });
  e.Raise(0);
  EXPECT_EQ(calls, (Calls{"a0", "a1", "b1", "b0"}));
}

TEST(EventTest, SubscriptionUnsubscribesWhenItEnds) {
  Event<> e;
  int calls = 0;
  {
    Subscription s(e, [&] { ++calls; });
    e.Raise();
    // The registration moves along: the handler still runs once per raise, and ending both objects
    // removes it once.
    Subscription moved = std::move(s);
    e.Raise();
  }
  e.Raise();
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(e.HasListeners());
  e.Unsubscribe(12345);  // unknown tokens are ignored
}

// A listener may outlive the object whose event it holds (an overlay on an entity freed
// first): ending the subscription then touches nothing (the sanitizer build checks that).
TEST(EventTest, ASubscriptionThatOutlivesItsEventEndsQuietly) {
  // Declared outside the block so that it is still active when the event is freed.
  Subscription s;
  {
    auto e = std::make_unique<Event<int>>();
    s = Subscription(*e, [](int) {});
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(e->ListenerCount(), 1u);
  }
  s.Reset();
  EXPECT_FALSE(s.Active());
}

}  // namespace
}  // namespace ev
