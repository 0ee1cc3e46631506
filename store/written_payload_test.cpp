/*
 * Checks is_written_payload three ways: every text the store's writer produces is accepted, texts
 * outside the writer's form or beyond what the check settles are refused, and any accepted text
 * comes back from append_parsed_payload_text byte for byte. Payloads shaped like page data come
 * from a seeded std::mt19937_64, so each run sees the same sequence and failures repeat. The first
 * and third tests share that generator through realistic_payloads. The third also feeds it through
 * mutated to reach texts near the edges of the accepted form.
 */
#include "store/written_payload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "store/event_json.h"
#include "store/payload_reader.h"

namespace quillmar::store {
namespace {

using nlohmann::json;

// Renders through the store's writer rather than nlohmann's dump, so the tests compare against the
// writer's exact form.
std::string written(const json& value) {
  std::string text;
  write_json_value(value, text);
  return text;
}

// Depth counts added brackets only; inner's own nesting adds to it, so nested(3, "[1]") is four
// levels deep.
std::string nested(std::size_t depth, const std::string& inner) {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Payloads the page writes, and values near them, in the writer's form.
std::vector<std::string> realistic_payloads(std::mt19937_64& random, int count) {
  // Corner coordinates come out as fraction * 1.12 - 0.06, in [-0.06, 1.06), so some fall just
  // outside the unit square and some are negative.
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  // pick(n) gives 0..n-1 from the same generator, so the seed fixes every choice below.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> texts = {
      "speech",
      "「待って！」\nそれは……",
      "say \"hi\"\tthen\\leave",
      "bell\x07 and nul\x01",
      "漫画 🎨 é",
      "",
      "0190a1b2-0000-7000-8000-000000000001",
  };
  std::vector<std::string> payloads;
  for (int i = 0; i < count; ++i) {
    json polygon = json::array();
    // The bound 3 + pick(4) is drawn again on each test, so the count varies per polygon but is
    // never below 3.
    for (std::size_t corner = 0; corner < 3 + pick(4); ++corner) {
      polygon.push_back({fraction(random) * 1.12 - 0.06, fraction(random) * 1.12 - 0.06});
    }
    // Keys are listed in no particular order here. The written text must still have them ascending
    // by bytes for the check to accept it.
    json payload = {
        {"page", pick(200)},
        {"label", "p" + std::to_string(pick(24)) + "-" + std::to_string(pick(7))},
        {"index", pick(5)},
        {"kind", texts[pick(texts.size())]},
        {"from", {{"x", fraction(random)}, {"y", fraction(random)}}},
        {"to", {{"x", wide(random)}, {"y", -static_cast<double>(pick(1000))}}},
        {"polygon", polygon},
        {"scale", std::ldexp(fraction(random), static_cast<int>(pick(80)) - 40)},
        {"at", 1767225600000 + static_cast<std::int64_t>(pick(1'000'000'000))},
        {"offset", -static_cast<std::int64_t>(pick(1'000'000))},
        {"accepted", pick(2) == 0},
        {"note", nullptr},
        {"text", texts[pick(texts.size())]},
        {"layers", {{{"id", "L1"}, {"rect", {0.0, 0.25, 1.0, 0.5}}}, {{"id", "L2"}, {"z", 3}}}},
    };
    payloads.push_back(written(payload));
  }
  return payloads;
}

// Every payload here comes from the writer, so any refusal means the check is stricter than the
// writer's form.
TEST(IsWrittenPayload, AcceptsEveryPayloadTheWriterWrites) {
  std::mt19937_64 random(17);
  for (const std::string& text : realistic_payloads(random, 2000)) {
    EXPECT_TRUE(is_written_payload(text)) << text;
  }
  // Values at the edge of what is settled: 18-digit integers, -0.0, large and tiny exponents short
  // of the double range ends, 0x1f and 0x7f bytes, and an empty key sorting first. The last object
  // has "ab" before "abc" before "b", with multibyte keys after ASCII because their lead bytes are
  // above 0x7f.
  const std::vector<json> values = {
      json::object(),
      json::array(),
      0,
      -7,
      999999999999999999,
      -999999999999999999,
      0.5,
      -0.0,
      100.0,
      1e16,
      1.5e-7,
      1e-5,
      1e200,
      -1.7e-200,
      "",
      std::string("\x1f\x7f\"\\", 4),
      {{"", 0}, {"A", 1}, {"a", {{"b", json::array({json::object(), json::array()})}}}},
      {{"ab", 1}, {"abc", 2}, {"b", 3}, {"é", 4}, {"漫", 5}},
  };
  for (const json& value : values) {
    EXPECT_TRUE(is_written_payload(written(value))) << written(value);
  }
  // kMaxPayloadDepth - 1 levels is the deepest text accepted; the next test shows kMaxPayloadDepth
  // is refused.
  EXPECT_TRUE(is_written_payload(nested(kMaxPayloadDepth - 1, "1")));
}

// Each text here must be refused, whether invalid JSON, valid but not in the writer's form, or
// beyond what the check settles.
TEST(IsWrittenPayload, LeavesEveryOtherTextToTheParsers) {
  const std::vector<std::string> texts = {
      // Not JSON.
      "", "[", "]", "{", "[1,]", "[,1]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{1:2}", "[1 2]",
      "1 2", "[1]x", "nul", "tru", "truex", "NaN", "-", "01", "-01", "1.", ".5", "+1", "1e", "1e+",
      "0x10", "\"abc", "\"a\\\"", "'x'", std::string("[1,\0]", 5), "\xef\xbb\xbf[]", "[\"\\x\"]",
      // Not as the writer writes it.
      " 1", "[1, 2]", "{\"a\": 1}", "[1]\n", "{\"b\":1,\"a\":2}", "{\"a\":1,\"a\":2}",
      "[{\"y\":1,\"x\":2}]", "{\"ab\":1,\"a\":2}", "{\"b\":{\"a\":1,\"c\":2},\"a\":3}", "\"\\/\"",
      "\"\\u0041\"", "\"\\u000a\"", "\"\\u001F\"", "\"\\u0008\"", "\"\\u00e9\"",
      "\"\\ud83d\\ude00\"", "\"tab\there\"", "\"\x01\"",
      // Not UTF-8.
      "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe6\xbc\"",
      "\"\xe6\xbc\"]", "\"\x80\"", "{\"\xc3\":1}",
      // Keys in order as spelled, out of order as they read.
      "{\"#\":1,\"\\\"\":2}", "{\"a\\n\":1,\"a\\u0001\":2}",
      // Numbers the fast parser refuses: beyond 64 bits, or infinite as doubles.
      "1e400", "-1e400", "1e309", "0.1e310", "18446744073709551616",
      "123456789012345678901234567890",
      // Nesting the fast parser refuses, or the store does.
      nested(kMaxPayloadDepth, "1"), nested(kMaxPayloadDepth + 1, ""), nested(200'000, "")};
  // Texts are streamed with << so an embedded NUL or invalid byte is still shown in the failure.
  for (const std::string& text : texts) EXPECT_FALSE(is_written_payload(text)) << text;
}

// Every text the check accepts must come out of the parsers unchanged: then
// passing it on unread gives the load's answer byte for byte.
void expect_sound(const std::string& text) {
  // A no answer is always allowed, since the parsers then decide, so only acceptance is tested.
  if (!is_written_payload(text)) return;
  std::string parsed;
  // parsed starts empty, so comparing it with text checks the whole appended output.
  auto appended = append_parsed_payload_text(text, parsed);
  ASSERT_TRUE(appended.ok()) << "accepted, the parsers refuse: " << text << ": "
                             << appended.error();
  EXPECT_EQ(parsed, text) << "accepted, the parsers change it";
}

// Applies one to three random edits, each one of six kinds, to a copy of text.
std::string mutated(std::string text, std::mt19937_64& random) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Pieces include syntax characters, whitespace, number edge cases, escapes in written and
  // unwritten spellings, NUL and control bytes, valid and broken UTF-8, duplicate keys and bracket
  // runs.
  static const std::vector<std::string> pieces = {"\"",
                                                  "\\",
                                                  "{",
                                                  "}",
                                                  "[",
                                                  "]",
                                                  ",",
                                                  ":",
                                                  " ",
                                                  "\n",
                                                  "e",
                                                  "E",
                                                  "-",
                                                  "+",
                                                  ".",
                                                  "0",
                                                  "9",
                                                  "00",
                                                  "1e400",
                                                  "-0",
                                                  "18446744073709551616",
                                                  "1e-400",
                                                  "5e-324",
                                                  "1234567890123456789",
                                                  "\\u0000",
                                                  "\\u001f",
                                                  "\\u001F",
                                                  "\\u000a",
                                                  "\\u0041",
                                                  "\\/",
                                                  "\\n",
                                                  "\\x",
                                                  "\\ud83d",
                                                  std::string(1, '\0'),
                                                  "\x1f",
                                                  "\x7f",
                                                  "\x80",
                                                  "\xc0\xaf",
                                                  "\xc3",
                                                  "\xc3\xa9",
                                                  "\xe6\xbc",
                                                  "\xe6\xbc\xab",
                                                  "\xed\xa0\x80",
                                                  "\xf0\x9f\x8e\xa8",
                                                  "\xf4\x90\x80\x80",
                                                  "\xff",
                                                  "true",
                                                  "null",
                                                  "{\"\":0}",
                                                  "{\"a\":1,\"a\":2}",
                                                  "[[[[[[[[",
                                                  "]]]]]]]]"};
  const std::size_t changes = 1 + pick(3);
  for (std::size_t change = 0; change < changes; ++change) {
    // On an empty text, at is 0: the flip is skipped, and insert and erase at position 0 are
    // valid.
    const std::size_t at = text.empty() ? 0 : pick(text.size());
    switch (pick(6)) {
      case 0:  // a byte flipped
        // Flips one of the eight bits of the byte at at.
        if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
        break;
      case 1:  // a piece put in
        text.insert(at, pieces[pick(pieces.size())]);
        break;
      case 2:  // a few bytes taken out
        // erase stops at the end of the string when fewer bytes remain.
        text.erase(at, 1 + pick(4));
        break;
      // Swapping can put keys out of order, turn a key into a value, or move an escaped string.
      case 3: {  // two quoted stretches swapped, keys included
        std::vector<std::pair<std::size_t, std::size_t>> strings;
        // Quotes are paired in order of appearance without regard to escapes, so a stretch may
        // start or end inside a string.
        for (std::size_t i = text.find('"'); i != std::string::npos;) {
          const std::size_t close = text.find('"', i + 1);
          if (close == std::string::npos) break;
          strings.emplace_back(i, close + 1 - i);
          i = text.find('"', close + 1);
        }
        if (strings.size() < 2) break;
        auto first = strings[pick(strings.size())];
        auto second = strings[pick(strings.size())];
        if (first.first > second.first) std::swap(first, second);
        // The stretches found are disjoint, so this only fires when the same stretch was picked
        // twice.
        if (first.first + first.second > second.first) break;
        const std::string a = text.substr(first.first, first.second);
        const std::string b = text.substr(second.first, second.second);
        // The later stretch is replaced first so the earlier stretch's offset still points at the
        // same bytes.
        text.replace(second.first, second.second, a);
        text.replace(first.first, first.second, b);
        break;
      }
      case 4: {  // wrapped deeply, near the limit
        // Adds kMaxPayloadDepth - 3 to kMaxPayloadDepth + 2 levels. Together with the text's own
        // nesting, this lands on both sides of the limit.
        const std::size_t depth = kMaxPayloadDepth - 3 + pick(6);
        text = std::string(depth, '[') + text + std::string(depth, ']');
        break;
      }
      default: {  // a digit run replaced by a number at the edges of the range
        static const std::vector<std::string> numbers = {"1e400",
                                                         "-0",
                                                         "-0.0",
                                                         "18446744073709551616",
                                                         "9223372036854775808",
                                                         "1e-400",
                                                         "1e308",
                                                         "1e-300",
                                                         "123456789012345678",
                                                         "1234567890123456789",
                                                         "0.1e-290",
                                                         "1E+2",
                                                         "1e+300",
                                                         "2.5e-324"};
        // The search starts at the random position, so earlier numbers are kept. In
        // "{\"a\":12.5e3}", any at up to 5 finds the run "12.5e3".
        const std::size_t digit = text.find_first_of("0123456789", at);
        if (digit == std::string::npos) break;
        // The run extends over any of the digits, '.', 'e', 'E', '+' and '-', so a sign or
        // exponent just after the digits is replaced with them.
        const std::size_t stop = text.find_first_not_of("0123456789.eE+-", digit);
        text.replace(digit, (stop == std::string::npos ? text.size() : stop) - digit,
                     numbers[pick(numbers.size())]);
        break;
      }
    }
  }
  return text;
}

TEST(IsWrittenPayload, AcceptsOnlyWhatTheParsersPassOnUnchanged) {
#if !QUILLMAR_HAVE_SIMDJSON
  GTEST_SKIP() << "without the fast parser every payload is read and written out";
#endif
  // Texts where a parser could rewrite the spelling: -0, 0e0, 1E+2, long mantissas, a 19-digit
  // integer, 64-bit bounds, key orders differing between spelling and decoded bytes, and nesting
  // at the limit. Each is checked only if accepted.
  const std::vector<std::string> tricky = {"-0",
                                           "-0.0",
                                           "0e0",
                                           "1E+2",
                                           "1e-300",
                                           "1e300",
                                           "0.000001e-290",
                                           "999999999999999999",
                                           "-999999999999999999",
                                           "\"\\u0000\\u001f\\b\\f\\n\\r\\t\\\"\\\\\"",
                                           "\"\x7f\"",
                                           "{\"\":{\"\":[]}}",
                                           "{\"a\":1,\"a\\u0000\":2}",
                                           "{\"#\":1,\"\\\"\":2}",
                                           "{\"a\\n\":1,\"a\\u0001\":2}",
                                           "{\"a\":1,\"ab\":2,\"b\":3}",
                                           "{\"\xc3\xa9\":1,\"\xe6\xbc\xab\":2}",
                                           "1.7976931348623157e308",
                                           "5e-324",
                                           "1e-400",
                                           "18446744073709551615",
                                           "-9223372036854775808",
                                           "-9223372036854775809",
                                           "1234567890123456789",
                                           "1e0000",
                                           "1.00000000000000000000000000000000000000001",
                                           nested(kMaxPayloadDepth, ""),
                                           nested(kMaxPayloadDepth - 1, "{\"a\":1}"),
                                           nested(kMaxPayloadDepth - 1, "[]"),
                                           nested(kMaxPayloadDepth - 2, "{\"a\":[1]}")};
  for (const std::string& text : tricky) expect_sound(text);
  std::mt19937_64 random(23);
  for (const std::string& payload : realistic_payloads(random, 300)) {
    expect_sound(payload);
    // Forty mutations per payload, each drawn from the same generator, so the sequence of texts is
    // fixed by the seed.
    for (int i = 0; i < 40; ++i) expect_sound(mutated(payload, random));
  }
}

}  // namespace
}  // namespace quillmar::store
