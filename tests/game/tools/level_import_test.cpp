// The level table importer on small sheets, and the command-line tool on files.
#include "data/level_import.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bootstrap.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using namespace Zolt::Data;
using Zolt::RuntimeFlow::NodeSpawnGroupEnemy;
using Zolt::RuntimeFlow::ScreenSpaceAnchor;

// Drives the level table importer with sheets built as strings and checks the table it fills and
// the report it writes. ImportTest parses each text with ParseCsv and hands all sheets to
// LevelTableImporter::Import, with one table kept across calls and a new report for each.
// ImportToolTest builds on it and runs the command line in process on files, watching exit code,
// messages and the bytes of the output. The last test imports the shipped sheets again and
// compares the result with the shipped asset. Cells in errors are [row:column], counted from 0
// with the header as row 0.
const char* kHeader =
    "lvl,command,mult,enemy,direction,heart,berserk,weapon,IsHard,value,oKey,oParam,oValue,IsGold,bossName\n";
// Without IsHard, IsGold and bossName a row has 12 cells instead of 15, and "value" moves from
// column 9 to 8. Rows for one header do not fit the other.
const char* kHeaderNoGold = "lvl,command,mult,enemy,direction,heart,berserk,weapon,value,oKey,oParam,oValue\n";

// One level of one wave around the given command rows (in the full header's layout).
std::string OneLevel(const std::string& rows, const std::string& markers = "", int reward = 100) {
  // The header is row 0, "start" row 1 and BeginWave row 2, so without markers the first of `rows`
  // is row 3, as in the expected errors. `markers` is put directly before BeginWave's leading
  // comma: a marker that ends in a line break is a row of its own, while a last one without it,
  // such as "hard level", becomes the "lvl" cell of the BeginWave row. The wave reward 25 and the
  // level reward both stand in column 9, "value".
  return "start,,,,,,,,,,,,,,\n" + markers + ",BeginWave,,,,,,,,,,,,,\n" + rows +
         ",EndWave,,,,,,,,25,,,,,\nend,,,,,,,,," + std::to_string(reward) + ",,,,,\n";
}

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string and no error.
std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override { zolt::app::RegisterGameTypes(engine::Engine::Types()); }
  // Returns the importer's verdict; errors and log are in `report` afterwards. The table is not
  // cleared, so a test can see what a later import does to it. Broken quoting does not come back
  // as false: ParseCsv throws before the importer is called.
  bool Import(std::vector<std::pair<std::string, std::string>> sheets) {
    std::vector<ImportSheet> parsed;
    for (auto& [name, text] : sheets) parsed.push_back({name, ParseCsv(text)});
    report = {};
    return LevelTableImporter::Import(table, parsed, report);
  }
  // The fixed name "sheet" is the prefix of the expected errors and log lines in the tests with
  // one sheet.
  bool Import(const std::string& text) { return Import({{"sheet", text}}); }
  // `command` counts all commands of the wave, and BeginWave is number 0, so the first spawn row
  // is 1. An index out of range or another kind of command throws, which fails the test at once.
  // The reference points into `table`, so it should not be used after the next import.
  const NodeSpawnGroupEnemy& Spawn(size_t level, size_t wave, size_t command) {
    auto* s =
        dynamic_cast<const NodeSpawnGroupEnemy*>(table.levels.at(level).waves.at(wave).commands.at(command).get());
    if (!s) throw std::runtime_error("not a spawn command");
    return *s;
  }
  std::string Errors() const {
    std::string all;
    for (const auto& e : report.errors) all += e + "\n";
    return all;
  }
  TableProgression table;
  ImportReport report;
};

