/*
 * Builds one offer of booster cards, turns taps into picks and pays the coins on leaving.
 * BuildOffer fills parallel lists indexed by card position: the card, its type, its boost level
 * and whether it is still on offer. A tap goes to BoosterButtonClick, which calls ProcessBtnClick
 * at once for the first pick and through onReward for later ones. ProcessBtnClick writes the saved
 * levels, raises the other cards and, once none is left, schedules FinishScreen. Coins wait in
 * addCoins until ExitScreen counts them into the inventory.
 */
#include "ui/screen_booster.hpp"

#include <algorithm>

#include "combat/character.hpp"
#include "combat/drop.hpp"
#include "data/db.hpp"
#include "data/tables_world.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/verbs.hpp"
#include "flow/booster_box.hpp"
#include "flow/booster_sequence.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "foundation/utilities.hpp"
#include "fx/fx_pool.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager_new.hpp"

namespace Zolt::UI {

namespace {

using Zolt::Data::BoosterItemID;

const Zolt::Data::BoosterData* BoosterRow(BoosterItemID id) {
  const Zolt::Data::TableBoosters* table = Zolt::Data::DB::Instance()->boosters();
  return table && table->HasItem(id) ? &table->GetItem(id) : nullptr;
}

// The shown percentage of a booster at a card's boost level; 0 when the row has no such entry.
float ShownPercent(BoosterItemID id, int boostLevel) {
  const Zolt::Data::BoosterData* row = BoosterRow(id);
  // Entry 0 is not used for a fresh card: boost level 0 reads entry 1 and level 2 reads entry 3,
  // so three cards need a list of four entries.
  const size_t at = static_cast<size_t>(boostLevel + 1);
  if (!row || at >= row->fakeProgression.size()) {
    engine::Log::Error(engine::text::Format("ScreenBooster: booster {0} has no shown value for level {1}; 0 is shown",
                                            engine::EnumText(id), boostLevel + 1));
    return 0;
  }
  return row->fakeProgression[at];
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

}  // namespace

void ScreenBooster::InitializeScreen() {
  if (NoThanks) {
    NoThanks->onClick.AddListener([this] { ExitScreen(); });
    NoThanks->onClick.AddListener([] { Zolt::RuntimeFlow::BoosterMenuHooks::NoThanksClicked.Invoke(); });
    // Hidden until ProcessBtnClick shows it, so the menu cannot be declined before the free pick.
    NoThanks->gameObject().SetActive(false);
  }
}

// The offer is drawn once per screen object, so showing it again keeps the same cards and picks.
void ScreenBooster::Show(Callback onComplete) {
  if (!built_) BuildOffer();
  Screen::Show(std::move(onComplete));
}

void ScreenBooster::ShowInstant() {
  if (!built_) BuildOffer();
  Screen::ShowInstant();
}

// Takes the end reward of the level number in the completion record, or 0 without a progression
// table. A missing or zero booster value pays the full reward. Example: reward 250 and value 33
// give 82.5, so 82 coins.
int ScreenBooster::GetBoostersCoinsReward(int level) {
  Inventory* inv = Inventory::Instance();
  const Zolt::Data::TableProgression* progression = Zolt::Data::DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) return 0;
  const int reward = progression->GetLevel(inv->completion.Value().level).endLevelReward;
  float v = 0;
  try {
    v = inv->boosterStatus.Value().GetValue(BoosterItemID::REWARD, level);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ScreenBooster: the coin booster has no value: ") + e.what());
  }
  return v == 0 ? reward : static_cast<int>(v * static_cast<float>(reward) / 100.0f);
}

void ScreenBooster::BuildOffer() {
  built_ = true;
  addCoins = 0;
  Inventory* inv = Inventory::Instance();
  const int completion = inv->completion.Value().level;
  // A copy, since the exclusions and the shuffle below change the list while the authored settings
  // must stay whole.
  std::vector<CardSettings> candidates = boosterSettings;
  // The coin booster is left out once its coins were taken on this level number, and the
  // superpower filler when no superpower is selected.
  std::erase_if(candidates, [&](const CardSettings& c) {
    if (c.boosterType == BoosterItemID::REWARD && Contains(inv->boosterStatus.Value().receivedCoinsOnLvls, completion))
      return true;
    return c.boosterType == BoosterItemID::SUPERPOWER_FILL &&
           inv->selectedSuperpower.Value() == Zolt::Data::SuperpowerItemID::NONE;
  });
  // Shuffling and then taking the first entries gives a random choice that draws no entry twice.
  Zolt::ListExtension::Shuffle(candidates);
  if (candidates.size() < static_cast<size_t>(kCards))
    engine::Log::Error(engine::text::Format(
        "ScreenBooster: only {0} boosters can be offered after the exclusions, three are needed; the other cards stay "
        "empty",
        static_cast<int>(candidates.size())));
  const int n = std::min<int>(kCards, static_cast<int>(candidates.size()));
  // With two candidates the third slot starts as not on offer; otherwise the check for remaining
  // cards would never come out empty.
  for (int i = 0; i < kCards; ++i) adsButtonActive[static_cast<size_t>(i)] = i < n;

  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(i);
    const CardSettings& c = candidates[at];
    engine::Transform* spot = at < boosterSpawnPoints.size() ? boosterSpawnPoints[at].Get() : nullptr;
    engine::GameObject* made =
        cardTemplate ? engine::Object::Instantiate(*cardTemplate, spot ? spot : &transform(), false) : nullptr;
    if (made) made->SetActive(true);
    BoosterLevel* card = made ? made->GetComponent<BoosterLevel>() : nullptr;
    if (!card) {
      engine::Log::Error("ScreenBooster: the card template has no BoosterLevel; the offer is shown without cards");
      adsButtonActive[at] = false;
      continue;
    }
    boosterCards.emplace_back(card);
    boostTypes[at] = c.boosterType;
    showPercent[at] = c.showPercent;
    if (card->titleText) card->titleText->text = c.title;
    if (card->cardIcon) card->cardIcon->sprite = dynamic_cast<engine::Sprite*>(c.icon.Get());
    if (ValueCounter* percent = card->percentCounter.Get()) {
      const float p = ShownPercent(c.boosterType, 0);
      if (p < 0) percent->_format = "{0}%";
      percent->SetValue(p);
    }
    if (card->backgroundMiniCardImage) card->backgroundMiniCardImage->SetActive(c.showPercent);
    if (c.boosterType == BoosterItemID::REWARD) {
      moneyCard = i;
      if (card->backgroundMiniCardImage) card->backgroundMiniCardImage->SetActive(false);
    } else if (card->moneyText) {
      card->moneyText->SetActive(false);
    }
    // The index is captured by value, so each listener keeps its own card after the loop moves on.
    if (card->button) card->button->onClick.AddListener([this, i] { BoosterButtonClick(i); });
    if (at < adsButtons.size())
      if (engine::Button* video = adsButtons[at].Get()) {
        video->onClick.AddListener([this, i] { BoosterButtonClick(i); });
        Screen::SetVideoBtnPlace(video, "booster");
        // Videos are for later picks: ProcessBtnClick shows these buttons after the free one.
        video->gameObject().SetActive(false);
      }
    if (at < checkMarkObjects.size())
      if (engine::GameObject* mark = checkMarkObjects[at].Get()) mark->SetActive(false);
  }
  RefreshMoney(false);
  if (TitleObject) TitleObject->SetActive(true);
}

