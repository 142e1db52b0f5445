/*
 * Turns CSV sheets, one per location, into the levels of a TableProgression, and offers this as a
 * command-line tool. RunLevelImport reads the files and hands them to Import, which runs one
 * SheetParser per sheet; the parser finds the columns, pairs start and end rows into levels, then
 * walks the rows of each level to build waves and commands. The parsers share the level list, the
 * column indexes and the report, so the order of the sheets decides locations and level numbers.
 * An unreadable cell is reported and parsing goes on, while a broken structure throws StopSheet
 * and ends that sheet. The table is filled, and the file written, only after the whole import has
 * succeeded.
 */
#include "data/level_import.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace Zolt::Data {

namespace {

using RuntimeFlow::NodeAbility;
using RuntimeFlow::NodeBeginWave;
using RuntimeFlow::NodeEndWave;
using RuntimeFlow::NodeSpawnGroupEnemy;
using RuntimeFlow::NodeWaitKillAll;
using RuntimeFlow::NodeWaitSeconds;
using RuntimeFlow::ScreenSpaceAnchor;

// ---------------------------------------------------------------- cells

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The result is a view of the caller's text and must not outlive it. Blanks and tabs are cut
  // off, but other white space such as a carriage return stays.
  return s;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The whole text must be one number: "12" gives 12, while "12x", an empty text or a value too
// large for int gives nothing.
std::optional<int> ParseInt(std::string_view text) {
  text = TrimView(text);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// en-US number format: '.' as the decimal point, optional sign and exponent.
std::optional<float> ParseFloat(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars also reads "inf" and "nan", which the isfinite test turns away. "1,5" fails because
  // reading stops at the comma, before the end of the text.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Tries the name first, then a number that belongs to an enumerator: for WaveCommand, "2" gives
// Spawn, while "9" gives nothing.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
  text = TrimView(text);
  if (auto byName = engine::EnumParse<E>(text)) return byName;
  if (auto number = ParseInt(text)) {
    const E e = static_cast<E>(*number);
    if (engine::EnumIsDefined(e)) return e;
  }
  return std::nullopt;
}

// Used for the wording of error messages only; a type not listed here reads as "value".
template <class T>
const char* TypeLabel() {
  if constexpr (std::is_same_v<T, int>)
    return "System.Int32";
  else if constexpr (std::is_same_v<T, float>)
    return "System.Single";
  else if constexpr (std::is_same_v<T, WaveCommand>)
    return "Zolt.Data.WaveCommand";
  else if constexpr (std::is_same_v<T, EnemyItemID>)
    return "Zolt.Data.EnemiesData.ItemID";
  else if constexpr (std::is_same_v<T, ScreenSpaceAnchor>)
    return "Zolt.RuntimeFlow.ScreenSpaceAnchor";
  else if constexpr (std::is_same_v<T, ParametrType>)
    return "ParametrType";
  else if constexpr (std::is_same_v<T, AbilityItemID>)
    return "Zolt.Data.AbilityData.ItemID";
  else if constexpr (std::is_same_v<T, LocationItemID>)
    return "Zolt.Data.LocationData.ItemID";
  else
    return "value";
}

// Whatever is neither int nor float goes to ParseEnum, so any other T must be an enum that the
// engine can parse.
template <class T>
std::optional<T> ParseAs(std::string_view text) {
  if constexpr (std::is_same_v<T, int>)
    return ParseInt(text);
  else if constexpr (std::is_same_v<T, float>)
    return ParseFloat(text);
  else
    return ParseEnum<T>(text);
}

// Splits at blanks, and a run of blanks yields no empty word between its neighbours: "100  get2"
// gives "100" and "get2".
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.emplace_back(TrimView(s.substr(i, j - i)));
    i = j;
  }
  return out;
}

std::string Lower(std::string_view s) { return engine::text::ToLower(s); }

// ---------------------------------------------------------------- columns

struct Columns {
  // Cell indexes counted from 0; -1 means that the column is not known.
  int level = -1, command = -1, mult = -1, enemy = -1, direction = -1, heart = -1, berserk = -1, weapon = -1,
      isHard = -1, value = -1, override_ = -1, isGold = -1, bossName = -1;

