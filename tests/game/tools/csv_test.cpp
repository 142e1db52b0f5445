// Comma-separated text with proper quoting.
#include "data/csv.hpp"

#include <gtest/gtest.h>

namespace {

using Zolt::Data::CsvError;
using Zolt::Data::CsvGrid;
using Zolt::Data::ParseCsv;

// Runs ParseCsv on small texts and compares the whole grid or the exact error. LF, CRLF and a lone
// CR each end a record, a final line break adds none, an empty line is a record of one empty cell,
// and empty text has no records. Inside quotes a CRLF becomes one LF.
TEST(CsvTest, RecordsAndFields) {
  struct Case {
    const char* text;
    CsvGrid grid;
  };
  const Case cases[] = {
      {"a,b,c", {{"a", "b", "c"}}},
      {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a\rb", {{"a"}, {"b"}}},
      {"a,,\n,,", {{"a", "", ""}, {"", "", ""}}},
      {"a\n\nb", {{"a"}, {""}, {"b"}}},
      {"\"Big Tony, the Leader\",x", {{"Big Tony, the Leader", "x"}}},
      {"\"say \"\"hi\"\"\",2", {{"say \"hi\"", "2"}}},
      {"\"two\nlines\",3\nnext", {{"two\nlines", "3"}, {"next"}}},
      {"\"crlf\r\ninside\"", {{"crlf\ninside"}}},
      {"\"\",after", {{"", "after"}}},
      {"mid\"quote,ok", {{"mid\"quote", "ok"}}},
      {"", {}},
      {"\xEF\xBB\xBFlvl,command\nstart,", {{"lvl", "command"}, {"start", ""}}},  // the byte-order mark is no text
      {"\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCsv(c.text), c.grid) << c.text;
}

TEST(CsvTest, BrokenQuotingIsAnErrorNamingTheLine) {
  try {
    ParseCsv("ok\n\"never closed,\nstill open");
    FAIL();
  } catch (const CsvError& e) {
    EXPECT_STREQ(e.what(), "line 2: quoted field is not closed");
  }
  try {
    ParseCsv("a\nb\n\"x\"y,z");
    FAIL();
  } catch (const CsvError& e) {
    EXPECT_STREQ(e.what(), "line 3: text after a closing quote");
  }
}

// Text from a spreadsheet saved as UTF-16 would read as garbage cells; it is refused with the reason instead.
TEST(CsvTest, Utf16TextIsRefused) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes; a plain literal would stop at the first. Without a
  // mark the first NUL gives the line, here 2.
  const std::pair<std::string, const char*> cases[] = {
      {"\xFF\xFEl\0v\0l\0"s, "the text is UTF-16; save the sheet as UTF-8"},
      {"\xFE\xFF\0l\0v\0l"s, "the text is UTF-16; save the sheet as UTF-8"},
      {"lvl\nl\0v\0l\0"s, "line 2: a NUL byte: the text is UTF-16 or binary, not UTF-8"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ParseCsv(text);
      // Unlike FAIL, this lets the remaining cases run.
      ADD_FAILURE() << message;
    } catch (const CsvError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
