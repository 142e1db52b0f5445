#pragma once
// The level table importer: one comma-separated sheet per location, in location order, parsed into the levels of a
// TableProgression. Columns are found by their header names; markers in the "lvl" column open and close levels;
// the "command" column holds the wave commands.
//
// Every sheet is parsed into a fresh list first: the table changes only when all sheets parsed without an error.
// A cell that does not read as what its column needs is an error naming the sheet, row and column (rows and columns
// counted from 0, as in the grid); empty cells take their column's default.
#include <iosfwd>
#include <string>
#include <vector>

#include "data/csv.hpp"
#include "data/level_format.hpp"

namespace Zolt::Data {

struct ImportSheet {
  std::string name;  // named in messages
  CsvGrid grid;
};

struct ImportReport {
  std::vector<std::string> log;     // "level 1: [1->9]", "Done <sheet>", "All Done"
  std::vector<std::string> errors;  // each names its sheet
  bool ok() const { return errors.empty(); }
};

struct LevelTableImporter {
  // Imports every sheet in order (sheet i is location i). On success the table's levels, column indexes and sheet
  // ids are replaced and true is returned; otherwise the table is left as it was.
  static bool Import(TableProgression& table, const std::vector<ImportSheet>& sheets, ImportReport& report);
};

// The command-line tool: level_import --out <asset.json> <sheet.csv>... Writes the progression asset only when the
// import succeeds (through a temporary file, so a failed run leaves the old file byte for byte). Exit codes: 0 done,
// 1 import failed, 2 bad arguments.
int RunLevelImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Zolt::Data