  // The list is matched to the fields by position and they are all int, so a swapped pair would
  // compile and mix up two columns. Keep it in the order of the declaration above.
  static Columns From(const TableProgression& t) {
    return {t.columnLevel,         t.columnWaveCommand,   t.columnWaveMult,        t.columnWaveEnemy,
            t.columnWaveDirection, t.columnWaveDropHeart, t.columnWaveDropBerserk, t.columnWaveDropWeapon,
            t.columnWaveIsHard,    t.columnWaveValue,     t.columnOverride,        t.columnIsGold,
            t.columnBossName};
  }
  // Import calls this only after success, so a failed import leaves the table's column settings
  // alone.
  void To(TableProgression& t) const {
    t.columnLevel = level;
    t.columnWaveCommand = command;
    t.columnWaveMult = mult;
    t.columnWaveEnemy = enemy;
    t.columnWaveDirection = direction;
    t.columnWaveDropHeart = heart;
    t.columnWaveDropBerserk = berserk;
    t.columnWaveDropWeapon = weapon;
    t.columnWaveIsHard = isHard;
    t.columnWaveValue = value;
    t.columnOverride = override_;
    t.columnIsGold = isGold;
    t.columnBossName = bossName;
  }
  // Header text to column field; a header not found keeps the previous index (from an earlier sheet).
  void Scan(const CsvRow& header) {
    // Header cells must match these texts exactly, including case and blanks.
    const std::pair<const char*, int Columns::*> names[] = {
        {"lvl", &Columns::level},        {"command", &Columns::command},     {"mult", &Columns::mult},
        {"enemy", &Columns::enemy},      {"direction", &Columns::direction}, {"heart", &Columns::heart},
        {"berserk", &Columns::berserk},  {"weapon", &Columns::weapon},       {"IsHard", &Columns::isHard},
        {"value", &Columns::value},      {"oKey", &Columns::override_},      {"IsGold", &Columns::isGold},
        {"bossName", &Columns::bossName}};
    // If a header text appears twice in the row, the later column wins.
    for (size_t i = 0; i < header.size(); ++i)
      for (const auto& [name, field] : names)
        if (header[i] == name) this->*field = static_cast<int>(i);
  }
};

// Stops the sheet: its structure cannot be read any further.
struct StopSheet : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- one sheet

class SheetParser {
 public:
  // Apart from the location, the arguments are kept by reference and must outlive the parser.
  SheetParser(const ImportSheet& sheet, int location, Columns& columns, std::vector<LevelScript>& levels,
              ImportReport& report)
      : sheet_(sheet), location_(location), c_(columns), levels_(levels), report_(report) {}

  void Run() {
    if (sheet_.grid.empty()) Stop("the sheet is empty");
    // Before the header is read: columns found on an earlier sheet would hide that this one has none.
    if (SemicolonSeparated(sheet_.grid[0]))
      Stop("the cells are separated by semicolons; save the sheet with commas between cells");
    c_.Scan(sheet_.grid[0]);
    // IsHard, IsGold and bossName are not in this list: without them ParseSpawn takes the flags as
    // false and the name as empty.
    const std::pair<const char*, int> required[] = {
        {"lvl", c_.level},           {"command", c_.command}, {"mult", c_.mult},       {"enemy", c_.enemy},
        {"direction", c_.direction}, {"heart", c_.heart},     {"berserk", c_.berserk}, {"weapon", c_.weapon},
        {"value", c_.value},         {"oKey", c_.override_}};
    // Indexes carry over, so this stops the sheet only if neither its own header, an earlier sheet
    // nor the table's settings supplied the column.
    for (const auto& [name, index] : required)
      if (index < 0) Stop(engine::text::Format("missing column \"{0}\"", name));
    ParseLevels();
  }

 private:
  // What the first pass of ParseLevels learns at a start row. It becomes a LevelScript once the
  // matching end row is known.
  struct PendingLevel {
    int startRow = 0;
    LevelType type = LevelType::Normal;
    std::optional<ContainerAbility> ability;
    std::optional<ContainerBonus> bonus;
  };
  // Kept apart from PendingLevel because a marker may come before the first start row, when there
  // is no PendingLevel yet; it then counts for the first level.
  struct Rewards {
    std::optional<int> keys, tokens;
    bool hard = false;
  };

