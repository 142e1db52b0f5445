/*
 * Turns comma-separated text into rows of cells in a single pass. The encoding checks come first,
 * so the loop sees only text without NUL bytes. The cell and row being built live outside the
 * loop, and endRecord moves both into the grid. A line counter runs alongside for the error
 * messages.
 */
#include "data/csv.hpp"

#include <algorithm>

namespace Zolt::Data {

CsvGrid ParseCsv(std::string_view text) {
  CsvGrid grid;
  // Spreadsheet programs that save "UTF-8 CSV" put a byte-order mark first; it is not part of the first cell.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
    throw CsvError("the text is UTF-16; save the sheet as UTF-8");
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
    throw CsvError("line " + std::to_string(line) + ": a NUL byte: the text is UTF-16 or binary, not UTF-8");
  }
  if (text.empty()) return grid;
  CsvRow row;
  std::string field;
  size_t line = 1;
  size_t i = 0;
  const size_t n = text.size();
  auto endRecord = [&] {
    row.push_back(std::move(field));
    // A moved-from string has an unspecified value, so it is cleared before the next cell is
    // built.
    field.clear();
    grid.push_back(std::move(row));
    row.clear();
  };
  while (i < n) {
    const char c = text[i];
    // A quote opens a quoted field only at the start of a cell; in ab"c it is kept as an ordinary
    // character.
    if (c == '"' && field.empty()) {
      // Quoted field: runs to the quote that is not doubled.
      const size_t startLine = line;
      ++i;
      bool closed = false;
      while (i < n) {
        const char q = text[i];
        if (q == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        if (q == '\r') {
          field += '\n';
          ++line;
          i += (i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
          continue;
        }
        if (q == '\n') ++line;
        field += q;
        ++i;
      }
      if (!closed) throw CsvError("line " + std::to_string(startLine) + ": quoted field is not closed");
      if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
        throw CsvError("line " + std::to_string(line) + ": text after a closing quote");
      // The cell is not stored yet: the comma or line break after the quote does that on the next
      // pass.
      continue;
    }
    if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      ++i;
    } else if (c == '\r' || c == '\n') {
      endRecord();
      ++line;
      i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    } else {
      field += c;
      ++i;
    }
  }
  // A last record without its line break.
  const char last = text[n - 1];
  // "a,b" and "a,b\n" both give one row, while "a," gives a row of two cells, the second empty.
  if (last != '\n' && last != '\r') endRecord();
  return grid;
}

}  // namespace Zolt::Data
