/*
 * Fetches the update server's answer and a release archive through the HTTP client, each request
 * built by request() with the loopback rule from the settings. check() caps the answer at
 * kMaxAnswerBytes, maps the status, and applies the URL rule to the archive URL it offers.
 * download() parses the public key first, then fetches into ReleaseBytes under a private cancel
 * signal that both the caller's cancel and an Alarm thread can fire. Only a whole archive is
 * checked against its signature and signed comment.
 */
#include "src/update/updater.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "src/update/minisign.h"

namespace quillmar::update {

namespace {

// An answer to a check is a small JSON text; anything bigger is not one.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Cancels `stop` when `limit` passes before the alarm is ended.
class Alarm {
 public:
  // The thread starts at once and waits until end() sets ended_ or `limit` passes; only on a
  // timeout does it set rang_, and it cancels `stop` after dropping the lock.
  Alarm(std::chrono::milliseconds limit, std::shared_ptr<platform::CancelSignal> stop)
      : thread_([this, limit, stop = std::move(stop)] {
          std::unique_lock lock(mutex_);
          if (ended_changed_.wait_for(lock, limit, [this] { return ended_; })) return;
          rang_ = true;
          lock.unlock();
          stop->cancel();
        }) {}
  ~Alarm() { end(); }
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  // Stops the alarm; true when it had already rung.
  bool end() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ended_changed_.notify_all();
    // rang_ is read only after the join, so the thread's write is seen; a second end() skips the
    // join and returns the same value.
    if (thread_.joinable()) thread_.join();
    return rang_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_changed_;
  bool ended_ = false;
  bool rang_ = false;
  std::thread thread_;
};

}  // namespace

// Whole minutes are named in minutes, anything else in milliseconds: 30 min is 1800000 ms, a
// multiple of 60000, giving "30 分以内"; 1500 ms gives "1500 ms 以内".
std::string deadline_failure(std::chrono::milliseconds deadline) {
  const std::string within =
      deadline % std::chrono::minutes(1) == std::chrono::milliseconds(0)
          ? std::to_string(std::chrono::duration_cast<std::chrono::minutes>(deadline).count()) +
                " 分以内"
          : std::to_string(deadline.count()) + " ms 以内";
  return "更新のダウンロードが " + within + "に終わりませんでした";
}

std::string too_large_failure(std::uint64_t max_bytes) {
  // Exact multiples of 1 MiB are named in MiB: 64 << 20 gives "64 MiB " with a trailing space
  // before the following text, while 1000 gives "1000 バイト".
  const std::string limit = max_bytes % (1u << 20) == 0 ? std::to_string(max_bytes >> 20) + " MiB "
                                                        : std::to_string(max_bytes) + " バイト";
  return "更新が大きすぎます（" + limit + "を超えています）";
}

Updater::Updater(UpdaterSettings settings, std::shared_ptr<platform::HttpClient> http)
    : settings_(std::move(settings)), http_(std::move(http)) {}

platform::HttpGet Updater::request(std::string url,
                                   const std::shared_ptr<platform::CancelSignal>& cancel) const {
  // Only the flag is captured, by value; the tests show a refused URL ends the fetch before any
  // request reaches the server.
  const bool loopback = settings_.allow_loopback_http;
  return platform::HttpGet{
      .url = std::move(url),
      .user_agent = settings_.user_agent,
      .inactivity = settings_.inactivity,
      .allow_url =
          [loopback](const std::string& target) { return check_fetch_url(target, loopback); },
      .cancel = cancel,
  };
}

Result<std::optional<Release>, std::string> Updater::check(
    const std::shared_ptr<platform::CancelSignal>& cancel) const {
  const std::string url = endpoint_url(settings_.endpoint_template, settings_.target,
                                       settings_.arch, settings_.current_version);
  int status = 0;
  std::string body;
  bool too_big = false;
  auto fetched = http_->fetch(
      request(url, cancel), [&](const platform::HttpHead& head) { status = head.status; },
      [&](std::span<const std::uint8_t> chunk) {
        // The chunk that would pass 1 MiB is dropped whole, and returning false asks the client to
        // stop reading.
        too_big = body.size() + chunk.size() > kMaxAnswerBytes;
        if (!too_big) body.append(chunk.begin(), chunk.end());
        return !too_big;
      });
  if (!fetched) return Err("更新を確認できませんでした: " + fetched.error());
  if (status == 204) return std::optional<Release>();
  if (status != 200) {
    return Err("更新サーバーが状態 " + std::to_string(status) + " を返しました");
  }
  if (too_big) return Err(std::string("更新サーバーの応答が大きすぎます"));
  auto release = read_release_answer(body, settings_.current_version);
  if (release && *release) {
    // The answer is unsigned, so the archive URL it names must pass the same rule as the request:
    // a plain HTTP URL fails here.
    if (auto allowed = check_fetch_url((*release)->url, settings_.allow_loopback_http); !allowed) {
      return Err(allowed.error());
    }
  }
  return release;
}

Result<ReleaseBytes, std::string> Updater::download(
    const Release& release, const DownloadListener& listener,
    const std::shared_ptr<platform::CancelSignal>& cancel) const {
  // A bad key is a fault of the build; it is found before any download.
  auto key = parse_public_key(settings_.pubkey);
  if (!key) return Err(key.error());

  // The caller's cancel and the deadline both stop the request.
  auto stop = std::make_shared<platform::CancelSignal>();
  // Forwarded into stop rather than passed down, so the alarm can cancel the request without
  // cancelling the caller's signal.
  if (cancel) cancel->on_cancel([stop] { stop->cancel(); });
  Alarm deadline(settings_.download_deadline, stop);

  int status = 0;
  ReleaseBytes archive;
  std::string refused;
  auto fetched = http_->fetch(
      request(release.url, stop),
      [&](const platform::HttpHead& head) {
        status = head.status;
        if (status != 200) return;
        // Refused before any byte is kept; with refused set, the chunk callback stops at the first
        // chunk.
        if (head.content_length && *head.content_length > settings_.max_archive_bytes) {
          refused = too_large_failure(settings_.max_archive_bytes);
          return;
        }
        // Announced: one mapping of that size holds the archive.
        if (head.content_length && !archive.reserve(*head.content_length)) {
          refused = "更新を受け取るメモリが足りません";
          return;
        }
        listener.started(head.content_length);
      },
      [&](std::span<const std::uint8_t> chunk) {
        if (status != 200 || !refused.empty()) return false;
        // Tested before appending, so the archive never exceeds the limit: with exactly 64 MiB
        // held, any further chunk is refused.
        if (archive.size() + chunk.size() > settings_.max_archive_bytes) {
          refused = too_large_failure(settings_.max_archive_bytes);
          return false;
        }
        if (!archive.append(chunk)) {
          refused = "更新を受け取るメモリが足りません";
          return false;
        }
        listener.chunk(chunk.size());
        return true;
      });
  if (cancel) cancel->clear();
  // The deadline comes first: once the alarm has cancelled the request, the resulting transfer
  // error is reported as the deadline.
  if (deadline.end()) return Err(deadline_failure(settings_.download_deadline));
  // Ahead of the fetch result, so the specific refusal is named rather than whatever failure the
  // stopped transfer produced.
  if (!refused.empty()) return Err(refused);
  if (!fetched) return Err("更新をダウンロードできませんでした: " + fetched.error());
  if (status != 200) {
    return Err("更新をダウンロードできませんでした: 状態 " + std::to_string(status));
  }
  // Reported before the signature is checked, so a listener sees finished even for an archive then
  // rejected.
  listener.finished();

  auto verified = verify_signature(*key, release.signature, archive.bytes());
  if (!verified) return Err("更新の署名を確認できませんでした: " + verified.error());
  if (auto taken = check_signed_release(*verified, release.version, settings_.current_version,
                                        settings_.target, settings_.arch);
      !taken) {
    return Err(taken.error());
  }
  return archive;
}

}  // namespace quillmar::update
