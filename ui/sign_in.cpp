/*
 * Pays out a configured sequence of daily rewards and shows how far the player has come. The
 * controller holds the whole claim state, a count of claimed days and the date of the last claim;
 * it loads both in Awake and writes both after a claim. The count doubles as the index of the next
 * day to pay. The panel's claim buttons lead to Claim, directly or through a video, and the cells
 * and buttons are then refreshed from the controller. The controller must be awake before the
 * panel and the menu button start, since both look it up there.
 */
#include "ui/sign_in.hpp"

#include "combat/character.hpp"
#include "data/db.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "flow/location.hpp"
#include "flow/runtime.hpp"
#include "save/inventory.hpp"
#include "services/ads_manager.hpp"
#include "services/ads_manager_new.hpp"
#include "ui/buttons.hpp"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (auto* g = go.Get()) g->SetActive(on);
}
// Switches the button's whole object, so a button that does not apply disappears instead of
// showing as disabled.
void SetActive(const engine::Ref<engine::Button>& b, bool on) {
  if (auto* g = b.Get()) g->gameObject().SetActive(on);
}

}  // namespace

// ---- SignController

std::optional<engine::DateTime> SignController::ParseDate(const std::string& text) {
  // yyyy-MM-dd exactly: four, two and two digits
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      // Builds each number digit by digit: "2024" gives 2, 20, 202, 2024.
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  // The day has no upper bound here, because its limit depends on the month; the comparison after
  // the conversion settles that.
  if (parts[0] < 1 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1) return std::nullopt;
  const engine::DateTime date = engine::DateTime::FromFields(parts[0], parts[1], parts[2]);
  if (date.month != parts[1] || date.day != parts[2]) return std::nullopt;  // 2024-02-30 would roll over
  return date;
}

void SignController::Awake() {
  instance_ = this;
  const std::string stored = engine::Prefs::GetString(kLastSignKey, kNeverSigned);
  if (auto date = ParseDate(stored)) {
    lastSignTime = *date;
  } else {
    engine::Log::Warning("SignController: \"" + std::string(kLastSignKey) + "\" holds \"" + stored.substr(0, 40) +
                         "\", not a yyyy-MM-dd date; read as " + kNeverSigned);
    // Dereferenced without a check, so kNeverSigned must stay a date that ParseDate accepts. Being
    // so far back, it leaves today open for a claim.
    lastSignTime = *ParseDate(kNeverSigned);
  }
  signDayNum = engine::Prefs::GetInt(kDayNumKey, 0);
  // Later checks test only the upper bound, so a negative count let through here would index
  // before the first day.
  if (signDayNum < 0) {
    engine::Log::Warning("SignController: \"" + std::string(kDayNumKey) + "\" holds " + std::to_string(signDayNum) +
                         "; read as 0");
    signDayNum = 0;
  }
}

void SignController::OnDestroy() {
  // Clears the shared pointer only if it still points here; a controller that woke later and took
  // over stays registered.
  if (instance_.Get() == this) instance_ = nullptr;
}

bool SignController::IsSignToday() const {
  // Compares whole days, so the hour of the last claim does not matter: a claim at 23:50 allows
  // the next one at 00:10.
  return engine::WallClock::LocalNow().DaysSinceEpoch() <= lastSignTime.DaysSinceEpoch();
}

bool SignController::CurRewardHasCashOrGem() const {
  const SignConfig* config = signConfig.Get();
  // A count past the configured days has no pending reward, so the answer is false instead of a
  // read beyond the list.
  if (!config || signDayNum >= static_cast<int>(config->Items().size())) return false;
  for (const SignItemConfig& item : config->Items()[signDayNum].items)
    if (item.signItemType == SignItemType::Cash) return true;
  return false;
}

void SignController::Sign() { Claim(false); }
void SignController::SignX2() { Claim(true); }

