/*
 * Checks text against a word list that is filled in Awake, and connects keys and buttons of the
 * menu to the ad bridge, the host and the web view. The behaviours here do not call one another;
 * what they share sits outside them, in the registered AdsManagerNew, the engine's time scale and
 * the static state of ExitView. Button listeners keep a Ref and look their object up at click
 * time, so a click that finds no object does nothing. The bridge must have read its flavour before
 * UIMoreGame starts, because that value is looked at once.
 */
#include "services/compliance.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/host.hpp"
#include "services/ads_manager_new.hpp"
#include "services/consent_gate.hpp"
#include "services/origin_ads_rect.hpp"
#include "services/ryl_ads.hpp"

namespace {

constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // U+3001 in UTF-8

// Folds ASCII only, so the bytes of a multi-byte UTF-8 character pass unchanged and the result
// does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares byte by byte at each start position. An empty word would match every text, which is why
// ReadWords drops empty pieces.
bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && Lower(text[i + k]) == Lower(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

// ---- SensitiveWordInit

std::vector<std::string> SensitiveWordInit::ReadWords(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0, nothing would be removed and the loop would
    // never end on a last line without a newline.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // A list saved with Windows line ends would otherwise keep the return on each line's last word.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty()) {
      const size_t cut = line.find(kIdeographicComma);
      const std::string_view word = line.substr(0, cut);
      if (!word.empty()) out.emplace_back(word);
      line.remove_prefix(cut == std::string_view::npos ? line.size() : cut + kIdeographicComma.size());
    }
  }
  return out;
}

// Matches inside longer words too: a listed "cat" is found in "Concatenate". With an empty list
// the answer is false.
bool SensitiveWordInit::SensitiveWord(std::string_view str) const {
  return std::any_of(words.begin(), words.end(), [str](const std::string& w) {
    return str.find(w) != std::string_view::npos || ContainsIgnoringCase(str, w);
  });
}

void SensitiveWordInit::Awake() {
  if (instance_ && instance_.Get() != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  engine::Object::DontDestroyOnLoad(&gameObject());
  instance_ = this;
  if (objectsInfoListText.empty()) {
    engine::Log::Error("SensitiveWordInit: objectsInfoListText: no word list named; no word is filtered");
    return;
  }
  const auto file = engine::Engine::Current().Assets().Root() / objectsInfoListText;
  // Every failure before this point or in opening the file leaves the list empty, so SensitiveWord
  // then lets all text through.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log::Error("SensitiveWordInit: " + file.string() + ": cannot be read; no word is filtered");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  words = ReadWords(text.str());
  engine::Log::Info("SensitiveWordInit: " + std::to_string(words.size()) + " words from " + objectsInfoListText);
}

// ---- ExitDetector and ExitView

void ExitDetector::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
  if (auto* bridge = AdsManagerNew::instance())
    bridge->ExitGame();
  else
    engine::Log::Warning("ExitDetector: back key without a host ad bridge; nothing asked");
}

void ExitView::Start() {
  engine::Ref<ExitView> self(this);
  auto close = [self] {
    if (auto* v = self.Get()) v->Close();
  };
  if (auto* b = cancelBtn.Get()) b->onClick.AddListener(close);
  if (auto* b = closeBtn.Get()) b->onClick.AddListener(close);
  // Only the canvas group is reset here; Close would also call HideAds, although nothing has been
  // shown yet.
  SetShown(false);
  showOriginAds = true;
}

void ExitView::SetShown(bool on) {
  shown_ = on;
  if (auto* g = canvasGroup.Get()) {
    g->alpha = on ? 1.0f : 0.0f;
    g->interactable = on;
    g->blocksRaycasts = on;
  }
}

void ExitView::Show() {
  // Only the first Show saves the scale. With a scale of 1, a second Show would otherwise save the
  // 0 set by the first, and Close would leave the game frozen.
  if (!isShowing) {
    tmpTimeScale = engine::Time::timeScale;
    engine::Time::timeScale = 0;
  }
  SetShown(true);
  if (showOriginAds) OriginAdsRect::ShowAds();
  isShowing = true;
}

void ExitView::Close() {
  SetShown(false);
  if (showOriginAds) OriginAdsRect::HideAds();
  // A Close without a Show before it must not touch the scale, since tmpTimeScale could be a stale
  // value.
  if (isShowing) engine::Time::timeScale = tmpTimeScale;
  isShowing = false;
}

// ---- the more-games button, the privacy document panel, the age tips

void UIMoreGame::Awake() { engine::Log::Info("UIMoreGame Awake"); }

void UIMoreGame::Start() {
  const auto* bridge = AdsManagerNew::instance();
  if (!bridge || bridge->flavors != "oppo") {
    gameObject().SetActive(false);
    return;
  }
  engine::Ref<UIMoreGame> self(this);
  if (auto* b = button.Get())
    b->onClick.AddListener([self] {
      if (auto* m = self.Get()) m->DoMoreGame();
    });
}

void UIMoreGame::DoMoreGame() {
  engine::Log::Info(" UIMoreGame DoMoreGame");
  if (Zolt::Ads::HostAvailable()) engine::platform::Host().Call("doAnotherJob", {gameObject().Name()});
}

void UIPrivacPolicy::Awake() {
  if (auto* web = webView.Get()) web->SetMargin(50, 50, 50, 500);
}

void UIPrivacPolicy::Start() {
  engine::Ref<UIPrivacPolicy> self(this);
  // Builds a listener from a WebMediator method; both the panel and its web view are looked up at
  // click time.
  auto web = [self](void (WebMediator::*fn)()) {
    return [self, fn] {
      if (auto* p = self.Get())
        if (auto* w = p->webView.Get()) (w->*fn)();
    };
  };
  if (auto* b = userLink.Get()) b->onClick.AddListener(web(&WebMediator::ShowUser));
  if (auto* b = privacyLink.Get()) b->onClick.AddListener(web(&WebMediator::ShowPrivacy));
  if (auto* b = webClose.Get())
    b->onClick.AddListener([self] {
      if (auto* p = self.Get()) p->exitWebView();
    });
}

void UIPrivacPolicy::exitWebView() {
  if (auto* web = webView.Get()) web->Hide();
}

void UIAgeTips::OnPointerClick(engine::PointerEventData&) { engine::Log::Info(gameObject().Name() + " click"); }
