/*
 * Swaps the running level for a 3D room and back, and keeps the room's models, hero and button
 * positions in step with the saved laboratory levels. Show hides the playfield and takes over the
 * game camera, ShowUI then builds the room and opens its screen after a delay, and Hide gives
 * camera and playfield back. Models fade through one dissolve value, 0 for solid and 1 for gone,
 * driven by tweens. Update runs the hero as a loop over animIndex, _timer and _animating: start an
 * idle, fade out near its end, go on to the next unlocked item.
 */
#include "meta/laboratory.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/weapon_hooks.hpp"
#include "data/db.hpp"
#include "enemies/enemy.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/clip.hpp"
#include "engine/core/time.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/log/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/rect_utility.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/behaviour_extensions.hpp"
#include "fx/eye.hpp"
#include "fx/fx_pool.hpp"
#include "meta/screen_laboratory.hpp"
#include "save/inventory.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

namespace {

const Zolt::Data::TableLaboratory* Table() { return Zolt::Data::DB::Instance()->laboratory(); }

InventoryRecords::LaboratoryStatus& Status() { return ::Inventory::Instance()->laboratoryStatus.Value(); }

// The id doubles as the index into the saved list, so the list has to stay in id order. An id past
// its end reads as level 0, which the rest of the code treats as not unlocked.
int SavedLevel(LaboratoryID id) {
  auto& statuses = Status()._itemStatuses;
  const auto at = static_cast<size_t>(id);
  return at < statuses.size() ? statuses[at].level : 0;
}

ScreenLaboratory* LabScreen() {
  if (!UIManager::HasInstance()) return nullptr;
  return UIManager::Instance()->GetScreen<ScreenLaboratory>();
}

void ShowStickWeapon(WeaponStickHider& hider, bool show) {
  if (auto* weapon = hider.wantToHideWeapon.Get()) weapon->SetActive(show);
}

const int kDissolveValue = engine::Shader::PropertyToID("_DissolveValue");
const int kDissolveAmount = engine::Shader::PropertyToID("_DissolveAmount");

}  // namespace

// ---------------------------------------------------------------- LaboratoryItem

void LaboratoryItem::Awake() {
  // Any of the disappearRenders that sit below this object land in this list too. Their own value
  // must therefore be written after the list's, here and in Apply, or they would start out
  // dissolved.
  for (auto* r : GetComponentsInChildren<engine::Renderer>(true)) renderers.emplace_back(r);
  val = 1;
  for (const auto& r : renderers) SetDissolve(r.Get(), 1);
  for (const auto& r : disappearRenders) SetDissolve(r.Get(), 0);
  for (const auto& m : anyMeshes)
    if (m) m->SetActive(false);
}

void LaboratoryItem::OnDestroy() {
  if (tween_) tween_->Kill();
}

void LaboratoryItem::SetDissolve(engine::Renderer* renderer, float value) {
  if (!renderer) return;
  for (engine::Material* m : renderer->materials()) {
    if (!m) continue;
    m->SetFloat(kDissolveValue, value);
    m->SetFloat(kDissolveAmount, value);
  }
}

// disappearRenders run opposite to the model: at val 0.25 the model is a quarter dissolved and
// they are at 0.75. Hide passes false, so it does not bring them back.
void LaboratoryItem::Apply(bool withDisappear) {
  for (const auto& r : renderers) SetDissolve(r.Get(), val);
  if (withDisappear)
    for (const auto& r : disappearRenders) SetDissolve(r.Get(), 1 - val);
}

void LaboratoryItem::Show(std::function<void()> onComplete) {
  val = 1;
  if (FX) FX->Play();
  if (tween_) tween_->Kill();
  engine::Ref<LaboratoryItem> self(this);
  tween_ = engine::tw::Float(val, 0, dissolveDuration, [self](float v) {
    if (!self) return;
    self->val = v;
    self->Apply(true);
  });
  // anyMeshes are switched on only once the dissolve has reached 0, and Hide switches them off
  // before its own dissolve starts, so they go with the fully solid model.
  tween_->OnComplete([self, done = std::move(onComplete)] {
    if (!self) return;
    for (const auto& m : self->anyMeshes)
      if (m) m->SetActive(true);
    if (done) done();
  });
  if (celebrationVfx != Zolt::FX::FXType::None) Zolt::FX::FXPool::Play(celebrationVfx, &transform());
}

