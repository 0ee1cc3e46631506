/*
 * Tests the byte and text helpers: strict Base64 decoding, lossy UTF-8 repair, counting and taking
 * trailing scalar values, the bounded Utf8Tail and Unicode lower-casing. Utf8Tail is checked
 * against the same answer computed over the whole stream. This is done on random streams cut at
 * random points and on long runs of characters of one width.
 */
#include "art/codec.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmar::art {
namespace {

// An empty `bytes` means the text must be refused.
struct Base64Case {
  std::string text;
  std::optional<std::string> bytes;
};

TEST(DecodeBase64Strict, AcceptsOnlyCanonicalPaddedText) {
  // "QUJD====" fails because four padding characters exceed the two allowed. "Q===" fails with
  // three. The NUL and high-byte cases pass the length check and are caught only by the alphabet
  // scan.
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
    // The input counts as valid exactly when repair leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(bytes), bytes == text);
  }
}

TEST(LastScalarValues, CountsCharactersNotBytes) {
  EXPECT_EQ(last_scalar_values("abc", 2), "bc");
  // Counting back over non-continuation bytes, the last two lead bytes of these nine bytes sit at
  // offsets 3 and 6, so the view starts at byte 3.
  EXPECT_EQ(last_scalar_values("日本語", 2), "本語");
  EXPECT_EQ(last_scalar_values("ab", 5), "ab");
  EXPECT_EQ(last_scalar_values("", 5), "");
  // Three three-byte characters, three ASCII letters and one four-byte emoji make seven.
  EXPECT_EQ(scalar_count("日本語abc\U0001F600"), 7u);
}

// The run of five continuation bytes is longer than any sequence, so a cut inside it exercises the
// three-byte skip in text().
TEST(Utf8Tail, SaysWhatTheWholeStreamWouldWhereverItIsCut) {
  // Pieces that make every kind of cut: inside well-formed sequences of each
  // length, inside ill-formed ones, and runs of continuation bytes alone.
  const std::vector<std::string> pieces = {"a",
                                           "日",
                                           "\xC3\xA9",
                                           "\xF0\x9F\x98\x80",
                                           "\xFF",
                                           "\x80",
                                           "\x80\x80\x80\x80\x80",
                                           "\xE2\x82",
                                           "\xF0\x9F\x98",
                                           "\xED\xA0\x80",
                                           "\xC0\xAF",
                                           std::string(1, '\0')};
  // The fixed seed makes every round reproducible, and a failure names its round.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    // A count of 1 to 12 gives a keep_ of 7 to 51 bytes, far less than most streams, so trimming
    // and cut handling run in most rounds. Chunks of up to 80 bytes can also exceed keep_, taking
    // the branch that replaces the held bytes outright.
    const std::size_t count = std::uniform_int_distribution<std::size_t>(1, 12)(random);
    std::string stream;
    const int length = std::uniform_int_distribution<int>(0, 120)(random);
    for (int i = 0; i < length; ++i) {
      stream += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    Utf8Tail tail(count);
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t chunk = std::uniform_int_distribution<std::size_t>(1, 80)(random);
      // substr clamps the final chunk at the stream's end; `at` may then pass the size, which ends
      // the loop.
      tail.append(std::string_view(stream).substr(at, chunk));
      at += chunk;
    }
    EXPECT_EQ(tail.text(), std::string(last_scalar_values(utf8_lossy(stream), count)))
        << "round " << round;
  }
}

// For 400 characters keep_ is 1603 bytes. A thousand four-byte units make 4000 bytes, so the tail
// must trim yet still hold exactly 400 characters. "\xFF" and "\x80" each become one U+FFFD per
// byte.
TEST(Utf8Tail, KeepsFourHundredCharactersOfAnyWidth) {
  for (const std::string unit : {"x", "\xC3\xA9", "日", "\xF0\x9F\x98\x80", "\xFF", "\x80"}) {
    std::string stream;
    for (int i = 0; i < 1000; ++i) stream += unit;
    Utf8Tail tail(400);
    for (std::size_t at = 0; at < stream.size(); at += 7) tail.append(stream.substr(at, 7));
    const std::string expected(last_scalar_values(utf8_lossy(stream), 400));
    EXPECT_EQ(tail.text(), expected);
    EXPECT_EQ(scalar_count(tail.text()), 400u);
  }
  Utf8Tail empty(400);
  // With nothing appended there is nothing cut and the text is empty.
  EXPECT_EQ(empty.text(), "");
}

TEST(UnicodeLower, LowersFullyWithFinalSigma) {
  EXPECT_EQ(unicode_lower("I CANNOT"), "i cannot");
  // A capital sigma ends each word, once before a space and once before a full stop, to check the
  // final-sigma rule.
  EXPECT_EQ(unicode_lower("ΟΔΟΣ ΟΔΟΣ."), "οδος οδος.");
  EXPECT_EQ(unicode_lower("ＰＯＬＩＣＹ"), "ｐｏｌｉｃｙ");
  EXPECT_EQ(unicode_lower("申し訳"), "申し訳");
  // The embedded NUL makes unicode_lower lower the two pieces separately and put the NUL back
  // between them.
  EXPECT_EQ(unicode_lower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

}  // namespace
}  // namespace quillmar::art
