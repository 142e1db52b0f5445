// The effect settings of a power: where each anchor plays, the end of a list at a setting without an effect type,
// the preview's list and fade, and the return of every item to the pool after its play time.
#include "engine/physics/layer_mask.hpp"
#include "engine/serial/serial.hpp"
#include "fx/fx_item.hpp"
#include "powers_kit.hpp"

namespace {

using namespace powers_test;
using Zolt::FX::AddFxRootType;
using Zolt::FX::FXClass;
using Zolt::FX::FXItem;
using Zolt::FX::FXType;

// Plays effects from settings written as JSON on a hand-built body and then looks at the live
// items: how many there are, what they hang from, where they stand and when they go. A test builds
// a power from a list of settings, plays one effect class or the preview, steps time and searches
// the scene for active items by name. Because items come from a pool and return to it, the later
// tests take an item back early or destroy it, to show that timers and follows of the first play
// do not touch its next user.
json Setting(FXClass c, FXType type, AddFxRootType root, float playTime = 1, json extra = json::object()) {
  json s = {{"fxClass", static_cast<int>(c)},
            {"fXType", static_cast<int>(type)},
            {"playTime", playTime},
            {"spawnRoot", static_cast<int>(root)}};
  // Extra keys are written last, so they can replace a default as well as add a field.
  for (auto& [k, v] : extra.items()) s[k] = v;
  return s;
}

// The body is built in code: head and hands, no legs and no weapon bone.
class Effects : public PowersKit {
 protected:
  engine::GameObject* actor = nullptr;
  Ragdoll* body = nullptr;

