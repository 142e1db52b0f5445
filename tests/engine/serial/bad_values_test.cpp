// Values from outside (saved texts, authored files) that do not fit their field are errors, never wrapped numbers.
#include <gtest/gtest.h>

#include <string>

#include "engine/serial/serial.hpp"
#include "engine/text/enum.hpp"

using namespace engine;

namespace badvalues {
// The gap in the values matters: 3 lies between HIGH and NONE, so a check from lowest to highest
// would accept it.
enum class Tier { NONE = 777, LOW = 1, HIGH = 2 };
struct Row {
  int32_t count = 5;
  uint8_t small = 1;
  int64_t stamp = 0;
  float fill = 0;
  Tier tier = Tier::LOW;
  std::vector<int> list;
};
ENGINE_RECORD(Row, count, small, stamp, fill, tier, list)
}  // namespace badvalues
ENGINE_ENUM(badvalues::Tier, (NONE, 777), (LOW, 1), (HIGH, 2));

using badvalues::Row;

TEST(BadValues, IntegersOutsideTheirRangeAndUnknownEnumValuesAreRefused) {
  struct Case {
    // The member name starts at the third character, and its first three letters are looked up in
    // the error, so a text about count is checked for cou.
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"count":2147483647})", true},
      {R"({"count":2147483648})", false},
      {R"({"count":-2147483649})", false},
      {R"({"count":4294967297})", false},
      {R"({"count":3.0})", true},
      {R"({"count":3.5})", false},
      {R"({"count":1e300})", false},
      {R"({"small":255})", true},
      {R"({"small":256})", false},
      {R"({"small":-1})", false},
      {R"({"stamp":9223372036854775807})", true},
      {R"({"stamp":18446744073709551615})", false},
      {R"({"stamp":9.3e18})", false},
      {R"({"fill":3.4e38})", true},
      {R"({"fill":1e39})", false},
      {R"({"fill":-1e39})", false},
      {R"({"tier":777})", true},
      {R"({"tier":3})", false},
      {R"({"list":[1,2,4294967296]})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.ok) {
      EXPECT_NO_THROW(Json::FromJson<Row>(c.text));
    } else {
      try {
        Json::FromJson<Row>(c.text);
        ADD_FAILURE() << "accepted";
      } catch (const SerializationError& e) {
        // names the member
        EXPECT_NE(std::string(e.what()).find(std::string(c.text).substr(2, 3)), std::string::npos) << e.what();
      }
    }
  }
}

TEST(BadValues, DeeplyNestedTextIsRefusedWithoutWalkingIt) {
  // The brackets balance, so the text is well formed and only its depth can be the reason for
  // refusal.
  std::string deep(50000, '[');
  deep += std::string(50000, ']');
  EXPECT_THROW(Json::Parse(deep, "save"), SerializationError);
  EXPECT_TRUE(Json::ParseOrDiscard(deep).is_discarded());
  std::string member = R"({"count":)" + deep + "}";
  EXPECT_THROW(Json::FromJson<Row>(member), SerializationError);
  // a mismatch on a big value gives a short message
  std::string wide = R"({"count":[)";
  // Only six levels deep but about 1000 characters long, so echoing the whole value would break
  // the size limit below.
  for (int i = 0; i < 100; ++i) wide += std::string(i ? "," : "") + "[[[[1]]]]";
  wide += "]}";
  try {
    Json::FromJson<Row>(wide);
    ADD_FAILURE();
  } catch (const SerializationError& e) {
    EXPECT_LT(std::string(e.what()).size(), 160u) << e.what();
  }
  // brackets inside strings do not count
  std::string quoted = "[\"" + std::string(1000, '[') + "\\\"\"]";
  // The escaped quote must not be taken for the end of the string.
  EXPECT_FALSE(Json::ParseOrDiscard(quoted).is_discarded());
}

TEST(BadValues, TolerantReadingKeepsWhatReads) {
  json j = Json::Parse(R"({"count":"many","small":9,"tier":3,"list":[1,"x",3,4294967296,5]})", "t");
  Row row;
  ReadContext ctx;
  ctx.tolerant = true;
  ReadValue(j, row, ctx);
  EXPECT_EQ(row.count, 5);  // kept its value
  EXPECT_EQ(row.small, 9);
  EXPECT_EQ(row.tier, badvalues::Tier::LOW);
  // Bad elements are dropped and the rest close up, while errors keep the source index: the text x
  // is list[1]. With count, tier and list[3], whose 4294967296 exceeds int, that makes four.
  EXPECT_EQ(row.list, (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(ctx.errors.size(), 4u);
  EXPECT_NE(ctx.errors[0].find("count"), std::string::npos);
  EXPECT_NE(ctx.errors[2].find("list[1]"), std::string::npos);
}
