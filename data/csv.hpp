#pragma once
// Comma-separated text as a grid of cells (RFC 4180): fields are separated by commas and records by CRLF, CR or LF;
// a quoted field may hold commas, line breaks and doubled quotes. The line break after the last record is optional.
// A blank line is a record with one empty field.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Zolt::Data {

using CsvRow = std::vector<std::string>;
using CsvGrid = std::vector<CsvRow>;

struct CsvError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws CsvError, naming the line, for an unterminated quoted field or text after a closing quote.
CsvGrid ParseCsv(std::string_view text);

}  // namespace Zolt::Data
