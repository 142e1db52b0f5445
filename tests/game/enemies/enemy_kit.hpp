/*
 * Builds enemies for tests on top of the combat kit. SetUp registers the recording brain, puts a
 * drop service made of test templates in place, adds the wave row and fills the jump settings,
 * which the spawners then hand to the brains. SpawnKind copies a shipped template, while
 * SpawnRecorded assembles a body by hand; both add the enemy to the location's list and raise
 * runtime->CurrentEnemies, so the two stay in step. Coins, Pickups and Played read back what
 * happened, and Until runs frames until a condition holds.
 */
#pragma once
// The enemies' additions to the fight kit: enemies made from the shipped templates, a brain that records what the
// body tells it, the HUD's wave row and jump settings with straight curves. Sounds come from the shipped bank.
#include <memory>
#include <string>
#include <vector>

#include "../kit/combat_kit.hpp"
#include "bootstrap.hpp"
#include "combat/character.hpp"
#include "combat/character_nodes.hpp"
#include "combat/drop.hpp"
#include "combat/drop_object.hpp"
#include "combat/punch_attack.hpp"
#include "combat/super_punch_meter.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "data/settings_assets.hpp"
#include "enemies/enemy.hpp"
#include "enemies/melee_ai.hpp"
#include "enemies/red_area_controller.hpp"
#include "enemies/warnings.hpp"
#include "engine/assets/instantiate.hpp"
#include "engine/audio/audio.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/serial/serial.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "flow/world.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "ui/currency_counters.hpp"
#include "ui/ui_manager.hpp"
#include "ui/widget_wave.hpp"

namespace enemykit {

using engine::json;
using engine::Vec3;
using Zolt::Data::EnemyItemID;

// A brain that stays put and writes down the body's calls.
class RecordingBrain : public AI {
  // The type must also be registered with the engine, which EnemyKit::SetUp does before a test can
  // call SpawnRecorded.
  ENGINE_TYPE(RecordingBrain, AI, "Test.RecordingBrain")

 public:
  // Amounts in the order of the calls, as passed in and before the base class acts on them.
  std::vector<float> damages;
  int deaths = 0;
  int ragdolls = 0;
  // Like the other two overrides, it records first and then forwards to AI, so the brain still
  // reacts as an ordinary one would.
  void OnDamage(float damage, IAttacker* attacker, AttackType type) override {
    damages.push_back(damage);
    AI::OnDamage(damage, attacker, type);
  }
  void OnDeath() override {
    ++deaths;
    AI::OnDeath();
  }
  void OnActiveRagdoll() override {
    ++ragdolls;
    AI::OnActiveRagdoll();
  }
  // Lets a test put the brain straight into a state, without playing out the events that lead
  // there.
  void Force(State s) { ChangeState(s); }
};

// Ties a template to its table row. The name is more than a label: the skin test lowercases it to
// build the expected mesh path.
struct Kind {
  const char* name;
  const char* path;
  EnemyItemID key;
};
// The keys do not follow the names: Thug is Fighter, Bandit is MiddleFighter and Punk is
// BigFighter.
inline const Kind kThug{"Thug", "templates/enemies/thug", EnemyItemID::Fighter};
inline const Kind kBandit{"Bandit", "templates/enemies/bandit", EnemyItemID::MiddleFighter};
inline const Kind kPunk{"Punk", "templates/enemies/punk", EnemyItemID::BigFighter};
inline const Kind kArmedBandit{"ArmedBandit", "templates/enemies/armed_bandit", EnemyItemID::ArmedBandit};
inline const Kind kGangster{"Gangster", "templates/enemies/gangster", EnemyItemID::Gangster};
inline const Kind kShieldBandit{"ShieldBandit", "templates/enemies/shield_bandit", EnemyItemID::ShieldBandit};
inline const Kind kBiker{"Biker", "templates/enemies/biker", EnemyItemID::Biker};

class EnemyKit : public kit::CombatKit {
 protected:
  Zolt::UI::WidgetWave* waveRow = nullptr;
  // The fixture owns these settings and the brains are given the bare pointer, so they must live
  // as long as the enemies of the test.
  std::unique_ptr<EnemySpotJumpSettings> jumps = std::make_unique<EnemySpotJumpSettings>();

