/*
 * Runs the consent gate of the start scene and turns web view operations into host calls.
 * LoadingScene_ reads the flavour and wires its buttons in Awake, waits out the health tip, then
 * CheckPrivacy either starts the SDK and loads the next scene or waits for one of the two privacy
 * buttons. WebMediator keeps the address, flags and margins as state and sends all of them with
 * each UpdatePlatform, so a setter such as SetMargin takes effect only with the next call that
 * sends them. Messages from a page come back through PollMessage, which the reader has to call.
 */
#include "services/consent_gate.hpp"

#include <cctype>

#include "engine/core/application.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/host.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene.hpp"
#include "services/ads_manager_new.hpp"
#include "services/ryl_ads.hpp"

namespace {

using engine::platform::Host;

// Returns -1 for a character that is not a hex digit; UrlDecode relies on this to recognise a
// broken escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A broken escape ("%G1", a lone "%") stays as written rather than dropping the value.
std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // For "%2B" this gives 2 * 16 + 11 = 43, a plus sign. It is appended directly and not looked
      // at again, so an escaped plus does not turn into a space.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view UpTo(std::string_view text, char stop) { return text.substr(0, text.find(stop)); }

// Accepts ASCII-style names with '_' and '$', and dots inside, so "app.onData" passes while
// ".app", "app." and "1app" are refused. Brackets, quotes, spaces and semicolons fail, which keeps
// a name from carrying further script.
bool IsIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool ok = std::isalpha(c) || c == '_' || c == '$' || c == '.' || (i > 0 && std::isdigit(c));
    if (!ok || (c == '.' && (i == 0 || i + 1 == name.size()))) return false;
  }
  return true;
}

std::string Flag(bool b) { return b ? "True" : "False"; }

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (auto* g = go.Get()) g->SetActive(on);
}

}  // namespace

// ---- WebMediatorMessage

WebMediatorMessage::WebMediatorMessage(const std::string& raw) {
  // Splitting comes before decoding, so an escaped "%26" or "%3D" inside a value stays data.
  // "open?x=1&&y" gives the path "open", x = "1" and y = "". The path itself is not decoded.
  const std::string_view text(raw);
  const size_t q = text.find('?');
  path = std::string(text.substr(0, q));
  if (q == std::string_view::npos) return;
  std::string_view query = UpTo(text.substr(q + 1), '?');
  while (!query.empty()) {
    const std::string_view part = UpTo(query, '&');
    // The last part has no '&' after it, so size + 1 would run one past the end; the minimum stops
    // at the end of the query.
    query.remove_prefix(std::min(query.size(), part.size() + 1));
    if (part.empty()) continue;
    // Only the first '=' separates, so "u=a=b" gives the key "u" and the value "a=b".
    const size_t eq = part.find('=');
    const std::string key = UrlDecode(part.substr(0, eq));
    args[key] = eq == std::string_view::npos ? std::string() : UrlDecode(part.substr(eq + 1));
  }
}

// ---- WebMediator

void WebMediator::Awake() { engine::Log::Info("InstallPlatform"); }

void WebMediator::SetMargin(int left, int top, int right, int bottom) {
  leftMargin = left;
  topMargin = top;
  rightMargin = right;
  bottomMargin = bottom;
}

void WebMediator::ShowUser() {
  engine::Log::Info("ShowUserPrivacy   " + std::to_string(leftMargin) + "  " + std::to_string(topMargin) + "  " +
                    std::to_string(rightMargin) + "  " + std::to_string(bottomMargin));
  if (Zolt::Ads::HostAvailable()) Host().Call("showUserPrivacy", {leftMargin, topMargin, rightMargin, bottomMargin});
}

void WebMediator::ShowPrivacy() {
  engine::Log::Info("ShowPrivacyPolicy");
  if (Zolt::Ads::HostAvailable()) Host().Call("showPrivacyPolicy", {leftMargin, topMargin, rightMargin, bottomMargin});
}

void WebMediator::Show(const std::string& url) {
  loadRequest = true;
  visibility = true;
  lastRequestedUrl = url;
  UpdatePlatform();
}

// Keeps loadRequest and visibility as they are, so unlike Show it does not make a hidden view
// visible.
void WebMediator::LoadUrl(const std::string& url) {
  lastRequestedUrl = url;
  UpdatePlatform();
}

void WebMediator::Hide(std::function<void()> hideCallback) {
  hideCallback_ = std::move(hideCallback);
  loadRequest = false;
  visibility = false;
  lastRequestedUrl = "about:blank";
  UpdatePlatform();
  UpdatePlatform();
  // The callback runs before Hide returns, even when no host is available. It is moved to a local
  // first, so a callback that calls Hide again does not replace the function being run.
  if (auto done = std::move(hideCallback_)) done();
}

void WebMediator::UpdatePlatform() {
  engine::Log::Info("UpdatePlatform   " + lastRequestedUrl + "  " + Flag(loadRequest) + "  " + Flag(visibility));
  engine::Log::Info("UpdatePlatform   " + std::to_string(leftMargin) + "  " + std::to_string(topMargin) + "  " +
                    std::to_string(rightMargin) + "  " + std::to_string(bottomMargin));
  if (Zolt::Ads::HostAvailable())
    Host().Call("updateWebView",
                {lastRequestedUrl, loadRequest, visibility, leftMargin, topMargin, rightMargin, bottomMargin});
}

