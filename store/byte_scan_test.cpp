#include "store/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::store {
namespace {

TEST(IsPlainJsonText, FindsABytePlainTextCannotHoldWhereverItLies) {
  // Every length around the word size, each byte that needs an escape or is
  // not ASCII put at every position in turn.
  for (std::size_t size = 0; size <= 26; ++size) {
    const std::string plain(size, 'a');
    EXPECT_TRUE(is_plain_json_text(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char bad : {'\0', '\x1f', '"', '\\', '\x80', '\xff'}) {
        std::string text = plain;
        text[at] = bad;
        EXPECT_FALSE(is_plain_json_text(text)) << size << " " << at << " " << int(bad);
      }
      std::string text = plain;
      text[at] = ' ';
      EXPECT_TRUE(is_plain_json_text(text)) << size << " " << at;
    }
  }
}

}  // namespace
}  // namespace quillmar::store