void LaboratoryItem::Hide(std::function<void()> onComplete) {
  val = 0;
  for (const auto& m : anyMeshes)
    if (m) m->SetActive(false);
  if (FX) {
    for (auto* ps : FX->GetComponentsInChildren<engine::ParticleSystem>(true)) ps->main().simulationSpeed *= 5;
    FX->Stop();
  }
  if (tween_) tween_->Kill();
  engine::Ref<LaboratoryItem> self(this);
  tween_ = engine::tw::Float(val, 1, dissolveDuration, [self](float v) {
    if (!self) return;
    self->val = v;
    self->Apply(false);
  });
  // UpdateRoomItem relies on this callback to destroy the old model and bring in the new one, so
  // it must come after the dissolve and not at its start.
  tween_->OnComplete([self, done = std::move(onComplete)] {
    if (self && done) done();
  });
}

void LaboratoryItem::ShowInstant() {
  for (const auto& m : anyMeshes)
    if (m) m->SetActive(true);
  val = 0;
  for (const auto& r : renderers) SetDissolve(r.Get(), 0);
  for (const auto& r : disappearRenders) SetDissolve(r.Get(), 1);
}

// ---------------------------------------------------------------- Laboratory

bool Laboratory::IsFirstTime() {
  // The flag is stored as soon as it is read, so a first visit that is cut short before the reveal
  // does not get it again next time.
  const bool first = engine::Prefs::GetInt(kFirstTimeKey, 0) == 0;
  engine::Prefs::SetInt(kFirstTimeKey, 1);
  return first;
}

void Laboratory::Setup() {
  _timer = 0;
  // Show has to come first: it activates the room object whose dissolve ShowUI starts, and it
  // places the camera that PlaceButtons projects through.
  MainNavBarBtnHeroBase::OnOpenLaboratory.Add(engine::Ref<engine::Object>(this), [this] {
    Show();
    ShowUI();
  });
}

void Laboratory::Show() {
  _shown = true;
  // The hero survives between visits. One left from an earlier visit is put back at the origin,
  // and clearing _animating makes the next Update start an idle from scratch. On the first visit
  // there is none yet; CreateRoomItems makes it.
  if (_labCharacter) {
    _labCharacter->SetActive(true);
    _labCharacter->transform().SetPositionAndRotation(engine::Vec3(0), engine::Quat());
    _animating = false;
    _timer = 0;
  }
  if (Runtime* runtime = Runtime::HasInstance() ? Runtime::Instance() : nullptr)
    for (engine::Transform* child : runtime->transform().children()) child->gameObject().SetActive(false);
  if (_laboratoryRoom) _laboratoryRoom->gameObject().SetActive(true);
  if (Eye* eye = Eye::HasInstance() ? Eye::Instance() : nullptr) {
    eye->SetEnabled(false);
    if (engine::Camera* cam = eye->Camera()) {
      if (_cameraPoint) cam->transform().SetPositionAndRotation(_cameraPoint->position(), _cameraPoint->rotation());
      cam->fieldOfView = _fieldOfView;
    }
  }
}

void Laboratory::ShowUI() {
  UIManager* ui = UIManager::Instance();
  ui->GoToComposition(Composition::NONE);
  ui->HideFade();
  if (IsFirstTime()) {
    // The first visit is staged: wait, dissolve the room in, create the items, wait again, open
    // the screen. With the default dissolveDuration of 0.5 and _showUIDelay of 1 that is 1.2 + 0.5
    // + 1 = 2.7 seconds; later visits open the screen after 0.1.
    BehaviourExtensions::Wait(*this, 1.2f, [this] {
      auto build = [this] {
        CreateRoomItems();
        BehaviourExtensions::Wait(*this, _showUIDelay,
                                  [] { UIManager::Instance()->GoToComposition(Composition::META_LABORATORY); });
      };
      if (_laboratoryRoom)
        _laboratoryRoom->Show(build);
      else
        build();
    });
    return;
  }
  if (_laboratoryRoom) _laboratoryRoom->ShowInstant();
  CreateRoomItems();
  BehaviourExtensions::Wait(*this, 0.1f, [] { UIManager::Instance()->GoToComposition(Composition::META_LABORATORY); });
}

