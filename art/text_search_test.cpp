/*
 * Checks find_from against std::string::find as the reference, for every needle at every start
 * position; a mismatch reports the needle and the start.
 */
#include "art/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::art {
namespace {

// Every needle shape (Base64-only, quoted, with a rare byte) against the plain
// standard search, at every starting point.
TEST(FindFrom, AgreesWithPlainSearch) {
  // The haystack mixes Base64 runs, JSON quotes and two near-identical marks, one a digit shorter
  // than the other. This exercises each anchor rank: memmem for Base64-only needles, the quotation
  // mark, and rarer bytes.
  const std::string haystack =
      R"({"type":"image_generation_call","result":"QUJDRA==QUJD"},"call_id":"c-1")"
      "\n quillmar-p1-0a0b0c0d quillmar-p1-0a0b0c0 \"text\":\"x\" image_gen imagegen \"";
  // The last two needles are the whole haystack, which matches only at 0, and one byte more than
  // it, which the size guard refuses at every start.
  const std::vector<std::string> needles = {"",
                                            "Q",
                                            "QUJD",
                                            "\"",
                                            "\"result\"",
                                            "\"image_generation",
                                            "quillmar-p1-0a0b0c0d",
                                            "quillmar-p1-0a0b0c0",
                                            "image_gen",
                                            "imagegen",
                                            "c-1\"",
                                            "\"text\"",
                                            "absent-needle",
                                            "\n",
                                            haystack,
                                            haystack + "!"};
  for (const std::string& needle : needles) {
    // from runs one past the end. At haystack.size() only the empty needle is found. Beyond it the
    // expected value is npos even for the empty needle, as find_from's first guard gives.
    for (std::size_t from = 0; from <= haystack.size() + 1; ++from) {
      const std::size_t expected =
          from > haystack.size() ? std::string::npos : haystack.find(needle, from);
      EXPECT_EQ(find_from(haystack, needle, from), expected) << '"' << needle << "\" from " << from;
    }
  }
}

}  // namespace
}  // namespace quillmar::art
