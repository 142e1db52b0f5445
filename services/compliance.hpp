#pragma once
// The channel edition's small services around the main menu: the sensitive-word list, the back-key exit through the
// host, the more-games button of one channel, the overlay's privacy document panel, the age-tips dialog and the
// channel's empty controller.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/gameobject.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "services/exit_view.hpp"

class WebMediator;

// The word list lives for the whole run; a later copy destroys itself. The list is a text file under the assets
// (objectsInfoListText names it): one or more words a line, joined by the ideographic comma. Lines may end in
// "\r\n": the carriage return is not part of a word.
class SensitiveWordInit : public engine::Behaviour {
  ENGINE_TYPE(SensitiveWordInit, engine::Behaviour, "SensitiveWordInit")

 public:
  std::string objectsInfoListText;

  ENGINE_FIELDS(objectsInfoListText)

 public:
  std::vector<std::string> words;

  static SensitiveWordInit* Instance() { return instance_.Get(); }
  // Splits a list's text into its words.
  static std::vector<std::string> ReadWords(std::string_view text);
  // Whether the text contains any listed word, exactly or in another letter case (ASCII letters).
  bool SensitiveWord(std::string_view str) const;

 protected:
  void Awake() override;

 private:
  static inline engine::Ref<SensitiveWordInit> instance_;
};

// The back key (Escape on the desktop) asks the host for its exit dialog; the game itself neither pauses nor quits.
class ExitDetector : public engine::Behaviour {
  ENGINE_TYPE(ExitDetector, engine::Behaviour, "ExitDetector")

 public:
  engine::Ref<ExitView> exitPopup;

  ENGINE_FIELDS(exitPopup)

 protected:
  void Update() override;
};

// Shown only for the "oppo" channel, where it opens the host's other-games page.
class UIMoreGame : public engine::Behaviour {
  ENGINE_TYPE(UIMoreGame, engine::Behaviour, "UIMoreGame")

 public:
  engine::Ref<engine::Button> button;

  ENGINE_FIELDS(button)

 public:
  void DoMoreGame();

 protected:
  void Awake() override;
  void Start() override;
};

// The overlay's privacy dialog: its two links open the documents in the host's web view, its close button hides it.
class UIPrivacPolicy : public engine::Behaviour {
  ENGINE_TYPE(UIPrivacPolicy, engine::Behaviour, "UIPrivacPolicy")

 public:
  engine::Ref<WebMediator> webView;
  engine::Ref<engine::Button> userLink;
  engine::Ref<engine::Button> privacyLink;
  engine::Ref<engine::Button> webClose;

  ENGINE_FIELDS(webView, userLink, privacyLink, webClose)

 public:
  void exitWebView();

 protected:
  void Awake() override;
  void Start() override;
};

class UIAgeTips : public engine::Behaviour, public engine::IPointerClickHandler {
  ENGINE_TYPE(UIAgeTips, engine::Behaviour, "UIAgeTips")

 public:
  void OnPointerClick(engine::PointerEventData&) override;
};

class CommonChannelController : public engine::Behaviour {
  ENGINE_TYPE(CommonChannelController, engine::Behaviour, "CommonChannelController")

 public:
  static inline bool isInit = false;
};