void ScreenBooster::RefreshCard(int i, bool tween) {
  BoosterLevel* card = i < CardCount() ? boosterCards[static_cast<size_t>(i)].Get() : nullptr;
  ValueCounter* percent = card ? card->percentCounter.Get() : nullptr;
  if (!percent) return;
  const float p = ShownPercent(boostTypes[static_cast<size_t>(i)], boostLevel[static_cast<size_t>(i)]);
  if (tween)
    percent->DoValue(p);
  else
    percent->SetValue(p);
}

void ScreenBooster::RefreshMoney(bool tween) {
  if (moneyCard < 0 || moneyCard >= CardCount()) return;
  BoosterLevel* card = boosterCards[static_cast<size_t>(moneyCard)].Get();
  ValueCounter* money = card ? card->moneyCounter.Get() : nullptr;
  if (!money) return;
  // A pick is saved at its boost level plus one, so the same sum is used here and the card shows
  // what taking it now would pay.
  const float coins = static_cast<float>(GetBoostersCoinsReward(boostLevel[static_cast<size_t>(moneyCard)] + 1));
  if (tween)
    money->DoValue(coins);
  else
    money->SetValue(coins);
}

void ScreenBooster::BoosterButtonClick(int index) {
  if (index < 0 || index >= CardCount() || !adsButtonActive[static_cast<size_t>(index)]) return;
  // Only a finished pick raises clickedCount, so an unanswered video does not count. From the
  // second pick on, the card and its video button both lead to the video.
  if (clickedCount == 0) {
    ProcessBtnClick(index);
    clickedCount += 1;
    return;
  }
  // The card stays on offer until its video pays: only the reward takes it.
  selectedIndex = index;
  if (AdsManagerNew* bridge = AdsManagerNew::instance()) {
    engine::Ref<ScreenBooster> self(this);
    bridge->ShowRewarded(
        [self](const RewardedRequest& request) {
          if (self) self->onReward(request);
        },
        gameObject(), "booster");
  }
}

void ScreenBooster::onReward(const RewardedRequest&) {
  if (selectedIndex < 0 || selectedIndex >= CardCount() || !adsButtonActive[static_cast<size_t>(selectedIndex)]) return;
  const int index = selectedIndex;
  // Reset before the pick is processed, so a second reward for the same video finds -1 and grants
  // nothing.
  selectedIndex = -1;
  ProcessBtnClick(index);
  clickedCount += 1;
}

