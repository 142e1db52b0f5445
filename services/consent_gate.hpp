#pragma once
// The channel edition's start: the consent gate of the start scene and the game's side of the host's web view.
//
// LoadingScene_ shows the health tip for two seconds, then goes on to "Loading" when the player agreed before
// ("AgreePolicyKey" = 1), or shows the privacy layer: agreeing stores the consent and goes on, refusing wipes every
// preference and quits. The two document links open the host's web view over the web layer.
//
// WebMediator turns the web view's operations into host calls by name; off Android they only log. What a page sends
// back (WebMediatorMessage) is outside input: it is parsed, never acted on without a check by its reader.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/gameobject.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/selectable.hpp"

// A message a web page sends: "path?key=value&key2=value2". Values are URL-decoded ('+' reads as a space); a part
// without '=' is a key with an empty value; empty parts are skipped; a later equal key replaces the earlier value.
// Text after a second '?' is ignored.
struct WebMediatorMessage {
  std::string path;
  std::map<std::string, std::string, std::less<>> args;

  explicit WebMediatorMessage(const std::string& raw);
};

class WebMediator : public engine::Behaviour {
  ENGINE_TYPE(WebMediator, engine::Behaviour, "WebMediator")

 public:
  std::string lastRequestedUrl;
  bool loadRequest = false;
  bool visibility = false;
  int leftMargin = 0;
  int topMargin = 0;
  int rightMargin = 0;
  int bottomMargin = 0;

  ENGINE_FIELDS(lastRequestedUrl, loadRequest, visibility, leftMargin, topMargin, rightMargin, bottomMargin)

 public:
  static inline bool isClearCache = false;
  static void SetClearCache() { isClearCache = true; }
  static void SetCache() { isClearCache = false; }

  void SetMargin(int left, int top, int right, int bottom);
  void ShowUser();
  void ShowPrivacy();
  void Show(const std::string& url);
  void LoadUrl(const std::string& url);
  void Hide(std::function<void()> hideCallback = {});
  void UpdatePlatform();
  bool IsVisible() const { return visibility; }
  // The page's next message; none when the host has nothing (or runs no web view).
  std::optional<WebMediatorMessage> PollMessage();
  void MakeTransparentWebViewBackground();
  // Calls the page's function `method` with `args` as one string argument. The name must be a plain identifier:
  // anything else would let the caller inject script, so it is refused with a logged error.
  void CallJavascript(const std::string& method, const std::string& args);

  // A JavaScript string literal of the text, in double quotes, safe inside a javascript: URL.
  static std::string JsStringLiteral(const std::string& text);

 protected:
  void Awake() override;

 private:
  std::function<void()> hideCallback_;
};

class LoadingScene_ : public engine::Behaviour {
  ENGINE_TYPE(LoadingScene_, engine::Behaviour, "LoadingScene_")

 public:
  engine::Ref<engine::GameObject> privacyLayer;
  engine::Ref<engine::GameObject> healthtipLayer;
  engine::Ref<engine::GameObject> webLayer;
  engine::Ref<WebMediator> webView;
  engine::Ref<engine::Button> ok_privacy;
  // The privacy layer's refuse button and document links, and the web layer's close button.
  engine::Ref<engine::Button> no_privacy;
  engine::Ref<engine::Button> userLink;
  engine::Ref<engine::Button> privacyLink;
  engine::Ref<engine::Button> webClose;
  float healthTipSeconds = 2;

  ENGINE_FIELDS(privacyLayer, healthtipLayer, webLayer, webView, ok_privacy, no_privacy, userLink, privacyLink,
                webClose, healthTipSeconds)

 public:
  static constexpr const char* kAgreePolicyKey = "AgreePolicyKey";
  static constexpr const char* kNextScene = "Loading";

  void CheckPrivacy();
  void okPrivacyPolicy();
  void noPrivacyPolicy();
  void UserPrivacyWeb();
  void privacyPolicyWeb();
  void exitWebView();
  void Loading();

 protected:
  void Awake() override;

 private:
  engine::Routine HealthTip();
  bool decided_ = false;
};
