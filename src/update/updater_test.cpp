// The updater against a loopback server started by each test, through the
// platform's real HTTP client: checks, downloads, progress and signatures.

#include "src/update/updater.h"

#include <gtest/gtest.h>

#include "base/testing/peak_memory.h"
#include "src/update/testing/loopback_server.h"
#include "src/update/testing/release_files.h"
#include "src/update/testing/test_signer.h"

namespace quillmar::update {
namespace {

using nlohmann::json;
using testing::bytes_of;
using testing::LoopbackServer;
using testing::TestSigner;
using Length = LoopbackServer::Length;

// Only the path; settings_for puts it on the loopback server's URL, and the first test expects the
// three placeholders filled in.
constexpr const char* kEndpoint = "/api/app/update/{{target}}/{{arch}}/{{current_version}}";

// Each test runs as version 0.1.2 against its own loopback server over plain HTTP, so
// allow_loopback_http must be set; the 5 s inactivity limit keeps a stalled test short.
UpdaterSettings settings_for(const LoopbackServer& server, const TestSigner& signer) {
  return UpdaterSettings{.endpoint_template = server.url(kEndpoint),
                         .pubkey = signer.public_key_file_base64(),
                         .current_version = "0.1.2",
                         .user_agent = "quillmar-test",
                         .allow_loopback_http = true,
                         .inactivity = std::chrono::seconds(5)};
}

// current_version is fixed at 0.1.2 to match settings_for; version is the one the server offers,
// which the signature's comment must name.
Release release_at(const std::string& url, std::string signature, std::string version = "0.1.3") {
  return Release{.version = std::move(version),
                 .current_version = "0.1.2",
                 .url = url,
                 .signature = std::move(signature)};
}

TEST(UpdaterCheck, AsksTheTemplateWithThisSystemAndReadsTheAnswer) {
  const TestSigner signer;
  std::string asked;
  std::string body;
  int status = 200;
  // The handler reads status and body by reference, so each case below changes the answer without
  // a new server.
  LoopbackServer server([&](const std::string& path, int fd, LoopbackServer&) {
    asked = path;
    LoopbackServer::respond(fd, status, body, Length::kExact, "application/json");
  });
  const Updater updater(settings_for(server, signer), platform::make_http_client());
  const auto cancel = std::make_shared<platform::CancelSignal>();
  const std::string signature = testing::to_base64(signer.sign(bytes_of("x")));
  const auto answer = [&](const char* version, const std::string& url) {
    return json{{"version", version}, {"url", url}, {"signature", signature}}.dump();
  };

  body = answer("0.1.3", server.url("/r.tar.gz"));
  auto found = updater.check(cancel);
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "0.1.3");
  // The target expands to linux and the version to the settings' 0.1.2.
  EXPECT_EQ(asked, "/api/app/update/linux/" + std::string(build_arch()) + "/0.1.2");

