#include <gtest/gtest.h>

#include <string>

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

// A key written twice is found wherever it stands, in small objects and in
// objects far past the size where the check changes its method, and only then.
TEST(Json, AKeyWrittenTwiceIsFoundInObjectsOfAnySize) {
  struct Case {
    int keys;     // k0 .. k<keys-1>, one per line from line 2
    int repeats;  // the key written again on the last line, -1 for none
  } cases[] = {{3, -1}, {3, 0}, {15, 14}, {16, 15}, {17, 0}, {17, 16}, {1000, -1}, {1000, 0}, {1000, 500}, {1000, 999}};
  for (const Case& c : cases) {
    std::string text = "{";
    for (int i = 0; i < c.keys; ++i) text += "\n\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    if (c.repeats >= 0) text += "\n\"k" + std::to_string(c.repeats) + "\": 0";
    text += "}";
    te::JsonValue v;
    te::JsonError e;
    bool ok = te::parseJson(text, v, e);
    if (c.repeats < 0) {
      EXPECT_TRUE(ok) << c.keys << ": " << e.message;
      EXPECT_EQ(v.members.size(), size_t(c.keys));
    } else {
      EXPECT_FALSE(ok) << c.keys << " keys, k" << c.repeats << " again";
      EXPECT_EQ(e.line, c.keys + 2) << c.keys << ": " << e.message;
      EXPECT_EQ(e.message, "member 'k" + std::to_string(c.repeats) + "' appears twice");
    }
  }
}

// Text from files and command lines in messages, and in the trace's JSON.
TEST(Json, MessagesAndTraceStringsEscapeWhatATerminalOrADecoderWouldChokeOn) {
  struct Case {
    const char* name;
    std::string in;
    const char* message;  // oneLine
    const char* json;     // jsonQuote
  } cases[] = {
      {"plain UTF-8 stays", "ol\xc3\xa1 \xe2\x82\xac", "ol\xc3\xa1 \xe2\x82\xac", "\"ol\xc3\xa1 \xe2\x82\xac\""},
      {"line breaks and tabs", "a\nb\tc", "a\\nb\\tc", "\"a\\nb\\tc\""},
      {"a NUL", std::string("a\0b", 3), "a\\x00b", "\"a\\u0000b\""},
      {"a terminal escape", "\x1b[2J", "\\x1b[2J", "\"\\u001b[2J\""},
      {"DEL", "\x7f", "\\x7f", "\"\\u007f\""},
      {"a C1 control", "\xc2\x9b" "31m", "\\xc2\\x9b" "31m", "\"\xc2\x9b" "31m\""},
      {"a stray byte", "a\xff" "b", "a\\xff" "b", "\"a\\ufffd" "b\""},
      {"a cut sequence", "\xe2\x82", "\\xe2\\x82", "\"\\ufffd\\ufffd\""},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\"\\ufffd\\ufffd\""},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"quotes and backslashes", "\"\\", "\"\\", "\"\\\"\\\\\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(te::oneLine(c.in), c.message) << c.name;
    const std::string quoted = te::jsonQuote(c.in);
    EXPECT_EQ(quoted, c.json) << c.name;
    // What the trace writes reads back as JSON and is UTF-8 throughout.
    te::JsonValue v;
    te::JsonError e;
    EXPECT_TRUE(te::parseJson(quoted, v, e)) << c.name << ": " << e.message;
    for (size_t i = 0; i < quoted.size();) {
      size_t n = te::utf8Sequence(quoted, i);
      ASSERT_GT(n, 0u) << c.name << ": byte " << i;
      i += n;
    }
  }
}

}  // namespace