std::optional<WebMediatorMessage> WebMediator::PollMessage() {
  if (!Zolt::Ads::HostAvailable()) return std::nullopt;
  const std::string raw = Host().CallString("pollWebViewMessage");
  // An empty string from the host means that no message is waiting.
  if (raw.empty()) return std::nullopt;
  return WebMediatorMessage(raw);
}

void WebMediator::MakeTransparentWebViewBackground() {
  if (Zolt::Ads::HostAvailable()) Host().Call("makeTransparentWebViewBackground");
}

// Each escaped byte becomes \x and two hex digits: a double quote, 0x22, is written as \x22.
// Escaping '%' keeps URL decoding from turning part of the text back into a quote. Bytes of 0x80
// and above pass unchanged, so UTF-8 text stays whole.
std::string WebMediator::JsStringLiteral(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes, backslashes, control bytes and the characters a URL or an HTML parser would act on become escapes.
    if (c < 0x20 || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '%' || c == '&' || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

void WebMediator::CallJavascript(const std::string& method, const std::string& args) {
  if (!IsIdentifier(method)) {
    engine::Log::Error("WebMediator: CallJavascript refused the function name \"" + method.substr(0, 80) + "\"");
    return;
  }
  // The script takes the place of the last address, because UpdatePlatform sends whatever
  // lastRequestedUrl holds.
  lastRequestedUrl = "javascript:" + method + "(" + JsStringLiteral(args) + ")";
  UpdatePlatform();
}

// ---- LoadingScene_

void LoadingScene_::Awake() {
  // The flavour is asked for before anything else here, so a bridge has to be registered before
  // this Awake runs.
  if (auto* bridge = AdsManagerNew::instance())
    bridge->GetFlavors();
  else
    engine::Log::Warning("LoadingScene_: no host ad bridge registered before the consent gate; flavour unknown");
  SetActive(privacyLayer, false);
  SetActive(webLayer, false);
  if (auto* web = webView.Get()) web->SetMargin(50, 50, 50, 500);
  engine::Ref<LoadingScene_> self(this);
  // The outer lambda borrows self only during Awake; each listener takes its own copy, which stays
  // valid after Awake returns.
  auto wire = [&self](const engine::Ref<engine::Button>& button, void (LoadingScene_::*fn)()) {
    if (auto* b = button.Get())
      b->onClick.AddListener([self, fn] {
        if (auto* gate = self.Get()) (gate->*fn)();
      });
  };
  wire(ok_privacy, &LoadingScene_::okPrivacyPolicy);
  wire(no_privacy, &LoadingScene_::noPrivacyPolicy);
  wire(userLink, &LoadingScene_::UserPrivacyWeb);
  wire(privacyLink, &LoadingScene_::privacyPolicyWeb);
  wire(webClose, &LoadingScene_::exitWebView);
  StartRoutine(HealthTip());
}

engine::Routine LoadingScene_::HealthTip() {
  co_await engine::Wait::Seconds(healthTipSeconds);
  SetActive(healthtipLayer, false);
  CheckPrivacy();
}

void LoadingScene_::CheckPrivacy() {
  // Only the integer 1 is consent; any other stored value asks again.
  const bool agreed = engine::Prefs::Store().TypeOf(kAgreePolicyKey) == engine::PrefType::Int &&
                      engine::Prefs::GetInt(kAgreePolicyKey) == 1;
  if (agreed) {
    engine::Log::Info("已经同意隐私政策");
    // Consent from an earlier run goes to sdkInto; fresh consent goes through okPrivacy instead.
    if (auto* bridge = AdsManagerNew::instance()) bridge->sdkInto();
    Loading();
    return;
  }
  engine::Log::Info("未同意用户政策，弹出隐私政策");
  SetActive(privacyLayer, true);
}

void LoadingScene_::okPrivacyPolicy() {
  // The first decision wins: a second click, or a click on the other button, must not load the
  // scene twice or undo the choice.
  if (decided_) return;
  decided_ = true;
  SetActive(privacyLayer, false);
  if (auto* bridge = AdsManagerNew::instance()) bridge->okPrivacy();
  engine::Prefs::SetInt(kAgreePolicyKey, 1);
  // Saved before the scene changes, so the next start finds the consent and skips the privacy
  // layer.
  engine::Prefs::Save();
  Loading();
}

void LoadingScene_::noPrivacyPolicy() {
  if (decided_) return;
  decided_ = true;
  engine::Log::Info("LoadingScene_: consent refused, every preference is deleted and the game quits");
  // This removes the consent key as well, so the next start asks again. Saving has to come before
  // Quit for the deletion to be stored.
  engine::Prefs::DeleteAll();
  engine::Prefs::Save();
  engine::Application::Quit();
}

void LoadingScene_::UserPrivacyWeb() {
  SetActive(webLayer, true);
  if (auto* web = webView.Get()) web->ShowUser();
}

void LoadingScene_::privacyPolicyWeb() {
  SetActive(webLayer, true);
  if (auto* web = webView.Get()) web->ShowPrivacy();
}

// Closes the layer and also hides the host's view, which is driven by separate calls and does not
// follow the layer's active state.
void LoadingScene_::exitWebView() {
  SetActive(webLayer, false);
  if (auto* web = webView.Get()) web->Hide();
}

void LoadingScene_::Loading() { engine::SceneManager::LoadScene(kNextScene, engine::LoadSceneMode::Single); }
