// Trigger and collision callbacks: enter, stay and exit, both sides, ordering, and the layer matrix.
#include <algorithm>
#include <utility>

#include "engine/serial/serial.hpp"
#include "physics_fixture.hpp"

namespace physics_test {
namespace {

// Steps the physics engine by hand and checks the text log of callbacks that recorders write into
// the shared events list. A test builds its bodies, attaches a recorder to each object it wants to
// hear, simulates, then compares the log, either whole and in order or filtered by a substring
// through With. Entries read receiver:callback:other, and an object without a recorder leaves
// none, so the expected lists depend on who was recorded. Tests that look at a later phase clear
// the list first.
class ContactsTest : public PhysicsTest {
 protected:
  // Tests count callbacks per step, so the only steps may be those they ask for.
  void SetUp() override {
    PhysicsTest::SetUp();
    Physics::autoSimulation = false;
  }
  // Steps until pred holds; returns the number of steps taken (or limit + 1).
  template <class F>
  int StepUntil(F pred, int limit = 500) {
    // The predicate is tested after a step, never before, so the result is at least 1 and a
    // condition that already holds still costs one step. Running out gives limit + 1, which a
    // caller can tell from success on the last step.
    for (int i = 1; i <= limit; ++i) {
      Physics::Simulate(kDt);
      if (pred()) return i;
    }
    return limit + 1;
  }
};

TEST_F(ContactsTest, ABallThroughATriggerEntersStaysAndExitsOnce) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  Record(zone);
  GameObject* ball = Ball("Ball", {-4, 0, 0}, 0.5f);
  Record(ball);
  Body(ball)->useGravity = false;
  Body(ball)->SetVelocity({5, 0, 0});
  // At 0.1 m a step the ball touches the zone after about 2.5 m (step 25), leaves it after 5.5 m
  // (step 55) and ends at x = 4.
  Simulate(80);  // 8 m: through and well past the zone

  const std::vector<std::string> enters{"Zone:TriggerEnter:Ball", "Ball:TriggerEnter:Zone"};
  const std::vector<std::string> exits{"Zone:TriggerExit:Ball", "Ball:TriggerExit:Zone"};
  // The filter matches trigger and collision callbacks alike, so the equality also rules out a
  // second enter.
  EXPECT_EQ(With("Enter"), enters);
  EXPECT_EQ(With("Exit"), exits);
  EXPECT_TRUE(With("Collision").empty());
  // Overlapping from x = -1.5 to 1.5 is 0.6 s: about 30 steps of stay on each side.
  EXPECT_NEAR(static_cast<int>(With("TriggerStay").size()), 60, 4);
  // Index of the first matching entry, or the list's size if there is none; a missing stay
  // therefore fails the second comparison below.
  auto pos = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_LT(pos(enters[1]), pos("Zone:TriggerStay:Ball"));
  EXPECT_LT(pos("Zone:TriggerStay:Ball"), pos(exits[0]));
  EXPECT_NEAR(Body(ball)->velocity().x, 5, 1e-5f) << "a trigger never pushes";
}

TEST_F(ContactsTest, AKinematicBodyTurnedDynamicFallsAndReportsTheCollision) {
  Record(Ground());
  GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
  Recorder* rec = Record(ball);
  Body(ball)->SetKinematic(true);
  Simulate(25);
  EXPECT_FLOAT_EQ(ball->transform().position().y, 3);
  EXPECT_TRUE(events.empty());

  Body(ball)->SetKinematic(false);
  int steps = StepUntil([&] { return !events.empty(); });
  // Falling 2.5 m takes about 0.71 s, some 36 steps, so 100 leaves ample room and still catches
  // the limit.
  ASSERT_LE(steps, 100);
  // The whole log is compared: the step that enters must not also report a stay.
  EXPECT_EQ(events, (std::vector<std::string>{"Ground:CollisionEnter:Ball", "Ball:CollisionEnter:Ground"}));
  const Collision& c = rec->lastCollision;
  EXPECT_EQ(c.gameObject->Name(), "Ground");
  // The ground has a collider but no body, so the rigidbody is null while gameObject is still
  // filled in.
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f) << "from the ground towards the ball";
  EXPECT_NEAR(c.contacts[0].point.y, 0, 0.1f) << "one step at 7 m/s sinks it by up to 0.14";
  // It fell 2.5 m: about 7 m/s, seen from the ball the ground comes up.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.4f);
  EXPECT_GT(c.impulse.y, 0);

