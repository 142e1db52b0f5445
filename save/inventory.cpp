// The load of the saved state, in its fixed order: refuse a newer save before anything is written, build the values,
// seed the empty lists from the enumerations and the tables, reconcile the skins, migrate, stamp the start of play.
#include "save/inventory.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "data/db.hpp"
#include "engine/core/engine.hpp"
#include "engine/log/log.hpp"
#include "engine/text/format.hpp"
#include "foundation/time_manager.hpp"

using engine::text::Format;
using Zolt::Data::DB;

namespace {

// Enumeration values in ascending numeric order, whatever order EnumValues lists them in, so lists
// seeded from them come out the same way each time. The span is copied into a vector first because
// the sort needs values it may move.
template <class E>
std::vector<E> AscendingValues() {
  auto span = engine::EnumValues<E>();
  std::vector<E> values(span.begin(), span.end());
  std::sort(values.begin(), values.end(), [](E a, E b) { return static_cast<int64_t>(a) < static_cast<int64_t>(b); });
  return values;
}

// Tells a key that holds stored text from one that has none. The loaded value alone cannot show
// this: a list may be empty because it was saved empty or because nothing was stored.
bool HasStoredText(std::string_view key) { return !save_detail::ReadStoredText(key).empty(); }

// Turns a null table into an exception that names it. During the load, Setup catches it and the
// load counts as failed, so the callers can use the reference without a null check.
template <class T>
T& Require(T* table, const char* what) {
  if (!table) throw std::runtime_error(Format("the game database has no {0} table", what));
  return *table;
}

// Appends a row made by make(id) for every id that no row has; the number of rows added.
template <class Row, class Id, class IdOf, class Make>
size_t AddMissing(std::vector<Row>& rows, const std::vector<Id>& ids, IdOf idOf, Make make) {
  size_t added = 0;
  for (Id id : ids) {
    // The search also covers rows appended earlier in this loop, so an id that occurs twice in ids
    // is added once. Rows already present keep their place and contents; new ones go to the end in
    // the order of ids. std::invoke lets idOf be a plain member pointer such as
    // &TalentLevel::talent.
    if (std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return std::invoke(idOf, r) == id; })) continue;
    rows.push_back(make(id));
    ++added;
  }
  return added;
}

template <class Table>
auto TableIds(const Table& table) {
  // The element type is taken from itemId inside decltype, which is not evaluated, so front() is
  // never called and an empty table simply gives an empty list.
  std::vector<std::decay_t<decltype(table.Items().front().itemId)>> ids;
  for (const auto& row : table.Items()) ids.push_back(row.itemId);
  return ids;
}

// A list can report lost parts and still have a row for each id; then nothing was added and no
// warning is logged.
void LogRestored(std::string_view key, size_t rows) {
  if (rows > 0)
    engine::Log::Warning(
        Format("saved value \"{0}\": {1} rows that did not read are back at their first-start values", key, rows));
}

// The stored version as a whole number, or nullopt with the stored form in `shown`.
std::optional<int> StoredVersion(const std::string& text, std::string& shown) {
  // ParseWrapper fills reason when it fails, but here the stored text itself is what the caller
  // reports, so reason is not used further.
  std::string reason;
  auto member = save_detail::ParseWrapper(text, reason);
  if (!member) {
    // Outside texts may be huge: show their start only.
    shown = text.size() > 40 ? text.substr(0, 37) + "..." : text;
    return std::nullopt;
  }
  // A list or record is named by its kind instead of being dumped, which keeps the error message
  // short; a plain value is shown as it was stored.
  shown = member->is_structured() ? Format("({0})", member->is_array() ? "a list" : "a record") : member->dump();
  if (member->is_number_integer()) {
    // The range is checked in 64 bits before narrowing: 4294967297 cast straight to int would
    // typically become 1 and pass as a valid version.
    int64_t v = member->get<int64_t>();
    if (v >= 0 && v <= Migration::saveVersion) return static_cast<int>(v);
  } else if (member->is_number_float()) {
    double d = member->get<double>();
    // A float is accepted when it is whole: 2.0 gives 2, while 2.5 is cut to 2, differs and is
    // refused. The range test comes first because casting a double outside int's range is
    // undefined; NaN already fails d >= 0.
    if (d >= 0 && d <= Migration::saveVersion && d == static_cast<int>(d)) return static_cast<int>(d);
  }
  return std::nullopt;
}

}  // namespace

