#include "art/codec.h"

#include <gtest/gtest.h>

namespace quillmar::art {
namespace {

struct Base64Case {
  std::string text;
  std::optional<std::string> bytes;
};

TEST(DecodeBase64Strict, AcceptsOnlyCanonicalPaddedText) {
  const std::vector<Base64Case> cases = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"+/8=", "\xFB\xFF"},
      {"QR==", std::nullopt},      // non-zero trailing bits
      {"QUJ=", std::nullopt},      // non-zero trailing bits
      {"QQ=", std::nullopt},       // short padding
      {"QQ", std::nullopt},        // no padding
      {"QQ===", std::nullopt},     // too much padding
      {"Q===", std::nullopt},      // a lone character
      {"QQ==QUJD", std::nullopt},  // padding in the middle
      {"QUJD====", std::nullopt},
      {"QU JD", std::nullopt},
      {"QUJD\n", std::nullopt},
      {"-_8=", std::nullopt},  // the URL alphabet
      // Bytes outside the alphabet that libsodium alone would read as letters.
      {"QUJ\xFF", std::nullopt},
      {"\xE3\x81\x82\xE3", std::nullopt},  // Japanese text, four bytes at a time
      {"QQ\x80=", std::nullopt},
      {std::string("QUJD\0\0\0\0", 8), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_base64_strict(c.text), c.bytes) << '"' << c.text << '"';
  }
}

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequence) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", "plain ascii"},
      {"日本\x80語", "日本\uFFFD語"},
      {"\xE2\x82", "\uFFFD"},  // truncated three-byte sequence
      {"\xE2\x82"
       "A",
       "\uFFFD"
       "A"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xFF\xFE", "\uFFFD\uFFFD"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(utf8_lossy(bytes), text);
    EXPECT_TRUE(is_valid_utf8(utf8_lossy(bytes)));
    EXPECT_EQ(is_valid_utf8(bytes), bytes == text);
  }
}

TEST(LastScalarValues, CountsCharactersNotBytes) {
  EXPECT_EQ(last_scalar_values("abc", 2), "bc");
  EXPECT_EQ(last_scalar_values("日本語", 2), "本語");
  EXPECT_EQ(last_scalar_values("ab", 5), "ab");
  EXPECT_EQ(last_scalar_values("", 5), "");
  EXPECT_EQ(scalar_count("日本語abc\U0001F600"), 7u);
}

TEST(UnicodeLower, LowersFullyWithFinalSigma) {
  EXPECT_EQ(unicode_lower("I CANNOT"), "i cannot");
  EXPECT_EQ(unicode_lower("ΟΔΟΣ ΟΔΟΣ."), "οδος οδος.");
  EXPECT_EQ(unicode_lower("ＰＯＬＩＣＹ"), "ｐｏｌｉｃｙ");
  EXPECT_EQ(unicode_lower("申し訳"), "申し訳");
  EXPECT_EQ(unicode_lower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace quillmar::art