TEST_F(ImportTest, ALevelWithItsWavesCommandsAndRewards) {
  // The spawn row also fills oKey, oParam and oValue with Fighter, Damage and 7. These belong to
  // the wave's modificators, not to the spawn command, and here they name another enemy than the
  // one spawned.
  ASSERT_TRUE(Import(std::string(kHeader) +
                     OneLevel(",Spawn,2,MiddleFighter,Right,TRUE,FALSE,TRUE,TRUE,1.5;2,Fighter,Damage,7,TRUE,\n"
                              ",WaitSeconds,,,,,,,,0.75,,,,,\n"
                              ",WaitKillAll,,,,,,,,,,,,,\n"
                              ",Ability,,,,,,,,,,,,,\n",
                              "keys 3,,,,,,,,,,,,,,\ntokens 5,,,,,,,,,,,,,,\nhard level")))
      << Errors();
  ASSERT_EQ(table.levels.size(), 1u);
  const LevelScript& level = table.levels[0];
  EXPECT_EQ(level.levelIndex, 0);
  EXPECT_EQ(level.location, 0);
  EXPECT_EQ(level.type, LevelType::Normal);
  EXPECT_EQ(level.endLevelReward, 100);
  EXPECT_EQ(level.endLevelKeysReward, 3);
  EXPECT_EQ(level.endLevelTokensReward, 5);
  EXPECT_TRUE(level.IsHard);
  ASSERT_EQ(level.waves.size(), 1u);
  const WaveScript& wave = level.waves[0];
  // The wave points back at the level where it lies in the table, so the link has to be right once
  // the levels are in their final place.
  EXPECT_EQ(wave.level, &level);
  EXPECT_EQ(wave.waveIndex, 0);
  EXPECT_EQ(wave.waveReward, 25);
  // Comes from the spawn row's mult of 2.
  EXPECT_EQ(wave.enemiesOnLevel, 2);
  std::vector<WaveCommand> commands;
  for (const auto& c : wave.commands) commands.push_back(c->Command());
  // BeginWave and EndWave are commands in the list too, so four rows between them give six
  // entries.
  EXPECT_EQ(commands, (std::vector<WaveCommand>{WaveCommand::BeginWave, WaveCommand::Spawn, WaveCommand::WaitSeconds,
                                                WaveCommand::WaitKillAll, WaveCommand::Ability, WaveCommand::EndWave}));
  const NodeSpawnGroupEnemy& s = Spawn(0, 0, 1);
  EXPECT_EQ(s.Owner(), &wave);
  // A mult of 2 gives two equal entries. Their true comes from the row's IsHard cell, which is
  // separate from the level's IsHard set by the "hard level" marker.
  EXPECT_EQ(s.enemies, (std::vector<NodeSpawnGroupEnemy::Entry>(2, {EnemyItemID::MiddleFighter, true, ""})));
  EXPECT_EQ(s.directions, (std::vector<ScreenSpaceAnchor>(2, ScreenSpaceAnchor::Right)));
  EXPECT_EQ(s.offsets, (std::vector<float>{1.5f, 2}));
  EXPECT_TRUE(s.dropHeart);
  EXPECT_FALSE(s.dropBerserk);
  EXPECT_TRUE(s.dropWeapon);
  EXPECT_EQ(s.bossID, EnemyItemID::MiddleFighter) << "a gold group";
  EXPECT_FLOAT_EQ(static_cast<const Zolt::RuntimeFlow::NodeWaitSeconds&>(*wave.commands[2]).waitSeconds, 0.75f);
  ASSERT_EQ(wave.modificators.size(), 1u);
  EXPECT_EQ(wave.modificators[0].enemy, EnemyItemID::Fighter);
  ASSERT_EQ(wave.modificators[0].parametrModificators.size(), 1u);
  EXPECT_EQ(wave.modificators[0].parametrModificators[0].parametr, ParametrType::Damage);
  EXPECT_FLOAT_EQ(wave.modificators[0].parametrModificators[0].value, 7);
  // The log counts levels from 1, whereas levelIndex starts at 0. The range holds the rows of
  // "start" and "end": three marker rows (the last shared with BeginWave), four commands and
  // EndWave put "end" in row 10.
  EXPECT_EQ(report.log, (std::vector<std::string>{"level 1: [1->10]", "Done sheet", "All Done"}));
}

