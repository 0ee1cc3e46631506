/*
 * Checks that outcome_json renders each ArtOutcome as one compact JSON object with its keys in a
 * fixed order. A generated outcome gives its hash and byte count; a failed one gives its kind,
 * what was said and an optional limit. Each case carries a name, so a failing expectation reports
 * which case broke.
 */
#include "art/art_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmar::art {
namespace {

// Sixty-four hex digits, the width of a written-out SHA-256 digest; it is pasted into the expected
// text unchanged.
const std::string kHash = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

struct JsonCase {
  std::string name;
  ArtOutcome outcome;
  std::string json;
};

TEST(OutcomeJson, IsCompactWithFixedKeyOrder) {
  const std::vector<JsonCase> cases = {
      {"generated", Generated{kHash, 1234567},
       R"({"ok":"true","sha256":")" + kHash + R"(","bytes":1234567})"},
      {"unavailable", NotGenerated{FailureKind::kUnavailable, "", std::nullopt},
       R"({"ok":"false","kind":"unavailable","said":"","limit_percent":null})"},
      {"no-record", NotGenerated{FailureKind::kNoRecord, "", std::nullopt},
       R"({"ok":"false","kind":"no-record","said":"","limit_percent":null})"},
      {"whole limit", NotGenerated{FailureKind::kNoTool, "", 80.0},
       R"({"ok":"false","kind":"no-tool","said":"","limit_percent":80.0})"},
      {"fractional limit", NotGenerated{FailureKind::kDied, "", 87.5},
       R"({"ok":"false","kind":"died","said":"","limit_percent":87.5})"},
      {"shortest limit", NotGenerated{FailureKind::kDied, "", 0.1 + 0.2},
       R"({"ok":"false","kind":"died","said":"","limit_percent":0.30000000000000004})"},
      {"zero limit", NotGenerated{FailureKind::kDied, "", 0.0},
       R"({"ok":"false","kind":"died","said":"","limit_percent":0.0})"},
      {"not-a-number limit",
       NotGenerated{FailureKind::kDied, "", std::numeric_limits<double>::quiet_NaN()},
       R"({"ok":"false","kind":"died","said":"","limit_percent":null})"},
      {"infinite limit",
       NotGenerated{FailureKind::kDied, "", std::numeric_limits<double>::infinity()},
       R"({"ok":"false","kind":"died","said":"","limit_percent":null})"},
      {"escaped said", NotGenerated{FailureKind::kRefused, "申し訳 \"no\"\\\n\t\x01", 42.0},
       R"({"ok":"false","kind":"refused","said":"申し訳 \"no\"\\\n\t\u0001","limit_percent":42.0})"},
      {"said not UTF-8", NotGenerated{FailureKind::kDied, "a\xFF", std::nullopt},
       R"({"ok":"false","kind":"died","said":"a)"
       "\xEF\xBF\xBD"
       R"(","limit_percent":null})"},
  };
  // The case name is streamed after the comparison so a failure says which row differed.
  for (const auto& c : cases) EXPECT_EQ(outcome_json(c.outcome), c.json) << c.name;
}

}  // namespace
}  // namespace quillmar::art
