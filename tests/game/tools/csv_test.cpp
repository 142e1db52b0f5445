// Comma-separated text with proper quoting.
#include <gtest/gtest.h>

#include "data/csv.hpp"

namespace {

using Zolt::Data::CsvError;
using Zolt::Data::CsvGrid;
using Zolt::Data::ParseCsv;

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

}  // namespace
