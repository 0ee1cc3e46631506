// The updater's page calls against a loopback server: the check's answer and
// its time-out, the download's channel with "Finished" before the reply,
// installing in place, failures that change nothing on disk, and the
// resources that download, install and close share.

#include "src/shell/updater_facility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

#include "base/testing/temp_dir.h"
#include "src/commands/test_support.h"
#include "src/platform/thread_pool.h"
#include "src/update/testing/loopback_server.h"
#include "src/update/testing/release_files.h"
#include "src/update/testing/test_signer.h"

namespace quillmar::shell {
namespace {

using commands::testing::PumpedMainThread;
using nlohmann::json;
using update::testing::bytes_of;
using update::testing::LoopbackServer;
using update::testing::TestSigner;
using Length = LoopbackServer::Length;

// Records channel scripts and answers in the one order the page sees them.
struct PageLog {
  std::vector<std::string> entries;
  bool answered = false;
  bool resolved = false;
  json value;
};

class LoggingResponder final : public platform::Responder {
 public:
  explicit LoggingResponder(std::shared_ptr<PageLog> log) : log_(std::move(log)) {}
  void resolve_text(std::string text) override { settle(true, text); }
  void reject_text(std::string text) override { settle(false, text); }

 private:
  void settle(bool resolved, const std::string& text) {
    log_->entries.push_back(resolved ? "resolved" : "rejected");
    log_->answered = true;
    log_->resolved = resolved;
    log_->value = json::parse(text);
  }
  std::shared_ptr<PageLog> log_;
};

// The server answers the check with `answer` (an empty text: 204) and
// serves the archive at "/release.tar.gz", cut short when `cut_short`.
struct Server {
  std::string answer;
  std::string archive;
  Length length = Length::kExact;
  bool hang = false;
  bool trickle = false;
  LoopbackServer loopback{[this](const std::string& path, int fd, LoopbackServer& self) {
    if (path.starts_with("/api/")) {
      if (hang) return self.wait_until_stopped();
      return LoopbackServer::respond(fd, answer.empty() ? 204 : 200, answer);
    }
    if (trickle) return LoopbackServer::trickle(fd, archive.size(), std::chrono::milliseconds(200));
    LoopbackServer::respond(fd, 200, archive, length);
  }};
};

class UpdaterFacilityTest : public ::testing::Test {
 protected:
  UpdaterFacilityTest() {
    quillmar::testing::write_file(program_, "old program");
    channels_->attach([this](const std::string& script) {
      log_->entries.push_back(script.substr(script.find("\"event\":\"") + 9, 4));
    });
    update::UpdaterSettings settings{.endpoint_template = server_.loopback.url(
                                         "/api/app/update/{{target}}/{{arch}}/{{current_version}}"),
                                     .pubkey = signer_.public_key_file_base64(),
                                     .current_version = "0.1.2",
                                     .user_agent = "quillmar-test",
                                     .allow_loopback_http = true,
                                     .inactivity = std::chrono::seconds(5),
                                     .download_deadline = std::chrono::seconds(3)};
    facility_ = UpdaterFacility::make(
        std::make_shared<update::Updater>(settings, platform::make_http_client()), program_,
        {std::make_shared<platform::ThreadPool>(2), main_thread_, channels_});
  }

  // A server that never answered lets go, and the threads of the calls end
  // before what they hold is gone: a check answered by its time-out still
  // has a task waiting on the server, which would otherwise outlive the test.
  ~UpdaterFacilityTest() override {
    server_.loopback.stop();
    EXPECT_TRUE(calls_ended())
        << "a call's thread still held the updater 30 s after the server let go";
  }

  // Pumps the main thread until no thread of a call holds the facility any
  // longer, so that all they posted has run.
  bool calls_ended() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (facility_.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
      main_thread_->pump_until([] { return false; }, std::chrono::milliseconds(10));
    }
    main_thread_->pump_until([] { return false; }, std::chrono::milliseconds(0));
    return facility_.use_count() == 1;
  }