  // No update: 204, or a version that is not newer.
  const struct {
    const char* name;
    int status;
    std::string body;
    const char* why;  // nullptr: no update
  } cases[] = {
      {"no content", 204, "", nullptr},
      {"older version", 200, answer("0.1.1", server.url("/r")), nullptr},
      {"same version", 200, answer("0.1.2", server.url("/r")), nullptr},
      {"malformed answer", 200, "{\"version\": 3}", "読めません"},
      {"not JSON", 200, "<html>", "読めません"},
      {"server error", 500, "oops", "500"},
      {"release not on HTTPS", 200, answer("0.1.3", "http://updates.example/r"), "HTTPS"},
  };
  // A null why means the check must succeed with no release, so older or equal versions count as
  // no update rather than failures; otherwise the error must contain why, and a plain HTTP archive
  // URL is an error even though the loopback request itself was allowed.
  for (const auto& c : cases) {
    status = c.status;
    body = c.body;
    auto checked = updater.check(cancel);
    if (c.why == nullptr) {
      ASSERT_TRUE(checked.ok()) << c.name << ": " << checked.error();
      EXPECT_FALSE(checked->has_value()) << c.name;
    } else {
      ASSERT_FALSE(checked.ok()) << c.name;
      EXPECT_NE(checked.error().find(c.why), std::string::npos)
          << c.name << ": " << checked.error();
    }
  }
}

TEST(UpdaterCheck, RefusesPlainHttpUnlessATestAllowsLoopback) {
  const TestSigner signer;
  LoopbackServer server(
      [](const std::string&, int fd, LoopbackServer&) { LoopbackServer::respond(fd, 204, ""); });
  UpdaterSettings settings = settings_for(server, signer);
  settings.allow_loopback_http = false;
  const Updater updater(settings, platform::make_http_client());
  auto found = updater.check(std::make_shared<platform::CancelSignal>());
  ASSERT_FALSE(found.ok());
  EXPECT_NE(found.error().find("HTTPS"), std::string::npos) << found.error();
  // Zero requests: the URL was refused before anything was sent.
  EXPECT_EQ(server.requests(), 0);
}

// Records listener calls as text; consecutive chunks collapse into one "chunk" entry so
// expectations don't depend on how the client splits the transfer, while received still sums every
// chunk's size.
struct Events {
  std::vector<std::string> seen;
  DownloadListener listener() {
    return {[this](std::optional<std::uint64_t> length) {
              seen.push_back("started " + (length ? std::to_string(*length) : "-"));
            },
            [this](std::size_t chunk) {
              if (seen.empty() || !seen.back().starts_with("chunk")) seen.push_back("chunk");
              received += chunk;
            },
            [this] { seen.push_back("finished"); }};
  }
  std::size_t received = 0;
};

TEST(UpdaterDownload, ReportsProgressWithAndWithoutALength) {
  const TestSigner signer;
  // 3 MiB, so the transfer arrives in more than one chunk.
  const std::string archive(3 << 20, 'q');
  Length length = Length::kExact;
  LoopbackServer server([&](const std::string&, int fd, LoopbackServer&) {
    LoopbackServer::respond(fd, 200, archive, length);
  });
  const Updater updater(settings_for(server, signer), platform::make_http_client());
  const auto signature = signer.sign_release(bytes_of(archive));
  // With a length, started reports 3145728 (3 << 20); without one it reports none, shown as "-".
  for (const auto& [announced, expected_start] :
       {std::pair{Length::kExact, std::to_string(archive.size())},
        std::pair{Length::kNone, std::string("-")}}) {
    length = announced;
    Events events;
    auto bytes = updater.download(release_at(server.url("/r.tar.gz"), signature), events.listener(),
                                  std::make_shared<platform::CancelSignal>());
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    const auto got = bytes->bytes();
    EXPECT_EQ(std::string(got.begin(), got.end()), archive);
    EXPECT_EQ(events.seen,
              (std::vector<std::string>{"started " + expected_start, "chunk", "finished"}));
    EXPECT_EQ(events.received, archive.size());
  }
}

TEST(UpdaterDownload, RejectsWhatDoesNotCheckOrDoesNotArriveWhole) {
  const TestSigner signer;
  // A second signer with its own key, so its signatures carry a different key ID.
  const TestSigner stranger;
  const std::string archive(1 << 20, 'q');
  Length length = Length::kExact;
  LoopbackServer server([&](const std::string&, int fd, LoopbackServer&) {
    LoopbackServer::respond(fd, 200, archive, length);
  });
  const Updater updater(settings_for(server, signer), platform::make_http_client());
  std::string garbled = signer.sign(bytes_of(archive));
  // Flips the low bit of one character past the signature text's first line, leaving the rest as
  // signed.
  garbled[garbled.find('\n') + 20] ^= 1;

  const struct {
    const char* name;
    Length length;
    std::string signature;
    const char* why;
    bool finished;
  } cases[] = {
      {"bad signature", Length::kExact, garbled, "署名", true},
      {"wrong key id", Length::kExact, stranger.sign(bytes_of(archive)), "鍵 ID", true},
      {"signature over other bytes", Length::kExact, signer.sign(bytes_of("other")), "合いません",
       true},
      {"truncated download", Length::kCutShort, signer.sign_release(bytes_of(archive)),
       "ダウンロード", false},
  };
  // finished is expected for the signature cases because download() reports it before checking the
  // signature; a cut-short body fails in the transfer, before finished.
  for (const auto& c : cases) {
    length = c.length;
    Events events;
    auto bytes = updater.download(release_at(server.url("/r.tar.gz"), c.signature),
                                  events.listener(), std::make_shared<platform::CancelSignal>());
    ASSERT_FALSE(bytes.ok()) << c.name;
    EXPECT_NE(bytes.error().find(c.why), std::string::npos) << c.name << ": " << bytes.error();
    EXPECT_EQ(!events.seen.empty() && events.seen.back() == "finished", c.finished) << c.name;
  }
}

// The server's answer is not signed: only the version, system and
// architecture that the signature's trusted comment names count.
TEST(UpdaterDownload, TakesOnlyTheReleaseItsSignatureNames) {
  const TestSigner signer;
  const std::string archive(1 << 16, 'q');
  LoopbackServer server([&](const std::string&, int fd, LoopbackServer&) {
    LoopbackServer::respond(fd, 200, archive);
  });
  const Updater updater(settings_for(server, signer), platform::make_http_client());
  const std::string arch(build_arch());
  // Whichever of the two names is not this build's.
  const std::string other_arch = arch == "aarch64" ? "x86_64" : "aarch64";
  // Signs with any trusted comment, to name systems, architectures or trailing words that
  // sign_release would not.
  const auto signed_as = [&](const std::string& comment) {
    return signer.sign(bytes_of(archive), testing::SignatureForm::kPrehashed, comment);
  };
  // Signed as 0.1.1 and then edited to read 0.1.3, so the comment no longer matches what was
  // signed.
  std::string altered = signer.sign_release(bytes_of(archive), "0.1.1");
  altered.replace(altered.find("0.1.1"), 5, "0.1.3");

  const struct {
    const char* name;
    std::string offered;
    std::string signature;
    std::string why;  // empty: taken
  } cases[] = {
      {"the release as signed", "0.1.3", signer.sign_release(bytes_of(archive)), ""},
      {"an older release offered as newer", "0.1.3",
       signer.sign_release(bytes_of(archive), "0.1.1"),
       "署名された版 0.1.1 は更新サーバーが示した版 0.1.3 と違います"},
      {"another architecture", "0.1.3", signed_as("quillmar 0.1.3 linux " + other_arch),
       "linux " + other_arch + " 用"},
      {"another system", "0.1.3", signed_as("quillmar 0.1.3 windows " + arch), "windows"},
      {"the running version", "0.1.2", signer.sign_release(bytes_of(archive), "0.1.2"),
       "新しくありません"},
      {"an older version", "0.1.1", signer.sign_release(bytes_of(archive), "0.1.1"),
       "新しくありません"},
      {"no release named", "0.1.3", signer.sign(bytes_of(archive)), "記されていません"},
      {"more after the architecture", "0.1.3", signed_as("quillmar 0.1.3 linux " + arch + " x"),
       "記されていません"},
      {"the trusted comment altered", "0.1.3", altered, "改ざん"},
  };
  for (const auto& c : cases) {
    auto bytes = updater.download(release_at(server.url("/r.tar.gz"), c.signature, c.offered),
                                  Events().listener(), std::make_shared<platform::CancelSignal>());
    if (c.why.empty()) {
      EXPECT_TRUE(bytes.ok()) << c.name << ": " << bytes.error();
    } else {
      ASSERT_FALSE(bytes.ok()) << c.name;
      EXPECT_NE(bytes.error().find(c.why), std::string::npos) << c.name << ": " << bytes.error();
    }
  }
}

TEST(UpdaterDownload, EndsADownloadThatTricklesPastItsDeadline) {
  const TestSigner signer;
  // 40 s of bytes, one every 200 ms; the inactivity limit is 5 s.
  LoopbackServer server([](const std::string&, int fd, LoopbackServer&) {
    // Announces 200 bytes and sends one every 200 ms, 40 s in all; each byte resets the 5 s
    // inactivity limit, so only the deadline can end it.
    LoopbackServer::trickle(fd, 200, std::chrono::milliseconds(200));
  });
  UpdaterSettings settings = settings_for(server, signer);
  // 1500 ms is not a whole number of minutes, so the failure names it in milliseconds.
  settings.download_deadline = std::chrono::milliseconds(1500);
  const Updater updater(settings, platform::make_http_client());
  Events events;
  const auto began = std::chrono::steady_clock::now();
  auto bytes = updater.download(release_at(server.url("/r.tar.gz"), "unused"), events.listener(),
                                std::make_shared<platform::CancelSignal>());
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error(), "更新のダウンロードが 1500 ms 以内に終わりませんでした");
  EXPECT_GE(took, std::chrono::milliseconds(1500));
  // Far below the 40 s the server would take, so the alarm, not the end of the transfer, stopped
  // it.
  EXPECT_LT(took, std::chrono::seconds(10));
  // Started with the announced 200 bytes and some chunks, but never finished.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"started 200", "chunk"}));
  EXPECT_GT(events.received, 0u);
}