// Gives null when the table is missing or the level has no template. Otherwise the copy carries a
// LaboratoryItem, added here if the template lacks one, so callers can take the component from it.
// An item without an _itemPoint is parented to the laboratory itself.
engine::GameObject* Laboratory::MakeModel(LaboratoryID itemId, int level) {
  const auto* table = Table();
  if (!table) return nullptr;
  const auto& step = table->GetCurrentLevelItemData(itemId, level);
  if (!step.template_) return nullptr;
  auto settings = _itemsSettings.find(itemId);
  engine::Transform* parent = settings != _itemsSettings.end() && settings->second._itemPoint
                                  ? settings->second._itemPoint.Get()
                                  : &transform();
  engine::GameObject* made = engine::Object::Instantiate(*step.template_, parent, false);
  made->SetActive(true);
  if (!made->GetComponent<LaboratoryItem>()) made->AddComponent<LaboratoryItem>();
  return made;
}

std::vector<engine::Renderer*> Laboratory::HeroWeapons() const {
  std::vector<engine::Renderer*> weapons;
  if (!_labCharacter) return weapons;
  engine::Transform* stick = nullptr;
  for (auto* a : _labCharacter->GetComponentsInChildren<engine::Animator>(true))
    if (a->gameObject().Name() == "StickAnimator") stick = &a->transform();
  engine::Transform* holder = stick && stick->childCount() > 0 ? stick->GetChild(0) : nullptr;
  if (!holder) return weapons;
  // A child without a renderer stays in the list as null, because the position stands for the
  // weapon level: level 3 is read at index 2. Dropping nulls would shift the levels after them.
  for (engine::Transform* w : holder->children()) weapons.push_back(w->gameObject().GetComponent<engine::Renderer>());
  return weapons;
}

void Laboratory::AddHeroWeapon(LaboratoryItem& model, int level) {
  // Weapon models are numbered from level 1; there is none to dissolve below it.
  if (level < 1) return;
  const auto weapons = HeroWeapons();
  const auto at = static_cast<size_t>(level - 1);
  // The hero's weapon joins the model's renderers and so shares its fades. Going from level 2 to
  // 3, hiding the old model dissolves entry 1 and showing the new one brings in entry 2. A level
  // past the list adds nothing.
  if (at < weapons.size() && weapons[at]) model.renderers.emplace_back(weapons[at]);
}

void Laboratory::PlaceButtons(LaboratoryID itemId) {
  ScreenLaboratory* screen = LabScreen();
  if (!screen) return;
  auto settings = _itemsSettings.find(itemId);
  const engine::Vec3 world = settings != _itemsSettings.end() && settings->second._buttonPoint
                                 ? settings->second._buttonPoint->position()
                                 : transform().position();
  screen->SetItemUIPos(itemId, WorldPosToCanvasPos(world));
}

void Laboratory::CreateRoomItems() {
  // The hero must exist before the loop, since AddHeroWeapon looks for the weapons under it and
  // would otherwise find none.
  if (!_labCharacter) CreateCharacter(engine::Vec3(0));
  bool anyUnlocked = false;
  for (const auto& status : Status()._itemStatuses) {
    const LaboratoryID id = status._itemId;
    if (status.level > 0) {
      engine::GameObject* made = MakeModel(id, status.level);
      if (auto old = _sections.find(id); old != _sections.end() && old->second)
        engine::Object::Destroy(&old->second->gameObject());
      LaboratoryItem* model = made ? made->GetComponent<LaboratoryItem>() : nullptr;
      _sections[id] = model;
      if (model) {
        if (id == LaboratoryID::WEAPONS) AddHeroWeapon(*model, status.level);
        model->Show();
      }
      PlaceButtons(id);
      anyUnlocked = true;
    } else if (UnlockAvailable(id)) {
      PlaceButtons(id);
    }
  }
  // With nothing unlocked the hero stays inactive, which also makes Update return early.
  if (_labCharacter) _labCharacter->SetActive(anyUnlocked);
  SelectAnimation();
}