// Picking card 1 first saves it at level 1 and raises cards 0 and 2 to boost level 1. Picking card
// 0 next saves it at 2 and raises card 2 to 2, which is then saved at 3. Taken cards are written
// again on each pick, but their boost level no longer moves.
void ScreenBooster::ProcessBtnClick(int index) {
  Inventory* inv = Inventory::Instance();
  auto& status = inv->boosterStatus.Value();
  // Must come before the loop, which would otherwise raise the picked card instead of saving it.
  adsButtonActive[static_cast<size_t>(index)] = false;
  for (int i = 0; i < CardCount(); ++i) {
    const size_t at = static_cast<size_t>(i);
    if (adsButtonActive[at]) {
      boostLevel[at] += 1;
      RefreshCard(i, true);
    } else if (auto* saved = status.GetItem(boostTypes[at])) {
      saved->level = boostLevel[at] + 1;
    } else {
      engine::Log::Error(engine::text::Format("ScreenBooster: booster {0} has no saved status; its pick is not kept",
                                              engine::EnumText(boostTypes[at])));
    }
  }
  RefreshMoney(true);

  if (TitleObject) TitleObject->SetActive(false);
  if (NoThanks) NoThanks->gameObject().SetActive(true);
  for (int i = 0; i < CardCount(); ++i) {
    const size_t at = static_cast<size_t>(i);
    if (at < adsButtons.size())
      if (engine::Button* video = adsButtons[at].Get()) video->gameObject().SetActive(adsButtonActive[at]);
    if (at < checkMarkObjects.size())
      if (engine::GameObject* mark = checkMarkObjects[at].Get()) mark->SetActive(!adsButtonActive[at]);
  }
  const size_t picked = static_cast<size_t>(index);
  if (BoosterLevel* card = boosterCards[picked].Get())
    if (card->button) card->button->onClick.RemoveAllListeners();
  if (picked < UpgradeFX.size())
    if (engine::GameObject* fx = UpgradeFX[picked].Get()) fx->SetActive(true);

  ::Runtime* rt = ::Runtime::HasInstance() ? ::Runtime::Instance() : nullptr;
  ::Location* location = rt ? rt->CurrentLocation() : nullptr;
  if (location && location->Character())
    Zolt::FX::FXPool::Play(Zolt::FX::FXType::BoosterPickup, location->Character()->Position(),
                           engine::math::Identity());

  if (boostTypes[picked] == BoosterItemID::REWARD) {
    // Level -1 reads the saved level, so this must follow the loop that wrote it. The coins are
    // only noted here; ExitScreen credits them.
    addCoins = GetBoostersCoinsReward(-1);
    if (location && location->BoosterBox())
      Zolt::RuntimeFlow::Drop::Instance()->DropBossMoney(location->BoosterBox()->transform().position());
    const int completion = inv->completion.Value().level;
    if (!Contains(status.receivedCoinsOnLvls, completion)) status.receivedCoinsOnLvls.push_back(completion);
  }
  inv->boosterStatus.Save();

  const bool anyLeft = std::any_of(adsButtonActive.begin(), adsButtonActive.end(), [](bool b) { return b; });
  if (!anyLeft && !finish_) {
    engine::Ref<ScreenBooster> self(this);
    finish_ = engine::tw::Delay(pauseAfterAllBoostersTaken, [self] {
      if (self) self->FinishScreen();
    });
  }
}

void ScreenBooster::FinishScreen() {
  // The click runs ExitScreen through the listener from InitializeScreen, so calling it here too
  // would run it twice.
  if (NoThanks)
    NoThanks->onClick.Invoke();
  else
    ExitScreen();
}

void ScreenBooster::ExitScreen() {
  Zolt::RuntimeFlow::Drop::Instance()->CollectWaveDrops();
  if (addCoins != 0) {
    // The total and the counter belong to the tween, which captures no pointer to the screen and
    // so does not depend on it.
    const int total = addCoins;
    auto counted = std::make_shared<int>(0);
    // Each step adds what it counted on, so a coin credited elsewhere in that second is kept.
    engine::tw::Float(0, static_cast<float>(total), 1, [counted](float v) {
      // Truncated to whole coins: at 12.7 with 12 counted nothing is added, at 13.1 one coin is.
      const int now = static_cast<int>(v);
      if (now == *counted) return;
      Inventory* inv = Inventory::Instance();
      inv->Coins = inv->Coins.Value() + (now - *counted);
      *counted = now;
    })->OnComplete([counted, total] {
      Inventory* inv = Inventory::Instance();
      // Pays any rest the steps left, so the sum is exact whatever the last step delivered.
      if (*counted != total) inv->Coins = inv->Coins.Value() + (total - *counted);
      *counted = total;
      inv->analytics.Value().AddReceivedBoosters(total);
      inv->analytics.Save();
      inv->Coins.Save();
    });
  }
  // Reset at once, while the tween runs on its own copy, so a second exit pays nothing.
  addCoins = 0;
  Inventory::Instance()->boosterStatus.Save();
}

}  // namespace Zolt::UI