// Setup does not throw but leaves its reason in loadFailure_; this method turns that into a
// SaveLoadError for the caller. A missing table therefore reaches callers as the same exception
// type as a refused version, with its own message.
Inventory* Inventory::Instance() {
  Inventory* inv = Zolt::Singleton<Inventory>::Instance();
  if (inv->loadFailure_) {
    // Never leave a half-loaded state registered: every later access loads (and refuses) again.
    std::string why = *inv->loadFailure_;
    // The reason was copied out above because destroying the game object can take inv and its
    // loadFailure_ with it. The singleton is reset before that, so it does not keep pointing at
    // the destroyed object.
    ResetInstance();
    engine::Object::Destroy(&inv->gameObject());
    throw SaveLoadError(why);
  }
  return inv;
}

int64_t Inventory::DeviceNow() { return TimeManager::getTimeSecondsNow(); }

// Keeps each std::exception of the load inside and records it for Instance() to throw. The engine
// is asked to stop only if one is current, so a load without a running engine still fails through
// Instance() alone.
void Inventory::Setup() {
  try {
    WaitAndSetup();
  } catch (const std::exception& e) {
    loadFailure_ = e.what();
    engine::Log::Error(e.what());
    if (auto* eng = engine::Engine::CurrentOrNull()) eng->Fail(e.what());
  }
}