  // A sheet saved with the semicolon separator of some locales: the header reads as one cell holding the names.
  static bool SemicolonSeparated(const CsvRow& header) {
    // Splitting "lvl;command" yields "lvl", which differs from the whole cell and so proves the
    // wrong separator. A plain "lvl" cell splits into itself and is passed over.
    for (const std::string& cell : header)
      for (const std::string& part : engine::text::Split(cell, ';'))
        if (part != cell && (TrimView(part) == "lvl" || TrimView(part) == "command")) return true;
    return false;
  }

  // Ends this sheet but not the import: Import catches the exception and goes on, so one run can
  // show the errors of several sheets.
  [[noreturn]] void Stop(const std::string& text) const { throw StopSheet(sheet_.name + ": " + text); }
  // Records the error and returns. Callers then carry on with a fallback value, just to find
  // further errors in the same run; an import with errors does not fill the table.
  void Error(const std::string& text) { report_.errors.push_back(sheet_.name + ": " + text); }

  size_t Rows() const { return sheet_.grid.size(); }

  const std::string& Cell(size_t row, int column, const char* header) const {
    // Static, so that a reference to it stays valid after the return.
    static const std::string empty;
    const CsvRow& r = sheet_.grid[row];
    if (r.size() == 1 && r[0].empty()) return empty;  // a blank line
    // A row that is too short stops the sheet instead of reading as empty. The row number is the
    // grid index, with the header as row 0.
    if (column < 0 || static_cast<size_t>(column) >= r.size())
      Stop(engine::text::Format("row {0} has {1} cells, too few for column \"{2}\" ({3})", row, r.size(), header,
                                column));
    return r[static_cast<size_t>(column)];
  }

