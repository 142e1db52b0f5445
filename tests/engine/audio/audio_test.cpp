/*
 * Checks the audio system from the outside: banks of sounds and playlists go in as JSON, and the
 * tests read the results back from voice handles, the event history and the log. No sound is
 * listened to; a clip is a name and a length, and its end is found by stepping frames until a
 * query turns false. One fixture gives the engine an assets directory for the test, and a second
 * one adds a standard bank to it. Tests that need broken or competing banks start from the first
 * fixture and supply their own. The banks have to be in place before the first audio call of a
 * test.
 */
#include "engine/audio/audio.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using engine::AudioEvent;
using engine::AudioEventKind;
using engine::AudioSystem;
using engine::json;
using engine::LogLevel;

// The lengths are chosen to come out as whole frames at 60 frames per second, such as 0.5 s for 30
// frames. Click has two clips of unequal length so that turn-taking and separate endings show, and
// Loose names no bus, so muting a bus must not touch it. Many expected values below depend on
// these numbers.
const json kBank = json::parse(R"({
  "format": "zolt-asset/1", "type": "engine.AudioBank",
  "fields": {
    "buses": [ { "name": "UI" }, { "name": "SFX" } ],
    "groups": [
      { "name": "Click", "bus": "UI",
        "clips": [ { "name": "click_a", "length": 0.5 }, { "name": "click_b", "length": 0.25 } ] },
      { "name": "Tone", "bus": "SFX", "clips": [ { "name": "tone", "length": 0.5 } ] },
      { "name": "Loose", "clips": [ { "name": "loose", "length": 0.1 } ] } ],
    "playlists": [
      { "name": "Menu", "songs": [ { "name": "intro", "length": 1.0 }, { "name": "loop", "length": 0.5 } ] },
      { "name": "Fight", "songs": [ { "name": "battle", "length": 2.0 } ] } ] } })");

// Each test gets an assets root of its own, so the game's banks under assets/audio never mix in.
class AudioTest : public engine::testing::EngineFixture {
 protected:
  // The root is named and created before the base SetUp, because Configure hands root_ to the
  // engine's configuration. The process id and the test name keep parallel runs apart, and
  // remove_all clears what an earlier run under the same name may have left.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("zolt-audio-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "audio");
    EngineFixture::SetUp();
  }
  // The engine is taken down first, so its assets directory is still there while it shuts down.
  void TearDown() override {
    EngineFixture::TearDown();
    std::filesystem::remove_all(root_);
  }
  void Configure(engine::EngineConfig& config) override { config.assets = root_; }
  // The path is relative to the test's root, and missing parent directories are made. The stream
  // is a temporary, so the file is flushed and closed by the time this returns.
  void WriteFile(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  // Steps until the condition fails; returns how many frames it held.
  int FramesWhile(const std::function<bool()>& holds, int cap = 1000) {
    // The condition is tested before each step, so one that is false from the start gives 0. The
    // cap turns a condition that never fails into a wrong count instead of an endless loop.
    int n = 0;
    while (holds() && n < cap) {
      engine().Step();
      ++n;
    }
    return n;
  }
  // Returns copies in the order of the history, so later audio calls do not change a list already
  // taken.
  std::vector<AudioEvent> EventsOf(AudioEventKind kind) {
    std::vector<AudioEvent> out;
    for (const auto& e : AudioSystem::History())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::filesystem::path root_;
};

class AudioBankTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    AddAsset("audio/main", kBank);
  }
};

TEST_F(AudioBankTest, VoiceLastsItsClipLengthOverPitchOfRealTimeAtAnyTimeScale) {
  // The expected count is (length / pitch + delay) * 60, with no time scale in it. Tone lasts 0.5
  // s: pitch 2 gives 0.25 s or 15 frames, and a delay of 0.25 s gives 0.75 s or 45 frames. A pitch
  // of 0 cannot divide the length, so it counts as 1 and costs one warning.
  struct Case {
    const char* name;
    float timeScale, pitch, delay;
    int frames;  // at 60 frames per second
    bool warns;
  };
  const Case cases[] = {
      {"normal time", 1, 1, 0, 30, false},          {"paused", 0, 1, 0, 30, false},
      {"slow motion", 0.25f, 1, 0, 30, false},      {"double pitch while paused", 0, 2, 0, 15, false},
      {"delay counts too", 0, 1, 0.25f, 45, false}, {"zero pitch plays at 1", 1, 0, 0, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    SetTimeScale(c.timeScale);
    Frames(1);
    double scaledBefore = engine::Time::timeAsDouble;
    auto voice = AudioSystem::PlaySound("Tone", 1, c.pitch, c.delay);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice.Clip(), "tone");
    EXPECT_TRUE(voice.IsPlaying());
    int held = FramesWhile([] { return AudioSystem::IsSoundGroupPlaying("Tone"); });
    EXPECT_EQ(held, c.frames);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(log().Count(LogLevel::Warning), c.warns ? 1 : 0);
    // At scale 0 the scaled clock must stand exactly where it was, although the voice has run out
    // in the meantime. That shows the voice was not timed by it.
    if (c.timeScale == 0) {
      EXPECT_EQ(engine::Time::timeAsDouble, scaledBefore);
    }
  }
}