  events.clear();
  Simulate(40);  // the impact sank it a little; the solver lifts it back out while it rests
  // 40 steps times two recorded sides; one lost contact during the settling would break the count.
  EXPECT_EQ(With("CollisionStay").size(), 80u) << "resting contact stays";
  EXPECT_TRUE(With("Exit").empty());
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactsTest, SeparatingReportsExitOnBothSides) {
  Record(Ground());
  GameObject* ball = Ball("Ball", {0, 0.5f, 0}, 0.5f);
  Record(ball);
  Simulate(3);
  // Without gravity the 4 m/s lasts, and five steps lift the ball about 0.4 m clear.
  Body(ball)->useGravity = false;
  Body(ball)->SetVelocity({0, 4, 0});
  Simulate(5);
  EXPECT_EQ(With("Exit"), (std::vector<std::string>{"Ground:CollisionExit:Ball", "Ball:CollisionExit:Ground"}));
}

// The collider sits on a child and the body on its parent. Both hear the collision, the collider's
// object first, and the other side is named after the collider's object, Feet, not Hero.
TEST_F(ContactsTest, ACollisionReachesTheColliderObjectAndItsBodyObject) {
  Record(Ground());
  GameObject* hero = SpawnObject("Hero");
  hero->transform().SetPosition({0, 2, 0});
  hero->AddComponent<Rigidbody>();
  Record(hero);
  GameObject* feet = SpawnObject("Feet");
  feet->transform().SetParent(&hero->transform(), false);
  feet->transform().SetLocalPosition({0, -1, 0});
  feet->AddComponent<SphereCollider>()->SetRadius(0.3f);
  Recorder* feetRec = Record(feet);
  StepUntil([&] { return !events.empty(); });
  EXPECT_EQ(events, (std::vector<std::string>{"Ground:CollisionEnter:Feet", "Feet:CollisionEnter:Ground",
                                              "Hero:CollisionEnter:Ground"}));
  // Contacts are seen from the receiver, so thisCollider is the feet's own and not the ground's.
  EXPECT_EQ(feetRec->lastCollision.contacts.at(0).thisCollider, feet->GetComponent<Collider>());
}

TEST_F(ContactsTest, PairsAreDeliveredInColliderIdOrder) {
  // Created in this order, so ids ascend: A < B < C < Ground.
  GameObject* a = Ball("A", {0, 0.49f, 0}, 0.5f);
  GameObject* b = Ball("B", {3, 0.49f, 0}, 0.5f);
  GameObject* c = Ball("C", {6, 0.49f, 0}, 0.5f);
  // Recorders are attached out of id order, so the expected order cannot come from the order of
  // attachment.
  for (auto* go : {c, a, b}) Record(go);
  Record(Ground());
  Simulate(1);
  // Ids order the two sides within a pair as well: the ground, created last here, hears each
  // contact after the ball.
  EXPECT_EQ(events, (std::vector<std::string>{"A:CollisionEnter:Ground", "Ground:CollisionEnter:A",
                                              "B:CollisionEnter:Ground", "Ground:CollisionEnter:B",
                                              "C:CollisionEnter:Ground", "Ground:CollisionEnter:C"}));
}