  // Empty: nothing, no error. Unreadable: an error naming the cell, and nothing.
  template <class T>
  std::optional<T> Read(size_t row, int column, const char* header) {
    const std::string& text = Cell(row, column, header);
    // An empty and an unreadable cell both give nothing; a caller that must tell them apart looks
    // at the cell again, as ParseOverride does.
    if (TrimView(text).empty()) return std::nullopt;
    std::optional<T> v = ParseAs<T>(text);
    if (!v)
      Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3}", row, column, text, TypeLabel<T>()));
    return v;
  }

  // A number that must be there: the marker, end reward and box rows.
  int RequireInt(std::string_view text, size_t row, const char* what) {
    if (auto v = ParseInt(text)) return *v;
    // The message names the lvl column, so pass only text taken from there.
    Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3} ({4})", row, c_.level, text,
                               TypeLabel<int>(), what));
    return 0;
  }

  // ---- levels

  void ParseLevels() {
    // The first pass collects starts, ends and markers from the lvl column; the second pairs the
    // k-th start with the k-th end. Starts at rows 1 and 20 with ends at 15 and 40 give the levels
    // 1 to 15 and 20 to 40.
    std::vector<PendingLevel> starts;
    std::vector<int> ends;
    std::map<size_t, Rewards> rewards;  // by start ordinal
    size_t current = 0;                 // the most recent start of this sheet, 0 before the first
    for (size_t r = 1; r < Rows(); ++r) {
      const std::string& marker = Cell(r, c_.level, "lvl");
      if (marker == "start") {
        // Taken before the push, so it is the index this start is about to get.
        current = starts.size();
        PendingLevel level;
        level.startRow = static_cast<int>(r);
        // The row below the start names the kind of level. A start on the last row has none, and
        // the level stays Normal.
        const std::string next = r + 1 < Rows() ? Cell(r + 1, c_.level, "lvl") : std::string();
        if (Contains(next, "bonus")) {
          level.type = LevelType::Bonus;
          const std::string lower = Lower(next);
          // The search runs on the lower-case text so that "-L" works too, but the location is cut
          // from the original spelling: "bonus -l2" leaves "2". Without this part the level is
          // still a bonus level, with no container.
          if (size_t at = lower.find("-l"); at != std::string::npos) {
            const std::string rest = next.substr(at + 2);
            ContainerBonus bonus;
            if (auto loc = ParseEnum<LocationItemID>(rest))
              bonus.location = *loc;
            else
              Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3}", r + 1, c_.level, rest,
                                         TypeLabel<LocationItemID>()));
            level.bonus = bonus;
          }
        }
        if (Contains(next, "ability")) {
          level.type = LevelType::Ability;
          // Row r + 1 holds the kind itself, so the block begins one row further down.
          level.ability = ParseAbilityBlock(r + 2);
        }
        starts.push_back(std::move(level));
      }
      // ParseAbilityBlock only looks ahead and does not advance r, so this loop still visits the
      // markers inside a block, and each is taken once.
      if (IsKeysMarker(marker)) SetOnce(rewards[current].keys, marker, r, "keys");
      if (IsTokensMarker(marker)) SetOnce(rewards[current].tokens, marker, r, "tokens");
      if (IsHardMarker(marker)) rewards[current].hard = true;
      if (marker == "end") ends.push_back(static_cast<int>(r));
    }
    // An empty sheet would import as a location without levels and replace the ones it had.
    if (starts.empty() && ends.empty()) Stop("no level: no row of column \"lvl\" reads \"start\"");
    if (starts.size() != ends.size())
      Stop(engine::text::Format("on locatoin {0} : mismatch of levels braces: {1} starts; but {2} ends", location_,
                                starts.size(), ends.size()));
    for (size_t k = 0; k < starts.size(); ++k) {
      const int s = starts[k].startRow, e = ends[k];
      if (e < s) Stop(engine::text::Format("level {0} ends at row {1}, before its start at row {2}", k + 1, e, s));
      // Counts on across sheets: if the first sheet gave 30 levels, the next one starts with
      // levelIndex 30, logged as level 31.
      const int n = static_cast<int>(levels_.size());
      report_.log.push_back(engine::text::Format("level {0}: [{1}->{2}]", n + 1, s, e));
      LevelScript level;
      level.levelIndex = n;
      level.location = location_;
      // The coin reward stands on the end row and must be a number; an empty cell is an error too.
      const std::string& endValue = Cell(static_cast<size_t>(e), c_.value, "value");
      if (auto reward = ParseInt(endValue))
        level.endLevelReward = *reward;
      else
        Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3} (the level's coin reward)", e,
                                   c_.value, endValue, TypeLabel<int>()));
      level.type = starts[k].type;
      level.abilityContainer = starts[k].ability;
      level.bonusContainer = starts[k].bonus;
      // Creates an empty entry for a level without markers, whose key and token rewards then
      // become -1.
      const Rewards& extra = rewards[k];
      level.endLevelKeysReward = extra.keys.value_or(-1);
      level.endLevelTokensReward = extra.tokens.value_or(-1);
      level.IsHard = extra.hard;
      // Added first and filled in place. ParseLevel adds nothing to levels_, so the reference from
      // back() holds throughout the call.
      levels_.push_back(std::move(level));
      ParseLevel(levels_.back(), static_cast<size_t>(s), static_cast<size_t>(e));
    }
  }

  // Level markers may stand on any row of the level, an ability block's rows included.
  static bool IsKeysMarker(const std::string& marker) { return Contains(marker, "keys"); }
  // The trailing blank tells the two uses apart: "tokens 5" is a marker for the level, while "5
  // tokens" in an ability block sets the amount of the ability box.
  static bool IsTokensMarker(const std::string& marker) { return Contains(marker, "tokens "); }
  static bool IsHardMarker(const std::string& marker) { return marker == "hard level"; }
  static bool IsLevelMarker(const std::string& marker) {
    return IsKeysMarker(marker) || IsTokensMarker(marker) || IsHardMarker(marker);
  }

  // The number follows the first blank, so "keys 3" stores 3. A number that cannot be read still
  // fills the slot with 0, and a second marker is then still noticed.
  void SetOnce(std::optional<int>& slot, const std::string& marker, size_t row, const char* what) {
    const size_t blank = marker.find(' ');
    if (blank == std::string::npos)
      Stop(engine::text::Format("row {0}: marker \"{1}\" has no number after a blank", row, marker));
    if (slot) Stop(engine::text::Format("row {0}: a second {1} marker for the same level", row, what));
    slot = RequireInt(std::string_view(marker).substr(blank + 1), row, what);
  }

  // Reads rows such as "100 get2" (a money box with 100 coins at position 2), "5 tokens", or an
  // ability with an optional "-p". It stops at "end", at "ability stop" or after the last row,
  // then gives the ability box the lowest position left.
  ContainerAbility ParseAbilityBlock(size_t from) {
    ContainerAbility box;
    bool hasTokens = false;
    int tokenAmount = 0;
    for (size_t r = from; r < Rows(); ++r) {
      const std::string& text = Cell(r, c_.level, "lvl");
      if (text == "end" || text == "ability stop") break;
      if (TrimView(text).empty() || IsLevelMarker(text)) continue;
      if (Contains(text, "get")) {
        const size_t at = text.find(" get");
        if (at == std::string::npos) Stop(engine::text::Format("row {0}: box row \"{1}\" has no \" get\"", r, text));
        const int coins = RequireInt(std::string_view(text).substr(0, at), r, "coins of a money box");
        const std::vector<std::string> words = Words(text);
        // "get2" leaves "2". A word with nothing after its first three letters leaves an empty
        // text, which RequireInt reports.
        const std::string position = words.size() > 1 && words[1].size() > 3 ? words[1].substr(3) : std::string();
        int order = RequireInt(position, r, "box position");
        if (order < 1 || order > 3) {
          Error(engine::text::Format("row {0}: box position {1} is not 1, 2 or 3", r, order));
          // The fallback only keeps the scan going, as the error is already recorded.
          order = 1;
        }
        box.rewards.push_back(coins);
        box.orderedRewards.emplace_back(ContainerAbility::RewardType::Money, coins, AbilityItemID::NONE, order, false);
      } else if (Contains(text, " tokens")) {
        const std::vector<std::string> words = Words(text);
        tokenAmount = RequireInt(words.empty() ? std::string() : words[0], r, "tokens of the ability box");
        hasTokens = true;
      } else {
        // Blank rows were skipped above, so there is at least one word.
        const std::vector<std::string> words = Words(text);
        if (auto id = ParseEnum<AbilityItemID>(words[0])) {
          box.ability.push_back(*id);
          if (words.size() > 1 && Contains(words[1], "-p"))
            box.primaryAbility = static_cast<int>(box.ability.size()) - 1;
        } else {
          Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3}", r, c_.level, words[0],
                                     TypeLabel<AbilityItemID>()));
        }
      }
    }
    // 0 means that no position is free, since positions start at 1. Money boxes at 1 and 3 leave 2
    // for the ability box.
    int free = 0;
    for (int position : ContainerAbility::Indexes) {
      bool used = false;
      for (const auto& reward : box.orderedRewards) used = used || reward.order == position;
      if (!used) {
        free = position;
        break;
      }
    }
    if (free == 0) Stop(engine::text::Format("row {0}: the money boxes use all three positions", from - 1));
    // The ability box goes to the end of the list whatever its position, so the list is not
    // sorted; the order field tells where a box belongs.
    box.orderedRewards.emplace_back(ContainerAbility::RewardType::Ability, tokenAmount, AbilityItemID::NONE, free,
                                    hasTokens);
    return box;
  }

  // ---- waves and commands

  // A row's command is read by the level and again by its wave: read it once, so a bad cell is reported once.
  std::optional<WaveCommand> CommandAt(size_t row) {
    // A cell that gave nothing is stored as well, which is what keeps its error from being
    // repeated.
    if (auto it = commands_.find(row); it != commands_.end()) return it->second;
    return commands_[row] = Read<WaveCommand>(row, c_.command, "command");
  }

  // Finds the limits of each wave and leaves the rows between them to ParseWave. Commands outside
  // a BeginWave and EndWave pair build nothing.
  void ParseLevel(LevelScript& level, size_t start, size_t end) {
    // Row 0 is the header and can never begin a wave, which leaves 0 free as the mark.
    size_t waveStart = 0;  // 0: no open wave
    bool bossWave = false;
    for (size_t r = start; r <= end; ++r) {
      const std::optional<WaveCommand> command = CommandAt(r);
      if (!command) continue;
      if (*command == WaveCommand::BeginWave) {
        waveStart = r;
        bossWave = TrimView(Cell(r, c_.value, "value")) == "boss";
        // One boss wave makes the whole level a Boss level, in place of the type read from its
        // start.
        if (bossWave) level.type = LevelType::Boss;
      } else if (*command == WaveCommand::EndWave && waveStart > 0) {
        WaveScript wave;
        wave.waveIndex = static_cast<int>(level.waves.size());
        wave.isBossFight = bossWave;
        ParseWave(wave, waveStart, r);
        // The commands were made with the address of this local wave. The move constructor points
        // them at the wave's place in the vector before the local one goes away.
        level.waves.push_back(std::move(wave));
        waveStart = 0;
      }
    }
  }

  // Both end rows are included, so the BeginWave and EndWave rows become commands of the wave too.
  void ParseWave(WaveScript& wave, size_t start, size_t end) {
    for (size_t r = start; r <= end; ++r) {
      // Comes before the command test, because an override may stand on a row without a command.
      ParseOverride(wave, r);
      const std::optional<WaveCommand> command = CommandAt(r);
      if (!command) continue;
      switch (*command) {
        case WaveCommand::Spawn:
          ParseSpawn(wave, r);
          break;
        case WaveCommand::EndWave: {
          // An empty cell means a reward of 0, unlike the level's coin reward, which must be
          // given.
          wave.waveReward = Read<int>(r, c_.value, "value").value_or(0);
          wave.commands.emplace_back(std::make_unique<NodeEndWave>(&wave));
          break;
        }
        case WaveCommand::BeginWave:
          wave.commands.emplace_back(std::make_unique<NodeBeginWave>(&wave));
          break;
        case WaveCommand::WaitKillAll:
          wave.commands.emplace_back(std::make_unique<NodeWaitKillAll>(&wave));
          break;
        case WaveCommand::Ability:
          wave.commands.emplace_back(std::make_unique<NodeAbility>(&wave));
          break;
        case WaveCommand::WaitSeconds: {
          std::optional<float> seconds = Read<float>(r, c_.value, "value");
          if (!seconds) {
            // Read has already reported an unreadable cell, so only an empty one is reported here.
            if (TrimView(Cell(r, c_.value, "value")).empty())
              Error(
                  engine::text::Format("row {0}: WaitSeconds without seconds in column \"value\" ({1})", r, c_.value));
            break;
          }
          auto node = std::make_unique<NodeWaitSeconds>(&wave);
          node->waitSeconds = *seconds;
          wave.commands.emplace_back(std::move(node));
          break;
        }
        // These two are accepted in a sheet but create no node.
        case WaveCommand::Boss:
        case WaveCommand::Bonus:
          break;
      }
    }
  }

  void ParseOverride(WaveScript& wave, size_t r) {
    const std::optional<EnemyItemID> enemy = Read<EnemyItemID>(r, c_.override_, "oKey");
    if (!enemy) return;
    // Only the first of the three columns has a header that is looked up; the other two follow it.
    // With oKey in column 12, the parameter is in 13 and the value in 14.
    const int paramColumn = c_.override_ + 1, valueColumn = c_.override_ + 2;
    const std::optional<ParametrType> parametr = Read<ParametrType>(r, paramColumn, "oKey parameter");
    const std::optional<float> value = Read<float>(r, valueColumn, "oKey value");
    if (!parametr || !value) {
      if (TrimView(Cell(r, paramColumn, "oKey parameter")).empty() ||
          TrimView(Cell(r, valueColumn, "oKey value")).empty())
        Error(engine::text::Format("row {0}: override of {1} needs a parameter and a value in columns {2} and {3}", r,
                                   *enemy, paramColumn, valueColumn));
      return;
    }
    ParametrModificator mod;
    mod.parametr = *parametr;
    mod.value = *value;
    // Rows for the same enemy are gathered in one entry, because FindModificator returns just the
    // first entry of a kind. If a stat is repeated, the earlier row wins in Find.
    for (EnemyModificator& m : wave.modificators)
      if (m.enemy == *enemy) {
        m.parametrModificators.push_back(mod);
        return;
      }
    EnemyModificator entry;
    entry.enemy = *enemy;
    entry.parametrModificators.push_back(mod);
    wave.modificators.push_back(std::move(entry));
  }

  // Only the exact text "TRUE" counts; anything else reads as false without an error.
  bool Flag(size_t r, int column, const char* header) {
    return column >= 0 && TrimView(Cell(r, column, header)) == "TRUE";
  }

  void ParseSpawn(WaveScript& wave, size_t r) {
    // An empty, zero or negative count becomes 1.
    const int count = std::max(1, Read<int>(r, c_.mult, "mult").value_or(1));
    wave.enemiesOnLevel += count;
    const EnemyItemID enemy = Read<EnemyItemID>(r, c_.enemy, "enemy").value_or(EnemyItemID::Fighter);
    const ScreenSpaceAnchor direction =
        Read<ScreenSpaceAnchor>(r, c_.direction, "direction").value_or(ScreenSpaceAnchor::Left);
    auto node = std::make_unique<NodeSpawnGroupEnemy>(&wave);
    node->dropHeart = Flag(r, c_.heart, "heart");
    node->dropBerserk = Flag(r, c_.berserk, "berserk");
    node->dropWeapon = Flag(r, c_.weapon, "weapon");
    const bool gold = Flag(r, c_.isGold, "IsGold");
    const bool hard = Flag(r, c_.isHard, "IsHard");
    const std::string bossName = c_.bossName >= 0 ? std::string(TrimView(Cell(r, c_.bossName, "bossName"))) : "";
    if (!bossName.empty()) report_.log.push_back(engine::text::Format("boss name: {0}", bossName));

    // One offset per enemy, separated by semicolons, with 3 for a blank one: "1.5; ;2" with mult 3
    // gives 1.5, 3 and 2.
    const std::vector<std::string> parts = engine::text::Split(Cell(r, c_.value, "value"), ';');
    // The enemies, directions and offsets are parallel lists, so a different number of offsets
    // stops the sheet.
    if (static_cast<int>(parts.size()) != count)
      Stop(engine::text::Format("Offsets mismatch in wave {0}, row {1} : {2} enemies vs {3} offsets", wave.waveIndex,
                                r + 1, count, parts.size()));
    for (const std::string& part : parts) {
      if (TrimView(part).empty()) {
        node->offsets.push_back(3);
      } else if (auto offset = ParseFloat(part)) {
        node->offsets.push_back(*offset);
      } else {
        Error(engine::text::Format("Error parse [{0}:{1}] value: {2} type of {3} (an offset)", r, c_.value, part,
                                   TypeLabel<float>()));
        node->offsets.push_back(3);
      }
    }
    for (int i = 0; i < count; ++i) {
      node->enemies.push_back({enemy, hard, bossName});
      node->directions.push_back(direction);
    }
    node->bossID = gold ? enemy : EnemyItemID::None;
    // Relies on ParseLevel setting isBossFight before it calls ParseWave. With several spawn rows,
    // the enemy of the last one stays.
    if (wave.isBossFight) wave.boss = enemy;
    wave.commands.emplace_back(std::move(node));
  }

  const ImportSheet& sheet_;
  int location_;
  // Shared with the other sheets of the import, so what Scan changes here is seen by the next
  // parser.
  Columns& c_;
  std::vector<LevelScript>& levels_;
  ImportReport& report_;
  // Keyed by row alone, which works because a parser serves a single sheet.
  std::map<size_t, std::optional<WaveCommand>> commands_;
};

}  // namespace

