/*
 * Validates a sound bank once its fields have been read, so that the audio service can index clips
 * and songs without checking again. Names must be present and unique within each list, groups and
 * playlists must not be empty, and lengths must be authored and finite. The first violation throws
 * an AssetError naming the place.
 */
#include "engine/audio/audio_bank.hpp"

#include <cmath>
#include <set>

#include "engine/serial/serial.hpp"

namespace engine {

namespace {
void Check(bool ok, ReadContext& ctx, const std::string& where, const std::string& reason) {
  if (!ok) throw AssetError(ctx.file, where, reason);
}

// authored: the clips' JSON, so that a forgotten length is told apart from an authored 0.
void CheckLengths(const std::vector<AudioClipInfo>& clips, const json& authored, ReadContext& ctx,
                  const std::string& where, bool mustLast) {
  // clips and authored run in parallel: entry i of one is the parsed form of entry i of the other.
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto& c = clips[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    Check(!c.name.empty(), ctx, at, "a clip needs a name");
    Check(authored[i].contains("length"), ctx, at, "clip " + c.name + " has no length");
    // The finite test is needed as well as the comparison, since infinity would pass >= 0 and give
    // a voice that never ends.
    Check(std::isfinite(c.length) && c.length >= 0, ctx, at, "length of " + c.name + " must be a finite number >= 0");
    // A song of 0 s would end the moment it starts, so the playlist could never move forward in
    // time.
    Check(!mustLast || c.length > 0, ctx, at, "song " + c.name + " must last longer than 0 s");
  }
}

template <class T>
void CheckNames(const std::vector<T>& items, ReadContext& ctx, const std::string& where) {
  // Uniqueness is per list and per file; repeats across banks are settled when the service merges
  // them.
  std::set<std::string> seen;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    Check(!items[i].name.empty(), ctx, at, "a name is required");
    Check(seen.insert(items[i].name).second, ctx, at, "repeated name " + items[i].name);
  }
}
}  // namespace

void AudioBank::LoadDocument(const json& doc, ReadContext& ctx) {
  // Must come first, since the checks below inspect the members as loaded.
  Asset::LoadDocument(doc, ctx);
  static const json kNoFields = json::object();
  const json& fields = doc.contains("fields") ? doc["fields"] : kNoFields;
  CheckNames(buses, ctx, "buses");
  CheckNames(groups, ctx, "groups");
  CheckNames(playlists, ctx, "playlists");
  for (size_t i = 0; i < groups.size(); ++i) {
    std::string at = "groups[" + std::to_string(i) + "].clips";
    Check(!groups[i].clips.empty(), ctx, at, "group " + groups[i].name + " has no clips");
    // at() cannot miss "groups" here: the loop body runs only when the document supplied at least
    // one group.
    CheckLengths(groups[i].clips, fields.at("groups")[i].at("clips"), ctx, at, false);
  }
  for (size_t i = 0; i < playlists.size(); ++i) {
    std::string at = "playlists[" + std::to_string(i) + "].songs";
    Check(!playlists[i].songs.empty(), ctx, at, "playlist " + playlists[i].name + " has no songs");
    CheckLengths(playlists[i].songs, fields.at("playlists")[i].at("songs"), ctx, at, true);
  }
}

}  // namespace engine