TEST_F(AudioBankTest, StopAllOfSoundEndsOnlyThatGroupsVoices) {
  auto first = AudioSystem::PlaySound("Click");
  auto second = AudioSystem::PlaySound("Click");
  auto other = AudioSystem::PlaySound("Tone");
  Frames(2);
  AudioSystem::StopAllOfSound("Click");
  EXPECT_FALSE(AudioSystem::IsSoundGroupPlaying("Click"));
  EXPECT_FALSE(first.IsPlaying());
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_TRUE(other.IsPlaying());
  EXPECT_TRUE(AudioSystem::IsSoundGroupPlaying("Tone"));
  // a new play after the stop lives its full length again
  AudioSystem::PlaySound("Click");
  EXPECT_TRUE(AudioSystem::IsSoundGroupPlaying("Click"));

  other.Stop();
  EXPECT_FALSE(AudioSystem::IsSoundGroupPlaying("Tone"));
  // Stopping a group records one event however many voices it ends, here two, and leaves the clip
  // empty. Stopping a single voice records the clip that voice was playing.
  auto stops = EventsOf(AudioEventKind::Stop);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].name, "Click");
  EXPECT_EQ(stops[0].clip, "");
  EXPECT_EQ(stops[1].name, "Tone");
  EXPECT_EQ(stops[1].clip, "tone");
}

TEST_F(AudioBankTest, GroupsPlayTheirClipsInTurn) {
  for (int i = 0; i < 3; ++i) AudioSystem::PlaySound("Click", 0.5f);
  auto plays = EventsOf(AudioEventKind::Sound);
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].clip, "click_a");
  EXPECT_EQ(plays[1].clip, "click_b");
  EXPECT_EQ(plays[2].clip, "click_a");
  EXPECT_EQ(plays[0].bus, "UI");
  EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
  // the second clip is shorter: after its 0.25 s only the two long voices remain, after 0.5 s none
  RealSeconds(0.3);
  EXPECT_TRUE(AudioSystem::IsSoundGroupPlaying("Click"));
  // Now 0.3 + 0.25 = 0.55 s have passed, just beyond the 0.5 s of click_a.
  RealSeconds(0.25);
  EXPECT_FALSE(AudioSystem::IsSoundGroupPlaying("Click"));
}