// The position of a sheet in the list becomes the location of its levels, so reordering the sheets
// changes both location and levelIndex.
bool LevelTableImporter::Import(TableProgression& table, const std::vector<ImportSheet>& sheets, ImportReport& report) {
  // Collected apart from the table, so a failed import leaves the old levels untouched.
  std::vector<LevelScript> levels;
  Columns columns = Columns::From(table);
  for (size_t i = 0; i < sheets.size(); ++i) {
    // The report may already hold errors of earlier sheets, so "Done" depends on whether this
    // sheet added one.
    const size_t before = report.errors.size();
    try {
      SheetParser(sheets[i], static_cast<int>(i), columns, levels, report).Run();
    } catch (const StopSheet& e) {
      report.errors.push_back(e.what());
    }
    if (report.errors.size() == before) report.log.push_back("Done " + sheets[i].name);
  }
  if (!report.ok()) return false;
  report.log.push_back("All Done");
  table.levels = std::move(levels);
  columns.To(table);
  table.sheetsIDs.clear();
  for (const ImportSheet& s : sheets) table.sheetsIDs.push_back(s.name);
  // The parser does not set wave.level itself, so the links are completed here, once the levels
  // are in the table.
  table.Relink();
  return true;
}

// ---------------------------------------------------------------- command line