TEST_F(ImportTest, SpawnDefaultsAndOffsets) {
  struct Case {
    const char* row;
    size_t count;
    std::vector<float> offsets;
  };
  // An empty offset takes the default 3, also in the middle of a list: "2;;4" reads as 2, 3, 4. A
  // mult of 0 counts as 1. Blanks around a number are skipped and exponents are read, so " 6e1" is
  // 60.
  const Case cases[] = {
      {",Spawn,,,,,,,,,,,,,\n", 1, {3}},  // mult and value empty: one Fighter from the left at 3
      {",Spawn,3,,,,,,,2;;4,,,,,\n", 3, {2, 3, 4}},
      {",Spawn,0,,,,,,,,,,,,\n", 1, {3}},
      {",Spawn,2,,,,,,,-1.25; 6e1,,,,,\n", 2, {-1.25f, 60}},
  };
  for (const Case& c : cases) {
    // The same table is used for each case; a successful import replaces the levels of the one
    // before, so level 0 is the new one.
    ASSERT_TRUE(Import(std::string(kHeader) + OneLevel(c.row))) << c.row << Errors();
    const NodeSpawnGroupEnemy& s = Spawn(0, 0, 1);
    EXPECT_EQ(s.enemies.size(), c.count) << c.row;
    EXPECT_EQ(s.enemies[0].enemy, EnemyItemID::Fighter) << c.row;
    EXPECT_EQ(s.directions[0], ScreenSpaceAnchor::Left) << c.row;
    EXPECT_EQ(s.offsets, c.offsets) << c.row;
    EXPECT_EQ(s.bossID, EnemyItemID::None) << c.row;
  }
}

TEST_F(ImportTest, ASheetWithoutGoldOrHardColumnsHasNoGoldGroups) {
  // The columns are found by their header names, as "value" is column 8 here. The lone ";" in it
  // stands for two empty offsets, which agrees with the mult of 2.
  ASSERT_TRUE(Import(std::string(kHeaderNoGold) + "start,,,,,,,,,,,\n,BeginWave,,,,,,,,,,\n"
                                                  ",Spawn,2,Ninja,Top,,,,;,,,\n,EndWave,,,,,,,,,,\nend,,,,,,,,50,,,\n"))
      << Errors();
  const NodeSpawnGroupEnemy& s = Spawn(0, 0, 1);
  EXPECT_EQ(s.bossID, EnemyItemID::None);
  EXPECT_FALSE(s.enemies[0].hard);
  EXPECT_EQ(s.enemies[0].bossName, "");
  EXPECT_EQ(s.directions[0], ScreenSpaceAnchor::Top);
  EXPECT_EQ(table.levels[0].waves[0].waveReward, 0) << "an empty wave reward is 0";
}

// The name stands in the last column, bossName. Without its quotes the comma would cut it to "Big
// Tony" and leave a sixteenth cell.
TEST_F(ImportTest, QuotedCellsKeepTheirCommas) {
  ASSERT_TRUE(
      Import(std::string(kHeader) + OneLevel(",Spawn,,BossBanditLeader,Right,,,,,,,,,,\"Big Tony, the Leader\"\n")))
      << Errors();
  EXPECT_EQ(Spawn(0, 0, 1).enemies[0].bossName, "Big Tony, the Leader");
  EXPECT_EQ(report.log.at(1), "boss name: Big Tony, the Leader");
}

TEST_F(ImportTest, AnOffsetCountThatDiffersFromTheSpawnCountStopsTheImport) {
  // The spawn row is row 11 of the grid, in the level's first wave.
  std::string text = std::string(kHeader) + "start,,,,,,,,,,,,,,\n";
  // With eight note rows, "start" is row 1, the notes are rows 2 to 9, BeginWave is row 10 and the
  // spawn row 11. Text in the "lvl" column that is no marker is passed over.
  for (int i = 0; i < 8; ++i) text += "note,,,,,,,,,,,,,,\n";
  text += ",BeginWave,,,,,,,,,,,,,\n,Spawn,2,,,,,,,1,,,,,\n,EndWave,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n";
  EXPECT_FALSE(Import(text));
  // This message counts rows from 1, so grid row 11 is reported as row 12, unlike the [row:column]
  // errors that count from 0.
  EXPECT_EQ(report.errors,
            (std::vector<std::string>{"sheet: Offsets mismatch in wave 0, row 12 : 2 enemies vs 1 offsets"}));
  EXPECT_TRUE(table.levels.empty());
}

