/*
 * Checks how a sequence places tweens on one timeline and carries them through start, completion,
 * kill and the loss of a target. The tests put child tweens, mostly made by Drive, into a
 * sequence, step the engine with Frames at 60 frames a second and compare the driven floats.
 * Callbacks append to the fixture's events list, so the firing order can be compared as a whole. A
 * sequence must be built before its first frame, because its timeline is closed once it has
 * started.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/tween/tw.hpp"

using namespace engine;
using engine::testing::EngineFixture;

namespace {

class SequenceTest : public EngineFixture {
 protected:
  std::vector<std::string> events;
  // v is captured by reference and must outlive the tween, while name is copied into the
  // callbacks. The linear ease keeps the value proportional to time, so expected values can be
  // worked out by hand.
  TweenRef Drive(float& v, float to, float duration, std::string name) {
    auto t = tw::Value([&v] { return v; }, [&v](float x) { v = x; }, to, duration);
    t->SetEase(Ease::Linear);
    t->OnStart([this, name] { events.push_back(name + " start"); });
    t->OnComplete([this, name] { events.push_back(name + " complete"); });
    t->OnKill([this, name] { events.push_back(name + " kill"); });
    return t;
  }
};

TEST_F(SequenceTest, InsertedChildrenStartAtTheirTimes) {
  float x = 0, y = 0;
  double bStartedAt = -1;
  auto a = Drive(x, 1, 1, "a");
  auto b = Drive(y, 10, 1, "b");
  b->OnStart([&] { bStartedAt = Time::timeAsDouble; });
  auto s = tw::NewSequence();
  s->Insert(0, a).Insert(0.5f, b);
  EXPECT_FLOAT_EQ(s->Duration(), 1.5f);
  Frames(15);
  y = 4;  // changed before b's time: b must start from here
  Frames(15);
  EXPECT_NEAR(x, 0.5f, 2e-3);
  Frames(30);  // 1.0 s
  EXPECT_GE(bStartedAt, 0.5 - 1e-6);
  // The start falls on the first frame at or after 0.5 s, hence at most one frame late.
  EXPECT_LT(bStartedAt, 0.5 + 1.0 / 60 + 1e-6);
  // b runs from 4 to 10 and is half through at 1.0 s: 4 + 6 * 0.5 = 7.
  EXPECT_NEAR(y, 7, 2e-2);
  EXPECT_NEAR(x, 1, 1e-5);
  Frames(31);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 10);
  EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTest, AppendJoinIntervalsAndCallbacksInTimelineOrder) {
  float a = 0, b = 0, c = 0;
  auto s = tw::NewSequence();
  s->Append(Drive(a, 1, 0.5f, "a"))
      .Join(Drive(b, 1, 0.5f, "b"))
      .AppendInterval(0.25f)
      .AppendCallback([this] { events.push_back("callback"); })
      .Append(Drive(c, 1, 0.5f, "c"))
      .InsertCallback(0.1f, [this] { events.push_back("early callback"); });
  s->OnComplete([this] { events.push_back("sequence complete"); });
  // a and b share 0.5 s, the interval adds 0.25 and c another 0.5; the callbacks take no time.
  EXPECT_FLOAT_EQ(s->Duration(), 1.25f);
  Frames(40);  // 0.67 s: inside the interval
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0);
  Frames(40);
  EXPECT_EQ(c, 1);
  // "callback" and "c start" both fall at 0.75 s and fire in the order they were added. The kills
  // come last, after the sequence's own completion.
  const std::vector<std::string> expected = {"a start",           "b start",  "early callback", "a complete",
                                             "b complete",        "callback", "c start",        "c complete",
                                             "sequence complete", "a kill",   "b kill",         "c kill"};
  EXPECT_EQ(events, expected);
}

TEST_F(SequenceTest, PrependIntervalShiftsEverything) {
  float v = 0;
  double startedAt = -1;
  auto t = Drive(v, 1, 0.5f, "t");
  t->OnStart([&] { startedAt = Time::timeAsDouble; });
  auto s = tw::NewSequence();
  s->Append(t).PrependInterval(0.5f);
  EXPECT_FLOAT_EQ(s->Duration(), 1.0f);
  Frames(45);
  EXPECT_NEAR(startedAt, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(v, 0.5f, 2e-2);
}

TEST_F(SequenceTest, LoopsRewindOrReverseTheChildren) {
  struct Row {
    LoopType type;
    float at125, end;
  };
  // Two children drive one value: 0 -> 1 in [0, 0.5], then 1 -> 2 in [0.5, 1]; two loops.
  const Row rows[] = {{LoopType::Restart, 0.5f, 2}, {LoopType::Yoyo, 1.5f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.type));
    float v = 0;
    auto s = tw::NewSequence();
    s->Append(Drive(v, 1, 0.5f, "first")).Append(Drive(v, 2, 0.5f, "second"));
    s->SetLoops(2, r.type);
    Frames(45);
    EXPECT_NEAR(v, 1.5f, 2e-2);
    Frames(30);  // 1.25 s
    EXPECT_NEAR(v, r.at125, 2e-2);
    Frames(50);
    EXPECT_EQ(v, r.end);
    EXPECT_FALSE(s->IsActive());
  }
}

TEST_F(SequenceTest, TimelineIsFixedOnceStartedAndChildrenObeyIt) {
  float v = 0, w = 0;
  auto child = Drive(v, 1, 1, "child");
  auto s = tw::NewSequence();
  s->Append(child);
  Frames(1);
  s->Append(Drive(w, 1, 1, "late"));
  EXPECT_TRUE(log().ContainsSubstring("Sequence::Append ignored: the sequence has started"));
  EXPECT_EQ(s->ChildCount(), 1);
  child->Kill();
  EXPECT_TRUE(log().ContainsSubstring("controlled by its sequence; Kill ignored"));
  EXPECT_TRUE(child->IsActive());
  auto other = tw::NewSequence();
  other->Append(child);
  EXPECT_TRUE(log().ContainsSubstring("already in a sequence"));
  Frames(30);
  // 1 + 30 frames; a second stepping by the runner would have brought v to its end by now.
  EXPECT_NEAR(v, 31.0f / 60, 2e-3) << "the child is stepped once per frame, by its sequence only";
}

TEST_F(SequenceTest, KillAndCompleteReachTheChildren) {
  float a = 0, b = 0;
  auto s = tw::NewSequence();
  s->Append(Drive(a, 1, 1, "a")).Append(Drive(b, 1, 1, "b"));
  Frames(30);
  s->Complete();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // b had not begun at 0.5 s, yet completing the sequence gives it its start as well as its
  // complete.
  EXPECT_EQ(events, (std::vector<std::string>{"a start", "a complete", "b start", "b complete", "a kill", "b kill"}));
  events.clear();
  float c = 0;
  auto t = tw::NewSequence();
  t->Append(Drive(c, 1, 1, "c"));
  Frames(30);
  t->Kill();
  EXPECT_EQ(events, (std::vector<std::string>{"c start", "c kill"}));
  EXPECT_NEAR(c, 0.5f, 2e-3);
}

TEST_F(SequenceTest, DeadTargetInsideASequenceDiesAloneAndTheRestGoesOn) {
  GameObject* go = SpawnObject("Gone");
  float v = 0;
  auto s = tw::NewSequence();
  s->Join(tw::Move(go->transform(), Vec3(1, 0, 0), 1)).Join(Drive(v, 1, 1, "v"));
  Frames(10);
  Object::Destroy(go);
  Frames(60);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(log().Count(LogLevel::Exception), 0);
}

}  // namespace