namespace {

constexpr const char* kUsage =
    "usage: level_import --out <progression.json> <sheet.csv>...\n"
    "  Imports the level sheets (one per location, in location order) into the progression asset.\n"
    "  The asset is written only when every sheet imports without an error.\n";

// Binary mode passes line ends on unchanged. For an empty file the stream insertion sets the fail
// bit of ss, but str() still returns the empty text, so it does not count as unreadable.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// The arguments must not include the program name, as the loop starts at 0. Returns 0 for success
// or help, 1 when reading, importing or writing fails, and 2 for wrong usage.
int RunLevelImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::filesystem::path output;
  std::vector<std::filesystem::path> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out << kUsage;
      return 0;
    }
    if (args[i] == "--out") {
      if (i + 1 >= args.size()) {
        err << "level_import: --out needs a path\n" << kUsage;
        return 2;
      }
      // Takes the next argument whatever it looks like, so a path may begin with a dash. If --out
      // is repeated, the last one counts.
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "level_import: unknown option '" << args[i] << "'\n" << kUsage;
      return 2;
    } else {
      inputs.emplace_back(args[i]);
    }
  }
  if (output.empty() || inputs.empty()) {
    err << "level_import: say where to write (--out) and which sheets to read\n" << kUsage;
    return 2;
  }

  std::vector<ImportSheet> sheets;
  // The loop goes on after a bad file, so that one run names each of them.
  bool failed = false;
  for (const auto& path : inputs) {
    std::optional<std::string> text = ReadFile(path);
    if (!text) {
      err << "level_import: cannot read " << path.string() << "\n";
      failed = true;
      continue;
    }
    try {
      // Only the file name is kept; it labels the messages and ends up in sheetsIDs.
      sheets.push_back({path.filename().string(), ParseCsv(*text)});
    } catch (const CsvError& e) {
      err << "level_import: " << path.filename().string() << ": " << e.what() << "\n";
      failed = true;
    }
  }
  if (failed) {
    err << "level_import: nothing written\n";
    return 1;
  }

  // Starts from an empty table instead of the existing asset, so its column indexes are -1 and the
  // first sheet must supply the required headers itself.
  TableProgression table;
  ImportReport report;
  const bool ok = LevelTableImporter::Import(table, sheets, report);
  // The log is printed after a failure too, as it shows how far the sheets were read.
  for (const std::string& line : report.log) out << line << "\n";
  if (!ok) {
    for (const std::string& e : report.errors) err << "level_import: " << e << "\n";
    err << "level_import: " << report.errors.size() << " error(s), nothing written\n";
    return 1;
  }

  engine::json doc = engine::json::object();
  doc["format"] = "zolt-asset/1";
  doc["type"] = TableProgression::StaticType().name;
  engine::json fields = engine::json::object();
  engine::WriteContext ctx;
  table.WriteFields(fields, ctx);
  doc["fields"] = std::move(fields);
  const std::string text = doc.dump(1) + "\n";

  std::error_code ec;
  // The error code is not looked at here: if the folder cannot be made, opening the temporary file
  // fails and is reported below.
  if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), ec);
  // Written beside the output and renamed at the end, so a failed write leaves the previous asset
  // in place.
  std::filesystem::path temp = output;
  temp += ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered text, so a full disk may show only now; the test below also
    // catches a file that never opened.
    file.close();
    if (!file) {
      err << "level_import: cannot write " << temp.string() << "\n";
      std::filesystem::remove(temp, ec);
      return 1;
    }
  }
  std::filesystem::rename(temp, output, ec);
  if (ec) {
    // Printed before the clean-up, because remove overwrites ec.
    err << "level_import: cannot replace " << output.string() << ": " << ec.message() << "\n";
    std::filesystem::remove(temp, ec);
    return 1;
  }
  return 0;
}

}  // namespace Zolt::Data
