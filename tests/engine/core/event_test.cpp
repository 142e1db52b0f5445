#include "engine/core/event.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Event;
using engine::Subscription;

namespace {

class EventTest : public ::testing::Test {
 protected:
  std::vector<std::string> calls;
  Event<int> event;
  Subscription Log(const std::string& name) {
    return event.Add([this, name](int v) { calls.push_back(name + std::to_string(v)); });
  }
};

TEST_F(EventTest, ListenersAddedDuringAnInvocationWaitForTheNextOne) {
  Log("a");
  event.Add([this](int v) {
    calls.push_back("adder" + std::to_string(v));
    if (v == 1) Log("late");
  });
  Log("b");
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "adder1", "b1"}));
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "adder2", "b2", "late2"}));
  EXPECT_EQ(event.Count(), 4u);
}

TEST_F(EventTest, ListenersRemovedDuringAnInvocationAreNotCalledAfterTheRemoval) {
  Subscription b, self;
  Log("a");
  self = event.Add([&](int v) {
    calls.push_back("remover" + std::to_string(v));
    event.Remove(b);
    event.Remove(self);
  });
  b = Log("b");
  Log("c");
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "remover1", "c1"}));
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c2"}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EventTest, ClearingFromAListenerKeepsThatListenerWholeUntilItReturns) {
  // The listener's captures live exactly as long as its function; the weak pointer tells when that is destroyed.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  bool goneDuringCall = true;
  Log("a");
  event.Add([&, token](int) {
    event.Clear();
    Log("after-clear");
    goneDuringCall = watch.expired();
  });
  token.reset();
  Log("b");
  event.Invoke(1);
  EXPECT_FALSE(goneDuringCall);
  EXPECT_TRUE(watch.expired());  // released once the invocation is over
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  EXPECT_EQ(event.Count(), 1u);
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"after-clear2"}));
}

TEST_F(EventTest, NestedInvocationsEachCallTheirOwnListAndShareRemovals) {
  Subscription c;
  Log("a");
  event.Add([&](int v) {
    calls.push_back("outer" + std::to_string(v));
    if (v != 1) return;
    Log("d");         // present when the nested call starts: it is called there only
    event.Invoke(2);  // a, this one (returns), c, d
    event.Remove(c);  // no longer called by the outer invocation
  });
  c = Log("c");
  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "outer1", "a2", "outer2", "c2", "d2"}));
  calls.clear();
  event.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a3", "outer3", "d3"}));
}

TEST_F(EventTest, AThrowingListenerStopsTheInvocationAndLeavesTheEventWorking) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  Subscription b;
  Log("a");
  event.Add([&](int v) {
    if (v != 1) return;
    event.Remove(b);
    throw std::runtime_error("listener failed");
  });
  b = event.Add([&, token](int v) { calls.push_back("b" + std::to_string(v)); });
  token.reset();
  Log("c");
  EXPECT_THROW(event.Invoke(1), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  EXPECT_TRUE(watch.expired());  // the removal made before the throw has been carried out
  calls.clear();
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c2"}));
  // Outside any invocation a removal releases the listener at once.
  token = std::make_shared<int>(0);
  watch = token;
  Subscription d = event.Add([token](int) {});
  token.reset();
  event.Remove(d);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
