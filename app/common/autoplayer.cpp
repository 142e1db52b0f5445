#include "autoplayer.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "combat/character.hpp"
#include "enemies/enemy.hpp"
#include "enemies/grenade_thug_ai.hpp"
#include "enemies/red_area_controller.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/find.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_utility.hpp"
#include "engine/ui/selectable.hpp"
#include "flow/ftue_utility.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "meta/ability_cards.hpp"
#include "meta/screen_laboratory.hpp"
#include "meta/screen_locked_room.hpp"
#include "services/consent_gate.hpp"
#include "ui/play_widget.hpp"
#include "ui/popup_ability.hpp"
#include "ui/popup_continue.hpp"
#include "ui/popup_pause.hpp"
#include "ui/popup_revive.hpp"
#include "ui/screen_booster.hpp"
#include "ui/screen_controls.hpp"
#include "ui/screen_new_skin.hpp"
#include "ui/ui_manager.hpp"
#include "ui_probe.hpp"
#if __has_include("ui/screen_win_result.hpp")
#include "ui/screen_win_result.hpp"
#define ZOLT_AUTOPLAY_WIN_RESULT 1
#endif
#if __has_include("ui/screen_defeat_result.hpp")
#include "ui/screen_defeat_result.hpp"
#define ZOLT_AUTOPLAY_DEFEAT_RESULT 1
#endif

namespace zolt::app {

namespace {

using engine::Button;
using engine::Ref;
using uiprobe::EventCamera;
using uiprobe::IsUnder;
using uiprobe::OnScreen;
using uiprobe::OnTop;
using uiprobe::ScreenCentre;
using uiprobe::TopHit;

// Shown on the screen (a panel parked beside it is not), interactable and the top hit at its centre, so a tap there
// reaches it.
std::optional<engine::Vec2> Pressable(const Button* button) {
  if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) return std::nullopt;
  const auto centre = ScreenCentre(button->gameObject());
  if (!centre || !OnScreen(*centre) || !OnTop(*centre, button->gameObject())) return std::nullopt;
  return centre;
}

struct Offer {
  std::string what;
  const Button* button;
};

// The live components of the kinds the autoplayer reads, kind by kind, in the order FindObjectsOfType gives them.
// A look takes them in one walk of the loaded scenes: a walk per kind cost most of a headless frame.
template <class... Ts>
class Census {
  static_assert(sizeof...(Ts) <= 32, "a kind is a bit of a word");

 public:
  void Take() {
    std::apply([](auto&... lists) { (lists.clear(), ...); }, found_);
    engine::detail::WalkLoadedScenes(false, [this](engine::GameObject& go) {
      if (go.IsDestroying()) return true;
      for (auto& c : go.components())
        if (!c->IsDestroying()) Sort(*c, KindsOf(*c), std::index_sequence_for<Ts...>{});
      return true;
    });
  }
  template <class T>
  const std::vector<T*>& Of() const {
    return std::get<std::vector<T*>>(found_);
  }

 private:
  // Which of the kinds a class casts to, asked of dynamic_cast once per class.
  uint32_t KindsOf(engine::Component& c) {
    const auto [it, fresh] = kinds_.try_emplace(std::type_index(typeid(c)), 0u);
    if (fresh) {
      uint32_t bit = 1;
      ((it->second |= dynamic_cast<Ts*>(&c) ? bit : 0u, bit <<= 1), ...);
    }
    return it->second;
  }
  template <size_t... I>
  void Sort(engine::Component& c, uint32_t kinds, std::index_sequence<I...>) {
    if (kinds) (Add<Ts>(c, (kinds >> I) & 1u), ...);
  }
  template <class T>
  void Add(engine::Component& c, bool is) {
    if (!is) return;
    T* t = dynamic_cast<T*>(&c);
    if constexpr (std::is_base_of_v<engine::Behaviour, T>)
      if (!static_cast<engine::Behaviour*>(t)->enabled()) return;
    std::get<std::vector<T*>>(found_).push_back(t);
  }