void Inventory::WaitAndSetup() {
  // Only versions 0 to the current one can be read. Any other would be damaged by this version's seeding and skin
  // rewrite, or would run steps that do not exist: refuse it before anything is written.
  if (auto why = save_detail::NotText("SAVE_VERSION"))
    throw SaveLoadError(Format("Cannot migrate ({0})->{1}", *why, Migration::saveVersion));
  // Empty text means that no version was stored, as on a first start, and passes; Migrate then
  // takes the current version as the default. With the current version at 3, a stored 4 stops here
  // with "Cannot migrate 4->3".
  if (std::string text = save_detail::ReadStoredText("SAVE_VERSION"); !text.empty()) {
    std::string shown;
    if (!StoredVersion(text, shown))
      throw SaveLoadError(Format("Cannot migrate {0}->{1}", shown, Migration::saveVersion));
  }

  DB& db = *DB::Instance();
  // The values must exist before anything below reads them, and lost rows are restored before the
  // empty checks. A damaged list that lost every row is thus refilled and logged by
  // RestoreLostRows, and the seeding below then finds it filled.
  BuildValues();
  RestoreLostRows();

  if (talents.Value().empty()) {
    std::vector<TalentLevel> rows;
    for (TalentID id : AscendingValues<TalentID>()) rows.push_back({id, 0});
    talents = std::move(rows);
  }

  // The bonus location gets no row, and RestoreLostRows leaves it out too; the two must agree, or
  // a repaired list would differ from a fresh one.
  if (locationAnnouncers.Value().empty()) {
    std::vector<LocationAnnouncerStatus> rows;
    for (LocationID id : AscendingValues<LocationID>())
      if (id != LocationID::BONUS_LOCATION_0) rows.push_back({id, false});
    locationAnnouncers = std::move(rows);
  }

  if (laboratoryStatus.Value()._openedLocks.empty()) {
    int locks = Require(db.laboratory(), "laboratory").keysToUnlock;
    // One closed lock per key the table asks for. A negative count is raised to 0 first, since
    // cast to size_t it would become an enormous length. The record is edited in place and not
    // saved here, so until some later save writes it, the next load builds the locks again.
    laboratoryStatus.Value()._openedLocks.assign(static_cast<size_t>(std::max(locks, 0)), false);
  }

  if (talentsCooldowns.Value().empty()) {
    std::vector<TalentCooldown> rows;
    for (TalentID id : AscendingValues<TalentID>()) rows.push_back({id, 0});
    talentsCooldowns = std::move(rows);
  }

  auto& superpowerTable = Require(db.superpowers(), "superpowers");
  std::vector<int> deltas = superpowerTable.GetSuperpowersDeltas();
  // The table's deltas win whenever they differ from the saved ones. The old and new lists are
  // logged only if something was stored, so a first start, where the saved list is just the empty
  // default, stays quiet.
  if (superpowersDeltas.Value() != deltas) {
    if (HasStoredText(superpowersDeltas.Key())) {
      std::string line = "deltas old: ";
      for (int d : superpowersDeltas.Value()) line += Format("{0} ", d);
      line += "\ndeltas new: ";
      for (int d : deltas) line += Format("{0} ", d);
      engine::Log::Info(line);
    }
    superpowersDeltas = std::move(deltas);
  }

  int owned = static_cast<int>(superpowers.Value().size());
  // The shown count is raised to the number owned but never lowered: 2 shown with 5 owned becomes
  // 5, while 7 shown with 5 owned stays 7.
  if (superpowersShown.Value() < owned) {
    superpowersShown = owned;
    engine::Log::Info(Format("Set show value - {0}", owned));
  }

  auto& abilityTable = Require(db.abilities(), "abilities");
  if (usedAbilities.Value().empty()) {
    std::vector<AbilityUsageStatus> rows;
    for (const auto& row : abilityTable.Items()) rows.push_back({row.itemId, false});
    usedAbilities = std::move(rows);
  }
  if (usedSuperpowers.Value().empty()) {
    std::vector<SuperpowerUsageStatus> rows;
    for (const auto& row : superpowerTable.Items()) rows.push_back({row.itemId, false});
    usedSuperpowers = std::move(rows);
  }
  // With nothing stored, the empty list is assigned first; the next check then finds it empty and
  // fills it from the table. A stored list that has rows passes both checks unchanged.
  if (!HasStoredText(abilitiesData.Key())) abilitiesData = std::vector<AbilityItemData>{};
  if (abilitiesData.Value().empty()) {
    // These rows go in through Value(), which does not write by itself, so the single Save() after
    // the loop stores them together.
    for (const auto& row : abilityTable.Items()) abilitiesData.Value().emplace_back(row.itemId, 0);
    abilitiesData.Save();
  }

  // Comes after the seeding because a step may need the seeded rows: 0->1 marks a row in
  // usedAbilities, which an empty list would not have.
  Migrate();
  engine::Log::Info("Migration successful!");

  // 0 means that the start of play was never stamped; later loads find a stamp and keep it.
  if (startTimestamp.Value() == 0) SetStartTimestamp();
  // Reached only when everything above succeeded, so a failed load is not kept alive across
  // scenes.
  engine::Object::DontDestroyOnLoad(&gameObject());
}