  void SetUp() override {
    kit::CombatKit::SetUp();
    engine::Engine::Types().Register<RecordingBrain>();
    AddDropTemplates();
    waveRow = SpawnObject("HUD Wave")->AddComponent<Zolt::UI::WidgetWave>();
    jumps->AnimationJumpSpeed = 1;
    jumps->AnimationToGroundSpeed = 1;
    // A straight line from (0, 0) to (1, 1) returns its input, so halfway through a jump the curve
    // reads 0.5.
    jumps->AnimationJumpCurve = engine::Curve::Linear(0, 0, 1, 1);
    jumps->AnimationToGroundCurve = engine::Curve::Linear(0, 0, 1, 1);
    jumps->enemyDistForWaitAtBorder = 3;
  }

  // The drop manager with a template for each drop: two coins per ordinary enemy, one on bonus locations, and one
  // template per laboratory level 1 of the pickups.
  void AddDropTemplates() {
    // Registers a coin template and returns the reference to it, ready to use as a field value.
    // The calls sit inside the arguments of the [Drop] asset, so each template is registered
    // before the asset that names it.
    auto coin = [&](const char* name, int type) {
      const std::string path = std::string("test/drops/") + name;
      json fields = {{"dropType", type}};
      // Without the ground option the field is left out, and the template keeps its default.
      if (options.ground) fields["groundLayer"] = json::array({"Ground"});
      AddAsset(path, Template(name, "Zolt.RuntimeFlow.DropCoin", fields));
      return json{{"$asset", path}};
    };
    // The name also selects the component type: "Heart" becomes "Zolt.RuntimeFlow.DropHeart", so
    // it has to match an existing drop type.
    auto pickup = [&](const char* name) {
      const std::string path = std::string("test/drops/") + name;
      AddAsset(path, Template(name, ("Zolt.RuntimeFlow.Drop" + std::string(name)).c_str(), {{"_useRaycast", false}}));
      return json{{"$asset", path}};
    };
    // Both coin ranges have equal ends, which fixes the count at 2 or 1 and keeps chance out of
    // the tests.
    AddAsset("resources/Services/[Drop]", Template("Drop", "Zolt.RuntimeFlow.Drop",
                                                   {{"dropCoinTemplate", coin("Coin", 0)},
                                                    {"dropGoldenCoinTemplate", coin("GoldenCoin", 0)},
                                                    {"dropTokenTemplate", coin("Token", 2)},
                                                    {"dropKeyTemplate", coin("Key", 1)},
                                                    {"dropHeartTemplate", json::array({pickup("Heart")})},
                                                    {"dropBerserkTemplate", json::array({pickup("Berserk")})},
                                                    {"dropWeaponTemplate", json::array({pickup("Weapon")})},
                                                    {"coinsCountFromEnemyRange", {2, 2}},
                                                    {"coinsCountFromEnemyBonusRange", {1, 1}},
                                                    {"maxCashInWorld", 30},
                                                    {"cashFromBoss", 12}}));
    // Comes after the asset is registered, so that an instance made from here on can find this
    // template.
    Zolt::RuntimeFlow::Drop::ResetInstance();
  }
  int Coins() { return static_cast<int>(drop().droppedCoins.size()); }
  // Heart, berserk and weapon pickups lying in the level, by template name.
  static int Pickups(const std::string& name) {
    // The name matches as a substring, so an empty one counts every drop object found.
    int n = 0;
    for (auto* p : engine::Object::FindObjectsOfType<Zolt::RuntimeFlow::DropObject>())
      if (p->gameObject().Name().find(name) != std::string::npos) ++n;
    return n;
  }

