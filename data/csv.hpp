#pragma once
// Comma-separated text as a grid of cells (RFC 4180): fields are separated by commas and records by CRLF, CR or LF;
// a quoted field may hold commas, line breaks and doubled quotes. The line break after the last record is optional.
// A blank line is a record with one empty field. The text is UTF-8; a byte-order mark at its start is skipped.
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

// Throws CsvError, naming the line, for an unterminated quoted field or text after a closing quote, and for UTF-16
// text (a UTF-16 byte-order mark or NUL bytes), which would otherwise read as one garbled cell per line.
CsvGrid ParseCsv(std::string_view text);

}  // namespace Zolt::Data