// The muted flag is fixed when the sound is played. The history is read only after the unmute, and
// the first Click must still be marked muted while the second is not.
TEST_F(AudioBankTest, MutedBusStillRecordsPlaysMarkedMuted) {
  AudioSystem::MuteBus("UI");
  EXPECT_TRUE(AudioSystem::IsBusMuted("UI"));
  EXPECT_FALSE(AudioSystem::IsBusMuted("SFX"));
  auto click = AudioSystem::PlaySound("Click");
  AudioSystem::PlaySound("Tone");
  AudioSystem::PlaySound("Loose");
  EXPECT_TRUE(click.IsPlaying());  // silent, but playing as far as the game can tell
  AudioSystem::UnmuteBus("UI");
  AudioSystem::PlaySound("Click");

  auto plays = EventsOf(AudioEventKind::Sound);
  ASSERT_EQ(plays.size(), 4u);
  const std::pair<const char*, bool> expected[] = {
      {"Click", true}, {"Tone", false}, {"Loose", false}, {"Click", false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(plays[i].name, expected[i].first) << i;
    EXPECT_EQ(plays[i].muted, expected[i].second) << i;
  }
}

TEST_F(AudioBankTest, PlaylistSongsFollowOnRealTimeAndRecordTheMute) {
  SetTimeScale(0);
  EXPECT_EQ(AudioSystem::CurrentPlaylist(), "");
  AudioSystem::ChangePlaylist("Menu");
  EXPECT_EQ(AudioSystem::CurrentPlaylist(), "Menu");
  EXPECT_EQ(AudioSystem::CurrentSong(), "intro");
  AudioSystem::MuteAllPlaylists();
  // Muting does not stop the songs from advancing: intro lasts 1.0 s or 60 frames, and loop 0.5 s
  // or 30, even with the time scale at 0.
  EXPECT_EQ(FramesWhile([] { return AudioSystem::CurrentSong() == "intro"; }), 60);
  EXPECT_EQ(AudioSystem::CurrentSong(), "loop");
  EXPECT_EQ(FramesWhile([] { return AudioSystem::CurrentSong() == "loop"; }), 30);
  EXPECT_EQ(AudioSystem::CurrentSong(), "intro");  // wraps

  AudioSystem::ChangePlaylist("Menu");  // already playing: keeps the song
  AudioSystem::ChangePlaylist("Nowhere");
  EXPECT_TRUE(log().Contains("audio: no playlist Nowhere"));
  EXPECT_EQ(AudioSystem::CurrentPlaylist(), "Menu");
  AudioSystem::UnmuteAllPlaylists();
  AudioSystem::ChangePlaylist("Fight");

  // Asking for the playlist already playing, or for an unknown one, starts no song, so only four
  // events exist. Each carries the mute state at its own start: the first intro began before the
  // mute, loop and the second intro during it, and battle after it was lifted.
  auto songs = EventsOf(AudioEventKind::Song);
  ASSERT_EQ(songs.size(), 4u);
  const std::tuple<const char*, const char*, bool> expected[] = {
      {"Menu", "intro", false}, {"Menu", "loop", true}, {"Menu", "intro", true}, {"Fight", "battle", false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(songs[i].name, std::get<0>(expected[i])) << i;
    EXPECT_EQ(songs[i].clip, std::get<1>(expected[i])) << i;
    EXPECT_EQ(songs[i].muted, std::get<2>(expected[i])) << i;
  }
}

TEST_F(AudioBankTest, MissingGroupPlaysNothingAndLogsAtDebugLevel) {
  EXPECT_FALSE(AudioSystem::SoundGroupExists("Nope"));
  auto voice = AudioSystem::PlaySound("Nope");
  EXPECT_FALSE(voice);
  EXPECT_FALSE(voice.IsPlaying());
  // Stopping an empty handle, or a group that does not exist, must do nothing and leave no Stop
  // event, which the empty history below confirms.
  voice.Stop();
  AudioSystem::StopAllOfSound("Nope");
  EXPECT_FALSE(AudioSystem::IsSoundGroupPlaying("Nope"));
  EXPECT_TRUE(AudioSystem::History().empty());
  ASSERT_FALSE(log().Entries().empty());
  EXPECT_EQ(log().Entries().front().level, LogLevel::Debug);
  EXPECT_TRUE(log().Contains("audio: no sound group Nope"));
  EXPECT_EQ(log().Count(LogLevel::Warning) + log().Count(LogLevel::Error), 0);
}

TEST_F(AudioBankTest, HistoryKeepsTheMostRecentEvents) {
  AudioSystem::SetHistoryLimit(3);
  // The volume serves as a serial number from 0 to 19. Neighbours that differ by exactly 1 prove
  // that no event was lost in between, and 19 at the end proves that the oldest ones were dropped.
  // The size may pass the limit of 3 but must stay below twice that.
  for (int i = 0; i < 20; ++i) AudioSystem::PlaySound("Loose", static_cast<float>(i));
  const auto& h = AudioSystem::History();
  EXPECT_GE(h.size(), 3u);
  EXPECT_LT(h.size(), 6u);
  for (size_t i = 1; i < h.size(); ++i) EXPECT_EQ(h[i].volume, h[i - 1].volume + 1);
  EXPECT_EQ(h.back().volume, 19);
}

TEST_F(AudioTest, BanksLoadFromEveryFileUnderAudioAndABrokenOneSpoilsOnlyItself) {
  std::string bank = kBank.dump();
  // The files are written after SetUp and are still found, so banks must not be read before the
  // first audio call. One lies in a subdirectory, which the search has to enter.
  WriteFile("audio/ui/buttons.json", bank);
  WriteFile("audio/broken.json", "{ not json");
  EXPECT_TRUE(AudioSystem::SoundGroupExists("Click"));
  EXPECT_TRUE(AudioSystem::SoundGroupExists("Tone"));
  EXPECT_EQ(log().Count(LogLevel::Error), 1);
  EXPECT_TRUE(log().ContainsSubstring("audio: audio/broken not loaded"));
}

TEST_F(AudioTest, BadBankContentIsReportedAndTheRestStillLoads) {
  struct Case {
    const char* name;
    const char* fields;
    const char* reason;
  };
  const Case cases[] = {
      {"group without clips", R"({"groups":[{"name":"G","clips":[]}]})", "group G has no clips"},
      {"negative length", R"({"groups":[{"name":"G","clips":[{"name":"c","length":-1}]}]})",
       "length of c must be a finite number >= 0"},
      {"song without length", R"({"playlists":[{"name":"P","songs":[{"name":"s","length":0}]}]})",
       "song s must last longer than 0 s"},
      {"clip without length", R"({"groups":[{"name":"G","clips":[{"name":"c"}]}]})", "clip c has no length"},
      {"repeated group", R"({"groups":[{"name":"G","clips":[{"name":"c","length":1}]},{"name":"G","clips":[]}]})",
       "repeated name G"},
      {"unnamed bus", R"({"buses":[{}]})", "buses[0]: a name is required"},
      {"undeclared bus", R"({"groups":[{"name":"G","bus":"Nowhere","clips":[{"name":"c","length":1}]}]})",
       "group G names the undeclared bus Nowhere"},
      {"group repeated across banks", R"({"groups":[{"name":"Click","clips":[{"name":"other","length":1}]}]})",
       "repeats the sound group Click"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs a new engine with an empty log and no banks loaded. The framework has
    // already run SetUp once, hence TearDown comes first, and the engine of the last case is left
    // for the framework to take down.
    TearDown();
    SetUp();
    AddAsset("audio/a_main", kBank);
    AddAsset("audio/b_bad",
             json{{"format", "zolt-asset/1"}, {"type", "engine.AudioBank"}, {"fields", json::parse(c.fields)}});
    EXPECT_TRUE(AudioSystem::SoundGroupExists("Tone"));
    // One mistake must give one report. In the repeated group case the second G also has no clips,
    // yet only the repeated name may be logged.
    EXPECT_EQ(log().Count(LogLevel::Error), 1);
    EXPECT_TRUE(log().ContainsSubstring(c.reason)) << ::testing::PrintToString(log().Texts());
  }
  // the first of two banks naming the same group wins
  AudioSystem::PlaySound("Click");
  // This runs on the engine of the last case, where b_bad offers Click with the clip "other".
  EXPECT_EQ(AudioSystem::History().back().clip, "click_a");
}

TEST_F(AudioTest, AFileOfAnotherTypeUnderAudioIsReported) {
  AddAsset("audio/notes", json{{"format", "zolt-asset/1"}, {"type", "engine.Asset"}});
  EXPECT_FALSE(AudioSystem::SoundGroupExists("Click"));
  EXPECT_TRUE(log().Contains("audio: audio/notes is not an audio bank"));
}

TEST_F(AudioBankTest, HandlesAndHistoryEntriesKeepTheirNamesAfterTheEngineIsGone) {
  engine::Voice voice;
  AudioEvent played, stopped;
  {
    const std::string group = "Click";  // the caller's text goes away; the entries spell the bank's names
    voice = AudioSystem::PlaySound(group);
    played = AudioSystem::History().back();
    AudioSystem::StopAllOfSound(group);
    stopped = AudioSystem::History().back();
  }
  // The engine is destroyed in the middle of the test, while the handle and the copied events live
  // on. Their names must therefore not depend on anything the engine owned.
  engine_.reset();
  EXPECT_EQ(voice.Group(), "Click");
  EXPECT_EQ(voice.Clip(), "click_a");
  EXPECT_FALSE(voice.IsPlaying());
  EXPECT_EQ(played.name, "Click");
  EXPECT_EQ(played.clip, "click_a");
  EXPECT_EQ(played.bus, "UI");
  EXPECT_EQ(stopped.kind, AudioEventKind::Stop);
  EXPECT_EQ(stopped.name, "Click");
  EXPECT_TRUE(stopped.clip.empty());
  EXPECT_EQ(std::string(played.clip) + "/" + played.bus.str(), "click_a/UI");
}

}  // namespace
