/*
 * Tests for reading the bridge's call text and wrapping answers. The first two tests feed
 * `read_call_text` well-formed calls (JSON arguments, Base64 bytes, no arguments) and then texts
 * it must refuse, comparing each refusal's exact message. The last test checks that `answer_text`
 * keeps the value's text as written and only replaces bytes that are not UTF-8.
 */
#include "src/platform/call_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::platform {
namespace {

TEST(ReadCallText, ReadsArgumentsAndRawBytes) {
  auto call = read_call_text(R"({"command":"quil_events_load","args":{"workId":"w"}})");
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->command, "quil_events_load");
  EXPECT_EQ(std::get<nlohmann::json>(call->body), nlohmann::json({{"workId", "w"}}));

  auto bytes = read_call_text(R"({"command":"c","bytes":"AAH/"})");
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(std::get<RawBytes>(bytes->body), (RawBytes{0, 1, 255}));
  // An empty Base64 text is accepted and reads as zero bytes, not as an error.
  auto none = read_call_text(R"({"command":"c","bytes":""})");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(std::get<RawBytes>(none->body).empty());

  // No arguments at all read as an empty object.
  auto bare = read_call_text(R"({"command":"c"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(std::get<nlohmann::json>(bare->body), nlohmann::json::object());
}

TEST(ReadCallText, RefusesTextsItCannotTrust) {
  const std::string deep_args =
      std::string(kMaxArgumentDepth + 1, '[') + std::string(kMaxArgumentDepth + 1, ']');
  const std::string deepest_args =
      std::string(kMaxArgumentDepth, '[') + std::string(kMaxArgumentDepth, ']');
  // Exactly kMaxArgumentDepth levels of nesting is still accepted; the `deep_args` case below, one
  // level deeper, is refused.
  EXPECT_TRUE(read_call_text(R"({"command":"c","args":)" + deepest_args + "}").ok());
  // Error texts are compared word for word. The last case is 64 * 1024 * 1024 + 1 = 67108865
  // spaces: the size message rather than "not a JSON object" shows that size is checked before
  // parsing.
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "the call is not a JSON object"},
      {"[]", "the call is not a JSON object"},
      {R"({"args":{}})", "the call names no command"},
      {R"({"command":1})", "the call names no command"},
      {R"({"command":"c","bytes":"AA=A"})", "the call's raw bytes are not Base64 text"},
      {R"({"command":"c","bytes":"AAé="})", "the call's raw bytes are not Base64 text"},
      {R"({"command":"c","bytes":"AAA"})", "the call's raw bytes are not Base64 text"},
      {R"({"command":"c","bytes":[1,2]})", "the call's raw bytes are not Base64 text"},
      {R"({"command":"c","args":)" + deep_args + "}", "the arguments nest deeper than 256 levels"},
      {std::string(kMaxMessageSize + 1, ' '),
       "the call is 67108865 bytes; the shell reads at most 67108864"},
  };
  for (const auto& [text, error] : cases) {
    auto call = read_call_text(text);
    // Only the first 60 characters are printed, so a failure of the 64 MiB case stays readable.
    ASSERT_FALSE(call.ok()) << text.substr(0, 60);
    EXPECT_EQ(call.error(), error) << text.substr(0, 60);
  }
}

TEST(AnswerText, WrapsTheValueAsWrittenAndReplacesStrayBytes) {
  // The first case keeps "z" before "a", so the value is not re-sorted. In the last case each bad
  // spot becomes the three bytes of U+FFFD.
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"ok", R"([{"z":1,"a":"ネーム"}])"}, R"({"ok":[{"z":1,"a":"ネーム"}]})"},
      {{"err", R"({"kind":"duplicate","ids":["a"]})"},
       R"({"err":{"kind":"duplicate","ids":["a"]}})"},
      {{"ok", "null"}, R"({"ok":null})"},
      // A cut sequence and a byte that begins none, each one U+FFFD.
      {{"err",
        "\"a\xE3\x83"
        "b\xFF"
        "c\""},
       "{\"err\":\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c\"}"},
  };
  for (const auto& [input, envelope] : cases) {
    EXPECT_EQ(answer_text(input.first, input.second), envelope) << input.second;
  }
}

}  // namespace
}  // namespace quillmar::platform