void SignController::Claim(bool doubled) {
  // This guard makes a second claim on the same day harmless, whichever button or video answer
  // brings it.
  if (IsSignToday()) return;
  const SignConfig* config = signConfig.Get();
  if (!config || signDayNum >= static_cast<int>(config->Items().size())) {
    engine::Log::Error("SignController: no configured day at index " + std::to_string(signDayNum) +
                       "; nothing claimed");
    return;
  }
  // The reward is chosen by the count, so it must be paid before the count moves: at signDayNum 2
  // this pays Items()[2], the third day, and the count then becomes 3.
  AddReward(config->Items()[signDayNum], doubled);
  lastSignTime = engine::WallClock::LocalNow();
  ++signDayNum;
  Save();
}

void SignController::AddReward(const SignDayConfig& day, bool doubled) {
  Inventory& inv = *Inventory::Instance();
  // Doubling touches amounts only: a num of 50 pays 100, while a skin or an ability is granted
  // once either way.
  const int factor = doubled ? 2 : 1;
  for (const SignItemConfig& item : day.items) {
    switch (item.signItemType) {
      case SignItemType::Cash:
        inv.Coins = inv.Coins.Value() + item.num * factor;
        break;
      case SignItemType::Gem:
        inv.Tokens = inv.Tokens.Value() + item.num * factor;
        break;
      case SignItemType::Skin: {
        const auto* skins = Zolt::Data::DB::Instance()->skins();
        RuntimeSkinStatus* status = inv.GetSkinStatus(item.skinId);
        if (status && skins && skins->HasItem(item.skinId)) {
          // The status is changed in place through the pointer; the Save further down writes it.
          // The flags are set before the event, so listeners already find the skin unlocked.
          status->found = true;
          status->seen = false;
          status->unlocked = true;
        } else {
          engine::Log::Error("SignController: skin " + engine::EnumText(item.skinId) +
                             " has no saved status or no row; it is selected but not unlocked");
        }
        inAppSkinGranted.Invoke(item.skinId);
        inv.SetSelectedSkin(item.skinId);
        inv.skinsStatus.Save();
        // A claim can come when no location or hero exists; the update of the hero is then
        // skipped.
        if (::Runtime::HasInstance())
          if (auto* location = ::Runtime::Instance()->CurrentLocation())
            if (auto* hero = location->Character()) hero->UpdateSkin();
        break;
      }
      case SignItemType::Ability:
        inv.AbilityAdd(item.abilityId);
        inv.selectedAbility = item.abilityId;
        inv.AbilitySetUsed(item.abilityId);
        break;
    }
  }
}

void SignController::Save() {
  // The format must match what ParseDate accepts, or the next start would read the date as never
  // signed. The time of day is lost, which the whole-day comparison does not notice.
  engine::Prefs::SetString(kLastSignKey, engine::text::Format("{0:yyyy-MM-dd}", lastSignTime));
  engine::Prefs::SetInt(kDayNumKey, signDayNum);
}

// ---- SignItem

void SignItem::Init(const SignDayConfig& day) {
  // Keeps a copy, because RefreshState needs the day number long after this call.
  signDayConfig = day;
  // A repeated Init replaces the icon instead of stacking a second one over it.
  if (auto* old = icon_.Get()) engine::Object::Destroy(old);
  if (const engine::GameObject* tmpl = day.iconTemplate.Get(); tmpl && containRoot.Get()) {
    engine::GameObject* icon = engine::Object::Instantiate(*tmpl, containRoot.Get(), false);
    // Cancels any offset or scale the template carries, so the icon sits at the container's
    // origin.
    icon->transform().SetLocalPosition(engine::Vec3(0));
    icon->transform().SetLocalScale(engine::Vec3(1));
    icon_ = icon;
  }
  if (auto* t = title.Get()) t->text = "第" + std::to_string(day.dayNum) + "天";
  RefreshState();
}

void SignItem::RefreshState() {
  const SignController* sign = SignController::Instance();
  const int n = sign ? sign->signDayNum : 0;
  // Day numbers start at 1 while n counts claims. With n = 2, days 1 and 2 are masked as claimed
  // and day 3 is highlighted, but only if today's claim is still open.
  const bool got = n >= signDayConfig.dayNum;
  const bool next = !got && signDayConfig.dayNum == n + 1 && sign && !sign->IsSignToday();
  SetActive(gotMask, got);
  SetActive(highlight, next);
}

// ---- ScreenSign