TEST_F(ImportTest, AnAbilityBlockFillsTheSecretBoxes) {
  // The block runs from "ability" to "ability stop", and the empty row inside it does not end it:
  // SHIELD comes after the gap and is still read. Money rows are an amount and "get" with a
  // position; ability rows are names, with "-p" on the primary one.
  ASSERT_TRUE(Import(std::string(kHeader) +
                     "start,,,,,,,,,,,,,,\nability,,,,,,,,,,,,,,\n100 get1,,,,,,,,,,,,,,\n200 get3,,,,,,,,,,,,,,\n"
                     "FORCE_WAVE -p,,,,,,,,,,,,,,\n,,,,,,,,,,,,,,\nSHIELD,,,,,,,,,,,,,,\nability stop,,,,,,,,,,,,,,\n"
                     ",BeginWave,,,,,,,,,,,,,\n,EndWave,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"))
      << Errors();
  const LevelScript& level = table.levels[0];
  EXPECT_EQ(level.type, LevelType::Ability);
  ASSERT_TRUE(level.abilityContainer);
  const ContainerAbility& box = *level.abilityContainer;
  EXPECT_EQ(box.ability, (std::vector<AbilityItemID>{AbilityItemID::FORCE_WAVE, AbilityItemID::SHIELD}));
  // An index into `ability`, not an id: FORCE_WAVE carries "-p" and is the first entry.
  EXPECT_EQ(box.primaryAbility, 0);
  EXPECT_EQ(box.rewards, (std::vector<int>{100, 200}));
  ASSERT_EQ(box.orderedRewards.size(), 3u);
  // The money boxes keep the order of their rows and take their position from the number after
  // "get". With 1 and 3 taken, the ability box that is added last gets 2.
  EXPECT_EQ(box.orderedRewards[0].order, 1);
  EXPECT_EQ(box.orderedRewards[1].order, 3);
  EXPECT_EQ(box.orderedRewards[2].type, ContainerAbility::RewardType::Ability);
  EXPECT_EQ(box.orderedRewards[2].order, 2) << "the ability box takes the free position";
  EXPECT_FALSE(box.orderedRewards[2].tokens);
}

TEST_F(ImportTest, AnAbilityBoxWithTokensAndOneWhoseMoneyBoxesUseEveryPosition) {
  // No "ability stop" here: the level's "end" closes the block as well. With no money box, the box
  // with tokens takes position 1.
  ASSERT_TRUE(Import(std::string(kHeader) +
                     "start,,,,,,,,,,,,,,\nability,,,,,,,,,,,,,,\n5 tokens,,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"))
      << Errors();
  const auto& reward = table.levels[0].abilityContainer->orderedRewards.at(0);
  EXPECT_EQ(reward.order, 1);
  EXPECT_EQ(reward.amount, 5);
  EXPECT_TRUE(reward.tokens);
  // Three money boxes take positions 1, 2 and 3, so none is left for the ability box, and the
  // import fails with a single error.
  EXPECT_FALSE(Import(std::string(kHeader) +
                      "start,,,,,,,,,,,,,,\nability,,,,,,,,,,,,,,\n1 get1,,,,,,,,,,,,,,\n2 get2,,,,,,,,,,,,,,\n"
                      "3 get3,,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"));
  EXPECT_EQ(report.errors.size(), 1u) << Errors();
}