// Binds each value to its preference key and first-start default. The keys are the link to
// existing saves and must stay exactly as they are, even where they differ from the member name or
// look misspelt, such as "USED_ABILITES", "SELECTED_SKINS" or "interstitialsCount" for
// interstitialsCoint; a changed key would no longer find the player's stored value. SaveVersion is
// not built here but in Migrate.
void Inventory::BuildValues() {
  DB& db = *DB::Instance();
  Point = PrefsData<int>("POINT", 0);
  Coins = PrefsData<int>("COINS", 0);
  Keys = PrefsData<int>("KEYS", 0);
  Tokens = PrefsData<int>("TOKENS", 0);
  Energy = PrefsData<int>("ENERGY", 20);
  Gems = PrefsData<int>("GEMS", 0);
  // The empty default is what WaitAndSetup looks for when it seeds this list and the other lists
  // built from enumerations or tables.
  talents = PrefsData<std::vector<TalentLevel>>("TALENTS", {});
  talentsCooldowns = PrefsData<std::vector<TalentCooldown>>("TALENTS_COOLDOWNS", {});
  completion = PrefsData<Completion>("COMPLETION", Completion{});
  ftueState = PrefsData<FTUEState>("FTUE_STATE", FTUEState::FIRST_SESSION);
  // With the default of 0, CreditClosedTime measures the elapsed time from 1970 on a first start,
  // so the energy fills to the table's maximum as long as the regeneration period is positive and
  // shorter than that span.
  lastEnergyUse = PrefsData<int64_t>("UNIX_TIME", 0);
  lastEnergyAdUse = PrefsData<int64_t>("UNIX_TIME2", 0);
  abilities = PrefsData<std::vector<AbilityID>>("ABILITIES", {});
  abilitiesStash = PrefsData<std::vector<AbilityID>>("ABILITIES_STASH", {});
  notifyAbilities = PrefsData<std::vector<AbilityID>>("ABILITIES_NOTIFY", {});
  notifySuperpower = PrefsData<std::vector<SuperpowerID>>("SUPERPOWER_NOTIFY", {});
  selectedAbility = PrefsData<AbilityID>("SELECTED_ABILITY", AbilityID::NONE);
  usedAbilities = PrefsData<std::vector<AbilityUsageStatus>>("USED_ABILITES", {});
  abilitiesData = PrefsData<std::vector<AbilityItemData>>("ABILITIES_DATA", {});
  superpowers = PrefsData<std::vector<SuperpowerID>>("SUPERPOWERS", {});
  selectedSuperpower = PrefsData<SuperpowerID>("SELECTED_SUPERPOWER", SuperpowerID::NONE);
  usedSuperpowers = PrefsData<std::vector<SuperpowerUsageStatus>>("USED_SUPERPOWERS", {});
  selectedSkin = PrefsData<SkinID>("SELECTED_SKINS", SkinID::STANDARD);
  skinsStatus = PrefsData<std::vector<RuntimeSkinStatus>>("SKINS_STATUS", RuntimeSkinStatus::CreateDefaultList());
  ftueStages = PrefsData<FTUEStages>("FTUE_STAGES", FTUEStages{});
  shownAnnouncers = PrefsData<std::vector<LocationID>>("ANNOUNCERS", {});
  LevelLastSuperpowerOpened = PrefsData<int>("LevelLastSuperpowerOpened", 0);
  InterstitialTimestamp = PrefsData<int64_t>("InterstitialTimestamp", 0);
  NoAds = PrefsData<bool>("NoAds", false);
  OfferNoAds = PrefsData<bool>("OfferNoAds", false);
  rateUsShown = PrefsData<bool>("rateUsShown", false);
  starterPackLastChanceTime = PrefsData<int64_t>("starterPackLastChanceTime", 0);
  starterPackHidden = PrefsData<bool>("starterPackHidden", false);
  lastLoginTime = PrefsData<int64_t>("lastLoginTime", 0);
  starterPackStartedTime = PrefsData<int64_t>("starterPackStartedTime", 0);
  purchaseKeys = PrefsData<std::vector<PurchaseKey>>("purchaseKeys", {});
  interstitialsCoint = PrefsData<int>("interstitialsCount", 0);
  rewardedVideosCount = PrefsData<int>("rewardedVideosCount", 0);
  totalSecondsInGame = PrefsData<int64_t>("totalSecondsInGame", 0);
  startTimestamp = PrefsData<int64_t>("startTimestamp", 0);
  levelStartTimestamp = PrefsData<int64_t>("levelStartTimestamp", 0);
  levelTime = PrefsData<int64_t>("levelTime", 0);
  locationAnnouncers = PrefsData<std::vector<LocationAnnouncerStatus>>("locationAnnouncers", {});
  openedEnemies = PrefsData<std::vector<EnemyID>>("OPENED_ENEMIES", {EnemyID::Fighter});
  laboratoryStatus = PrefsData<LaboratoryStatus>("LABORATORY_STATUS", LaboratoryStatus::CreateDefault());
  superpowersDeltas = PrefsData<std::vector<int>>("SuperpowersDeltas", {});
  currentBoost = PrefsData<float>("CurrentBoost", 0);
  superpowersShown = PrefsData<int>("superpowersShown", 0);
  boosterStatus = PrefsData<BoostersStatus>("boostersStatus", BoostersStatus::CreateDefault());
  audioStatus = PrefsData<AudioStatus>("audioStatus", AudioStatus::CreateDefault());
  analytics = PrefsData<Analytics>("analytics", Analytics::CreateDefault());
  ABGroupSprint19 = PrefsData<int>("abGroupSprint19", -1);
  ABGroupSprint20 = PrefsData<int>("abGroupSprint20", -1);
  // This default comes from a table, so a database without shared game data makes the load fail
  // here.
  levelStartInterstitial =
      PrefsData<int>("levelStartInterstitial", Require(db.sharedGameData(), "shared game data").levelStartInter);
  weekendOfferStatus = PrefsData<WeekendOfferStatus>("weekendOfferStatus", WeekendOfferStatus::CreateDefault());
  questRewards = PrefsData<std::vector<std::string>>("questRewards", {});
}

