#pragma once
// The popup the win screen slides to when the won level has just made a skin available. It shows the skin's rarity
// in the caption and with an effect, and lets the player take it: at once for a free skin, for one video for a video
// skin (whatever the skins screen would count). Declining leaves it found and locked. Every skin the level made
// available is marked found when the popup opens. Its buttons stay inert until Tween has brought each of them in.
#include <functional>
#include <string>
#include <vector>

#include "data/tables_powers.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"

struct RewardedRequest;
struct RuntimeSkinStatus;
namespace Zolt::FX {
class FXItem;
}

class ScreenNewSkin : public engine::Behaviour {
  ENGINE_TYPE(ScreenNewSkin, engine::Behaviour, "ScreenNewSkin")

 public:
  engine::Ref<engine::Text> _captionText;  // its authored text is the caption, with "{rarity}" in it
  engine::Ref<engine::Button> _getItButton;
  engine::Ref<engine::Text> _getItBtnText;
  engine::Ref<engine::GameObject> _getItVideoIcon;
  engine::Ref<engine::Button> _loseItButton;
  engine::Ref<engine::Transform> _vfxRoot;
  engine::Ref<engine::RawImage> _preview;  // shows the hero preview stage's picture

  ENGINE_FIELDS(_captionText, _getItButton, _getItBtnText, _getItVideoIcon, _loseItButton, _vfxRoot, _preview)

 public:
  static constexpr const char* kRewardKind = "NewSkin";

  void Activate(const Zolt::Data::SkinData& skinToShow, const std::vector<const Zolt::Data::SkinData*>& allUnlocked,
                std::function<void()> onContinue);
  void Tween(float duration, float noThanksDelay);
  void Deactivate();
  void onReward(const RewardedRequest& request);

  engine::RectTransform* _RT();
  Zolt::Data::SkinItemID SkinToShow() const { return skinToShow_; }
  bool VideoSkin() const { return videoSkin_; }
  Zolt::FX::FXItem* Vfx() const;

  void LogGARewardEvent(int, bool) {}
  void LogGAUnlockedEvent(int) {}

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void GetIt();
  void LoseIt();
  void Grant();
  void ReturnVfx();
  void ReopenFeedAd();

  std::string _captionTextStringFormat;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::Behaviour> _vfx;
  engine::TweenRef tween;
  Zolt::Data::SkinItemID skinToShow_ = Zolt::Data::SkinItemID::STANDARD;
  bool videoSkin_ = false;
  bool active_ = false;
  std::function<void()> onContinue;
};