void ScreenSign::Start() {
  Init();
  if (auto* x2 = adsX2Btn.Get())
    if (auto* state = x2->gameObject().GetComponent<Zolt::UI::ButtonAdsAvailable>())
      state->place = Zolt::Ads::AdsManager::sign;
  engine::Ref<ScreenSign> self(this);
  // Adds a listener that calls the given method while the panel exists, and skips a button that is
  // not set. The listener copies the reference, since the local one ends with Start.
  auto wire = [&self](const engine::Ref<engine::Button>& button, void (ScreenSign::*fn)()) {
    if (auto* b = button.Get())
      b->onClick.AddListener([self, fn] {
        if (auto* s = self.Get()) (s->*fn)();
      });
  };
  wire(getBtn, &ScreenSign::GetRewardButton);
  // Declining the doubling is still a claim: it pays the plain reward, like the single button.
  wire(noThanksBtn, &ScreenSign::GetRewardButton);
  wire(adsX2Btn, &ScreenSign::GetRewardX2Button);
  wire(backBtn, &ScreenSign::closeButton);
}

void ScreenSign::Init() {
  const SignController* sign = SignController::Instance();
  const SignConfig* config = sign ? sign->signConfig.Get() : nullptr;
  if (!config) {
    engine::Log::Error("ScreenSign: no sign-in controller with a configuration; the cells stay empty");
    return;
  }
  // Stops at the shorter list, so extra cells or extra configured days are left alone.
  for (size_t i = 0; i < config->Items().size() && i < signItems.size(); ++i) {
    if (auto* cell = signItems[i].Get()) cell->Init(config->Items()[i]);
    RefreshButtons();
  }
}

void ScreenSign::Show() {
  PanelBase::Show();
  if (auto* bridge = AdsManagerNew::instance()) bridge->ShowInterstitial(kInterstitial);
  // The date may have changed since the panel was last open, so the state is read again at each
  // showing.
  Refresh();
}

void ScreenSign::Refresh() {
  for (auto& cell : signItems)
    if (auto* c = cell.Get()) c->RefreshState();
  RefreshButtons();
}

// Three cases: already claimed today shows only the text; an open day with Cash offers doubling or
// the plain reward; any other open day shows the single claim button.
void ScreenSign::RefreshButtons() {
  const SignController* sign = SignController::Instance();
  const bool s = sign && sign->IsSignToday();
  const bool c = sign && sign->CurRewardHasCashOrGem();
  SetActive(adsX2Btn, c && !s);
  SetActive(noThanksBtn, c && !s);
  SetActive(getBtn, !s && !c);
  SetActive(todayIsSignText, s);
}

void ScreenSign::GetRewardButton() {
  if (auto* sign = SignController::Instance()) sign->Sign();
  Refresh();
}

void ScreenSign::GetRewardX2Button() {
  auto* bridge = AdsManagerNew::instance();
  if (!bridge) {
    engine::Log::Warning("ScreenSign: no host ad bridge; no video asked");
    return;
  }
  engine::Ref<ScreenSign> self(this);
  // Nothing is claimed when the video is asked for; the claim waits for the answer, and the day
  // stays open until then.
  bridge->ShowRewarded(
      [self](const RewardedRequest&) {
        if (auto* s = self.Get()) s->onReward();
      },
      gameObject(), "sign");
}

void ScreenSign::onReward() {
  // Goes through the same daily guard, so an answer that arrives after a plain claim on that day
  // adds nothing.
  if (auto* sign = SignController::Instance()) sign->SignX2();
  Refresh();
}

void ScreenSign::closeButton() { PanelBase::Hide(); }

// ---- WidgetSignBtn

void WidgetSignBtn::Start() {
  const SignController* sign = SignController::Instance();
  // Checked only at start, so after the seventh claim the button stays until it is next created.
  // Without a controller it also stays.
  if (sign && sign->SignAllGot()) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  engine::Ref<WidgetSignBtn> self(this);
  if (auto* b = btn.Get())
    b->onClick.AddListener([self] {
      if (auto* w = self.Get())
        if (auto* panel = w->screenSign.Get()) panel->Show();
    });
}