  std::tuple<std::vector<Ts*>...> found_;
  std::unordered_map<std::type_index, uint32_t> kinds_;
};

using SceneCensus =
    Census<LoadingScene_, Zolt::UI::PopupRevive,
#ifdef ZOLT_AUTOPLAY_WIN_RESULT
           Zolt::UI::ScreenWinResult,
#endif
#ifdef ZOLT_AUTOPLAY_DEFEAT_RESULT
           Zolt::UI::ScreenDefeatResult,
#endif
           Zolt::UI::PopupContinue, Zolt::UI::PopupPause, ::ScreenNewSkin, Zolt::UI::ScreenBooster,
           Zolt::UI::PopupAbility, Zolt::UI::WidgetLaboratoryItemDescriptionPopup, Zolt::UI::ScreenLaboratory,
           Zolt::UI::ScreenLockedRoom, Zolt::UI::AbilityPagesScreen, Zolt::UI::PlayWidget, Zolt::UI::ScreenControls>;

// Every button of every live T that the getter names, in scene order.
template <class T, class Get>
void Offers(const SceneCensus& census, std::vector<Offer>& out, const char* what, const Get& get) {
  for (const T* owner : census.template Of<T>())
    if (const Button* b = get(*owner)) out.push_back({what, b});
}

std::vector<Offer> ButtonsBestFirst(const SceneCensus& census, const AutoplayOptions& o) {
  using namespace Zolt::UI;
  std::vector<Offer> offers;
  // The consent gate of a first start: the player agrees.
  Offers<LoadingScene_>(census, offers, "consent agree", [](const LoadingScene_& g) { return g.ok_privacy.Get(); });
  // A lesson: the button lifted above the blackout, then the one the finger points at.
  if (FTUEUtility::HasInstance()) {
    const FTUEUtility& ftue = *FTUEUtility::Instance();
    for (const auto& lifted : ftue.Lifted())
      if (const Button* b = lifted ? lifted->gameObject().GetComponentInChildren<Button>() : nullptr)
        offers.push_back({"lesson", b});
    if (const engine::Transform* target = ftue.isTapActive ? ftue.TapTarget() : nullptr)
      if (const Button* b = target->gameObject().GetComponentInChildren<Button>())
        offers.push_back({"lesson finger", b});
  }
  // Videos first when they are taken: they are the better way on.
  if (o.takeVideos) {
    Offers<PopupRevive>(census, offers, "revive", [](const PopupRevive& p) { return p.revive.Get(); });
#ifdef ZOLT_AUTOPLAY_WIN_RESULT
    Offers<ScreenWinResult>(census, offers, "win x2 video",
                            [](const ScreenWinResult& s) { return s._take2xButton.Get(); });
    Offers<ScreenWinResult>(census, offers, "superpower video",
                            [](const ScreenWinResult& s) { return s._getItSuperpowerButton.Get(); });
#endif
#ifdef ZOLT_AUTOPLAY_DEFEAT_RESULT
    Offers<ScreenDefeatResult>(census, offers, "defeat x3 video",
                               [](const ScreenDefeatResult& s) { return s._take2xButton.Get(); });
#endif
  }
  Offers<PopupRevive>(census, offers, "decline", [](const PopupRevive& p) { return p.decline.Get(); });
  Offers<PopupContinue>(census, offers, "continue", [](const PopupContinue& p) { return p.continueFromSave.Get(); });
  Offers<PopupPause>(census, offers, "resume", [](const PopupPause& p) { return p.resume.Get(); });
  // The new-skin popup: a free skin is taken; a video skin only when videos are taken, else declined.
  Offers<::ScreenNewSkin>(census, offers, "new skin free", [](const ::ScreenNewSkin& p) -> const Button* {
    return p.VideoSkin() ? nullptr : p._getItButton.Get();
  });
  if (o.takeVideos)
    Offers<::ScreenNewSkin>(census, offers, "new skin video", [](const ::ScreenNewSkin& p) -> const Button* {
      return p.VideoSkin() ? p._getItButton.Get() : nullptr;
    });
  Offers<::ScreenNewSkin>(census, offers, "new skin decline",
                          [](const ::ScreenNewSkin& p) { return p._loseItButton.Get(); });
#ifdef ZOLT_AUTOPLAY_WIN_RESULT
  Offers<ScreenWinResult>(census, offers, "win x2 free",
                          [](const ScreenWinResult& s) { return s.getX2MoneyNoAds.Get(); });
  Offers<ScreenWinResult>(census, offers, "superpower free",
                          [](const ScreenWinResult& s) { return s._getSuperpowerButtonNoAds.Get(); });
  Offers<ScreenWinResult>(census, offers, "superpower skip",
                          [](const ScreenWinResult& s) { return s._loseItSuperpowerButton.Get(); });
  Offers<ScreenWinResult>(census, offers, "win continue",
                          [](const ScreenWinResult& s) { return s._noThanksButton.Get(); });
#endif
#ifdef ZOLT_AUTOPLAY_DEFEAT_RESULT
  Offers<ScreenDefeatResult>(census, offers, "defeat x2 free",
                             [](const ScreenDefeatResult& s) { return s._take2xButtonNoAds.Get(); });
  Offers<ScreenDefeatResult>(census, offers, "defeat continue",
                             [](const ScreenDefeatResult& s) { return s._noThanksButton.Get(); });
#endif
  // The booster box: the free card, then the way out (the other cards cost a video).
  Offers<ScreenBooster>(census, offers, "booster free", [](const ScreenBooster& s) -> const Button* {
    if (s.ClickedCount() != 0 || s.Cards().empty()) return nullptr;
    const BoosterLevel* card = s.Cards().front().Get();
    return card ? card->button.Get() : nullptr;
  });
  Offers<ScreenBooster>(census, offers, "booster leave", [](const ScreenBooster& s) -> const Button* {
    return s.ClickedCount() != 0 ? s.NoThanks.Get() : nullptr;
  });
  // The secret boxes: the free one once the popup takes taps, then the way on.
  Offers<PopupAbility>(census, offers, "secret free", [](const PopupAbility& p) -> const Button* {
    if (p.SelectedCount() != 0 || p.Boxes().empty() || !UIManager::Instance()->inputAllowed) return nullptr;
    const SecretItem* box = p.Boxes().front().Get();
    return box ? box->button.Get() : nullptr;
  });
  Offers<PopupAbility>(census, offers, "secret continue", [](const PopupAbility& p) -> const Button* {
    return p.SelectedCount() != 0 ? p._tapToContinueButton.Get() : nullptr;
  });
  // A lesson may lead into a menu screen: once it is done, back toward Play.
  Offers<WidgetLaboratoryItemDescriptionPopup>(
      census, offers, "back", [](const WidgetLaboratoryItemDescriptionPopup& p) { return p._backBtn.Get(); });
  Offers<ScreenLaboratory>(census, offers, "back", [](const ScreenLaboratory& s) { return s._backBtn.Get(); });
  Offers<ScreenLockedRoom>(census, offers, "back", [](const ScreenLockedRoom& s) { return s.backBtn.Get(); });
  Offers<AbilityPagesScreen>(census, offers, "back", [](const AbilityPagesScreen& s) { return s.backBtn.Get(); });
  Offers<PlayWidget>(census, offers, "play", [](const PlayWidget& w) { return w._playButton.Get(); });
  return offers;
}

// Where a finger goes on a side panel: high on it, clear of the super-punch button that sits low between the two.
std::optional<engine::Vec2> PanelPoint(const engine::GameObject& panel) {
  const auto* rect = dynamic_cast<const engine::RectTransform*>(&panel.transform());
  if (!rect) return std::nullopt;
  const auto c = rect->GetWorldCorners();
  const engine::Vec3 at((c[0].x + c[2].x) / 2, c[0].y + (c[2].y - c[0].y) * 0.7f, (c[0].z + c[2].z) / 2);
  return engine::RectTransformUtility::WorldToScreenPoint(EventCamera(panel), at);
}

// A tap there reaches the controls themselves, not a button on them nor anything above them.
bool ReachesControls(engine::Vec2 screen, const engine::GameObject& controls) {
  const engine::GameObject* hit = TopHit(screen);
  if (!hit || !IsUnder(hit, controls)) return false;
  for (const engine::Transform* t = &hit->transform(); t && &t->gameObject() != &controls; t = t->parent())
    if (t->gameObject().GetComponent<engine::Selectable>()) return false;
  return true;
}

// The animations by which an enemy shows its blow coming or landing, as every melee kind plays them. A launcher's
// "Attack" is its throw: the blast shows as a mark on the ground instead.
bool ShowsABlow(const Enemy& enemy) {
  static const std::vector<int> windUps = [] {
    std::vector<int> hashes;
    for (const char* name : {"Charge", "ChargePunch0", "ChargePunch1", "ChargeSlam"})
      hashes.push_back(engine::Animator::StringToHash(name));
    return hashes;
  }();
  static const std::vector<int> strikes = [] {
    std::vector<int> hashes;
    for (const char* name :
         {"Attack", "Punch0", "Punch1", "Punch2", "Slam", "Chain0", "Chain1", "Chain2", "Combo", "JumpAttack"})
      hashes.push_back(engine::Animator::StringToHash(name));
    return hashes;
  }();
  const engine::Animator* animator = enemy.Animator();
  if (!animator || !animator->controller() || animator->layerCount() == 0) return false;
  const bool launcher = dynamic_cast<const LauncherAI*>(enemy.AI()) != nullptr;
  const auto shows = [&](const engine::AnimatorStateInfo& info) {
    const auto has = [&](const std::vector<int>& hashes) {
      return std::find(hashes.begin(), hashes.end(), info.shortNameHash) != hashes.end();
    };
    return has(windUps) || (!launcher && has(strikes));
  };
  if (shows(animator->GetCurrentAnimatorStateInfo(0))) return true;
  return animator->IsInTransition(0) && shows(animator->GetNextAnimatorStateInfo(0));
}

// Where a tap reaches the super-punch button: its centre, on the screen and with nothing over it.
std::optional<engine::Vec2> Pressable(const ButtonSuperPunch& punch) {
  if (!punch.isActiveAndEnabled()) return std::nullopt;
  const auto centre = ScreenCentre(punch.gameObject());
  if (!centre || !OnScreen(*centre) || !OnTop(*centre, punch.gameObject())) return std::nullopt;
  return centre;
}

void LookAtTheFight(const SceneCensus& census, Sight& sight) {
  const auto& shown = census.Of<Zolt::UI::ScreenControls>();
  const Zolt::UI::ScreenControls* controls = shown.empty() ? nullptr : shown.front();
  if (!controls || !controls->isActiveAndEnabled()) return;
  const engine::GameObject* left = controls->leftPanel.Get();
  const engine::GameObject* right = controls->rightPanel.Get();
  if (!left || !right) return;
  const auto l = PanelPoint(*left), r = PanelPoint(*right);
  if (!l || !r) return;
  // A popup over the playfield takes the taps: no fight then. A tutorial's blackout may cover one side only: the
  // side it lifts is the one to tap.
  const bool leftReached = ReachesControls(*l, controls->gameObject());
  const bool rightReached = ReachesControls(*r, controls->gameObject());
  const ButtonSuperPunch* punch = ButtonSuperPunch::Instance();
  const std::optional<engine::Vec2> punchAt =
      punch && punch->SuperPunchEnabled() && punch->IsFull() ? Pressable(*punch) : std::nullopt;
  // The super-punch lesson lifts its button above a blackout over both sides.
  if (!leftReached && !rightReached && !punchAt) return;
  if (!Runtime::HasInstance()) return;
  const Location* location = Runtime::Instance()->CurrentLocation();
  if (!location) return;
  sight.controls = true;
  sight.leftPanel = *l;
  sight.rightPanel = *r;
  // A tutorial switches a side off until it wants that side.
  sight.leftOpen = leftReached && left->activeInHierarchy();
  sight.rightOpen = rightReached && right->activeInHierarchy();
  sight.wantedSide = controls->wantedDirection.x < 0 ? -1 : controls->wantedDirection.x > 0 ? 1 : 0;
  if (const Zolt::RuntimeFlow::Character* hero = location->Character(); hero && !hero->IsDead())
    sight.heroX = hero->gameObject().transform().position().x;
  for (const auto& ref : location->Enemies())
    if (const Enemy* e = ref.Get(); e && !e->IsDead() && e->gameObject().activeInHierarchy()) {
      const float x = e->gameObject().transform().position().x;
      sight.enemyXs.push_back(x);
      if (ShowsABlow(*e)) sight.strikingXs.push_back(x);
    }
  for (const WarningCircleTracker* mark : RedAreaController::Areas())
    if (mark && mark->isActiveAndEnabled()) sight.marks.push_back({mark->Position().x, mark->radius()});
  // The registry is kept by address: in place order, the same run gives the same taps.
  std::sort(sight.marks.begin(), sight.marks.end(),
            [](const Sight::Mark& a, const Sight::Mark& b) { return a.x != b.x ? a.x < b.x : a.radius < b.radius; });
  sight.superPunch = punchAt;
}

}  // namespace

Sight LookAtTheScene(const AutoplayOptions& options) {
  Sight sight;
  sight.gameTime = engine::Time::timeAsDouble;
  sight.realTime = engine::Time::unscaledTimeAsDouble;
  static SceneCensus census;
  census.Take();
  for (const Offer& offer : ButtonsBestFirst(census, options))
    if (const auto at = Pressable(offer.button)) sight.choices.push_back({offer.what, *at});
  LookAtTheFight(census, sight);
  return sight;
}

int LivingEnemies() {
  if (!Runtime::HasInstance()) return 0;
  const Location* location = Runtime::Instance()->CurrentLocation();
  if (!location) return 0;
  int n = 0;
  for (const auto& ref : location->Enemies())
    if (const Enemy* e = ref.Get(); e && !e->IsDead()) ++n;
  return n;
}

Autoplayer::Autoplayer(engine::input::ScriptedInput& input, AutoplayOptions options)
    : input_(input), options_(options) {}

void Autoplayer::Play() {
  if (!input_.Idle()) return;
  if (const auto decision = brain_.Decide(LookAtTheScene(options_))) input_.Tap(decision->screen);
}

}  // namespace zolt::app
