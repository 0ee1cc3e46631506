// What the update server is asked and what its answers mean.

#include "src/update/release.h"

#include <gtest/gtest.h>

#include "src/update/testing/test_signer.h"

namespace quillmar::update {
namespace {

using nlohmann::json;

TEST(Release, FillsTheEndpointTemplate) {
  // All three placeholders are filled in, and kTarget supplies the system name.
  EXPECT_EQ(endpoint_url("https://u.example/api/app/update/{{target}}/{{arch}}/{{current_version}}",
                         kTarget, "x86_64", "0.1.2"),
            "https://u.example/api/app/update/linux/x86_64/0.1.2");
  EXPECT_EQ(kTarget, "linux");
  EXPECT_FALSE(build_arch().empty());
}

// Plain HTTP to a loopback host is allowed only with the flag. The flag never lets HTTP reach
// another host, never admits file or ftp, and never lets a prefix such as "127.0.0.1.example"
// count as loopback. An https address with no host is always refused.
TEST(Release, FetchesOnlyHttpsAndLoopbackHttpWhenATestAllowsIt) {
  const struct {
    const char* url;
    bool loopback_allowed;
    bool fetched;
  } cases[] = {
      {"https://updates.example/a", false, true}, {"http://updates.example/a", false, false},
      {"http://updates.example/a", true, false},  {"http://127.0.0.1:8080/a", false, false},
      {"http://127.0.0.1:8080/a", true, true},    {"http://[::1]:8080/a", true, true},
      {"http://localhost/a", true, true},         {"http://127.0.0.1.example/a", true, false},
      {"file:///etc/passwd", true, false},        {"ftp://updates.example/a", true, false},
      {"https:///no-host", false, false},         {"not an address", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_fetch_url(c.url, c.loopback_allowed).ok(), c.fetched) << c.url;
  }
}

// The signature arrives base64-encoded and is stored decoded, as the signature file's text. The
// whole answer is also kept unchanged as raw_json.
TEST(Release, ReadsANewerReleaseWithItsSignatureFile) {
  const json answer{{"version", "0.1.3"},
                    {"notes", "fixes"},
                    {"pub_date", "2026-12-14T12:00:00Z"},
                    {"url", "https://updates.example/quillmar-0.1.3.tar.gz"},
                    {"signature", testing::to_base64("untrusted comment: x\nsig\n")}};
  auto read = read_release_answer(answer.dump(), "0.1.2");
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_TRUE(read->has_value());
  const Release& release = **read;
  EXPECT_EQ(release.version, "0.1.3");
  EXPECT_EQ(release.current_version, "0.1.2");
  EXPECT_EQ(release.body, "fixes");
  EXPECT_EQ(release.date, "2026-12-14T12:00:00Z");
  EXPECT_EQ(release.signature, "untrusted comment: x\nsig\n");
  EXPECT_EQ(release.raw_json, answer);
}

TEST(Release, OffersNothingThatIsNotNewer) {
  for (const char* version : {"0.1.2", "0.1.1", "0.0.9"}) {
    // Equal and older versions give an answer that is accepted but holds no release; "eA==" is
    // only a short valid base64 value.
    const json answer{{"version", version}, {"url", "https://x/a"}, {"signature", "eA=="}};
    auto read = read_release_answer(answer.dump(), "0.1.2");
    ASSERT_TRUE(read.ok()) << version;
    EXPECT_FALSE(read->has_value()) << version;
  }
  // Numbers compare as numbers, not as text.
  const json later{{"version", "0.1.10"}, {"url", "https://x/a"}, {"signature", "eA=="}};
  // The Result is dereferenced without checking ok, so this expects the answer to be well formed.
  EXPECT_TRUE(read_release_answer(later.dump(), "0.1.9")->has_value());
}

// Each body fails a different check: invalid JSON, JSON that is not an object, a missing field, a
// version that is not a string or not major.minor.patch, bad base64, or an empty url. All of these
// share the prefix that malformed adds.
TEST(Release, RejectsAnswersOfAnotherForm) {
  const json good{{"version", "0.2.0"}, {"url", "https://x/a"}, {"signature", "eA=="}};
  const auto without = [&](const char* key) {
    json changed = good;
    changed.erase(key);
    return changed.dump();
  };
  const auto with = [&](const char* key, json value) {
    json changed = good;
    changed[key] = std::move(value);
    return changed.dump();
  };
  for (const std::string& body :
       {std::string("{not json"), std::string("[]"), std::string("\"0.2.0\""), without("version"),
        without("url"), without("signature"), with("version", "v0.2.0"), with("version", 2),
        with("version", "0.2"), with("signature", "not base64!"), with("url", "")}) {
    auto read = read_release_answer(body, "0.1.2");
    ASSERT_FALSE(read.ok()) << body;
    EXPECT_TRUE(read.error().starts_with("更新サーバーの応答が読めません")) << read.error();
  }
}

}  // namespace
}  // namespace quillmar::update