// Rows of these lists are looked up by id (or, in the laboratory, by place). When a damaged text lost some, the ids
// get their rows back as a first start builds them, so that one bad row costs that row only. The lists are not
// written here; they reach the store at their next save.
void Inventory::RestoreLostRows() {
  DB& db = *DB::Instance();
  const auto talentIds = AscendingValues<TalentID>();
  if (talents.LostParts()) {
    auto make = [](TalentID id) { return TalentLevel{id, 0}; };
    LogRestored(talents.Key(), AddMissing(talents.Value(), talentIds, &TalentLevel::talent, make));
  }
  if (talentsCooldowns.LostParts()) {
    auto make = [](TalentID id) { return TalentCooldown{id, 0}; };
    LogRestored(talentsCooldowns.Key(), AddMissing(talentsCooldowns.Value(), talentIds, &TalentCooldown::talent, make));
  }
  // The ids are filtered exactly as in the seeding, so the repair does not bring in a row for the
  // bonus location.
  if (locationAnnouncers.LostParts()) {
    std::vector<LocationID> ids;
    for (LocationID id : AscendingValues<LocationID>())
      if (id != LocationID::BONUS_LOCATION_0) ids.push_back(id);
    auto make = [](LocationID id) { return LocationAnnouncerStatus{id, false}; };
    LogRestored(locationAnnouncers.Key(),
                AddMissing(locationAnnouncers.Value(), ids, &LocationAnnouncerStatus::id, make));
  }
  if (usedAbilities.LostParts()) {
    auto make = [](AbilityID id) { return AbilityUsageStatus{id, false}; };
    auto ids = TableIds(Require(db.abilities(), "abilities"));
    LogRestored(usedAbilities.Key(), AddMissing(usedAbilities.Value(), ids, &AbilityUsageStatus::id, make));
  }
  if (abilitiesData.LostParts()) {
    auto make = [](AbilityID id) { return AbilityItemData(id, 0); };
    auto ids = TableIds(Require(db.abilities(), "abilities"));
    LogRestored(abilitiesData.Key(), AddMissing(abilitiesData.Value(), ids, &AbilityItemData::itemID, make));
  }
  if (usedSuperpowers.LostParts()) {
    auto make = [](SuperpowerID id) { return SuperpowerUsageStatus{id, false}; };
    auto ids = TableIds(Require(db.superpowers(), "superpowers"));
    LogRestored(usedSuperpowers.Key(), AddMissing(usedSuperpowers.Value(), ids, &SuperpowerUsageStatus::id, make));
  }
  if (boosterStatus.LostParts()) {
    std::vector<BoosterID> ids;
    for (BoosterID id : TableIds(Require(db.boosters(), "boosters")))
      if (id != BoosterID::NONE) ids.push_back(id);
    // Sorting settles the order in which missing boosters are appended; the ones that were read
    // keep their places.
    std::sort(ids.begin(), ids.end());
    auto make = [](BoosterID id) { return Booster(0, id); };
    LogRestored(boosterStatus.Key(), AddMissing(boosterStatus.Value().boosters, ids, &Booster::boosterId, make));
  }
  if (laboratoryStatus.LostParts()) {
    // GetItem finds an item by its place, so the statuses are put back in table order.
    auto& statuses = laboratoryStatus.Value()._itemStatuses;
    // The list is rebuilt from the table instead of being appended to. With table rows A, B, C and
    // surviving statuses C, A, the result is A, a new B, C, and restored is 1. A status whose id
    // the table lacks is dropped, and of two with the same id the first is kept.
    std::vector<LaboratoryItemStatus> ordered;
    size_t restored = 0;
    for (LaboratoryID id : TableIds(Require(db.laboratory(), "laboratory"))) {
      auto it = std::find_if(statuses.begin(), statuses.end(), [id](const auto& s) { return s._itemId == id; });
      if (it != statuses.end()) {
        ordered.push_back(*it);
      } else {
        ordered.emplace_back(id);
        ++restored;
      }
    }
    // Replaced even when restored is 0, because the surviving statuses may still have been out of
    // table order.
    statuses = std::move(ordered);
    LogRestored(laboratoryStatus.Key(), restored);
  }
}