  // How often a sound group has started so far.
  static int Played(const std::string& group) {
    // The count covers the whole history, so a test interested in one action compares the values
    // before and after it.
    int n = 0;
    for (const auto& e : engine::AudioSystem::History())
      if (e.kind == engine::AudioEventKind::Sound && e.name == group) ++n;
    return n;
  }

  // An enemy of a shipped template, placed and set up as the level's spawn does it (with its spawn command, if any).
  Enemy* SpawnKind(const Kind& kind, float x, int lane = 0, Zolt::RuntimeFlow::NodeSpawnGroupEnemy* command = nullptr) {
    auto* tmpl = engine().Assets().Load<engine::GameObject>(kind.path);
    EXPECT_NE(tmpl, nullptr) << kind.path;
    engine::GameObject* go = engine::Object::Instantiate(*tmpl, &runtime->transform(), false);
    // The place is set before Setup, so Setup already sees the enemy at its x.
    go->transform().SetPosition(Vec3(x, 0, 0));
    auto* enemy = go->GetComponent<Enemy>();
    location->Enemies().emplace_back(enemy);
    enemy->Setup(location, kind.key, lane, command);
    runtime->CurrentEnemies += 1;
    // A template may come without a brain, hence the check. SpawnRecorded needs none, because it
    // adds the brain itself.
    if (AI* brain = enemy->AI()) brain->enemySpotJumpSettings = jumps.get();
    return enemy;
  }

  // A bare body with the recording brain.
  Enemy* SpawnRecorded(float x, float health = 40, int lane = 0, const char* controller = nullptr) {
    engine::GameObject* go = SpawnObject("Recorded");
    // The object stays inactive while it is put together, so its components wake with the radius,
    // bones and animator already set.
    go->SetActive(false);
    go->transform().SetParent(&runtime->transform());
    go->transform().SetPosition(Vec3(x, 0, 0));
    auto* enemy = go->AddComponent<Enemy>();
    enemy->_health.Change(health);
    enemy->_radius = 0.5f;
    engine::GameObject* pelvis = engine::GameObject::Create("Pelvis", &go->transform());
    pelvis->transform().SetLocalPosition(Vec3(0, 1, 0));
    auto* body = go->AddComponent<Ragdoll>();
    // The pelvis, 1 unit above the root, is the only bone, so tests on a recorded body cannot
    // count on a Body or Head.
    Ragdoll::Bone b;
    b._key = BoneType::Pelvis;
    b._transform = &pelvis->transform();
    body->_bones.push_back(b);
    enemy->_ragdoll = body;
    // Enemy and ragdoll must share one animator. Without a controller, none is added.
    if (controller) {
      auto* animator = go->AddComponent<engine::Animator>();
      animator->SetController(engine().Assets().Load<engine::AnimatorController>(controller));
      enemy->_animator = animator;
      body->_animator = animator;
    }
    go->AddComponent<RecordingBrain>();
    go->SetActive(true);
    location->Enemies().emplace_back(enemy);
    enemy->Setup(location, EnemyItemID::Fighter, lane, nullptr);
    enemy->AI()->enemySpotJumpSettings = jumps.get();
    runtime->CurrentEnemies += 1;
    return enemy;
  }

  // The cast is unchecked, so pass only enemies from SpawnRecorded; one from SpawnKind has a
  // different brain.
  static RecordingBrain& Recorder(Enemy& e) { return *static_cast<RecordingBrain*>(e.AI()); }

  // Frames until done() holds, at most max; true when it held.
  template <class F>
  bool Until(F done, int max = 2000) {
    // The condition is tested before each frame, so one that already holds costs no frame. With
    // max = 2 it is tested up to three times around two frames.
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      Frames(1);
    }
    // Tests once more, so that a condition met by the last frame still counts.
    return done();
  }
};

}  // namespace enemykit
