#pragma once
// The laboratory: a 3D room that stands in for the level's playfield while the laboratory screens are open. It shows
// one model per unlocked item at its saved level, a laboratory hero going from item to item, and places the
// laboratory screen's invest buttons over the items.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/fx_type.hpp"
#include "data/item_ids.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tween/tween.hpp"
#include "foundation/singleton.hpp"

namespace Zolt::UI {

using LaboratoryID = Zolt::Data::LaboratoryItemID;

// A model that dissolves in and out: the room shell and each item's model.
class LaboratoryItem : public engine::Behaviour {
  ENGINE_TYPE(LaboratoryItem, engine::Behaviour, "Zolt.UI.LaboratoryItem")

 public:
  float dissolveDuration = 0.5f;
  std::vector<engine::Ref<engine::Renderer>> disappearRenders;
  engine::Ref<engine::ParticleSystem> FX;
  Zolt::FX::FXType celebrationVfx = Zolt::FX::FXType::None;
  std::vector<engine::Ref<engine::GameObject>> anyMeshes;

  ENGINE_FIELDS(dissolveDuration, disappearRenders, FX, celebrationVfx, anyMeshes)

 public:
  std::vector<engine::Ref<engine::Renderer>> renderers;
  float val = 1;

  void Show(std::function<void()> onComplete = {});
  void Hide(std::function<void()> onComplete = {});
  void ShowInstant();
  static void SetDissolve(engine::Renderer* renderer, float value);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Apply(bool withDisappear);
  engine::TweenRef tween_;
};

// A tappable object of the room: a tap on it opens the item's description.
class Laboratory3DClickable : public engine::Behaviour {
  ENGINE_TYPE(Laboratory3DClickable, engine::Behaviour, "Zolt.UI.Laboratory3DClickable")

 public:
  LaboratoryID item = LaboratoryID::NONE;
  ENGINE_FIELDS(item)
};

class Laboratory : public Zolt::Singleton<Laboratory> {
  ENGINE_TYPE(Laboratory, Zolt::Singleton<Laboratory>, "Zolt.UI.Laboratory")

 public:
  struct LaboratoryItemSettings {
    engine::Ref<engine::Transform> _itemPoint;
    engine::Ref<engine::Transform> _buttonPoint;
    engine::Ref<engine::Transform> _characterPoint;
    std::string _idleAnimClipName;
    std::string _idleAnimStateName;
    std::string _idleAnimObjectStateName;
    ENGINE_STRUCT_FIELDS(_itemPoint, _buttonPoint, _characterPoint, _idleAnimClipName, _idleAnimStateName,
                         _idleAnimObjectStateName)
  };

  engine::Ref<engine::GameObject> _characterPfb;
  float _fieldOfView = 75;
  float _showUIDelay = 1;
  engine::Ref<engine::Transform> _cameraPoint;
  engine::Ref<LaboratoryItem> _laboratoryRoom;
  std::map<LaboratoryID, LaboratoryItemSettings> _itemsSettings;
  engine::Ref<engine::Transform> _tokenRoot;
  float characterDissolveDuration = 0.3f;
  engine::Ref<engine::Camera> tokenCamera;
  float standardFoV = 60;

  ENGINE_FIELDS(_characterPfb, _fieldOfView, _showUIDelay, _cameraPoint, _laboratoryRoom, _itemsSettings, _tokenRoot,
                characterDissolveDuration, tokenCamera, standardFoV)

 public:
  static constexpr const char* kFirstTimeKey = "LABORATORY_FIRST_TIME2";
  static constexpr uint32_t kClickableMask = 0x4000;  // layer 14
  static constexpr float kClickDistance = 100;

  std::map<LaboratoryID, engine::Ref<LaboratoryItem>> _sections;
  engine::Ref<engine::GameObject> _labCharacter;
  float _timer = 0;
  float _animDuration = 0;
  bool _animating = false;
  bool dissolving = false;
  int animIndex = 0;
  bool _shown = false;

  void Show();
  void ShowUI();
  void Hide();
  void UpdateRoomItem(LaboratoryID itemId);
  bool UnlockAvailable(LaboratoryID itemId) const;
  void CreateRoomItems();
  void CreateCharacter(engine::Vec3 position);
  void SelectAnimation();
  int GetNewItemIndexForIdleAnim();
  engine::Vec2 WorldPosToCanvasPos(engine::Vec3 world) const;
  // Answers whether the room was never visited, and marks it visited.
  static bool IsFirstTime();
  // The item under a screen point (a ray of the game camera against the clickable layer); NONE for none.
  LaboratoryID ItemAt(engine::Vec2 screen) const;

 protected:
  // Opens the room when the menu bar's hero-base button has opened the laboratory.
  void Setup() override;
  void Update() override;

 private:
  engine::GameObject* MakeModel(LaboratoryID itemId, int level);
  void AddHeroWeapon(LaboratoryItem& model, int level);
  void PlaceButtons(LaboratoryID itemId);
  void StartIdle();
  void DissolveHero(float to);
  int UnlockedCount() const;
  std::vector<engine::Renderer*> HeroWeapons() const;
  engine::TweenRef heroDissolve_;
};

}  // namespace Zolt::UI