void Laboratory::UpdateRoomItem(LaboratoryID itemId) {
  if (!_labCharacter) CreateCharacter(engine::Vec3(0));
  if (_labCharacter) _labCharacter->SetActive(_shown);
  const int level = SavedLevel(itemId);
  engine::Ref<LaboratoryItem> old;
  if (auto it = _sections.find(itemId); it != _sections.end()) old = it->second;
  engine::GameObject* made = MakeModel(itemId, level);
  engine::Ref<LaboratoryItem> model(made ? made->GetComponent<LaboratoryItem>() : nullptr);
  // The map points to the new model at once, while the old one lives on in the Hide callback until
  // it has dissolved. Only then is it destroyed and the new one shown, so the two do not overlap.
  _sections[itemId] = model;
  if (model && itemId == LaboratoryID::WEAPONS) {
    AddHeroWeapon(*model, level);
    if (auto* hider = made->GetComponentInChildren<WeaponStickHider>(true))
      ShowStickWeapon(*hider, animIndex != static_cast<int>(LaboratoryID::WEAPONS));
  }
  if (old) {
    old->Hide([old, model] {
      if (old) engine::Object::Destroy(&old->gameObject());
      if (model) model->Show();
    });
  } else if (model) {
    model->Show();
  }
  PlaceButtons(itemId);
  // The new level may have met the terms of other items, so the buttons of those open to unlock
  // are placed as well.
  for (const auto& status : Status()._itemStatuses)
    if (status._itemId != itemId && UnlockAvailable(status._itemId)) PlaceButtons(status._itemId);
  SelectAnimation();
}

bool Laboratory::UnlockAvailable(LaboratoryID itemId) const {
  const auto* table = Table();
  if (!table) return true;
  // Every group that holds the item must have all its terms met, and an item in no group is free.
  // If a term asks for HEARTS at level 2 and the saved level is 1, the answer is false.
  for (const auto& group : table->itemGroups) {
    if (!group.items.count(itemId)) continue;
    for (const auto& [other, minimum] : group.terms)
      if (SavedLevel(other) < minimum) return false;
  }
  return true;
}

void Laboratory::CreateCharacter(engine::Vec3 position) {
  if (!_characterPfb) {
    engine::Log::Warning("Laboratory: no laboratory hero template; the room is shown without its hero");
    return;
  }
  engine::GameObject* hero = engine::Object::Instantiate(*_characterPfb, &transform(), false);
  hero->SetName("Character (Lab)");
  hero->transform().SetLocalPosition(position);
  _labCharacter = hero;
  // The weapons start fully dissolved and become visible only through the LaboratoryItem that
  // AddHeroWeapon puts them in.
  for (engine::Renderer* weapon : HeroWeapons()) LaboratoryItem::SetDissolve(weapon, 1);
}

int Laboratory::UnlockedCount() const { return Status().GetItemsCount(); }

void Laboratory::SelectAnimation() {
  if (UnlockedCount() > 0) GetNewItemIndexForIdleAnim();
}

int Laboratory::GetNewItemIndexForIdleAnim() {
  const int count = static_cast<int>(std::max<size_t>(_itemsSettings.size(), Status()._itemStatuses.size()));
  if (count == 0 || UnlockedCount() == 0) return animIndex;
  // Steps on before testing, so the current item is tried last. With saved levels 1, 0, 2 and
  // index 0 it passes 1 and stops at 2; from 2 it wraps to 0. A single unlocked item is found
  // again. The early return above matters: with no level over 0 this loop would never end.
  do {
    ++animIndex;
    if (animIndex >= count) animIndex = 0;
  } while (SavedLevel(static_cast<LaboratoryID>(animIndex)) <= 0);
  return animIndex;
}

