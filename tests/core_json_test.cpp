/*
 * Pins down what the JSON reader takes, what it refuses and which line it reports. It goes beyond
 * strict JSON by accepting comments and a trailing comma, but refuses duplicate members. Scene
 * errors name lines, so both the values and the errors are checked for theirs.
 */
#include <gtest/gtest.h>

#include "engine/scene/json.h"

namespace {

TEST(Json, ReadsValuesWithTheirLines) {
  te::JsonValue v;
  te::JsonError e;
  ASSERT_TRUE(te::parseJson("/* head */ {\n \"a\": [1, 2.5e1, -0],\n \"b\": \"x\\u00e9\\n\", // tail\n \"c\": null,}\n", v, e))
      << e.message;
  EXPECT_EQ(v.find("a")->line, 2);
  EXPECT_TRUE(v.find("a")->items[0].integral);
  // 2.5e1 equals 25, yet it is not integral: the flag follows how the number was written, not its
  // value.
  EXPECT_FALSE(v.find("a")->items[1].integral);
  EXPECT_DOUBLE_EQ(v.find("a")->items[1].number, 25);
  EXPECT_EQ(v.find("b")->string, "x\xc3\xa9\n");
  EXPECT_EQ(v.find("b")->line, 3);
  EXPECT_TRUE(v.find("c")->isNull());
}

TEST(Json, RefusesBadInputWithALine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"{\"a\":1,\n\"a\":2}", 2},        // duplicate member
      {"[1,\n2,\n", 3},                  // never closed
      {"{\"a\": tru}", 1},               // bad literal
      {"\"abc", 1},                      // open string
      {"[1] 2", 1},                      // trailing text
      {"/* open comment", 1},            // open comment
      {"[\"\\ud800\"]", 1},              // lone surrogate
      {"[1e999]", 1},                    // out of range
  };
  for (const auto& c : cases) {
    te::JsonValue v;
    te::JsonError e;
    EXPECT_FALSE(te::parseJson(c.text, v, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text << ": " << e.message;
  }
  // Nesting this deep has to end in an ordinary error. A reader that recursed once per bracket
  // without a limit could run out of stack.
  std::string deep(100000, '[');
  te::JsonValue v;
  te::JsonError e;
  EXPECT_FALSE(te::parseJson(deep, v, e));
  EXPECT_NE(e.message.find("deep"), std::string::npos);
}

}  // namespace