  void SetUp() override {
    PowersKit::SetUp();
    actor = SpawnObject("Actor");
    // The actor stands away from the origin and the body one unit above it, so an item placed at
    // the origin, the actor or the body can be told apart.
    actor->transform().SetPosition(engine::Vec3(2, 0, 0));
    engine::GameObject* bodyObject = engine::GameObject::Create("Body", &actor->transform());
    bodyObject->transform().SetLocalPosition(engine::Vec3(0, 1, 0));
    body = bodyObject->AddComponent<Ragdoll>();
    AddBone(BoneType::Head, engine::Vec3(0, 0.8f, 0));
    AddBone(BoneType::LeftHand, engine::Vec3(-0.5f, 0.3f, 0));
    AddBone(BoneType::RightHand, engine::Vec3(0.5f, 0.3f, 0));
    Frames(1);
  }
  // Writes the bone straight into the body's list and names its object after the bone type. Types
  // never added here, such as the legs and the weapon, are the missing ones that the tests rely
  // on.
  void AddBone(BoneType type, engine::Vec3 local) {
    engine::GameObject* go = engine::GameObject::Create(std::string(engine::EnumName(type)), &body->transform());
    go->transform().SetLocalPosition(local);
    Ragdoll::Bone b;
    b._key = type;
    b._transform = &go->transform();
    body->_bones.push_back(b);
  }
  Ability& Power(json settings) {
    return Make("powers/fx" + std::to_string(made_++), "Test.ProbePlain", {{"fXSettings", std::move(settings)}});
  }
  int made_ = 0;
  // Finds items by the start of their object name, so a type whose name begins with another's
  // would be counted under both. Items back in the pool are inactive and do not count.
  std::vector<FXItem*> Playing(FXType type) const {
    std::vector<FXItem*> out;
    const std::string name(engine::EnumName(type));
    for (auto* item : engine::Object::FindObjectsOfType<FXItem>())
      if (item->gameObject().activeInHierarchy() && item->gameObject().Name().rfind(name, 0) == 0) out.push_back(item);
    return out;
  }
  // Use it only for the three bones added in SetUp; the result of the lookup is dereferenced
  // without a check.
  engine::Transform* Bone(BoneType type) const { return body->GetBone(type)->Transform(); }
  // The final argument asks for the preview layer; it stays false here, and one test passes true
  // by itself. The answer holds a value only for a preview that ran through, so callers check
  // has_value().
  std::optional<Ability::PreviewList> Play(Ability& a, FXClass c) {
    return a.PlayFXWithClass(c, actor->transform(), body, false);
  }
  Ability::PreviewList Preview(Ability& a) { return a.PlayPreviewFX(actor->transform(), body); }
};

TEST_F(Effects, EachAnchorPlacesItsEffects) {
  struct Case {
    AddFxRootType root;
    int count;
  };
  for (Case c : {Case{AddFxRootType::Body, 1}, Case{AddFxRootType::Hands, 2}, Case{AddFxRootType::BodyRootUp, 1},
                 Case{AddFxRootType::Legs, 2}, Case{AddFxRootType::Head, 1}, Case{AddFxRootType::None, 0}}) {
    SCOPED_TRACE(engine::EnumText(c.root));
    Ability& a = Power(json::array({Setting(FXClass::USE, FXType::Punch0, c.root, 1, {{"yFxOffset", 1.5}})}));
    EXPECT_FALSE(Play(a, FXClass::USE).has_value());
    std::vector<FXItem*> items = Playing(FXType::Punch0);
    ASSERT_EQ(static_cast<int>(items.size()), c.count);
    switch (c.root) {
      case AddFxRootType::Body:
        EXPECT_EQ(items[0]->transform().parent(), &body->transform());
        break;
      case AddFxRootType::Hands: {
        // Comparing sets ignores the order in which the hands were served, and fails if both items
        // landed on the same hand.
        std::set<engine::Transform*> parents{items[0]->transform().parent(), items[1]->transform().parent()};
        EXPECT_EQ(parents, (std::set<engine::Transform*>{Bone(BoneType::LeftHand), Bone(BoneType::RightHand)}));
        break;
      }
      case AddFxRootType::BodyRootUp:
        EXPECT_EQ(items[0]->transform().parent(), &actor->transform());
        break;
      case AddFxRootType::Legs:
        // The body has no leg bones: both play unparented where the actor stands.
        for (FXItem* item : items) {
          EXPECT_EQ(item->transform().parent(), nullptr);
          EXPECT_NEAR(item->transform().position().x, actor->transform().position().x, 1e-4f);
        }
        break;
      case AddFxRootType::Head:
        EXPECT_EQ(items[0]->transform().parent(), Bone(BoneType::Head));
        break;
      default:
        break;
    }
    // The wait of 1.1 passes the play time of 1. It also clears the scene for the next case, which
    // counts the same effect type again.
    Seconds(1.1);
    EXPECT_TRUE(Playing(FXType::Punch0).empty()) << "every item goes back after its play time";
  }
}

TEST_F(Effects, AMissingWeaponBoneSkipsThatSettingWithAnError) {
  Ability& a = Power(json::array({Setting(FXClass::ADD, FXType::Punch0, AddFxRootType::Weapon),
                                  Setting(FXClass::ADD, FXType::Dash, AddFxRootType::Body)}));
  Play(a, FXClass::ADD);
  EXPECT_TRUE(Playing(FXType::Punch0).empty());
  // The setting after the failed one still plays: a missing bone skips one entry, unlike an empty
  // effect type, which ends the whole list.
  EXPECT_EQ(Playing(FXType::Dash).size(), 1u);
  EXPECT_TRUE(log().ContainsSubstring("which the body lacks"));
}

TEST_F(Effects, ASettingWithoutAnEffectTypeEndsTheCall) {
  Ability& a = Power(json::array({Setting(FXClass::ADD, FXType::Punch0, AddFxRootType::Body),
                                  Setting(FXClass::ADD, FXType::None, AddFxRootType::Body),
                                  Setting(FXClass::ADD, FXType::Dash, AddFxRootType::Body),
                                  Setting(FXClass::PREVIEW, FXType::Dash, AddFxRootType::Body),
                                  Setting(FXClass::PREVIEW, FXType::None, AddFxRootType::Body)}));
  // The first setting starts Punch0, the second has no type and stops the walk, so the Dash behind
  // it is never reached.
  Play(a, FXClass::ADD);
  EXPECT_EQ(Playing(FXType::Punch0).size(), 1u) << "what started keeps playing";
  // This must come before the preview call below, which starts a Dash of its own before it meets
  // the empty type.
  EXPECT_TRUE(Playing(FXType::Dash).empty());
  EXPECT_FALSE(Play(a, FXClass::PREVIEW).has_value()) << "a preview cut short answers nothing";
  EXPECT_FALSE(Play(a, FXClass::NONE).has_value());
}

TEST_F(Effects, OnlyTheChosenClassPlays) {
  Ability& a = Power(json::array({Setting(FXClass::USE, FXType::Punch0, AddFxRootType::Body),
                                  Setting(FXClass::DASH, FXType::Dash, AddFxRootType::Body)}));
  Play(a, FXClass::DASH);
  EXPECT_TRUE(Playing(FXType::Punch0).empty());
  EXPECT_EQ(Playing(FXType::Dash).size(), 1u);
  // No setting carries this class, so nothing starts and no list comes back.
  EXPECT_FALSE(Play(a, FXClass::BACKDASH).has_value());
}

TEST_F(Effects, ThePreviewListsWhatItStartedAndFadesBeforeTheReturn) {
  Ability& a = Power(json::array({Setting(FXClass::PREVIEW, FXType::Punch0, AddFxRootType::Hands, 1),
                                  Setting(FXClass::PREVIEW_ADD, FXType::Dash, AddFxRootType::Body, 2),
                                  Setting(FXClass::ADD, FXType::Dash, AddFxRootType::Body, 2)}));
  Ability::PreviewList list = Preview(a);
  // The hands setting yields two entries and the body setting one, in the order of the settings:
  // indexes 0 and 1 play for 1, index 2 for 2.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_FLOAT_EQ(list[0].playTime, 1);
  EXPECT_FLOAT_EQ(list[2].playTime, 2);
  for (const auto& fx : list) {
    ASSERT_TRUE(fx.item);
    ASSERT_TRUE(fx.tween);
  }
  EXPECT_EQ(Playing(FXType::Dash).size(), 1u) << "the ADD setting is not part of the preview";
  // At 1.2 the play time of 1 is over, yet the items are still active: emission is off and the
  // fade runs. At 1.7 they are back in the pool.
  Seconds(1.2);
  EXPECT_EQ(Playing(FXType::Punch0).size(), 2u) << "fading out";
  EXPECT_FALSE(list[0].item->emissionEnabled);
  Seconds(0.5);
  EXPECT_TRUE(Playing(FXType::Punch0).empty());
  // A second preview is complete even though the first Dash, with its play time of 2, is still
  // out.
  EXPECT_TRUE(Preview(a).size() == 3u);
  EXPECT_TRUE(Preview(Power(json::array())).empty());
}

TEST_F(Effects, PreviewsFromTheScreenPlayOnThePreviewLayerUntilTheyReturn) {
  const int previewLayer = engine::LayerMask::NameToLayer("TalentsHeroPreview");
  // Without this check a missing layer name would make the comparison below meaningless.
  ASSERT_GE(previewLayer, 0);
  Ability& a = Power(json::array({Setting(FXClass::PREVIEW, FXType::Punch0, AddFxRootType::Body, 1),
                                  Setting(FXClass::USE, FXType::Dash, AddFxRootType::Body, 1)}));
  Ability::PreviewList list = Preview(a);
  ASSERT_EQ(list.size(), 1u);
  // The plain pointer stays usable after the return, since a pooled item is switched off and not
  // destroyed.
  FXItem* item = list[0].item.Get();
  EXPECT_EQ(item->gameObject().layer(), previewLayer);
  // 1.6 covers the play time of 1 and the fade. The layer must be back at 0 by then, or the item's
  // next user in the fight would be drawn on the preview layer.
  Seconds(1.6);
  EXPECT_EQ(item->gameObject().layer(), 0);
  // A plain play never uses the preview layer, whatever the caller says.
  a.PlayFXWithClass(FXClass::USE, actor->transform(), body, true);
  EXPECT_EQ(Playing(FXType::Dash).at(0)->gameObject().layer(), 0);
}

TEST_F(Effects, WorldSpaceFollowsTheAnchorAndLocalSpaceRidesOnIt) {
  json world = Setting(FXClass::USE, FXType::Punch0, AddFxRootType::Body, 2,
                       {{"fxTranslate", {{"orientation", 0}, {"space", 1}, {"offset", {0, 2, 0}}}}});
  json local = Setting(FXClass::USE, FXType::Dash, AddFxRootType::Body, 2,
                       {{"fxTranslate", {{"orientation", 1}, {"space", 0}, {"offset", {0, 1, 0}}}}});
  Ability& a = Power(json::array({world, local}));
  Play(a, FXClass::USE);
  FXItem* w = Playing(FXType::Punch0).at(0);
  FXItem* l = Playing(FXType::Dash).at(0);
  // The world-space item has no parent and is moved by code, whereas the local one is a child of
  // the body and moves with it.
  EXPECT_EQ(w->transform().parent(), nullptr);
  EXPECT_EQ(l->transform().parent(), &body->transform());
  actor->transform().SetPosition(actor->transform().position() + engine::Vec3(3, 0, 0));
  // The follow needs frames to run after the move. The body goes from (2, 1, 0) to (5, 1, 0), so
  // the item should end at (5, 3, 0).
  Frames(2);
  const engine::Vec3 anchor = body->transform().position();
  EXPECT_NEAR(glm::distance(w->transform().position(), anchor + engine::Vec3(0, 2, 0)), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(l->transform().localPosition(), engine::Vec3(0, 1, 0)), 0, 1e-4f);
  // Orientation Y looks up in the anchor's frame.
  EXPECT_NEAR(glm::distance(l->transform().localRotation() * engine::Vec3(0, 0, 1), engine::Vec3(0, 1, 0)), 0, 1e-4f);
}

TEST_F(Effects, AnItemHandedToAnotherUserIsNotTakenBack) {
  Ability& a = Power(json::array({Setting(FXClass::USE, FXType::Punch0, AddFxRootType::Body, 1)}));
  Play(a, FXClass::USE);
  FXItem* item = Playing(FXType::Punch0).at(0);
  // The item goes back by hand while the power's return timer for it is still running.
  Zolt::FX::FXPool::Push(*item);
  FXItem* again = Zolt::FX::FXPool::Play(FXType::Punch0, actor->transform().position(), engine::math::Identity());
  ASSERT_EQ(again, item) << "the pool hands the same item out first";
  // The first play's timer would have fired at 1. The direct pool play sets no play time here, so
  // an inactive item could only be the old timer's doing.
  Seconds(1.2);
  EXPECT_TRUE(again->gameObject().activeSelf()) << "the power's timer must not return its new user's item";
}

TEST_F(Effects, AWorldSpaceEffectHandedOutAgainNoLongerFollowsItsFirstAnchor) {
  json world = Setting(FXClass::USE, FXType::Punch0, AddFxRootType::Body, 2,
                       {{"fxTranslate", {{"orientation", 0}, {"space", 1}, {"offset", {0, 2, 0}}}}});
  Ability& a = Power(json::array({world}));
  Play(a, FXClass::USE);
  FXItem* item = Playing(FXType::Punch0).at(0);
  Zolt::FX::FXPool::Push(*item);
  // The new place is far from the first anchor, so a follow still at work would show clearly: it
  // would pull the item to (5, 3, 0).
  FXItem* again = Zolt::FX::FXPool::Play(FXType::Punch0, engine::Vec3(-7, 0, 0), engine::math::Identity());
  ASSERT_EQ(again, item);
  actor->transform().SetPosition(actor->transform().position() + engine::Vec3(3, 0, 0));
  // Three frames are far less than the play time of 2, so the first follow has not simply run out
  // when the position is read.
  Frames(3);
  EXPECT_NEAR(glm::distance(again->transform().position(), engine::Vec3(-7, 0, 0)), 0, 1e-4f)
      << "the first play's follow must leave the new user's item where it put it";
}

// The follow and the return hold no reference of their own: an anchor or an item that goes away mid-play ends them
// quietly, for plays and previews alike.
TEST_F(Effects, AnAnchorOrItemDestroyedMidPlayEndsTheFollowQuietly) {
  json world = Setting(FXClass::USE, FXType::Punch0, AddFxRootType::Body, 1,
                       {{"fxTranslate", {{"orientation", 0}, {"space", 1}, {"offset", {0, 2, 0}}}}});
  json preview = Setting(FXClass::PREVIEW, FXType::Dash, AddFxRootType::Body, 1);
  Ability& a = Power(json::array({world, preview}));
  Play(a, FXClass::USE);
  FXItem* followed = Playing(FXType::Punch0).at(0);
  // Two frames let the follow place the item before its position is noted.
  Frames(2);
  const engine::Vec3 where = followed->transform().position();
  engine::Object::Destroy(&body->gameObject());
  // The Play helper hands this field on, so it must not keep pointing at the destroyed object.
  body = nullptr;  // gone with its object: the next play has no body
  Frames(2);
  EXPECT_NEAR(glm::distance(followed->transform().position(), where), 0, 1e-4f) << "no anchor, no move";

  // Without a body the setting still plays, which gives a second item to destroy while its return
  // timer is pending.
  Play(a, FXClass::USE);
  FXItem* doomed = Playing(FXType::Punch0).back();
  engine::Object::Destroy(&doomed->gameObject());
  Ability::PreviewList list = a.PlayPreviewFX(actor->transform(), nullptr);
  ASSERT_EQ(list.size(), 1u);
  // At 1.2 the preview's play time of 1 is over and its fade has begun, so the destruction below
  // hits both a running fade and a pending return.
  Seconds(1.2);
  // Destroyed while fading, before its delayed return.
  engine::Object::Destroy(&list[0].item->gameObject());
  // Long enough for each timer started above to come due, so a timer that touched a destroyed item
  // would do so within the test.
  Seconds(1.5);
  // The list entry notices that its object is gone and reads as empty, so a caller may keep a
  // preview list longer than its items live.
  EXPECT_FALSE(list[0].item);
  EXPECT_FALSE(followed->gameObject().activeSelf()) << "the untouched item still went back after its play time";
}

}  // namespace