TEST_F(ContactsTest, TwoStaticCollidersNeverReportAPair) {
  Record(Ground());
  Record(Box("Wall", {0, 0, 0}, {1, 3, 1}));  // overlaps the ground
  GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
  zone->GetComponent<Collider>()->SetTrigger(true);
  Record(zone);
  Simulate(5);
  EXPECT_TRUE(events.empty());
}

// The centres are 0.6 m apart and the radii add up to 1 m, so the balls overlap from the start.
// Enter is reported when the pair becomes eligible, not when the shapes first meet.
TEST_F(ContactsTest, OverlappingKinematicBodiesReportNothingUntilOneTurnsDynamic) {
  GameObject* left = Ball("Left", {0, 3, 0}, 0.5f);
  GameObject* right = Ball("Right", {0.6f, 3, 0}, 0.5f);
  Record(left);
  Record(right);
  Body(left)->SetKinematic(true);
  Body(right)->SetKinematic(true);
  Simulate(10);
  EXPECT_TRUE(events.empty()) << "two animated bodies neither push nor touch";
  Body(right)->SetKinematic(false);
  Simulate(1);
  EXPECT_EQ(With("CollisionEnter"),
            (std::vector<std::string>{"Left:CollisionEnter:Right", "Right:CollisionEnter:Left"}));
}

TEST_F(ContactsTest, AKinematicBodyCountsAsABodyForTriggers) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
  zone->GetComponent<Collider>()->SetTrigger(true);
  Record(zone);
  GameObject* door = Box("Door", {0, 0, 0}, {1, 1, 1}, true);
  Body(door)->SetKinematic(true);
  Simulate(1);
  // The door has no recorder, hence one entry instead of two.
  EXPECT_EQ(events, std::vector<std::string>{"Zone:TriggerEnter:Door"});
}

TEST_F(ContactsTest, TurningATriggerSolidWhileTouchingExitsOneKindAndEntersTheOther) {
  Record(Ground());
  GameObject* ball = Ball("Ball", {0, 0.45f, 0}, 0.5f);
  // A trigger is not held up by the ground, so gravity would move the ball away from its 0.05 m
  // overlap.
  Body(ball)->useGravity = false;
  ball->GetComponent<Collider>()->SetTrigger(true);
  Simulate(2);
  ASSERT_EQ(With("TriggerEnter").size(), 1u);
  events.clear();
  ball->GetComponent<Collider>()->SetTrigger(false);
  Simulate(1);
  // Both come in the same step, the exit of the old kind before the enter of the new one.
  EXPECT_EQ(events, (std::vector<std::string>{"Ground:TriggerExit:Ball", "Ground:CollisionEnter:Ball"}));
}

TEST_F(ContactsTest, ProjectIgnorePairsKeepLayersApartAndBadEntriesAreReported) {
  // Only the first entry is valid. The other two must be logged by their zero-based index without
  // stopping the first from taking effect.
  engine().Project().raw["physics"]["ignore"] =
      json::array({json::array({"Enemy", "Ground"}), json::array({"Ground", "Nowhere"}), json::array({3})});
  Ground(kGround);
  GameObject* enemy = Ball("Enemy", {0, 2, 0}, 0.5f, true, kEnemy);
  GameObject* hero = Ball("Hero", {3, 2, 0}, 0.5f, true, 0);
  Simulate(100);
  // Two seconds of free fall cover nearly 20 m, so the enemy ends far below -5 unless the ground
  // stops it.
  EXPECT_LT(enemy->transform().position().y, -5) << "enemies fall through the ground";
  EXPECT_NEAR(hero->transform().position().y, 0.5f, 0.02f);
  // Asked in the opposite order to the project entry: the matrix is symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kGround, kEnemy));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kGround, 0));
  EXPECT_TRUE(log().ContainsSubstring("project.json: physics.ignore[1]: unknown layer \"Nowhere\""));
  EXPECT_TRUE(log().ContainsSubstring("project.json: physics.ignore[2]: expected two layers"));
}

