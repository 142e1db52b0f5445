/*
 * Builds a queue of quest rows from the table and plays it through tween and timer callbacks.
 * Showing the screen leads to InitAutoSequence, which fills showOrder; ShiftQueue then takes the
 * front row, keeps it in current_ and chooses by placement what brings the next one: a timed wait
 * in a level, a collect tap for a reward. chain_ holds the pending wait and tweener the newest
 * show tween, so they are what has to be killed when the sequence is cut short. The callbacks hold
 * a Ref to the screen and test it, because they can fire after the screen is gone.
 */
#include "meta/screen_quests.hpp"

#include "data/db.hpp"
#include "data/settings_assets.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "engine/tween/verbs.hpp"
#include "engine/ui/canvas.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "ui/main_nav_bar.hpp"
#include "ui/play_widget.hpp"
#include "ui/quest_requests.hpp"
#include "ui/reward_flyers.hpp"
#include "ui/ui_manager.hpp"

namespace Zolt::UI {

using Zolt::Data::QuestPlacement;

// CUSTOM matches no composition here, so such quests stay out of the automatic queue and come up
// through ShowSpecific.
bool ScreenQuests::Fits(Composition composition, QuestPlacement placement) {
  switch (composition) {
    case Composition::GAME_HUD_MAIN:
      return placement == QuestPlacement::INGAME;
    case Composition::GAME_ONLY_MONEY_COUNTER:
      return placement == QuestPlacement::LEVEL_COMPLETE;
    case Composition::META_MAIN:
      return placement == QuestPlacement::QUEST_BEGINS || placement == QuestPlacement::REWARD;
    default:
      return false;
  }
}

void ScreenQuests::InitializeScreen() {
  screenType = ScreenType::QUESTS;
  // Taken before an in-level quest can move root; ShiftQueue uses it to bring root back for the
  // other placements.
  if (root) menuPlacement_ = root->localPosition();
  engine::Ref<ScreenQuests> self(this);
  requests_ = QuestRequests::ShowSpecific.Add(self, [self](Zolt::Data::QuestItemID what) {
    if (self) self->ShowSpecific(what);
  });
  // A menu-bar button's tutorial takes the screen: the bubbles step aside until its tap.
  MainNavBarBtn::OnTutorialHighlight.Add(self, [self](bool on) {
    if (!self) return;
    // Has to be written before the calls below: Show returns early while the flag is true, so
    // releasing the lock after it would leave the screen hidden.
    self->lockForFTUE = on;
    if (on)
      self->HideInstant();
    else if (UIManager::Instance()->CurrentComposition() == Composition::META_MAIN)
      self->Show();
  });
}

void ScreenQuests::OnDestroy() {
  // The wait and the show tween are stopped before the base teardown, so neither goes on to drive
  // a screen that is being destroyed.
  chain_.Kill();
  if (tweener) tweener->Kill();
  Screen::OnDestroy();
}

// Switches the bubbles off at once, without the shrinking tween. current_ keeps its old row, but
// Current() returns null from here on.
void ScreenQuests::AllBubblesOff() {
  for (auto& [shape, image] : bubbles)
    if (image) image->gameObject().SetActive(false);
  hasCurrent_ = false;
}

// A null icon or an object that is not a sprite fails the cast and leaves the face with no sprite.
void ScreenQuests::ShowFace(engine::Object* sprite) {
  if (face) face->sprite = dynamic_cast<engine::Sprite*>(sprite);
}

// Show asks for 0 and ShowSpecific for 4; the raised order stays until the next Show.
void ScreenQuests::SetSorting(int order) {
  if (auto* canvas = GetComponent<engine::Canvas>()) canvas->sortingOrder = order;
}

// Uses the world position, since the in-level anchor need not share root's parent; the menu place
// is restored as a local position instead.
void ScreenQuests::MoveRootIngame() {
  if (root && ingamePlacement) root->SetPosition(ingamePlacement->position());
}

void ScreenQuests::InitAutoSequence() {
  // A wait left from the previous queue would otherwise call ShiftQueue on the new one and skip
  // ahead.
  chain_.Kill();
  AllBubblesOff();
  ShowFace(defaultFace.Get());
  const Composition composition = UIManager::Instance()->CurrentComposition();
  // The saved level is one behind the numbering of the quest table: a stored 4 selects quests
  // whose level is 5.
  const int level = ::Inventory::Instance()->completion.Value().level + 1;
  const auto& claimed = ::Inventory::Instance()->questRewards.Value();
  showOrder.clear();
  if (const auto* table = Zolt::Data::DB::Instance()->quests())
    for (const QuestData& quest : table->Items()) {
      if (quest.level != level || !Fits(composition, quest.placement)) continue;
      // The claimed list filters reward quests alone; rows of other placements return whenever the
      // queue is rebuilt for their level.
      if (quest.placement == QuestPlacement::REWARD &&
          std::find(claimed.begin(), claimed.end(), quest.rewardID) != claimed.end())
        continue;
      showOrder.push_back(quest);
    }
  engine::Log::Info(engine::text::Format("quests: current level: {0} on composition {1}; will show: {2}", level,
                                         engine::EnumText(composition), showOrder.size()));
  if (showOrder.empty()) {
    // Root stays off until a later non-empty queue or ShowSpecific switches it on again.
    if (root) root->gameObject().SetActive(false);
    return;
  }
  if (root) root->gameObject().SetActive(true);
  ShiftQueue();
}

void ScreenQuests::ShiftQueue() {
  if (showOrder.empty()) return;
  // Copied out before the erase, which shifts the remaining rows and would leave a reference
  // pointing at the next quest.
  current_ = showOrder.front();
  showOrder.erase(showOrder.begin());
  hasCurrent_ = true;
  ShowFace(current_.Icon.Get());
  // The reward callback captures this copy, so a late tap claims the quest it was made for even if
  // current_ has moved on.
  const QuestData quest = current_;
  // a bubble of the menu after an in-level one stands where the menu's bubbles stand
  if (root && quest.placement != QuestPlacement::INGAME) root->SetLocalPosition(menuPlacement_);
  switch (quest.placement) {
    case QuestPlacement::QUEST_BEGINS:
    case QuestPlacement::LEVEL_COMPLETE:
      ShowBubble(quest);
      break;
    case QuestPlacement::CUSTOM:
      // Other positions keep the menu place that was set just above.
      if (quest.position == Zolt::Data::QuestPosition::INGAME_POS) MoveRootIngame();
      ShowBubble(quest);
      break;
    case QuestPlacement::INGAME: {
      MoveRootIngame();
      // The last in-level bubble gets no timer and stays up until something hides it.
      if (showOrder.empty()) {
        ShowBubble(quest);
        break;
      }
      if (showOrder.front().placement != QuestPlacement::INGAME) {
        // a chain runs only through in-level quests: the rest of it stays unshown rather than breaking the level
        engine::Log::Error(engine::text::Format(
            "quests: level {0}: quest {1} is followed by {2} quest {3} in the in-level chain; the chain stops here",
            quest.level, engine::EnumText(quest.itemId), engine::EnumText(showOrder.front().placement),
            engine::EnumText(showOrder.front().itemId)));
        showOrder.clear();
        ShowBubble(quest);
        break;
      }
      engine::Ref<ScreenQuests> self(this);
      // The steps are nested so that they run in turn: with the default times, 0.45 to grow, then
      // timeBetweenIngameBubbles, then 0.3 to shrink, and only then the next quest.
      ShowBubble(quest, [self] {
        if (!self) return;
        const float wait = Zolt::Data::DB::Instance()->quests()->timeBetweenIngameBubbles;
        self->chain_ = BehaviourExtensions::Wait(*self, wait, [self] {
          if (!self) return;
          self->HidePreviousBubble([self] {
            if (self) self->ShiftQueue();
          });
        });
      });
      break;
    }
    case QuestPlacement::REWARD: {
      engine::Ref<ScreenQuests> self(this);
      // The next quest waits for the collect tap, which calls Claim. Without a play widget the
      // bubble still shows, but the queue goes no further.
      if (auto* play = UIManager::Instance()->GetScreen<PlayWidget>())
        play->SwitchToQuestReward([self, quest] {
          if (self) self->Claim(quest);
        });
      else
        engine::Log::Error("quests: no play widget to collect the reward of " + quest.rewardID);
      ShowBubble(quest);
      break;
    }
  }
}

engine::Transform* ScreenQuests::SetupBubble(const QuestData& quest) {
  auto image = bubbles.find(quest.bubble);
  if (image == bubbles.end() || !image->second) {
    engine::Log::Error(engine::text::Format("ScreenQuests '{0}': no bubble {1} for quest {2}", Name(),
                                            engine::EnumText(quest.bubble), engine::EnumText(quest.itemId)));
    return nullptr;
  }
  engine::Image& bubble = *image->second;
  bubble.gameObject().SetActive(true);
  // Starts from zero because Tween grows the bubble from its present scale up to 1.
  bubble.transform().SetLocalScale(engine::Vec3(0));
  if (auto sprite = bubbleTexture.find(quest.bubble); sprite != bubbleTexture.end() && sprite->second)
    bubble.sprite = sprite->second.Get();
  if (auto text = bubbleTexts.find(quest.bubble); text != bubbleTexts.end() && text->second)
    text->second->text = quest.Description;
  return &bubble.transform();
}

void ScreenQuests::Tween(engine::Transform& bubble, float time, engine::Ease ease, std::function<void()> onComplete) {
  // Tweens are tagged with the bubble's transform, so this also finds a shrink started by
  // HidePreviousBubble, which would otherwise pull the scale the other way.
  engine::tw::Kill(engine::Ref<engine::Object>(&bubble));
  tweener = engine::tw::Scale(bubble, 1.0f, time);
  tweener->SetEase(ease).SetUpdate(true).SetTarget(engine::Ref<engine::Object>(&bubble));
  if (onComplete) tweener->OnComplete(std::move(onComplete));
}

// When the quest has no bubble image no tween starts and onShown is not called, so an in-level
// chain ends at that quest.
void ScreenQuests::ShowBubble(const QuestData& quest, std::function<void()> onShown) {
  if (engine::Transform* bubble = SetupBubble(quest))
    Tween(*bubble, bubbleShowTime, bubbleShowEase, std::move(onShown));
}

// Shrinks the first active bubble and stops looking, relying on one bubble being up at a time.
// onComplete runs after the shrink, or at once when no bubble is up.
void ScreenQuests::HidePreviousBubble(std::function<void()> onComplete) {
  for (auto& [shape, image] : bubbles) {
    if (!image || !image->gameObject().activeSelf()) continue;
    engine::Ref<engine::Image> bubble = image;
    engine::tw::Kill(engine::Ref<engine::Object>(&bubble->transform()));
    auto hide = engine::tw::Scale(bubble->transform(), 0.0f, bubbleHideTime);
    hide->SetEase(bubbleHideEase).SetTarget(engine::Ref<engine::Object>(&bubble->transform()));
    hide->OnComplete([bubble, onComplete] {
      // Switched off before onComplete, which may be ShiftQueue showing the next quest in this
      // same bubble; the other order would hide the new one.
      if (bubble) bubble->gameObject().SetActive(false);
      if (onComplete) onComplete();
    });
    return;
  }
  if (onComplete) onComplete();
}

void ScreenQuests::Claim(const QuestData& quest) {
  auto* inventory = ::Inventory::Instance();
  // Saved before the payment, so an interruption in between cannot offer the same reward twice.
  inventory->questRewards.Value().push_back(quest.rewardID);
  inventory->questRewards.Save();
  engine::Log::Info(engine::text::Format("quests: claimed {0}: {1} coins, {2} tokens", quest.rewardID, quest.coinReward,
                                         quest.gemReward));
  auto* flyers = UIManager::Instance()->GetScreen<WidgetGameOverUI>();
  const float dist = Zolt::Data::DB::Instance()->sharedGameData()->questDistToCamera;
  engine::Transform* parent = Runtime::HasInstance() ? &Runtime::Instance()->transform() : nullptr;
  // count is how many flyers start and total is what they carry: 70 tokens go as 50 flyers worth
  // 70 together. A zero amount is skipped.
  const auto pay = [&](RewardCurrency currency, engine::Transform* from, int count, int total) {
    if (total <= 0) return;
    if (flyers && from) {
      if (currency == RewardCurrency::Coins)
        flyers->PlayGetCoinsAnimation(parent, *from, count, total, dist);
      else
        flyers->PlayGetTokensAnimation(parent, *from, count, total, dist);
      return;
    }
    // the claim is saved already, so the reward is paid without its flight
    engine::Log::Error(engine::text::Format("ScreenQuests '{0}': {1}; {2} {3} credited without flyers", Name(),
                                            flyers ? "no flyer start" : "no flyer screen", total,
                                            engine::EnumText(currency)));
    RewardLedger::Credit(RewardLedger::Instance()->Open(currency, total), total);
  };
  pay(RewardCurrency::Coins, coinsRoot.Get(), CoinFlyers(quest.coinReward), quest.coinReward);
  pay(RewardCurrency::Tokens, tokensRoot.Get(), TokenFlyers(quest.gemReward), quest.gemReward);
  engine::Ref<ScreenQuests> self(this);
  if (!showOrder.empty()) {
    HidePreviousBubble([self] {
      if (self) self->ShiftQueue();
    });
    return;
  }
  // That was the last quest, so the face returns to its default and the bubble shrinks with
  // nothing to follow.
  ShowFace(defaultFace.Get());
  hasCurrent_ = false;
  HidePreviousBubble({});
}

void ScreenQuests::Show(Callback onComplete) {
  if (lockForFTUE) {
    // shows nothing, but answers: a composition switch waits for every screen it shows
    if (onComplete) onComplete();
    return;
  }
  SetSorting(0);
  AllBubblesOff();
  ShowFace(defaultFace.Get());
  engine::Ref<ScreenQuests> self(this);
  // The queue is built when the base show has finished. The caller's callback runs first, and runs
  // even if this screen is gone by then.
  Screen::Show([self, onComplete] {
    if (onComplete) onComplete();
    if (self) self->InitAutoSequence();
  });
}

void ScreenQuests::ShowInstant() {
  if (lockForFTUE) return;
  Screen::ShowInstant();
  InitAutoSequence();
}

// Rebuilds the queue on a screen that is already up, letting the old bubble shrink first; the base
// Show is not run again.
void ScreenQuests::ShowRe() {
  engine::Ref<ScreenQuests> self(this);
  chain_.Kill();
  HidePreviousBubble([self] {
    if (self) self->InitAutoSequence();
  });
}

void ScreenQuests::Hide(Callback onComplete) {
  chain_.Kill();
  // Group 0 leaves the bubble to the base hide; other groups shrink it and then switch root off.
  if (Zolt::Data::DB::Instance()->Group == 0) {
    Screen::Hide(std::move(onComplete));
    return;
  }
  if (hideProcess) return;
  // Stops a bubble that is still growing before the shrink starts.
  if (tweener) tweener->Kill();
  engine::Ref<ScreenQuests> self(this);
  HidePreviousBubble([self] {
    if (self && self->root) self->root->gameObject().SetActive(false);
  });
  Screen::Hide(std::move(onComplete));
}

void ScreenQuests::HideInstant() {
  chain_.Kill();
  if (Zolt::Data::DB::Instance()->Group != 0) {
    if (hideProcess) return;
    if (tweener) tweener->Kill();
  }
  Screen::HideInstant();
}

void ScreenQuests::ShowSpecific(Zolt::Data::QuestItemID what) {
  const auto* table = Zolt::Data::DB::Instance()->quests();
  if (!table || !table->HasItem(what)) {
    engine::Log::Error("quests: no quest " + engine::EnumText(what) + " in the quest table");
    return;
  }
  SetSorting(4);
  const QuestData row = table->GetItem(what);
  engine::Ref<ScreenQuests> self(this);
  // Otherwise a pending in-level wait would replace the requested bubble.
  chain_.Kill();
  HidePreviousBubble([self, row] {
    if (!self) return;
    if (self->root) self->root->gameObject().SetActive(true);
    self->showOrder.push_back(row);
    self->ShiftQueue();
  });
  // The base Show on purpose: this class's Show would reset the sorting order, switch the bubbles
  // off and rebuild the queue.
  Screen::Show();
}

}  // namespace Zolt::UI
