// The debris shockwave superpower started from the controls with a full meter: its timeline's events slow the
// enemies, burst one front out to each side along the hero's lanes and end the power; each front hits every listed
// enemy it passes once, up to its reach; a timeline that lacks its end event is reported when the asset loads and
// still ends; the swing trails grow in and go out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/ragdoll.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/fx/trail_renderer.hpp"
#include "powers/superpower_debris.hpp"
#include "super_fight.hpp"

namespace {

using engine::json;
using Zolt::Data::SuperpowerItemID;

// Runs the superpower in a simulated fight and checks its state at chosen moments between the
// timeline's events. Most tests select a tuned power, place watched enemies, press, and then step
// time forward. Two clocks matter: the strike's timeline is stepped in real seconds, because the
// power slows the enemies, while the fronts travel in game seconds and go on after the power is
// gone. One test drives the bare timeline without a fight, and the last one swaps in the shipped
// asset and takes its waiting time from that asset.
json Linear() { return {{"keys", json::array({json::array({0, 0, 1, 1}), json::array({1, 1, 1, 1})})}}; }

class Shockwave : public superfight::SuperFight {
 protected:
  // The choice is set before the base class tunes the kit; the shipped asset test later uses the
  // same value as its key into the superpower table.
  void Tune(kit::KitOptions& o) override {
    selected = SuperpowerItemID::DEBRIS;
    SuperFight::Tune(o);
  }
  // A 1 s strike: slow-down at 0.1, the shockwave at 0.3, the end at 0.6; fronts of 10 units per game second.
  static json Events(bool withEnd) {
    json events =
        json::array({json{{"name", "OnBegin"}, {"position", 0.1}}, json{{"name", "OnShockwave"}, {"position", 0.3}}});
    if (withEnd) events.push_back(json{{"name", "OnEnd"}, {"position", 0.6}});
    return events;
  }
  // The duration of 1 makes event positions read as seconds. Each call uses a new path, and
  // withEnd = false leaves the end event out of the asset.
  SuperpowerDebris_ABGroup_1& Power(bool withEnd = true) {
    return Select<SuperpowerDebris_ABGroup_1>("debris/power" + std::to_string(++made), "SuperpowerDebris_ABGroup_1",
                                              {{"_lifetime", {{"_duration", 1}, {"_events", Events(withEnd)}}},
                                               {"_shockwaveSpeed", 10},
                                               {"superpunchSlowmo",
                                                {{"slowmoTime", 0.35},
                                                 {"slowmoTransitionTime", 0.1},
                                                 {"slowmoTransitionCurve", Linear()},
                                                 {"unslowTransitionTime", 0.1},
                                                 {"unslowTransitionCurve", Linear()}}}});
  }
  int made = 0;
};

// A frame can end exactly on an event's position; the next step starts there and must not fire it again.
TEST(StrikeTimeline, AnEventFiresOnceAsTheTimePassesItAndAgainOnlyAfterGoingBackOrAReset) {
  ActionTimeline timeline(2);
  std::vector<std::string> fired;
  for (float p : {0.2f, 0.3f, 0.5f, 0.6f})
    timeline.AddNormalizeEvent(p, [&fired](ActionTimelineEvent& e) { fired.push_back(std::to_string(e.position)); });
  // A step fires what lies after its start and up to and including its end: this one fires 0.2,
  // and the next fires 0.3 and 0.5 but not 0.2 again.
  timeline.EvaluateNormalize(0.2f);
  timeline.EvaluateNormalize(0.5f);
  EXPECT_EQ(fired, (std::vector<std::string>{std::to_string(0.2f), std::to_string(0.3f), std::to_string(0.5f)}));
  timeline.EvaluateNormalize(0.55f);
  EXPECT_EQ(fired.size(), 3u) << "the step that starts on 0.5 does not fire it again";
  timeline.EvaluateNormalize(0.4f);
  EXPECT_EQ(fired.size(), 3u) << "going back fires nothing";
  // Stepping from 0.4 to 0.55 crosses 0.5 once more, while 0.6 stays ahead, so exactly one event
  // is added.
  timeline.EvaluateNormalize(0.55f);
  EXPECT_EQ(fired.size(), 4u) << "passed again after going back";
  timeline.Reset();
  timeline.EvaluateNormalize(0.2f);
  EXPECT_EQ(fired.size(), 5u) << "a reset makes every event due again";
}

TEST_F(Shockwave, TheFrontsHitEveryListedEnemyTheyPassOnceUpToTheirReachAndTheHeroFightsOn) {
  Power();
  EXPECT_FALSE(log().ContainsSubstring("has no \"OnEnd\" event"));
  Enemy* near = Watched(3, 0);
  Enemy* alsoNear = Watched(3.2f, 1);
  // 29 and 31 lie just inside and just outside the reach, so a small change of the reach shows up
  // in one of them.
  Enemy* edge = Watched(29, 0);
  Enemy* beyond = Watched(31, 0);
  Enemy* left = Watched(-5, 0);

  ASSERT_TRUE(Press());
  EXPECT_TRUE(MeterSpent());
  auto* copy = hero->HasAbility<SuperpowerDebris_ABGroup_1>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->abilityID, Zolt::Data::AbilityItemID::SUPER_PUNCH);
  EXPECT_TRUE(copy->Busy);
  EXPECT_TRUE(hero->IsGod);
  EXPECT_FALSE(TakesTaps());
  EXPECT_EQ(probe->hidden, 1);

  // The slow-down begins at 0.1 and takes 0.1 to settle, so at 0.25 the scale is fully 0.35 while
  // the shockwave at 0.3 is still to come.
  RealSeconds(0.25);
  EXPECT_NEAR(near->SuperTimeScale(), 0.35f, 1e-4) << "slowed from the begin event";
  EXPECT_EQ(Lost(near), 0) << "no shockwave yet";