engine::Vec2 Laboratory::WorldPosToCanvasPos(engine::Vec3 world) const {
  engine::Camera* cam = Eye::HasInstance() ? Eye::Instance()->Camera() : engine::Camera::main();
  // Two projections in a row: the game camera takes the world point to the screen, then the
  // canvas's own camera takes the screen point into the canvas's local space. Without a canvas the
  // plain screen point is returned.
  const engine::Vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, world);
  UIManager* ui = UIManager::Instance();
  engine::RectTransform* canvas = ui->canvasTransform.Get();
  if (!canvas) return screen;
  const auto* c = canvas->gameObject().GetComponent<engine::Canvas>();
  const engine::Camera* canvasCam = c ? c->worldCamera.Get() : nullptr;
  engine::Vec2 local(0);
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvas, screen, canvasCam, local);
  return local;
}

LaboratoryID Laboratory::ItemAt(engine::Vec2 screen) const {
  engine::Camera* cam = Eye::HasInstance() ? Eye::Instance()->Camera() : engine::Camera::main();
  if (!cam) return LaboratoryID::NONE;
  const engine::Ray ray = cam->ScreenPointToRay(engine::Vec3(screen.x, screen.y, 0));
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, kClickDistance, kClickableMask))
    return LaboratoryID::NONE;
  // The collider may belong to a child of the clickable object, so the search climbs the parents
  // and the nearest Laboratory3DClickable wins.
  engine::Transform* at = hit.collider ? &hit.collider->transform() : hit.transform;
  for (; at; at = at->parent())
    if (auto* clickable = at->gameObject().GetComponent<Laboratory3DClickable>()) return clickable->item;
  return LaboratoryID::NONE;
}

void Laboratory::Hide() {
  _shown = false;
  if (_labCharacter) _labCharacter->SetActive(false);
  if (Runtime* runtime = Runtime::HasInstance() ? Runtime::Instance() : nullptr) {
    Location* location = runtime->CurrentLocation();
    for (engine::Transform* child : runtime->transform().children()) {
      child->gameObject().SetActive(true);
      if (auto* enemy = child->gameObject().GetComponent<Enemy>(); enemy && location) {
        // An enemy missing from the location's list is put back; the check keeps one that is still
        // listed from being entered twice.
        auto& list = location->Enemies();
        if (std::none_of(list.begin(), list.end(), [enemy](const auto& e) { return e.Get() == enemy; }))
          list.emplace_back(enemy);
      }
    }
  }
  // The models are destroyed and made anew on the next visit, while the hero is only deactivated.
  // The map entries stay, so code reading _sections has to test the Ref as well as the key.
  for (auto& [id, model] : _sections)
    if (model) engine::Object::Destroy(&model->gameObject());
  if (_laboratoryRoom) _laboratoryRoom->gameObject().SetActive(false);
  if (Eye* eye = Eye::HasInstance() ? Eye::Instance() : nullptr) {
    eye->SetEnabled(true);
    if (Runtime* runtime = Runtime::HasInstance() ? Runtime::Instance() : nullptr)
      if (Location* location = runtime->CurrentLocation())
        if (auto* hero = location->Character()) eye->Focus(&hero->transform());
    if (engine::Camera* cam = eye->Camera()) cam->fieldOfView = standardFoV;
  }
  if (tokenCamera) tokenCamera->SetEnabled(false);
}

void Laboratory::DissolveHero(float to) {
  if (!_labCharacter) return;
  if (heroDissolve_) heroDissolve_->Kill();
  std::vector<engine::Ref<engine::Renderer>> body;
  const auto weapons = HeroWeapons();
  // Weapons are left out because their dissolve value belongs to the weapons model; fading them
  // here would bring in the weapons of all levels at once.
  for (auto* r : _labCharacter->GetComponentsInChildren<engine::Renderer>(true))
    if (std::find(weapons.begin(), weapons.end(), r) == weapons.end()) body.emplace_back(r);
  // Starts from the opposite end: a target of 0 fades the hero in from 1, a target of 1 fades it
  // out from 0.
  heroDissolve_ = engine::tw::Float(1 - to, to, characterDissolveDuration, [body](float v) {
    for (const auto& r : body) LaboratoryItem::SetDissolve(r.Get(), v);
  });
}

