// The channel's small services: the sensitive-word list, the back key's exit through the host, the exit panel's hold
// on the time scale, the more-games button and the compliance overlay's dialogs.
#include "services/compliance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "services/consent_gate.hpp"
#include "services/ui_public_controller.hpp"

namespace {

using Words = std::vector<std::string>;

TEST(SensitiveWordsTest, ListsSplitAtLineEndsAndTheIdeographicComma) {
  struct Case {
    const char* text;
    Words words;
  };
  // Carriage return, line feed and the ideographic comma all end a word, and a run of them yields
  // no empty entries: the third text is mostly separators and gives the single entry word. Empty
  // text gives an empty list.
  const Case cases[] = {
      {"赌博、博彩\n外挂", {"赌博", "博彩", "外挂"}},
      {"赌博、博彩\r\n外挂\r\n", {"赌博", "博彩", "外挂"}},
      {"\r\n\n、、word、\r\n", {"word"}},
      {"one", {"one"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SensitiveWordInit::ReadWords(c.text), c.words);
  }
}

class SensitiveWords : public AdsFixture {};

TEST_F(SensitiveWords, TheShippedListWithWindowsLineEndsMatchesItsWordsInAnyCase) {
  auto* go = SpawnObject("[SensitiveWordInit]");
  // The object is switched off while the component is added, so that the file name can be set
  // before the component wakes. Switching it on then reads the list at once, without a frame.
  go->SetActive(false);
  auto* filter = go->AddComponent<SensitiveWordInit>();
  filter->objectsInfoListText = "data/sensitive_words.txt";
  go->SetActive(true);
  ASSERT_EQ(SensitiveWordInit::Instance(), filter);
  ASSERT_FALSE(filter->words.empty()) << "the shipped list was read";
  for (const std::string& w : filter->words) EXPECT_EQ(w.find('\r'), std::string::npos) << w;
  // The last word of a line, where a carriage return would have stuck.
  EXPECT_TRUE(filter->SensitiveWord("有人在卖六合彩"));
  // Listed words are found inside a longer text and regardless of case.
  EXPECT_TRUE(filter->SensitiveWord("what the FUCK"));
  EXPECT_TRUE(filter->SensitiveWord("casino night")) << "a listed Casino in another case";
  EXPECT_FALSE(filter->SensitiveWord("一起打怪兽"));
  EXPECT_FALSE(filter->SensitiveWord(""));

  // Held through a Ref because the copy is destroyed during the next frame, and a plain pointer
  // could not be tested afterwards.
  const engine::Ref<SensitiveWordInit> again(Spawn<SensitiveWordInit>("Copy"));
  Frames(1);
  EXPECT_EQ(SensitiveWordInit::Instance(), filter) << "a later copy destroys itself";
  EXPECT_FALSE(static_cast<bool>(again));
}

TEST_F(SensitiveWords, AMissingListIsAnErrorNamingTheFile) {
  auto* go = SpawnObject("[SensitiveWordInit]");
  go->SetActive(false);
  auto* filter = go->AddComponent<SensitiveWordInit>();
  filter->objectsInfoListText = "data/no_such_list.txt";
  go->SetActive(true);
  // A failed read leaves the list empty, so the filter goes on working and matches nothing.
  EXPECT_TRUE(filter->words.empty());
  EXPECT_TRUE(LoggedContaining("no_such_list.txt: cannot be read"));
  EXPECT_FALSE(filter->SensitiveWord("anything"));
}

class ExitKey : public AdsFixture {};

TEST_F(ExitKey, TheBackKeyAsksTheHostForItsExitDialogOnly) {
  MakeBridge();
  Spawn<ExitDetector>("ExitDetector");
  Frames(1);
  // Drops whatever start-up sent, so the list below holds just the calls caused by the key.
  HostDouble().ClearCalls();
  // Held for three frames but answered once: the press counts, not the frames it lasts. The
  // argument of the host call is the name of the bridge's object.
  Input().Hold(engine::KeyCode::Escape, 3);
  Frames(5);
  EXPECT_EQ(HostCalls(), (std::vector<std::string>{"ExitGame [AdsManagerNew]"}));
  EXPECT_FALSE(engine().QuitRequested());
  EXPECT_EQ(engine::Time::timeScale, 1) << "the game does not pause itself";
}

TEST_F(ExitKey, TheExitPanelHoldsTheTimeScaleWhileItShows) {
  auto* view = Spawn<ExitView>("ExitView");
  auto* group = view->gameObject().AddComponent<engine::CanvasGroup>();
  view->canvasGroup = group;
  Frames(1);
  EXPECT_EQ(group->alpha, 0) << "hidden on its first frame";
  // A value other than 1 shows that Close() puts back the saved scale and does not simply reset it
  // to 1.
  engine::Time::timeScale = 0.5f;
  view->Show();
  view->Show();  // a second show must not save the zero
  EXPECT_TRUE(ExitView::isShowing);
  EXPECT_EQ(engine::Time::timeScale, 0);
  view->Close();
  EXPECT_FALSE(ExitView::isShowing);
  EXPECT_EQ(engine::Time::timeScale, 0.5f);
  EXPECT_EQ(group->alpha, 0);
}

class MoreGames : public AdsFixture {};

TEST_F(MoreGames, OnlyTheOppoChannelKeepsTheButton) {
  for (const char* flavour : {"oppo", "editor", "vivo"}) {
    SCOPED_TRACE(flavour);
    auto* bridge = MakeBridge(std::string("Bridge_") + flavour);
    // Set before the button is spawned, because the button decides on its first frame whether to
    // stay.
    bridge->flavors = flavour;
    auto* more = Spawn<UIMoreGame>("MoreGames");
    Frames(1);
    const bool kept = more->gameObject().activeSelf();
    EXPECT_EQ(kept, std::string(flavour) == "oppo");
    if (kept) {
      HostDouble().ClearCalls();
      more->DoMoreGame();
      EXPECT_EQ(HostCalls(), (std::vector<std::string>{"doAnotherJob MoreGames"}));
    }
    engine::Object::Destroy(&more->gameObject());
    // The bridge has to be gone before the next round: a second one living beside it would count
    // as a later copy and remove itself, and the button would see the old flavour.
    engine::Object::Destroy(&bridge->gameObject());
    Frames(1);
  }
}

}  // namespace
