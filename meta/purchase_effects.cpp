/*
 * Turns a bought bundle into changes of the saved inventory: currency, skins, abilities and a
 * superpower. ApplyPurchaseEffect sends currency through flying coins and tokens where it can,
 * ApplyPurchaseEffectInstant credits it directly, and both finish with ApplyCommonGrant for the
 * rest. InstallPurchaseGrants connects the instant path and the no-ads flag to ShopManager, so it
 * has to run before those grants are used. The remaining functions work out the starter pack's
 * time from saved times.
 */
#include "meta/purchase_effects.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/time_manager.hpp"
#include "save/inventory.hpp"
#include "services/shop_manager.hpp"
#include "ui/abilities_preview_scene.hpp"
#include "ui/reward_flyers.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::Purchasing {

namespace {

constexpr int kCoinFlyers = 10;
constexpr int kMaxTokenFlyers = 50;

template <class V, class T>
bool Holds(const V& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void Credit(PrefsData<int>& value, int amount) {
  if (amount == 0) return;
  value = value.Value() + amount;
}

// UpdateSkin is given no id, so the selection must be stored before this runs. A skin missing from
// the table gives the preview stage a null row.
void DressHero(Data::SkinItemID id) {
  const auto* table = Data::DB::Instance()->skins();
  const Data::SkinData* row = table && table->HasItem(id) ? &table->GetItem(id) : nullptr;
  if (auto* runtime = engine::Object::FindObjectOfType<::Runtime>())
    if (::Location* location = runtime->CurrentLocation())
      if (RuntimeFlow::Character* hero = location->Character()) hero->UpdateSkin();
  if (auto* stage = engine::Object::FindObjectOfType<UI::AbilitiesPreviewScene>())
    stage->SetSkin(row);
  else
    engine::Log::Info("purchase: no hero preview stage to dress");
  OnInAppSkinGranted.Invoke(id);
}

}  // namespace

void ApplyCommonGrant(const BundlePurchaseObject& bundle) {
  Inventory& inv = *Inventory::Instance();
  bool first = true;
  for (Data::SkinItemID id : bundle.skins) {
    if (RuntimeSkinStatus* status = inv.GetSkinStatus(id)) {
      status->found = true;
      status->seen = false;
    } else {
      engine::Log::Error(engine::text::Format("purchase {0}: skin {1} has no saved status", bundle.Name(), id));
      continue;
    }
    inv.SetSkinUnlocked(id);
    // Only the first skin that has a status is put on, and one skipped above does not use up that
    // turn. The others are just unlocked.
    if (first) {
      inv.SetSelectedSkin(id);
      first = false;
      inv.skinsStatus.Save();
      DressHero(id);
    } else {
      inv.skinsStatus.Save();
    }
  }

  const auto& stages = inv.ftueStages.Value();
  for (Data::AbilityItemID id : bundle.abilities) {
    // The ability becomes owned either way, without duplicates; selecting and announcing it depend
    // on the abilityScreenSelect stage. With several abilities the last one ends up selected.
    if (!Holds(inv.abilities.Value(), id)) inv.abilities.Value().push_back(id);
    if (!stages.abilityScreenSelect) continue;
    inv.selectedAbility = id;
    if (!inv.AbilityUsed(id)) inv.AbilitySetUsed(id);
    inv.notifyAbilities.Value().push_back(id);
    inv.notifyAbilities.Save();
  }
  if (!bundle.abilities.empty()) inv.abilities.Save();

  if (bundle.superPower != Data::SuperpowerItemID::NONE) {
    const Data::SuperpowerItemID id = bundle.superPower;
    if (!Holds(inv.superpowers.Value(), id)) inv.superpowers.Value().push_back(id);
    if (stages.superpowerScreenSelect) {
      inv.selectedSuperpower = id;
      if (!inv.SuperpowerUsed(id)) inv.SuperpowerSetused(id);
      inv.notifySuperpower.Value().push_back(id);
      inv.notifySuperpower.Save();
    }
    inv.superpowers.Save();
  }
}

void ApplyPurchaseEffect(PurchaseObject& product, const BundleFlight& flight) {
  auto* bundle = dynamic_cast<BundlePurchaseObject*>(&product);
  if (!bundle) return;
  const ::SharedGameData* shared = Data::DB::Instance()->sharedGameData();
  const float dist = !shared                   ? 2.0f
                     : flight.purchasedFromLab ? shared->labTokenDistToCamera
                                               : shared->shopStarterTokenDistToCamera;
  UI::WidgetGameOverUI* flyers =
      UI::UIManager::HasInstance() ? UI::UIManager::Instance()->GetScreen<UI::WidgetGameOverUI>() : nullptr;
  auto* runtime = engine::Object::FindObjectOfType<::Runtime>();
  engine::Transform* parent = runtime ? &runtime->transform() : nullptr;
  Inventory& inv = *Inventory::Instance();
  // With flyers and a starting point the amount is handed to the animation and Credit is skipped;
  // Credit is the fallback when either is missing.
  auto fly = [&](UI::RewardCurrency currency, int value, const engine::Ref<engine::Transform>& root, int count) {
    if (value == 0) return;
    if (flyers && root) {
      if (currency == UI::RewardCurrency::Coins)
        flyers->PlayGetCoinsAnimation(parent, *root, count, value, dist);
      else
        flyers->PlayGetTokensAnimation(parent, *root, count, value, dist);
      return;
    }
    // nothing to fly from or with: the bought amount is credited all the same
    engine::Log::Warning(engine::text::Format("purchase {0}: {1} {2} credited without flyers", product.Name(), value,
                                              engine::EnumText(currency)));
    Credit(currency == UI::RewardCurrency::Coins ? inv.Coins : inv.Tokens, value);
  };
  fly(UI::RewardCurrency::Coins, bundle->coins.value, flight.coinsRoot, kCoinFlyers);
  // One flyer per token up to the cap: 5 tokens give 5 flyers, 120 give 50, with 120 still passed
  // as the value.
  fly(UI::RewardCurrency::Tokens, bundle->tokens.value, flight.tokensRoot,
      std::min(bundle->tokens.value, kMaxTokenFlyers));
  ApplyCommonGrant(*bundle);
}

void ApplyPurchaseEffectInstant(PurchaseObject& product) {
  auto* bundle = dynamic_cast<BundlePurchaseObject*>(&product);
  if (!bundle) return;
  Inventory& inv = *Inventory::Instance();
  Credit(inv.Coins, bundle->coins.value);
  Credit(inv.Tokens, bundle->tokens.value);
  ApplyCommonGrant(*bundle);
}

// Before the start this is the wait until it; afterwards it is the time left to the last chance,
// but only if the last login is later than the start. With start 100, last chance 500 and login
// 200, now 50 gives 50, now 300 gives 200 and now 500 gives 0. With login 100, now 300 gives 0.
int64_t StarterPackRemainingTime(int64_t now, int64_t startedTime, int64_t lastChanceTime, int64_t lastLoginTime) {
  if (now < startedTime) return startedTime - now;
  if (startedTime >= lastLoginTime) return 0;
  if (now >= lastChanceTime) return 0;
  return lastChanceTime - now;
}

int64_t StarterPackRemainingTime() {
  Inventory& inv = *Inventory::Instance();
  return StarterPackRemainingTime(TimeManager::getTimeSecondsNow(), inv.starterPackStartedTime.Value(),
                                  inv.starterPackLastChanceTime.Value(), inv.lastLoginTime.Value());
}

void InstallPurchaseGrants() {
  // Each grant fetches the inventory when it is called, so installing them does not need one yet.
  ShopManager::grants.noAds = [] { return Inventory::Instance()->NoAds.Value(); };
  ShopManager::grants.setNoAds = [] { Inventory::Instance()->NoAds = true; };
  ShopManager::grants.applyInstant = [](PurchaseObject& product) { ApplyPurchaseEffectInstant(product); };
}

// Once the time written here is later than the starter pack's start, StarterPackRemainingTime can
// count down to the last chance instead of returning 0.
void LastChanceWrite::Start() { Inventory::Instance()->lastLoginTime = TimeManager::getTimeSecondsNow(); }

}  // namespace Zolt::Purchasing