  // Offers `program` as version 0.1.3, signed over `signature_over` (empty:
  // the archive) as release `signed_version`.
  void offer(const std::string& program, const std::string& signature_over = "",
             const std::string& signed_version = "0.1.3") {
    server_.archive = update::testing::release_archive(program);
    const std::string signed_bytes = signature_over.empty() ? server_.archive : signature_over;
    server_.answer = json{{"version", "0.1.3"},
                          {"notes", "fixes"},
                          {"pub_date", "2026-12-14T12:00:00Z"},
                          {"url", server_.loopback.url("/release.tar.gz")},
                          {"signature", update::testing::to_base64(signer_.sign_release(
                                            bytes_of(signed_bytes), signed_version))}}
                         .dump();
  }

  // Calls `command` and pumps the main thread until it is answered.
  std::shared_ptr<PageLog> call(const std::string& plugin, const std::string& command, json args) {
    log_ = std::make_shared<PageLog>();
    platform::CommandCall call{"plugin:" + plugin + "|" + command, std::move(args), "main", true,
                               std::make_unique<LoggingResponder>(log_)};
    if (plugin == "resources") {
      facility_->close_resource(call);
    } else {
      EXPECT_TRUE(facility_->run(command, call));
    }
    main_thread_->pump_until([&] { return log_->answered; });
    // Deliveries posted before the answer have run; nothing may follow it,
    // up to the end of the call's threads (a server that hangs keeps them).
    if (!server_.hang) {
      EXPECT_TRUE(calls_ended()) << "the call's threads did not end in 30 s";
    }
    return log_;
  }

  std::int64_t check_rid() {
    auto checked = call("updater", "check", {{"timeout", 20000}});
    EXPECT_TRUE(checked->resolved) << checked->value;
    return checked->value.value("rid", std::int64_t{-1});
  }

