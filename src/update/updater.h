#pragma once

// The updater's work, done on a work thread: asking the update server for a
// newer release, and downloading a release's archive with its signature
// checked against the compiled-in key before anything may use the bytes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "src/platform/http_client.h"
#include "src/update/release.h"
#include "src/update/release_bytes.h"

namespace quillmar::update {

// How long a release's download may take in all. The inactivity limit alone
// never ends a download whose server sends a byte now and then, since each
// byte resets it. Thirty minutes lets a 50 MB archive arrive at 28 KB/s
// (about 230 kbit/s), slower than any connection that fetches updates in
// practice, while a stalled download still ends within a wait a user can
// sit out and try again after.
inline constexpr std::chrono::minutes kDownloadDeadline{30};

// The largest release archive taken. The archive is held in memory until its
// signature is checked and the program taken out of it, so this bounds what a
// download can make the program hold, whatever a server sends: an answer with
// no length that never ends is refused here. A release is one executable
// (the page is embedded in it, the libraries are the system's), under a
// megabyte compressed; 64 MiB leaves room for it to grow many times over.
inline constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{64} << 20;

// What a download that has not ended within `deadline` fails with.
std::string deadline_failure(std::chrono::milliseconds deadline);

// What a download of more than `max_bytes` fails with.
std::string too_large_failure(std::uint64_t max_bytes);

struct UpdaterSettings {
  std::string endpoint_template;
  std::string pubkey;  // base64 of the minisign public key file
  std::string current_version;
  std::string target{kTarget};
  std::string arch{build_arch()};
  std::string user_agent;
  // Tests only: plain HTTP to the loopback address is also fetched.
  bool allow_loopback_http = false;
  // A download fails when nothing arrives for this long.
  std::chrono::seconds inactivity{30};
  // A download fails when it has not ended within this long.
  std::chrono::milliseconds download_deadline{kDownloadDeadline};
  // The largest archive taken; a bigger one is refused before it fills memory.
  std::uint64_t max_archive_bytes = kMaxArchiveBytes;
};

// What a download reports, in this order: started (with the announced
// length), one chunk per piece received, finished when the whole archive
// has arrived.
struct DownloadListener {
  std::function<void(std::optional<std::uint64_t> length)> started;
  std::function<void(std::size_t chunk)> chunk;
  std::function<void()> finished;
};

class Updater {
 public:
  Updater(UpdaterSettings settings, std::shared_ptr<platform::HttpClient> http);

  const UpdaterSettings& settings() const { return settings_; }

  // The newer release the server offers, or nothing.
  Result<std::optional<Release>, std::string> check(
      const std::shared_ptr<platform::CancelSignal>& cancel) const;

  // The release's archive, only when its signature checks and its signed
  // comment names the offered version (newer than the running one), this
  // target and this architecture.
  Result<ReleaseBytes, std::string> download(
      const Release& release, const DownloadListener& listener,
      const std::shared_ptr<platform::CancelSignal>& cancel) const;

 private:
  platform::HttpGet request(std::string url,
                            const std::shared_ptr<platform::CancelSignal>& cancel) const;
  UpdaterSettings settings_;
  std::shared_ptr<platform::HttpClient> http_;
};

}  // namespace quillmar::update