TEST_F(ContactsTest, ChangingTheMatrixOrALayerAtRunTimeTakesEffectAtTheNextStep) {
  Record(Ground(kGround));
  GameObject* ball = Ball("Ball", {0, 0.49f, 0}, 0.5f, true, kEnemy);
  Record(ball);
  Simulate(2);
  // The first step gives the enters, the second one stay on each side.
  ASSERT_EQ(With("CollisionStay").size(), 2u);

  Physics::IgnoreLayerCollision(kGround, kEnemy);
  events.clear();
  Simulate(10);
  EXPECT_TRUE(With("Stay").empty()) << "the pair is gone";
  // Ignoring a touching pair ends it with an ordinary exit on both sides, though the shapes still
  // overlap.
  EXPECT_EQ(With("CollisionExit").size(), 2u);
  EXPECT_LT(ball->transform().position().y, 0.4f) << "and the ball sinks";

  Physics::IgnoreLayerCollision(kGround, kEnemy, false);
  // The ball has sunk about 0.2 m and is falling, so position and velocity are both reset to get a
  // plain fresh contact.
  Body(ball)->SetPosition({0, 0.49f, 0});
  Body(ball)->SetVelocity(Vec3(0));
  events.clear();
  Simulate(1);
  EXPECT_EQ(With("CollisionEnter").size(), 2u);

  // Ground against kEnemy is allowed again by now, so the ball can sink only if its move to layer
  // 0 is noticed.
  Physics::IgnoreLayerCollision(kGround, 0);
  ball->SetLayer(0);
  events.clear();
  Simulate(10);
  EXPECT_TRUE(With("Stay").empty());
  EXPECT_LT(ball->transform().position().y, 0.4f);
  // Layers run from 0 to 31, so 32 is the first index out of range.
  EXPECT_THROW(Physics::IgnoreLayerCollision(32, 0), std::out_of_range);
}

TEST_F(ContactsTest, AnExceptionInOneCallbackLeavesTheOthers) {
  class Thrower : public Behaviour {
   public:
    void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
  };
  Record(Ground());
  GameObject* ball = Ball("Ball", {0, 0.49f, 0}, 0.5f);
  // Added before the ball's recorder, so the throw must stop neither the next component on the
  // same object nor the ground's side.
  ball->AddComponent<Thrower>();
  Record(ball);
  Simulate(1);
  EXPECT_TRUE(log().ContainsSubstring("boom"));
  EXPECT_EQ(With("CollisionEnter").size(), 2u);
}

// Destroys its victim from inside a collision callback, while other pairs of the same step still
// wait for delivery.
class Smasher : public Behaviour {
  ENGINE_TYPE(Smasher, Behaviour, "test.Smasher")
 public:
  GameObject* victim = nullptr;
  void OnCollisionEnter(const Collision&) override {
    // The exchange clears the pointer before the destruction, so a later enter finds null and
    // cannot destroy the object twice.
    if (victim) Object::DestroyImmediate(std::exchange(victim, nullptr));
  }
};

TEST_F(ContactsTest, ObjectsFreedByACallbackGetNoFurtherCallbacks) {
  GameObject* a = Ball("A", {0, 0.49f, 0}, 0.5f);
  GameObject* b = Ball("B", {3, 0.49f, 0}, 0.5f);
  Record(Ground());  // ids: A < B < Ground, so A's pair goes first
  a->AddComponent<Smasher>()->victim = b;
  Simulate(1);
  // A has the lower id and hears first, so B is gone before its pair's turn. The ground's entry
  // for A still arrives, as neither object of that pair was destroyed.
  EXPECT_EQ(events, std::vector<std::string>{"Ground:CollisionEnter:A"}) << "B's pair was dropped with B";
  Simulate(1);
  EXPECT_EQ(events.back(), "Ground:CollisionStay:A");
}

}  // namespace
}  // namespace physics_test