// Mends the skins on every load, whatever the version, then runs the steps from the stored version
// up to the current one. A save at version 1 runs 1->2 and 2->3 and ends at 3.
void Inventory::Migrate() {
  DoSkinMigration();
  // The default is the current version, so a store without one counts as up to date and runs no
  // step. Saving at once gives such a store its version text for the next load.
  SaveVersion = PrefsData<int>("SAVE_VERSION", Migration::saveVersion);
  SaveVersion.Save();
  int stored = SaveVersion.Value();
  // Checked before anything was written (WaitAndSetup); kept here for a version that only this read sees.
  if (stored > Migration::saveVersion)
    throw SaveLoadError(Format("Cannot migrate {0}->{1}", stored, Migration::saveVersion));
  engine::Log::Info(Format("STARTING VERSION MIGRATION: {0}->{1}", stored, Migration::saveVersion));
  while (SaveVersion.Value() < Migration::saveVersion) {
    Migration::Step(SaveVersion.Value(), *this);
    // The version moves on only after its step has returned. If a step throws, the number stays
    // and the next load starts again at that step.
    SaveVersion = SaveVersion.Value() + 1;
    SaveVersion.Save();
  }
  engine::Log::Info(Format("SAVE VERSION IS NOW CURRENT: {0}", SaveVersion.Value()));
}

