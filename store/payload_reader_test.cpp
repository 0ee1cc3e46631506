#include "store/payload_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/json_depth.h"
#include "base/utf8.h"
#include "store/event_json.h"
#include "store/json_text.h"

namespace quillmar::store {
namespace {

using nlohmann::json;

// The value with every number's kind spelled out, so 1 (unsigned), 1 (signed)
// and 1.0 (double) never compare equal.
std::string typed(const json& value) {
  std::string out;
  switch (value.type()) {
    case json::value_t::number_unsigned:
      return "u" + value.dump();
    case json::value_t::number_integer:
      // "-0" is a zero like any other: it is written "0" and compares equal.
      return (value == 0 ? "u" : "i") + value.dump();
    case json::value_t::number_float: {
      std::string text;
      write_json_value(value, text);
      return "f" + text;
    }
    case json::value_t::array:
      out = "[";
      for (const auto& item : value) out += typed(item) + ",";
      return out + "]";
    case json::value_t::object:
      out = "{";
      for (const auto& [key, item] : value.items())
        out += json(key).dump() + ":" + typed(item) + ",";
      return out + "}";
    default:
      return value.dump();
  }
}

// nlohmann's own parser is the reference for every text.
void expect_same_as_reference(const std::string& text) {
  auto read = parse_payload(text);
  std::string reference;
  try {
    reference = typed(json::parse(text));
  } catch (const json::exception& error) {
    ASSERT_FALSE(read.ok()) << "accepted: " << text;
    EXPECT_EQ(read.error(), utf8_lossy(error.what())) << text;
    return;
  }
  ASSERT_TRUE(read.ok()) << "refused: " << text << ": " << read.error();
  EXPECT_EQ(typed(read.value()), reference) << text;
}

TEST(ParsePayload, MatchesTheReferenceParserOnTrickyTexts) {
  const std::vector<std::string> texts = {
      "null",
      "true",
      "false",
      "0",
      "-0",
      "-0.0",
      "0.0",
      "1",
      "-1",
      "1.0",
      "1e2",
      "1E+2",
      "-1e-2",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "123456789012345678901234567890",
      "0.1",
      "0.30000000000000004",
      "5e-324",
      "2.5e-324",
      "1e-400",
      "1e400",
      "-1e400",
      "1.7976931348623157e308",
      "4.9406564584124654e-324",
      "3.14159265358979323846264338327950288",
      R"("")",
      R"("a\"b\\c\/d\b\f\n\r\t")",
      R"("\u0000\u001f\u00e9\u6f2b")",
      R"("\ud83d\ude00")",
      R"("\ud800")",
      R"("\udc00x")",
      "\"\xe6\xbc\xab\xe7\x94\xbb\"",
      "\"\xff\"",
      "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"",
      "\"\x01\"",
      R"({"b":1,"a":2})",
      R"({"k":1,"k":[2]})",
      R"({"k":{"x":1},"k":{"y":2}})",
      R"({"":0,"a":{"":[]}})",
      R"([1,[2,[3,{}]]])",
      " \t\n\r[ 1 , 2 ]\n",
      "[1,]",
      "{\"a\"}",
      "{\"a\":1,}",
      "[1 2]",
      "1 2",
      "",
      " ",
      "nul",
      "NaN",
      "Infinity",
      "-",
      "01",
      "1.",
      ".5",
      "+1",
      "1e",
      "0x10",
      "[\"a\"",
      "{\"a\":1",
      "\"abc",
      "'x'",
      "[1]x",
      "{\"a\":1}}",
      // The deepest nesting a payload may have; deeper is refused (below).
      std::string(kMaxPayloadDepth, '[') + std::string(kMaxPayloadDepth, ']'),
      std::string("[1,\0]", 5),
      "\xef\xbb\xbf[]",
  };
  for (const auto& text : texts) expect_same_as_reference(text);
}

TEST(ParsePayload, MatchesTheReferenceParserOnRandomTexts) {
  std::mt19937_64 random(11);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> atoms = {"0",     "-7",          "18446744073709551615",
                                          "1e300", "-2.5",        "0.001",
                                          "\"x\"", "\"\\u00e9\"", "true",
                                          "null",  "\"漫\"",      "12345678901234567890123"};
  std::function<std::string(int)> value = [&](int depth) -> std::string {
    const auto kind = depth > 4 ? 0 : pick(3);
    if (kind == 0) return atoms[pick(atoms.size())];
    std::string out = kind == 1 ? "[" : "{";
    const std::size_t count = pick(4);
    for (std::size_t i = 0; i < count; ++i) {
      if (i != 0) out += ",";
      if (kind == 2) out += "\"" + std::string(1, static_cast<char>('a' + pick(4))) + "\":";
      out += value(depth + 1);
    }
    return out + (kind == 1 ? "]" : "}");
  };
  for (int i = 0; i < 3000; ++i) {
    std::string text = value(0);
    // Every third text gets a random byte changed, to compare the failures too.
    if (i % 3 == 0 && !text.empty()) text[pick(text.size())] = static_cast<char>(random());
    expect_same_as_reference(text);
  }
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParsePayload, RefusesTextsNestingDeeperThanTheLimit) {
  EXPECT_TRUE(parse_payload(nested(kMaxPayloadDepth)).ok());
  // Deep enough to overflow any recursive reader or writer; refused unread.
  for (const std::size_t depth : {kMaxPayloadDepth + 1, std::size_t{200'000}}) {
    auto read = parse_payload(nested(depth));
    ASSERT_FALSE(read.ok()) << depth;
    EXPECT_EQ(read.error(), "the payload nests deeper than 256 levels");
  }
  // Passed through as stored, the same limit holds, in the writer's form or not.
  for (const std::string& inner : {std::string(), std::string(" ")}) {
    const auto text = [&](std::size_t depth) {
      return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    std::string out;
    ASSERT_TRUE(append_payload_text(text(kMaxPayloadDepth), out).ok());
    EXPECT_EQ(out, nested(kMaxPayloadDepth));
    for (const std::size_t depth : {kMaxPayloadDepth + 1, std::size_t{200'000}}) {
      std::string refused;
      auto read = append_payload_text(text(depth), refused);
      ASSERT_FALSE(read.ok()) << depth;
      EXPECT_EQ(read.error(), "the payload nests deeper than 256 levels");
      EXPECT_TRUE(refused.empty());
    }
  }
  // Brackets inside strings, escaped quotes included, are not nesting.
  const std::string quoted = "[\"" + std::string(300, '[') + "\\\"{\"]";
  EXPECT_TRUE(parse_payload(quoted).ok()) << quoted;
}

TEST(ParsePayload, ErrorTextsStayValidUtf8) {
  // nlohmann quotes the bytes it read last, which here end inside a character.
  for (const std::string text : {"[1, あ]", "{\"a\": 漫画}", "true漫"}) {
    auto read = parse_payload(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_TRUE(is_valid_utf8(read.error())) << read.error();
  }
}

TEST(JsonTextDepth, CountsOpenBracketsOutsideStrings) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"1", 0},           {"[]", 1},         {R"({"a":[{}]})", 3}, {R"(["]]]","[[["])", 1},
      {R"(["\"[["])", 1}, {"[[][][[]]]", 3},
  };
  for (const auto& [text, depth] : cases) EXPECT_EQ(json_text_depth(text), depth) << text;
  EXPECT_EQ(json_value_depth(json::parse(R"({"a":[{}],"b":1})")), 3u);
}

TEST(AppendPayloadText, GivesTheWritersFormPassingOnTextAlreadyInIt) {
  struct Case {
    std::string stored;
    std::string written;
  };
  const std::vector<Case> cases = {
      // Already in the writer's form: passed on byte for byte where the fast
      // parser is built in; without it every text is written from its value,
      // and a number from its double.
      {R"({"a":[1,-2,0.5,1e+300,"x y"],"b":{"c":null,"d":true}})",
#if QUILLMAR_HAVE_SIMDJSON
       R"({"a":[1,-2,0.5,1e+300,"x y"],"b":{"c":null,"d":true}})"},
#else
       R"({"a":[1,-2,0.5,1e300,"x y"],"b":{"c":null,"d":true}})"},
#endif
      {R"("q\"b\\t\tn\nr\rf\fb\bu\u001f\u0000")", R"("q\"b\\t\tn\nr\rf\fb\bu\u001f\u0000")"},
      {"\"\u3042 \u2603\"", "\"\u3042 \u2603\""},
      // Anything else is rewritten from its value.
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"([{"y":1,"x":2}])", R"([{"x":2,"y":1}])"},
      {" [1, 2]\n", "[1,2]"},
      {R"("\u00e9\/\u000a\u001F")", "\"\u00e9/\\n\\u001f\""},
  };
  for (const auto& c : cases) {
    std::string out = "<";
    ASSERT_TRUE(append_payload_text(c.stored, out).ok()) << c.stored;
    EXPECT_EQ(out, "<" + c.written) << c.stored;
  }
  for (const std::string& bad :
       {std::string(), std::string("{"), std::string(R"({"a":1,})"), std::string("[1] 2"),
        std::string("\"\\x\""), nested(kMaxPayloadDepth + 1)}) {
    std::string out = "<";
    auto appended = append_payload_text(bad, out);
    ASSERT_FALSE(appended.ok()) << bad;
    EXPECT_EQ(appended.error(), parse_payload(bad).error()) << bad;
    EXPECT_EQ(out, "<") << bad;
  }
}

}  // namespace
}  // namespace quillmar::store