// The level's own markers may stand among the box rows of its ability block.
TEST_F(ImportTest, LevelMarkersInsideAnAbilityBlockSetTheLevel) {
  // The order of word and number tells two kinds of rows apart: "tokens 5" is the level's own
  // reward, while "2 tokens" is the content of the ability box. Likewise "keys 3" and "hard level"
  // set the level and do not end the block, as SHIELD after "keys 3" is still read.
  ASSERT_TRUE(
      Import(std::string(kHeader) +
             "start,,,,,,,,,,,,,,\nability,,,,,,,,,,,,,,\n100 get1,,,,,,,,,,,,,,\nkeys 3,,,,,,,,,,,,,,\n"
             "SHIELD -p,,,,,,,,,,,,,,\ntokens 5,,,,,,,,,,,,,,\n2 tokens,,,,,,,,,,,,,,\nhard level,,,,,,,,,,,,,,\n"
             "end,,,,,,,,,10,,,,,\n"))
      << Errors();
  const LevelScript& level = table.levels[0];
  EXPECT_EQ(level.endLevelKeysReward, 3);
  EXPECT_EQ(level.endLevelTokensReward, 5);
  EXPECT_TRUE(level.IsHard);
  const ContainerAbility& box = *level.abilityContainer;
  EXPECT_EQ(box.ability, (std::vector<AbilityItemID>{AbilityItemID::SHIELD}));
  EXPECT_EQ(box.primaryAbility, 0);
  EXPECT_EQ(box.rewards, (std::vector<int>{100}));
  ASSERT_EQ(box.orderedRewards.size(), 2u);
  EXPECT_EQ(box.orderedRewards[1].type, ContainerAbility::RewardType::Ability);
  EXPECT_EQ(box.orderedRewards[1].order, 2);
  EXPECT_EQ(box.orderedRewards[1].amount, 2);
  EXPECT_TRUE(box.orderedRewards[1].tokens);
}