// Skins are matched by id, not by count: a list of the right length that names a removed skin is mended as well.
void Inventory::DoSkinMigration() {
  auto& table = Require(DB::Instance()->skins(), "skins");
  auto& statuses = skinsStatus.Value();

  bool lostSelected = false;
  // Runs from the end because erasing moves only the later entries, which have been checked
  // already; no status is skipped and i stays valid.
  for (size_t i = statuses.size(); i-- > 0;) {
    SkinID id = statuses[i].skinId;
    // The table decides which skins exist. If the one removed here is being worn, the choice falls
    // back to STANDARD further down.
    if (table.HasItem(id)) continue;
    if (id == selectedSkin.Value()) lostSelected = true;
    statuses.erase(statuses.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // A skin listed twice would break the one-status-per-skin rule: the first status stays.
  std::map<SkinID, size_t> first;
  for (size_t i = 0; i < statuses.size();) {
    // first maps each skin to the index of the status that stays. Erasing happens only at later
    // indexes, so the recorded ones remain right. After an erase i is not advanced, because the
    // next status has moved into its place.
    auto [it, added] = first.emplace(statuses[i].skinId, i);
    if (added) {
      ++i;
      continue;
    }
    if (statuses[i].selected) statuses[it->second].selected = true;
    statuses.erase(statuses.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The worn skin must be one the table knows and the list had: a skin without a row, or one whose status is only
  // being made now (never owned as far as the list tells), is taken off.
  if (!table.HasItem(selectedSkin.Value()) || first.count(selectedSkin.Value()) == 0) lostSelected = true;
  for (const auto& row : table.Items()) {
    // emplace fails for a skin that already has a status, so only missing ones are appended, in
    // table order.
    if (!first.emplace(row.itemId, statuses.size()).second) continue;
    RuntimeSkinStatus& added = statuses.emplace_back(row.itemId);
    // STANDARD is every hero's own skin, owned from the first start.
    if (row.itemId == SkinID::STANDARD) added.found = added.unlocked = added.seen = true;
  }
  if (lostSelected) {
    selectedSkin = SkinID::STANDARD;
    selectedSkin.Save();
    // The fallback skin must be usable even if its saved status said otherwise. The pointer is
    // null when the table has no STANDARD row. GetSkinStatus throws on a skin listed twice, which
    // the pass above has ruled out.
    if (auto* standard = GetSkinStatus(SkinID::STANDARD)) standard->found = standard->unlocked = true;
  }
  // Exactly one status is worn, and it is the selected skin's, also when a damaged list lost the marked one.
  for (auto& s : statuses) s.selected = s.skinId == selectedSkin.Value();

  for (auto& s : statuses) {
    const auto& row = table.GetItem(s.skinId);
    // Handles a table whose ad count has dropped to or below what the player has already watched.
    // With 3 ads needed and 5 watched on a skin still locked, the count becomes 2, so one more ad
    // is left to watch instead of the count standing past the goal.
    if (row.adsToUnlock != 0 && s.adsWatched >= row.adsToUnlock && !s.unlocked) s.adsWatched = row.adsToUnlock - 1;
    // A skin the table no longer asks ads for is given to a player who had watched at least one.
    if (s.adsWatched > 0 && row.adsToUnlock == 0) {
      s.unlocked = true;
      s.seen = false;
    }
  }
  // The passes above changed the list in memory through Value(); this single write stores the
  // finished result.
  skinsStatus.Save();
}

// Point, ftueState, both energy stamps, InterstitialTimestamp, levelStartTimestamp, levelTime and
// SaveVersion are not part of this, so a change to one of them has to be saved where it is made.
// shownAnnouncers is included, which also writes the locations that ShowAnnouncer added in memory.
void Inventory::SaveAll() {
  Coins.Save();
  Keys.Save();
  Tokens.Save();
  Energy.Save();
  Gems.Save();
  talents.Save();
  talentsCooldowns.Save();
  completion.Save();
  abilities.Save();
  abilitiesStash.Save();
  notifyAbilities.Save();
  notifySuperpower.Save();
  selectedAbility.Save();
  usedAbilities.Save();
  abilitiesData.Save();
  superpowers.Save();
  selectedSuperpower.Save();
  usedSuperpowers.Save();
  selectedSkin.Save();
  skinsStatus.Save();
  ftueStages.Save();
  shownAnnouncers.Save();
  LevelLastSuperpowerOpened.Save();
  NoAds.Save();
  OfferNoAds.Save();
  rateUsShown.Save();
  starterPackLastChanceTime.Save();
  starterPackHidden.Save();
  lastLoginTime.Save();
  starterPackStartedTime.Save();
  purchaseKeys.Save();
  interstitialsCoint.Save();
  rewardedVideosCount.Save();
  totalSecondsInGame.Save();
  startTimestamp.Save();
  locationAnnouncers.Save();
  openedEnemies.Save();
  laboratoryStatus.Save();
  superpowersDeltas.Save();
  currentBoost.Save();
  superpowersShown.Save();
  boosterStatus.Save();
  audioStatus.Save();
  analytics.Save();
  ABGroupSprint19.Save();
  ABGroupSprint20.Save();
  levelStartInterstitial.Save();
  weekendOfferStatus.Save();
  questRewards.Save();
}

// Marks the listed tutorial stages as done in memory and writes the record once at the end.
// ftueState is a separate value and stays as it is.
void Inventory::SkipTutorial() {
  auto& s = ftueStages.Value();
  s.abilityScreenExit = true;
  s.abilityScreenSelect = true;
  s.abilityButton = true;
  s.backdash = true;
  s.superpowerButton = true;
  s.superpowerScreenExit = true;
  s.superpowerScreenSelect = true;
  s.superpowerUse = true;
  s.talentsUpgrade = true;
  s.laboratoryBuilding = true;
  s.laboratoryButton = true;
  s.laboratoryKeys = true;
  s.laboratoryTokens = true;
  ftueStages.Save();
}

// Asking also marks: the first call for a location records it and returns true, the next returns
// false, so call it only when the announcer is really about to be shown. The bonus location
// returns before the list is touched and is never recorded.
bool Inventory::ShowAnnouncer(LocationID forLocation) {
  if (forLocation == LocationID::BONUS_LOCATION_0) return true;
  auto& shown = shownAnnouncers.Value();
  if (std::find(shown.begin(), shown.end(), forLocation) != shown.end()) return false;
  shown.push_back(forLocation);
  return true;
}

// ---------------------------------------------------------------- migration steps

void Migration::Step(int fromVersion, Inventory& inventory) {
  // Runs a single step and leaves the version number alone; Migrate raises and saves it. A new
  // layout version needs both a case here and a higher saveVersion, since an unknown number falls
  // through to the default and changes nothing.
  switch (fromVersion) {
    case 0:
      From_0_to_1(inventory);
      break;
    case 1:
      From_1_to_2(inventory);
      break;
    case 2:
      From_2_to_3(inventory);
      break;
    case 3:
      From_3_to_4(inventory);
      break;
    default:
      break;
  }
}

void Migration::From_0_to_1(Inventory& inv) {
  engine::Log::Info("Migration: upgrading 0->1");
  using ID = Inventory::AbilityID;
  // Removes every occurrence of the ability from the owned list, and below from the stash; if it
  // was selected, the selection goes back to NONE so that it does not name an ability the player
  // no longer has.
  std::erase(inv.abilities.Value(), ID::ATTACK_DRONE);
  inv.abilities.Save();
  std::erase(inv.abilitiesStash.Value(), ID::ATTACK_DRONE);
  inv.abilitiesStash.Save();
  if (inv.selectedAbility.Value() == ID::ATTACK_DRONE) {
    inv.selectedAbility = ID::NONE;
    inv.selectedAbility.Save();
  }
  auto& usage = inv.usedAbilities.Value();
  // Searches from the end and stops at the first match, so if the id is listed twice only the last
  // row is marked. Without a matching row the list is saved unchanged.
  for (size_t i = usage.size(); i-- > 0;)
    if (usage[i].id == ID::ATTACK_DRONE) {
      usage[i].used = true;
      break;
    }
  inv.usedAbilities.Save();
}

void Migration::From_1_to_2(Inventory& inv) {
  engine::Log::Info("Migration: upgrading 1->2");
  auto& keys = inv.purchaseKeys.Value();
  // Gives players who have the NoAds flag the matching purchase key. The search keeps the key from
  // being added twice, so running the step again changes nothing.
  if (inv.NoAds.Value() && std::find(keys.begin(), keys.end(), Inventory::PurchaseKey::NO_ADS) == keys.end()) {
    keys.push_back(Inventory::PurchaseKey::NO_ADS);
    inv.purchaseKeys.Save();
  }
}

void Migration::From_2_to_3(Inventory& inv) {
  engine::Log::Info("Migration: upgrading 2->3");
  // A stamp of 0 means there is no start to convert. Otherwise the new stamp is chosen so that
  // stamp + 2592000 falls on the same moment as the old stamp + lifeTime * 60. With a stamp of
  // 1700000000 and a lifeTime of 1440, that is 1700000000 + 86400 - 2592000 = 1697494400. Running
  // this twice would shift the stamp twice, so it belongs only in the version loop.
  if (inv.starterPackStartedTime.Value() > 0) {
    auto* purchases = DB::Instance()->purchases();
    // A missing purchases table and a missing starter pack both end as a null pack and take the
    // same path. Unlike the tables fetched through Require, this one does not make the load fail.
    auto* pack = purchases ? purchases->GetStarterPackPurchaseObject(purchases->starterPack) : nullptr;
    if (!pack) {
      // The offer's length is unknown: keep the stamp rather than stop the whole load.
      engine::Log::Error("Migration: the purchases table has no starter pack; starterPackStartedTime is kept");
    } else {
      inv.starterPackStartedTime =
          inv.starterPackStartedTime.Value() + static_cast<int64_t>(pack->lifeTime) * 60 - 2592000;
      inv.starterPackStartedTime.Save();
    }
  }
  // Independent of the conversion above: a last-chance time that was set goes back to 0 even when
  // the starter pack could not be found.
  if (inv.starterPackLastChanceTime.Value() > 0) {
    inv.starterPackLastChanceTime = 0;
    inv.starterPackLastChanceTime.Save();
  }
}

void Migration::From_3_to_4(Inventory&) { engine::Log::Info("Migration: upgrading 3->4"); }