  RealSeconds(0.15);
  // At about 0.4 the right front has gone at most 1 unit, so it has yet to pass 20. The enemy is
  // spared because it was not listed at the start, not because of its place.
  Enemy* late = Watched(20, 0);
  // This brings the strike to about 0.7, past the end event at 0.6 but still within the short
  // invulnerable time that follows it.
  RealSeconds(0.3);
  EXPECT_EQ(Running<SuperpowerDebris_ABGroup_1>(), 0) << "the end event removed the power";
  EXPECT_FALSE(AnyBusy());
  EXPECT_FALSE(hero->UserInputIgnore);
  EXPECT_TRUE(hero->IsGod) << "invulnerable a little longer";
  EXPECT_EQ(probe->shown, 1);
  RealSeconds(0.3);
  EXPECT_FALSE(hero->IsGod);

  Seconds(3.5);  // the fronts outlive the power: 30 units at 10 a second
  // One hit is 48; an enemy struck by both fronts, or twice by one, would show 96.
  const float hit = 40 * 1.2f;
  EXPECT_FLOAT_EQ(Lost(near), hit);
  EXPECT_FLOAT_EQ(Lost(alsoNear), hit);
  EXPECT_FLOAT_EQ(Lost(edge), hit);
  EXPECT_EQ(Lost(beyond), 0) << "the front stops before 30 units";
  EXPECT_FLOAT_EQ(Lost(left), hit) << "once, by the left front only";
  EXPECT_EQ(Lost(late), 0) << "it joined after the shockwave started";
  EXPECT_NEAR(beyond->SuperTimeScale(), 1, 1e-5);
  EXPECT_NEAR(near->SuperTimeScale(), 1, 1e-5);
  EXPECT_TRUE(TakesTaps());
}

TEST_F(Shockwave, ATimelineWithoutItsEndEventIsReportedAtLoadAndStillEndsThePower) {
  Power(false);
  EXPECT_TRUE(log().ContainsSubstring("_lifetime has no \"OnEnd\" event"));
  ASSERT_TRUE(Press());
  // 0.9 is past the position where the end event would be, so the power must still be running; the
  // next step crosses the full duration of 1.
  RealSeconds(0.9);
  EXPECT_EQ(Running<SuperpowerDebris_ABGroup_1>(), 1);
  RealSeconds(0.2);
  EXPECT_EQ(Running<SuperpowerDebris_ABGroup_1>(), 0) << "the timeline's end stands in for the missing event";
  EXPECT_FALSE(AnyBusy());
  EXPECT_FALSE(hero->UserInputIgnore);
  RealSeconds(0.3);
  EXPECT_FALSE(hero->IsGod);
}

TEST_F(Shockwave, MarkedSwingTrailsGrowInDuringTheStrikeAndGoOutAfterIt) {
  engine::GameObject* go = engine::GameObject::Create("Swing", &hero->transform());
  auto* system = go->AddComponent<engine::ParticleSystem>();
  go->AddComponent<ICrutchSwing>();
  engine::GameObject* trailGo = engine::GameObject::Create("Trail", &go->transform());
  auto* trail = trailGo->AddComponent<engine::TrailRenderer>();
  // Emission starts switched off, so finding it on after the press proves that the strike turned
  // it on.
  trail->emitting = false;
  Power();
  ASSERT_TRUE(Press());
  EXPECT_TRUE(system->isPlaying());
  EXPECT_TRUE(trail->emitting);
  Frames(1);
  EXPECT_LT(go->transform().localScale().x, 0.1f) << "grown from zero";
  Seconds(0.3);
  const float grown = go->transform().localScale().x;
  EXPECT_GT(grown, 0.3f);
  EXPECT_LT(grown, 1) << "still growing: it takes 0.45 of the 1 s timeline";
  EXPECT_TRUE(trail->emitting);
  // Growth is complete at 0.45 and the fade ends 0.2 later, at about 0.65; this check comes at
  // about 0.8.
  Seconds(0.5);
  EXPECT_NEAR(go->transform().localScale().x, 0, 1e-3) << "faded out 0.2 s after it was full";
  EXPECT_FALSE(trail->emitting);
}

TEST_F(Shockwave, TheShippedAssetRunsToItsEndAndItsFrontsHurtBothSides) {
  auto* asset = engine().Assets().Load<SuperpowerDebris_ABGroup_1>("data/superpowers/debris");
  ASSERT_NE(asset, nullptr);
  EXPECT_TRUE(asset->_lifetime.FindEvent("OnEnd"));
  EXPECT_TRUE(asset->_lifetime.FindEvent("OnShockwave"));
  EXPECT_FALSE(asset->superpunchFade.fadeCurve.keys.empty());
  // The asset goes straight into the table slot that the press reads, without the tuned copy the
  // other tests select.
  Zolt::Data::DB::Instance()->superpowers()->GetItem(selected).so = asset;
  Enemy* right = Watched(4, 0);
  Enemy* left = Watched(-4, 0);
  ASSERT_TRUE(Press());
  RealSeconds(asset->_lifetime.Duration() + 0.5);
  EXPECT_EQ(Running<SuperpowerDebris_ABGroup_1>(), 0);
  EXPECT_FALSE(hero->IsGod);
  // The fronts outlive the power, so they get time to reach 4 units before the losses are read.
  // Only a loss above zero is asked for, which leaves the asset's numbers free to be tuned.
  Seconds(3);
  EXPECT_GT(Lost(right), 0);
  EXPECT_GT(Lost(left), 0);
}

}  // namespace
