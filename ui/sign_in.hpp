#pragma once
// The daily sign-in: seven days of rewards, one claim per local calendar day. A missed day only postpones the next
// reward; after the seventh claim the menu's sign-in button removes itself for good.
//
// The claim state is two plain preference keys ("signDayNum", "lastSignTime" as yyyy-MM-dd). A day can be claimed
// once today's local date is after the date of the last claim, so a clock set back before a claim pays nothing until
// that date has passed again.
#include <optional>
#include <string>
#include <vector>

#include "data/base_data.hpp"
#include "data/item_ids.hpp"
#include "engine/assets/assets.hpp"
#include "engine/clock/wall_clock.hpp"
#include "engine/core/event.hpp"
#include "engine/text/enum.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "ui/screen.hpp"

enum class SignItemType : int32_t { Cash = 0, Gem = 1, Skin = 2, Ability = 3 };
ENGINE_ENUM(SignItemType, (Cash, 0), (Gem, 1), (Skin, 2), (Ability, 3));

struct SignItemConfig {
  SignItemType signItemType = SignItemType::Cash;
  std::string Title;
  int num = 1;
  Zolt::Data::AbilityItemID abilityId = Zolt::Data::AbilityItemID::VIP_PIZZA_PELMORA_PUNCH;
  Zolt::Data::SkinItemID skinId = Zolt::Data::SkinItemID::VIP_NINJA_QUORTLE;
  ENGINE_STRUCT_FIELDS(signItemType, Title, num, abilityId, skinId)
};

struct SignDayConfig {
  std::vector<SignItemConfig> items;
  Zolt::Data::TemplateRef iconTemplate;
  int dayNum = 1;
  ENGINE_STRUCT_FIELDS(items, iconTemplate, dayNum)
};

class SignConfig : public engine::Asset {
  ENGINE_TYPE(SignConfig, engine::Asset, "SignConfig")

 public:
  std::vector<SignDayConfig> items;

  ENGINE_FIELDS(items)

 public:
  const std::vector<SignDayConfig>& Items() const { return items; }
};

class SignController : public engine::Behaviour {
  ENGINE_TYPE(SignController, engine::Behaviour, "SignController")

 public:
  engine::Ref<SignConfig> signConfig;

  ENGINE_FIELDS(signConfig)

 public:
  static constexpr const char* kDayNumKey = "signDayNum";
  static constexpr const char* kLastSignKey = "lastSignTime";
  static constexpr const char* kNeverSigned = "0001-01-01";

  static SignController* Instance() { return instance_.Get(); }
  // A skin granted by a claim: the skin cards listen to show it owned.
  static inline engine::Event<Zolt::Data::SkinItemID> inAppSkinGranted;

  int signDayNum = 0;
  engine::DateTime lastSignTime;

  bool IsSignToday() const;
  bool SignAllGot() const { return signDayNum > 6; }
  bool CurRewardHasCashOrGem() const;
  void Sign();
  void SignX2();
  void AddReward(const SignDayConfig& day, bool doubled);
  void Save();

  // The date of a stored "lastSignTime"; none for text that is not a valid yyyy-MM-dd date.
  static std::optional<engine::DateTime> ParseDate(const std::string& text);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Claim(bool doubled);
  static inline engine::Ref<SignController> instance_;
};

class SignItem : public engine::Behaviour {
  ENGINE_TYPE(SignItem, engine::Behaviour, "SignItem")

 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::GameObject> gotMask;
  engine::Ref<engine::GameObject> highlight;
  engine::Ref<engine::Transform> containRoot;

  ENGINE_FIELDS(title, gotMask, highlight, containRoot)

 public:
  SignDayConfig signDayConfig;

  void Init(const SignDayConfig& day);
  void RefreshState();

 private:
  engine::Ref<engine::GameObject> icon_;
};

class ScreenSign : public PanelBase {
  ENGINE_TYPE(ScreenSign, PanelBase, "ScreenSign")

 public:
  std::vector<engine::Ref<SignItem>> signItems;
  engine::Ref<engine::Button> getBtn;
  engine::Ref<engine::Button> noThanksBtn;
  engine::Ref<engine::Button> adsX2Btn;
  engine::Ref<engine::Button> backBtn;
  engine::Ref<engine::GameObject> todayIsSignText;

  ENGINE_FIELDS(signItems, getBtn, noThanksBtn, adsX2Btn, backBtn, todayIsSignText)

 public:
  static constexpr const char* kInterstitial = "game_sz";

  void Init();
  void Show();
  void Refresh();
  void RefreshButtons();
  void GetRewardButton();
  void GetRewardX2Button();
  void onReward();
  void closeButton();

 protected:
  void Start() override;
};

class WidgetSignBtn : public engine::Behaviour {
  ENGINE_TYPE(WidgetSignBtn, engine::Behaviour, "WidgetSignBtn")

 public:
  engine::Ref<engine::Button> btn;
  engine::Ref<ScreenSign> screenSign;

  ENGINE_FIELDS(btn, screenSign)

 protected:
  void Start() override;
};