// Whatever a server sends, a download holds no more than the largest archive
// taken: an endless answer without a length once took the program past 1 GiB
// before it was refused. The memory goes again with the failure.
TEST(UpdaterDownload, RefusesAnEndlessArchiveHoldingNoMoreThanTheLimit) {
  const TestSigner signer;
  std::optional<std::uint64_t> announced;
  LoopbackServer server(
      [&](const std::string&, int fd, LoopbackServer&) { LoopbackServer::endless(fd, announced); });
  const Updater updater(settings_for(server, signer), platform::make_http_client());
  ASSERT_EQ(updater.settings().max_archive_bytes, kMaxArchiveBytes);
  // The limit and room for the HTTP client's buffers: well under what the
  // program may hold in all, and far below what the answer takes unbounded.
  constexpr std::uint64_t kBound = std::uint64_t{128} << 20;

  // Without a length the download starts and takes chunks until the next would pass 64 MiB; an
  // announced length of 64 MiB + 1 is refused in the head, before any event.
  const struct {
    const char* name;
    std::optional<std::uint64_t> length;
    std::vector<std::string> seen;
  } cases[] = {
      {"no length", std::nullopt, {"started -", "chunk"}},
      {"a length over the limit", kMaxArchiveBytes + 1, {}},
  };
  for (const auto& c : cases) {
    announced = c.length;
    Events events;
    // Reset for each case so the first case's peak does not count toward the second.
    ASSERT_TRUE(quillmar::testing::reset_peak_resident_bytes());
    const std::uint64_t before = quillmar::testing::resident_bytes();
    {
      // Inside a block so the result and any bytes it holds are gone before kept is measured.
      auto bytes = updater.download(release_at(server.url("/r.tar.gz"), "unused"),
                                    events.listener(), std::make_shared<platform::CancelSignal>());
      ASSERT_FALSE(bytes.ok()) << c.name;
      EXPECT_EQ(bytes.error(), "更新が大きすぎます（64 MiB を超えています）") << c.name;
    }
    const std::uint64_t peak = quillmar::testing::peak_resident_bytes() - before;
    const std::uint64_t after = quillmar::testing::resident_bytes();
    // Clamped at zero: resident memory may fall below before, and the unsigned difference would
    // wrap.
    const std::uint64_t kept = after > before ? after - before : 0;
    std::printf("%s: peak memory grew by %llu MiB\n", c.name,
                static_cast<unsigned long long>(peak >> 20));
    EXPECT_LT(peak, kBound) << c.name << ": held " << (peak >> 20) << " MiB at the peak";
    EXPECT_LT(kept, std::uint64_t{16} << 20) << c.name << ": still held " << (kept >> 20) << " MiB";
    EXPECT_EQ(events.seen, c.seen) << c.name;
    // The size check precedes listener.chunk, so a refused chunk is never counted.
    EXPECT_LE(events.received, kMaxArchiveBytes) << c.name;
  }
}

TEST(UpdaterDownload, NamesItsLimitsInTheFailure) {
  // 64 << 20 is a whole number of MiB; 1000 is not, so it is named in bytes.
  EXPECT_EQ(too_large_failure(kMaxArchiveBytes), "更新が大きすぎます（64 MiB を超えています）");
  EXPECT_EQ(too_large_failure(1000), "更新が大きすぎます（1000 バイトを超えています）");
}

TEST(UpdaterDownload, NamesItsDeadlineInTheFailure) {
  // 30 minutes is a whole number of minutes; 1500 ms is not.
  EXPECT_EQ(deadline_failure(kDownloadDeadline),
            "更新のダウンロードが 30 分以内に終わりませんでした");
  EXPECT_EQ(deadline_failure(std::chrono::milliseconds(1500)),
            "更新のダウンロードが 1500 ms 以内に終わりませんでした");
}

}  // namespace
}  // namespace quillmar::update
