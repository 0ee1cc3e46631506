// The updater's figures on loopback: how long a check takes to answer, the
// download throughput of a 50 MB release next to curl fetching the same
// file in the same run, the memory the download holds, and the memory an
// endless answer without a length makes it hold before it is refused.
//
//   build/bench/src/update_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "base/testing/peak_memory.h"
#include "src/update/testing/loopback_server.h"
#include "src/update/testing/test_signer.h"
#include "src/update/updater.h"

namespace quillmar::update {
namespace {

using testing::LoopbackServer;

constexpr std::size_t kReleaseBytes = 50u << 20;

// Incompressible bytes, like a compressed archive.
std::string release_bytes() {
  std::string bytes(kReleaseBytes, '\0');
  randombytes_buf(bytes.data(), bytes.size());
  return bytes;
}

struct Fixture {
  testing::TestSigner signer;
  std::string archive = release_bytes();
  std::string answer;
  LoopbackServer server{[this](const std::string& path, int fd, LoopbackServer&) {
    if (path.starts_with("/api/")) return LoopbackServer::respond(fd, 200, answer);
    if (path.starts_with("/endless")) return LoopbackServer::endless(fd);
    LoopbackServer::respond(fd, 200, archive);
  }};
  Updater updater{UpdaterSettings{.endpoint_template =
                                      server.url("/api/{{target}}/{{arch}}/{{current_version}}"),
                                  .pubkey = signer.public_key_file_base64(),
                                  .current_version = "0.1.2",
                                  .user_agent = "quillmar-bench",
                                  .allow_loopback_http = true},
                  platform::make_http_client()};
  Release release{.version = "0.1.3",
                  .current_version = "0.1.2",
                  .url = server.url("/release.tar.gz"),
                  .signature = signer.sign_release(testing::bytes_of(archive))};

  Fixture() {
    answer = nlohmann::json{{"version", "0.1.3"},
                            {"url", release.url},
                            {"signature", testing::to_base64(release.signature)}}
                 .dump();
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

using quillmar::testing::peak_resident_bytes;
using quillmar::testing::reset_peak_resident_bytes;
using quillmar::testing::resident_bytes;

void BM_CheckOnLoopback(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto found = f.updater.check(std::make_shared<platform::CancelSignal>());
    if (!found || !*found) state.SkipWithError("the check found no release");
  }
}
BENCHMARK(BM_CheckOnLoopback)->Unit(benchmark::kMillisecond);

// What the user waits for: download and signature check.
void BM_Download50MB(benchmark::State& state) {
  Fixture& f = fixture();
  const DownloadListener quiet{[](auto) {}, [](auto) {}, [] {}};
  std::uint64_t held = 0;
  for (auto _ : state) {
    const std::uint64_t before = resident_bytes();
    reset_peak_resident_bytes();
    auto archive = f.updater.download(f.release, quiet, std::make_shared<platform::CancelSignal>());
    if (!archive) state.SkipWithError(archive.error().c_str());
    held = std::max(held, peak_resident_bytes() - before);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReleaseBytes));
  state.counters["peak_held_MiB"] = static_cast<double>(held) / (1 << 20);
}
BENCHMARK(BM_Download50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// A server answering with no length and no end: how much the download held
// at its peak before it was refused at the archive limit.
void BM_EndlessArchive(benchmark::State& state) {
  Fixture& f = fixture();
  const DownloadListener quiet{[](auto) {}, [](auto) {}, [] {}};
  Release endless = f.release;
  endless.url = f.server.url("/endless.tar.gz");
  std::uint64_t held = 0;
  for (auto _ : state) {
    const std::uint64_t before = resident_bytes();
    reset_peak_resident_bytes();
    auto archive = f.updater.download(endless, quiet, std::make_shared<platform::CancelSignal>());
    if (archive || archive.error() != too_large_failure(kMaxArchiveBytes)) {
      state.SkipWithError("the endless answer was not refused at the limit");
    }
    held = std::max(held, peak_resident_bytes() - before);
  }
  state.counters["peak_held_MiB"] = static_cast<double>(held) / (1 << 20);
  state.counters["limit_MiB"] = static_cast<double>(kMaxArchiveBytes) / (1 << 20);
}
BENCHMARK(BM_EndlessArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The transfer alone through the HTTP client, bytes dropped as they come.
void BM_Fetch50MB(benchmark::State& state) {
  Fixture& f = fixture();
  const auto http = platform::make_http_client();
  for (auto _ : state) {
    std::size_t received = 0;
    auto fetched = http->fetch(
        platform::HttpGet{.url = f.release.url,
                          .user_agent = "quillmar-bench",
                          .allow_url = nullptr,
                          .cancel = nullptr},
        [](const platform::HttpHead&) {},
        [&](std::span<const std::uint8_t> chunk) {
          received += chunk.size();
          return true;
        });
    if (!fetched || received != kReleaseBytes) state.SkipWithError("the fetch failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReleaseBytes));
}
BENCHMARK(BM_Fetch50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl on the same file from the same server, for comparison.
void BM_Curl50MB(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string command = "curl -sf -o /dev/null '" + f.release.url + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kReleaseBytes));
}
BENCHMARK(BM_Curl50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillmar::update

BENCHMARK_MAIN();