  quillmar::testing::TempDir dir_;
  std::filesystem::path program_ = dir_.file("quillmar");
  TestSigner signer_;
  Server server_;
  std::shared_ptr<PumpedMainThread> main_thread_ = std::make_shared<PumpedMainThread>();
  std::shared_ptr<platform::PageChannels> channels_ = platform::PageChannels::make(main_thread_);
  std::shared_ptr<PageLog> log_ = std::make_shared<PageLog>();
  std::shared_ptr<UpdaterFacility> facility_;
};

TEST_F(UpdaterFacilityTest, AnswersACheckWithTheReleaseOrNull) {
  EXPECT_EQ(call("updater", "check", {{"timeout", 20000}})->value, nullptr);
  offer("new program");
  auto checked = call("updater", "check", {{"timeout", 20000}});
  ASSERT_TRUE(checked->resolved) << checked->value;
  const json& release = checked->value;
  EXPECT_TRUE(release["rid"].is_number_integer());
  EXPECT_EQ(release["currentVersion"], "0.1.2");
  EXPECT_EQ(release["version"], "0.1.3");
  EXPECT_EQ(release["date"], "2026-12-14T12:00:00Z");
  EXPECT_EQ(release["body"], "fixes");
  EXPECT_EQ(release["rawJson"], json::parse(server_.answer));

  server_.answer = "{\"version\": ";
  auto malformed = call("updater", "check", {});
  EXPECT_FALSE(malformed->resolved);
  EXPECT_TRUE(malformed->value.get<std::string>().starts_with("更新サーバーの応答が読めません"));
}

TEST_F(UpdaterFacilityTest, AChecksTimeOutAnswersWhenTheServerNeverDoes) {
  server_.hang = true;
  auto checked = call("updater", "check", {{"timeout", 300}});
  ASSERT_TRUE(checked->answered);
  EXPECT_FALSE(checked->resolved);
  EXPECT_NE(checked->value.get<std::string>().find("300 ms"), std::string::npos) << checked->value;
}

TEST_F(UpdaterFacilityTest, InstallsWithFinishedReachingThePageBeforeTheReply) {
  const std::string fresh(600'000, 'n');
  offer(fresh);
  const std::int64_t rid = check_rid();
  for (const auto length : {Length::kExact, Length::kNone}) {
    server_.length = length;
    auto done = call("updater", "download_and_install", {{"onEvent", 7}, {"rid", rid}});
    ASSERT_TRUE(done->resolved) << done->value;
    EXPECT_EQ(done->value, nullptr);
    ASSERT_GE(done->entries.size(), 4u);
    EXPECT_EQ(done->entries.front(), "Star");
    EXPECT_EQ(done->entries[1], "Prog");
    EXPECT_EQ(done->entries[done->entries.size() - 2], "Fini");
    EXPECT_EQ(done->entries.back(), "resolved");
    EXPECT_EQ(quillmar::testing::read_file(program_), fresh);
  }
}

TEST_F(UpdaterFacilityTest, RejectsAFailedDownloadAndChangesNothingOnDisk) {
  const struct {
    const char* name;
    std::string signed_bytes;  // empty: the archive itself
    std::string signed_version;
    Length length;
    bool trickle;
    const char* why;
  } cases[] = {
      {"bad signature", "some other release", "0.1.3", Length::kExact, false, "署名"},
      {"truncated download", "", "0.1.3", Length::kCutShort, false, "ダウンロード"},
      {"an older release offered as 0.1.3", "", "0.1.1", Length::kExact, false, "署名された版"},
      {"a download past its deadline", "", "0.1.3", Length::kExact, true, "3000 ms 以内"},
  };
  for (const auto& c : cases) {
    offer("new program", c.signed_bytes, c.signed_version);
    server_.length = c.length;
    server_.trickle = c.trickle;
    const std::int64_t rid = check_rid();
    auto done = call("updater", "download_and_install", {{"onEvent", 1}, {"rid", rid}});
    ASSERT_TRUE(done->answered) << c.name;
    EXPECT_FALSE(done->resolved) << c.name;
    EXPECT_NE(done->value.get<std::string>().find(c.why), std::string::npos)
        << c.name << ": " << done->value;
    EXPECT_EQ(quillmar::testing::read_file(program_), "old program") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << c.name;
  }
}

TEST_F(UpdaterFacilityTest, DownloadInstallAndCloseShareTheResources) {
  offer("new program");
  const std::int64_t first = check_rid();
  const std::int64_t second = check_rid();
  auto downloaded = call("updater", "download", {{"onEvent", 2}, {"rid", first}});
  ASSERT_TRUE(downloaded->resolved) << downloaded->value;
  EXPECT_EQ(downloaded->entries[downloaded->entries.size() - 2], "Fini");
  const std::int64_t bytes = downloaded->value.get<std::int64_t>();
  EXPECT_EQ(quillmar::testing::read_file(program_), "old program");

  // The bytes belong to the release they were downloaded for.
  EXPECT_FALSE(call("updater", "install", {{"updateRid", second}, {"bytesRid", bytes}})->resolved);
  EXPECT_FALSE(call("updater", "install", {{"updateRid", bytes}, {"bytesRid", bytes}})->resolved);
  auto installed = call("updater", "install", {{"updateRid", first}, {"bytesRid", bytes}});
  ASSERT_TRUE(installed->resolved) << installed->value;
  EXPECT_EQ(quillmar::testing::read_file(program_), "new program");

  // Closing releases a resource once; a closed release cannot be downloaded.
  EXPECT_TRUE(call("resources", "close", {{"rid", bytes}})->resolved);
  EXPECT_TRUE(call("resources", "close", {{"rid", second}})->resolved);
  auto again = call("resources", "close", {{"rid", second}});
  EXPECT_EQ(again->value, "no resource with id " + std::to_string(second) + " is open");
  EXPECT_FALSE(call("updater", "download", {{"onEvent", 3}, {"rid", second}})->resolved);
  EXPECT_FALSE(call("updater", "download_and_install", {{"rid", first}})->resolved);
  EXPECT_FALSE(call("updater", "check", {{"timeout", "soon"}})->resolved);
}

}  // namespace
}  // namespace quillmar::shell