TEST_F(ImportTest, ASheetSavedWithAByteOrderMarkImports) {
  ASSERT_TRUE(Import("\xEF\xBB\xBF" + std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n"))) << Errors();
  // If the mark stayed in the text it would be part of the first header name, and the "lvl" column
  // would not be found.
  EXPECT_EQ(table.columnLevel, 0);
  EXPECT_EQ(table.levels.size(), 1u);
}

// A command cell is read by its level and again by its wave; the error is one error.
TEST_F(ImportTest, AnUnreadableCommandIsReportedOnce) {
  EXPECT_FALSE(Import(std::string(kHeader) + OneLevel(",Spwan,,,,,,,,,,,,,\n")));
  EXPECT_EQ(report.errors,
            (std::vector<std::string>{"sheet: Error parse [3:1] value: Spwan type of Zolt.Data.WaveCommand"}));
}

TEST_F(ImportTest, BonusLevelsNameTheirLocationInExactCaseOrByNumber) {
  // All three forms mean the same location: its name, its number 5, and the number after an
  // upper-case -L with other text in front.
  for (const char* marker : {"bonus -lBONUS_LOCATION_0", "bonus -l5", "BONUS? bonus -L5"}) {
    ASSERT_TRUE(Import(std::string(kHeader) + "start,,,,,,,,,,,,,,\n" + marker +
                       ",,,,,,,,,,,,,,\n,BeginWave,,,,,,,,,,,,,\n,EndWave,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"))
        << marker << Errors();
    EXPECT_EQ(table.levels[0].type, LevelType::Bonus);
    ASSERT_TRUE(table.levels[0].bonusContainer) << marker;
    EXPECT_EQ(table.levels[0].bonusContainer->location, LocationItemID::BONUS_LOCATION_0) << marker;
  }
  ASSERT_TRUE(Import(std::string(kHeader) + "start,,,,,,,,,,,,,,\nbonus,,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"))
      << Errors();
  // The level still imports without an error; the marker alone just leaves it without a container.
  EXPECT_FALSE(table.levels[0].bonusContainer) << "without -l: no container";
  // A name that is not a location in exact case is reported instead of quietly becoming the first location.
  EXPECT_FALSE(Import(std::string(kHeader) +
                      "start,,,,,,,,,,,,,,\nbonus -lbonus_location_0,,,,,,,,,,,,,,\nend,,,,,,,,,10,,,,,\n"));
  EXPECT_EQ(report.errors,
            (std::vector<std::string>{
                "sheet: Error parse [2:0] value: bonus_location_0 type of Zolt.Data.LocationData.ItemID"}));
}

TEST_F(ImportTest, TwoSheetsContinueTheNumberingAndTakeTheirLocation) {
  const std::string sheet =
      std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n") + OneLevel(",Spawn,,,,,,,,,,,,,\n");
  // The same two levels in two sheets: levelIndex runs on from 0 to 3 across the sheets, while
  // location follows the sheet, 0, 0, 1, 1, which is i / 2.
  ASSERT_TRUE(Import({{"first", sheet}, {"second", sheet}})) << Errors();
  ASSERT_EQ(table.levels.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table.levels[i].levelIndex, i);
    EXPECT_EQ(table.levels[i].location, i / 2);
  }
  // The first sheet logs two levels and its "Done" line, so the third level is entry 3. Rows start
  // again with each sheet, which is why its range is [1->5].
  EXPECT_EQ(report.log.at(3), "level 3: [1->5]");
  EXPECT_EQ(table.sheetsIDs, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(table.columnIsGold, 13);
}

TEST_F(ImportTest, EveryCellThatDoesNotReadIsReportedWithSheetRowAndColumn) {
  // The bad rows are 3 to 7 of the sheet. Row 3 alone has four unreadable cells, in columns 2, 3,
  // 4 and 9, and each has to be reported: reading goes on after a bad cell and after a bad row.
  const std::string bad = std::string(kHeader) + OneLevel(
                                                     ",Spawn,two,Fightr,Up,,,,,x,,,,,\n"
                                                     ",WaitSeconds,,,,,,,,soon,,,,,\n"
                                                     ",WaitSeconds,,,,,,,,,,,,,\n"
                                                     ",Spwan,,,,,,,,,,,,,\n"
                                                     ",,,,,,,,,,Ninja,Strength,9,,\n");
  const std::string good = std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n");
  EXPECT_FALSE(Import({{"good.csv", good}, {"bad.csv", bad}}));
  const std::vector<std::string> expected = {
      "bad.csv: Error parse [3:2] value: two type of System.Int32",
      "bad.csv: Error parse [3:3] value: Fightr type of Zolt.Data.EnemiesData.ItemID",
      "bad.csv: Error parse [3:4] value: Up type of Zolt.RuntimeFlow.ScreenSpaceAnchor",
      "bad.csv: Error parse [3:9] value: x type of System.Single (an offset)",
      "bad.csv: Error parse [4:9] value: soon type of System.Single",
      "bad.csv: row 5: WaitSeconds without seconds in column \"value\" (9)",
      "bad.csv: Error parse [6:1] value: Spwan type of Zolt.Data.WaveCommand",
      "bad.csv: Error parse [7:11] value: Strength type of ParametrType",
  };
  // Only the presence of each line is checked; the order of the errors and further ones are left
  // open.
  for (const std::string& e : expected)
    EXPECT_NE(std::find(report.errors.begin(), report.errors.end(), e), report.errors.end()) << e << "\n" << Errors();
  auto logged = [&](const char* line) {
    return std::find(report.log.begin(), report.log.end(), line) != report.log.end();
  };
  // The log is kept per sheet: the good one is reported as done although the import as a whole
  // fails. "All Done" appears only if every sheet was read.
  EXPECT_TRUE(logged("Done good.csv"));
  EXPECT_FALSE(logged("Done bad.csv"));
  EXPECT_FALSE(logged("All Done"));
}

TEST_F(ImportTest, StructuralErrorsStopTheSheet) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Each text has one structural fault and must give exactly one error, so no follow-up errors may
  // come with it. Rows are measured against the columns needed: ",BeginWave" has cells 0 and 1 and
  // cannot reach column 9. The header without oKey shows that this column is required, while
  // IsHard and IsGold may be missing.
  const Case cases[] = {
      {std::string(kHeader) + "start,,,,,,,,,,,,,,\nstart,,,,,,,,,,,,,,\nend,,,,,,,,,1,,,,,\n",
       "sheet: on locatoin 0 : mismatch of levels braces: 2 starts; but 1 ends"},
      {"lvl,command,mult,enemy,direction,heart,berserk,weapon,value\nstart\nend\n", "sheet: missing column \"oKey\""},
      {std::string(kHeader) + "start,,,,,,,,,,,,,,\n,BeginWave\nend,,,,,,,,,1,,,,,\n",
       "sheet: row 2 has 2 cells, too few for column \"value\" (9)"},
      {std::string(kHeader) + "start,,,,,,,,,,,,,,\nkeys,,,,,,,,,,,,,,\nend,,,,,,,,,1,,,,,\n",
       "sheet: row 2: marker \"keys\" has no number after a blank"},
      {std::string(kHeader) + "start,,,,,,,,,,,,,,\nkeys 1,,,,,,,,,,,,,,\nkeys 2,,,,,,,,,,,,,,\nend,,,,,,,,,1,,,,,\n",
       "sheet: row 3: a second keys marker for the same level"},
      {std::string(kHeader) + "start,,,,,,,,,,,,,,\nability,,,,,,,,,,,,,,\n100get1,,,,,,,,,,,,,,\nend,,,,,,,,,1,,,,,\n",
       "sheet: row 3: box row \"100get1\" has no \" get\""},
      // Saved with the semicolons of some locales, the header is one cell: say so rather than name a lost column.
      {"lvl;command;mult;enemy;direction;heart;berserk;weapon;value;oKey\nstart;;;;;;;;;\nend;;;;;;;;1;\n",
       "sheet: the cells are separated by semicolons; save the sheet with commas between cells"},
      // A header without levels would replace the location's levels with none.
      {kHeader, "sheet: no level: no row of column \"lvl\" reads \"start\""},
      {std::string(kHeader) + "note,,,,,,,,,,,,,,\n,,,,,,,,,,,,,,\n",
       "sheet: no level: no row of column \"lvl\" reads \"start\""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Import(c.text)) << c.error;
    EXPECT_EQ(report.errors, (std::vector<std::string>{c.error}));
  }
  // An unreadable reward is a cell error with its position: "end" is row 2 and its reward stands
  // in column 9.
  EXPECT_FALSE(Import(std::string(kHeader) + "start,,,,,,,,,,,,,,\nend,,,,,,,,,lots,,,,,\n"));
  EXPECT_EQ(report.errors, (std::vector<std::string>{
                               "sheet: Error parse [2:9] value: lots type of System.Int32 (the level's coin reward)"}));
}

TEST_F(ImportTest, AFailedImportLeavesTheTableAsItWas) {
  ASSERT_TRUE(Import(std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n")));
  // The address is compared later as well as the number of levels, so a failed import may not even
  // rebuild the list with equal content.
  const LevelScript* before = &table.levels[0];
  EXPECT_FALSE(
      Import({{"ok", std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n") + OneLevel(",Spawn,,,,,,,,,,,,,\n")},
              {"broken", std::string(kHeader) + "start,,,,,,,,,,,,,,\n"}}));
  ASSERT_EQ(table.levels.size(), 1u);
  EXPECT_EQ(&table.levels[0], before);
  EXPECT_EQ(table.sheetsIDs, (std::vector<std::string>{"sheet"}));
}

// ---------------------------------------------------------------- the tool

class ImportToolTest : public ImportTest {
 protected:
  // This override replaces the base SetUp, so the base has to be called here for the game types to
  // be registered.
  void SetUp() override {
    ImportTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("level_import_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Returns the full path, ready to be passed to Run as an argument. Writing a name again replaces
  // the earlier file.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Calls the tool's entry point in process, and the result is the exit code the program would
  // give. Both streams are emptied first, so the checks see only the messages of the latest run.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunLevelImport(args, out, err);
  }
  std::filesystem::path dir;
  std::ostringstream out, err;
};

TEST_F(ImportToolTest, ABadSheetLeavesTheAssetByteForByteAndExitsNonZero) {
  const std::string asset = (dir / "progression.json").string();
  const std::string good = Write("location_1.csv", std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n"));
  ASSERT_EQ(Run({"--out", asset, good}), 0) << err.str();
  const std::string before = Read(asset);
  // Read gives an empty string for a missing file. Without this check the later comparisons would
  // also hold if no asset had been written at all.
  ASSERT_FALSE(before.empty());
  const std::string bad = Write("location_2.csv", std::string(kHeader) + OneLevel(",Spawn,,Fightr,,,,,,,,,,,\n"));
  // The good sheet comes first and still nothing is written: one bad sheet is enough to keep the
  // asset as it is.
  EXPECT_EQ(Run({"--out", asset, good, bad}), 1);
  EXPECT_NE(err.str().find("location_2.csv: Error parse [3:3] value: Fightr"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("nothing written"), std::string::npos);
  EXPECT_EQ(Read(asset), before);
  // A failed run leaves no temporary file next to the asset either.
  EXPECT_FALSE(std::filesystem::exists(asset + ".tmp"));
  // The quoted field is not closed, for which ParseCsv throws. The tool has to turn this into exit
  // code 1 and not let the exception out.
  const std::string unterminated = Write("location_3.csv", std::string(kHeader) + "\"start");
  EXPECT_EQ(Run({"--out", asset, good, unterminated}), 1);
  EXPECT_EQ(Run({"--out", asset, good, (dir / "missing.csv").string()}), 1);
  EXPECT_EQ(Read(asset), before);
}

TEST_F(ImportToolTest, SheetsThatAreNotCommaSeparatedUtf8OrHoldNoLevelWriteNothing) {
  using namespace std::string_literals;
  const std::string asset = (dir / "progression.json").string();
  const std::string good = Write("location_1.csv", std::string(kHeader) + OneLevel(",Spawn,,,,,,,,,,,,,\n"));
  ASSERT_EQ(Run({"--out", asset, good}), 0) << err.str();
  const std::string before = Read(asset);
  const std::pair<std::string, const char*> cases[] = {
      {"\xFF\xFEl\0v\0l\0,\0"s, "location_2.csv: the text is UTF-16; save the sheet as UTF-8"},
      {"lvl;command;mult;enemy;direction;heart;berserk;weapon;value;oKey\n",
       "location_2.csv: the cells are separated by semicolons"},
      {kHeader, "location_2.csv: no level"},
  };
  for (const auto& [text, message] : cases) {
    // Each case overwrites the same second file, and the first sheet stays valid, so the failure
    // comes from the second alone.
    const std::string second = Write("location_2.csv", text);
    EXPECT_EQ(Run({"--out", asset, good, second}), 1) << message;
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    EXPECT_EQ(Read(asset), before) << message;
  }
}

TEST_F(ImportToolTest, BadArgumentsExitWithTwo) {
  // Bad arguments give 2, unlike the 1 for sheets that cannot be imported. The cases are no
  // arguments, --out without a path, --out without a sheet and an unknown option. Asking for help
  // is no error and gives 0.
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({"--out"}), 2);
  EXPECT_EQ(Run({"--out", "x.json"}), 2);
  EXPECT_EQ(Run({"--frobnicate", "a.csv"}), 2);
  EXPECT_EQ(Run({"--help"}), 0);
}

// Uses the engine fixture rather than ImportTest because the shipped asset is also loaded through
// a running engine.
class ShippedProgressionTest : public engine::testing::EngineFixture {};

TEST_F(ShippedProgressionTest, ImportingTheSheetsAgainGivesTheShippedAsset) {
  zolt::app::RegisterGameTypes(engine::Engine::Types());
  const std::filesystem::path root = engine::testing::AssetsRoot() / "progression";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("progression_" + std::to_string(::getpid()) + ".json");
  std::vector<std::string> args{"--out", out.string()};
  // The order of the sheets is part of the result: it decides each level's location and the
  // running level number, so they are passed from 1 to 5.
  for (int i = 1; i <= 5; ++i) args.push_back((root / "sheets" / ("location_" + std::to_string(i) + ".csv")).string());
  std::ostringstream o, e;
  ASSERT_EQ(RunLevelImport(args, o, e), 0) << e.str();
  // Both files are compared as parsed JSON, so differences in white space do not count.
  const engine::json fresh = engine::Json::Parse(Read(out), "fresh");
  const engine::json shipped = engine::Json::Parse(Read(root / "progression.json"), "shipped");
  // Removed as soon as it has been read, before the comparisons, so a mismatch leaves no file
  // behind.
  std::filesystem::remove(out);
  EXPECT_TRUE(fresh == shipped) << "assets/progression/progression.json is out of date: run level_import on the sheets";
  // And the shipped file loads as the database's progression.
  auto* p = engine().Assets().Load<TableProgression>("progression/progression");
  ASSERT_NE(p, nullptr);
  // A field that failed to load could leave the list short, so the loaded levels are counted
  // against the fresh import.
  EXPECT_EQ(p->levels.size(), fresh["fields"]["levels"].size());
}

}  // namespace
