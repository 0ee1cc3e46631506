/*
 * Tests for streaming channel messages to the page. A manual main thread holds posted work until
 * the test calls `run_all`, so the tests can check what reaches the page and in what order. The
 * tests cover per-channel numbering, sends from many threads, dropping after a page is replaced,
 * dropping while no runner is attached, and the escaping of message JSON into a page script.
 */
#include "src/platform/channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillmar::platform {
namespace {

using nlohmann::json;

// A main thread that runs what was posted only when the test says so.
class ManualMainThread final : public MainThread {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Keeps draining until a round finds nothing queued, so work that posts more work during a round
  // also runs before this returns.
  void run_all() {
    for (;;) {
      std::vector<std::function<void()>> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
      }
      if (batch.empty()) return;
      for (auto& work : batch) work();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

struct Fixture {
  std::shared_ptr<ManualMainThread> main = std::make_shared<ManualMainThread>();
  std::shared_ptr<PageChannels> channels = PageChannels::make(main);
  std::vector<std::string> scripts;
  // The runner captures `this`, so a Fixture must stay where it was built while scripts can still
  // be delivered.
  Fixture() {
    channels->attach([this](const std::string& script) { scripts.push_back(script); });
  }
};

// The JSON written between the script's numbers and its closing ");".
json message_of(const std::string& script) {
  const std::string head = "window.__quillmar.__emit(";
  EXPECT_TRUE(script.starts_with(head)) << script;
  EXPECT_TRUE(script.ends_with(");")) << script;
  // The head holds no ", ", so the first two found are the separators after the id and the index.
  // For "window.__quillmar.__emit(7, 0, {...});" this skips past "7, " and "0, ", and the substr
  // below drops the closing ");".
  const std::size_t after_index = script.find(", ", script.find(", ") + 2) + 2;
  return json::parse(script.substr(after_index, script.size() - after_index - 2));
}

TEST(PageChannels, NumbersEachChannelFromZeroInTheOrderSent) {
  Fixture f;
  Channel progress = f.channels->open(7);
  Channel other = f.channels->open(8);
  progress.send({{"event", "Started"}});
  other.send(1);
  Channel copy = progress;  // a copy shares the numbering
  copy.send({{"event", "Progress"}});
  progress.send({{"event", "Finished"}});
  // Sends only queue; nothing reaches the runner until the main thread runs the posted delivery.
  EXPECT_TRUE(f.scripts.empty()) << "delivered off the main thread";
  f.main->run_all();
  // Messages of both channels arrive in send order, and each channel counts from 0 on its own.
  EXPECT_EQ(f.scripts, (std::vector<std::string>{
                           R"(window.__quillmar.__emit(7, 0, {"event":"Started"});)",
                           R"(window.__quillmar.__emit(8, 0, 1);)",
                           R"(window.__quillmar.__emit(7, 1, {"event":"Progress"});)",
                           R"(window.__quillmar.__emit(7, 2, {"event":"Finished"});)",
                       }));
  EXPECT_EQ(progress.id(), 7);
}

TEST(PageChannels, DeliversMessagesFromManyThreadsInNumberOrder) {
  Fixture f;
  Channel channel = f.channels->open(3);
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([channel, t] {
      for (int i = 0; i < kEach; ++i) channel.send({{"thread", t}, {"i", i}});
    });
  }
  // The main thread delivers while the senders are still at work.
  for (int round = 0; round < 50; ++round) {
    f.main->run_all();
    std::this_thread::yield();
  }
  for (auto& sender : senders) sender.join();
  f.main->run_all();

  ASSERT_EQ(f.scripts.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next_of_thread(kThreads, 0);
  // Across all batches the indices must run 0, 1, 2... with no gap or swap.
  for (std::size_t index = 0; index < f.scripts.size(); ++index) {
    const std::string prefix = "window.__quillmar.__emit(3, " + std::to_string(index) + ", ";
    ASSERT_TRUE(f.scripts[index].starts_with(prefix)) << f.scripts[index];
    // Each sender's own messages keep the order it sent them in.
    const json message = message_of(f.scripts[index]);
    const int thread = message["thread"];
    EXPECT_EQ(message["i"], next_of_thread[thread]++);
  }
}

TEST(PageChannels, ChannelsOfAReplacedPageFallSilent) {
  Fixture f;
  Channel before = f.channels->open(1);
  // This message was queued before the replacement, yet it is still dropped: delivery compares the
  // page current at delivery time.
  before.send("queued before the new page");
  f.channels->page_replaced();
  before.send("sent after the new page");
  // The new page numbers its channels from 1 again.
  Channel after = f.channels->open(1);
  after.send("for the new page");
  f.main->run_all();
  EXPECT_EQ(f.scripts, (std::vector<std::string>{
                           R"(window.__quillmar.__emit(1, 0, "for the new page");)",
                       }));
}

TEST(PageChannels, DropsMessagesWhileNoPageIsAttached) {
  Fixture f;
  f.channels->attach({});
  Channel channel = f.channels->open(2);
  channel.send("nobody listens");
  f.main->run_all();
  f.channels->attach([&f](const std::string& script) { f.scripts.push_back(script); });
  // It carries index 1 because the dropped message still used index 0.
  channel.send("heard");
  f.main->run_all();
  EXPECT_EQ(f.scripts, (std::vector<std::string>{
                           R"(window.__quillmar.__emit(2, 1, "heard");)",
                       }));
}

TEST(ChannelEmitScript, WritesAnyMessageAsSafeAsciiJson) {
  struct Case {
    const char* name;
    json message;
    json expected;  // what the page receives
  };
  const std::string invalid_utf8 =
      "a\xff"
      "b";
  // An empty expected value means the page should receive the message unchanged; only the
  // non-UTF-8 case expects the bad byte replaced by U+FFFD.
  const std::vector<Case> cases = {
      {"quotes and backslashes", {{"said", "\"); alert(1); (\"\\"}}, {}},
      {"end of a script element", {{"html", "</script><script>alert(1)</script>"}}, {}},
      {"line and paragraph separators", {{"text", "a\u2028b\u2029c"}}, {}},
      {"characters beyond the basic plane", {{"text", "\U0001F600 \U00020B9F"}}, {}},
      {"Japanese text", {{"status", "ダウンロード中"}}, {}},
      {"control characters", {{"text", std::string("a\0b\n\t", 5)}}, {}},
      {"a key with markup", {{"</script>", {1, 2.5, nullptr, true}}}, {}},
      {"bytes that are not UTF-8", {{"text", invalid_utf8}}, {{"text", "a\uFFFDb"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = channel_emit_script(42, 9, c.message);
    EXPECT_TRUE(script.starts_with("window.__quillmar.__emit(42, 9, ")) << script;
    // Every byte must be ASCII and none may be "<", whatever the message held.
    for (const char ch : script) {
      ASSERT_TRUE(static_cast<unsigned char>(ch) < 0x80 && ch != '<') << script;
    }
    EXPECT_EQ(script.find("\u2028"), std::string::npos);
    EXPECT_EQ(script.find('\n'), std::string::npos);
    EXPECT_EQ(message_of(script), c.expected.is_null() ? c.message : c.expected);
  }
  EXPECT_EQ(channel_emit_script(1, 0, "\U0001F600"),
            R"(window.__quillmar.__emit(1, 0, "\ud83d\ude00");)");
}

}  // namespace
}  // namespace quillmar::platform