// Needs a hero, which Update checks before calling. The idle lasts as long as the clip named in
// the item's settings; if the clip or the settings are missing it lasts 1 second, so Update still
// moves on.
void Laboratory::StartIdle() {
  auto it = _itemsSettings.find(static_cast<LaboratoryID>(animIndex));
  if (it == _itemsSettings.end()) {
    _animDuration = 1;
  } else {
    const LaboratoryItemSettings& s = it->second;
    _animDuration = 0;
    auto* body = _labCharacter->GetComponent<engine::Animator>();
    if (!body) body = _labCharacter->GetComponentInChildren<engine::Animator>(true);
    if (body) {
      for (const engine::AnimationClip* clip : body->clips())
        if (clip && clip->Name() == s._idleAnimClipName) _animDuration = clip->length;
      body->speed = 1;
      if (!s._idleAnimStateName.empty()) body->Play(s._idleAnimStateName, 0, 0);
    }
    if (_animDuration <= 0) {
      engine::Log::Warning(engine::text::Format("Laboratory: the hero has no idle clip \"{0}\"", s._idleAnimClipName));
      _animDuration = 1;
    }
    if (s._characterPoint) {
      _labCharacter->transform().SetParent(s._characterPoint.Get(), false);
      _labCharacter->transform().SetLocalPositionAndRotation(engine::Vec3(0), engine::Quat());
    }
  }
  _animating = true;
  DissolveHero(0);
  const char* props[] = {"TabletAnimator", "TinCanAnimator", "StickAnimator"};
  // The hero's props are found by object name and all switched off before the current item's prop
  // is turned on, so none stays visible from the previous idle.
  std::vector<engine::Animator*> propAnimators(3, nullptr);
  for (auto* a : _labCharacter->GetComponentsInChildren<engine::Animator>(true))
    for (size_t i = 0; i < 3; ++i)
      if (a->gameObject().Name() == props[i]) propAnimators[i] = a;
  for (auto* a : propAnimators)
    if (a) a->gameObject().SetActive(false);
  if (auto w = _sections.find(LaboratoryID::WEAPONS); w != _sections.end() && w->second)
    if (auto* hider = w->second->gameObject().GetComponentInChildren<WeaponStickHider>(true))
      ShowStickWeapon(*hider, animIndex != static_cast<int>(LaboratoryID::WEAPONS));
  engine::Animator* prop = nullptr;
  switch (static_cast<LaboratoryID>(animIndex)) {
    case LaboratoryID::HEARTS:
      prop = propAnimators[0];
      break;
    case LaboratoryID::BERSERK:
      prop = propAnimators[1];
      break;
    case LaboratoryID::WEAPONS:
      prop = propAnimators[2];
      break;
    default:
      break;
  }
  if (prop) {
    prop->gameObject().SetActive(true);
    prop->speed = 1;
    if (it != _itemsSettings.end() && !it->second._idleAnimObjectStateName.empty())
      prop->Play(it->second._idleAnimObjectStateName, 0, 0);
  }
}

void Laboratory::Update() {
  if (!_labCharacter || !_labCharacter->activeInHierarchy()) return;
  if (!_animating) {
    StartIdle();
    return;
  }
  const bool several = UnlockedCount() > 1;
  // With a 2 second clip and the default 0.3 second fade, the hero starts to dissolve past 1.7 and
  // the idle ends past 2. The dissolving flag keeps the tween from restarting on each frame in
  // between. A single unlocked item gets no fade-out; its idle just starts again.
  if (several && _timer > _animDuration - characterDissolveDuration && !dissolving) {
    dissolving = true;
    DissolveHero(1);
  }
  if (_timer > _animDuration) {
    if (several) GetNewItemIndexForIdleAnim();
    _animating = false;
    dissolving = false;
    _timer = 0;
  } else {
    _timer += Runtime::HasInstance() ? Runtime::Instance()->DeltaTime() : engine::Time::deltaTime;
  }
}

}  // namespace Zolt::UI
