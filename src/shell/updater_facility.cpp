/*
 * Serves the page's update commands "check", "download", "download_and_install" and "install"; run
 * returns false for any other name so the caller can look elsewhere. Found releases and downloaded
 * archives are kept in resources_ under integer ids, handed to the page as "rid" values and looked
 * up again by later calls. Blocking work runs on the pool, and each finishing step (clearing
 * busy_, keeping a new resource, answering) is posted to the main thread. answer_once lets each
 * call's responder answer only once, and busy_ lets only one download or install run at a time.
 */
#include "src/shell/updater_facility.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "src/commands/arguments.h"
#include "src/update/install.h"

namespace quillmar::shell {

namespace {

using nlohmann::json;
using Reply = std::shared_ptr<std::unique_ptr<platform::Responder>>;

// The integer under `key`, or the rejection text.
Result<std::int64_t, std::string> integer(const platform::CommandCall& call, std::string_view key,
                                          std::optional<std::int64_t> fallback = std::nullopt) {
  // A body of raw bytes has no keys, so it is rejected outright; a body that is JSON but not an
  // object is treated as if the key were missing.
  const auto* body = std::get_if<json>(&call.body);
  if (body == nullptr) return Err(commands::raw_bytes_text(call.command, key));
  const auto found = body->is_object() ? body->find(key) : body->end();
  // A key set to null counts as missing: for check, {"timeout": null} falls back to the default
  // just as {} does.
  if (found == body->end() || found->is_null()) {
    if (fallback) return *fallback;
    return Err(commands::missing_key_text(call.command, key));
  }
  // Only JSON integers pass: 1.5 and "500" are both rejected, not rounded or parsed.
  if (!found->is_number_integer()) {
    return Err(commands::invalid_value_text(call.command, key, "expected an integer"));
  }
  return found->get<std::int64_t>();
}

std::string unknown_resource_text(std::int64_t rid) {
  return "no resource with id " + std::to_string(rid) + " is open";
}

// Answers the page once, on the main thread; later answers are dropped.
void answer_once(const Reply& reply, bool resolved, const json& value) {
  // The responder is emptied after its first answer, so when the deadline and the check both
  // answer, the second one lands here and does nothing.
  if (!*reply) return;
  if (resolved) {
    (*reply)->resolve(value);
  } else {
    (*reply)->reject(value);
  }
  reply->reset();
}

// Ends a check's wait at its deadline whatever the network does: the page
// is answered then, and the request is told to stop.
struct Deadline {
  // Shared between the check task, which calls finish, and the timer thread, which waits on
  // done_changed; both hold it through a shared_ptr.
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;

  void finish() {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    done_changed.notify_all();
  }
};

json release_description(std::int64_t rid, const update::Release& release) {
  return json{{"rid", rid},
              {"currentVersion", release.current_version},
              {"version", release.version},
              {"date", release.date ? json(*release.date) : json(nullptr)},
              {"body", release.body ? json(*release.body) : json(nullptr)},
              {"rawJson", release.raw_json}};
}

}  // namespace

std::shared_ptr<UpdaterFacility> UpdaterFacility::make(
    std::shared_ptr<const update::Updater> updater, std::filesystem::path program,
    Services services) {
  // Returns a shared_ptr, which shared_from_this in check, download and install needs so that the
  // pool tasks keep the facility alive until they finish.
  return std::shared_ptr<UpdaterFacility>(
      new UpdaterFacility(std::move(updater), std::move(program), std::move(services)));
}

UpdaterFacility::UpdaterFacility(std::shared_ptr<const update::Updater> updater,
                                 std::filesystem::path program, Services services)
    : updater_(std::move(updater)), program_(std::move(program)), services_(std::move(services)) {}

bool UpdaterFacility::run(std::string_view command, platform::CommandCall& call) {
  if (command == "check") {
    check(call);
  } else if (command == "download") {
    download(call, false);
  } else if (command == "download_and_install") {
    download(call, true);
  } else if (command == "install") {
    install(call);
  } else {
    return false;
  }
  return true;
}

std::int64_t UpdaterFacility::keep(Resource resource) {
  // Ids grow by one with each kept resource and the counter never goes back, so an erased id is
  // never handed out again.
  const std::int64_t rid = next_rid_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

const update::Release* UpdaterFacility::release(std::int64_t rid) const {
  const auto found = resources_.find(rid);
  // Both an unknown id and an id holding a downloaded archive give null, so callers reject either
  // with the same text.
  if (found == resources_.end()) return nullptr;
  return std::get_if<update::Release>(&found->second);
}

void UpdaterFacility::close_resource(platform::CommandCall& call) {
  auto rid = integer(call, "rid");
  if (!rid) return call.responder->reject(rid.error());
  // erase returns the number of entries removed, so zero means the id was never kept or was
  // already closed.
  if (resources_.erase(*rid) == 0) return call.responder->reject(unknown_resource_text(*rid));
  call.responder->resolve(nullptr);
}

void UpdaterFacility::check(platform::CommandCall& call) {
  auto timeout_ms = integer(call, "timeout", kDefaultCheckTimeoutMs);
  if (!timeout_ms) return call.responder->reject(timeout_ms.error());
  // Zero and negative timeouts are rejected; an omitted timeout uses kDefaultCheckTimeoutMs.
  if (*timeout_ms <= 0) {
    return call.responder->reject(
        commands::invalid_value_text(call.command, "timeout", "expected a positive integer"));
  }
  const auto timeout = std::chrono::milliseconds(*timeout_ms);
  // The responder moves into a shared holder because two parties may answer: the timer thread
  // through the main thread, and the check task.
  Reply reply = std::make_shared<std::unique_ptr<platform::Responder>>(std::move(call.responder));
  auto cancel = std::make_shared<platform::CancelSignal>();
  auto deadline = std::make_shared<Deadline>();
  auto self = shared_from_this();

  std::thread([deadline, cancel, timeout, self, reply] {
    std::unique_lock lock(deadline->mutex);
    // The predicate makes wait_for return true only when finish ran before the timeout; then the
    // check answers for itself and the timer thread ends silently.
    if (deadline->done_changed.wait_for(lock, timeout, [&] { return deadline->done; })) return;
    lock.unlock();
    const std::string text =
        "更新の確認が " + std::to_string(timeout.count()) + " ms 以内に終わりませんでした";
    // Queued before the cancel, so the check's own "cancelled" answer, which
    // the cancel provokes, always reaches the main thread second and is dropped.
    self->services_.main_thread->post([reply, text] { answer_once(reply, false, text); });
    cancel->cancel();
  }).detach();

  services_.pool->spawn([self, cancel, deadline, reply] {
    // Passing the cancel signal lets the timer thread stop a request that is still running at the
    // deadline.
    auto found = self->updater_->check(cancel);
    // Wakes the timer thread at once, so it does not stay asleep for the whole timeout after a
    // quick check.
    deadline->finish();
    self->services_.main_thread->post([self, reply, found = std::move(found)]() mutable {
      if (!*reply) return;  // the deadline answered first
      if (!found) return answer_once(reply, false, found.error());
      // A check that succeeds with no release resolves with null; only a found release is kept and
      // described with its new rid.
      if (!*found) return answer_once(reply, true, nullptr);
      const std::int64_t rid = self->keep(**found);
      answer_once(reply, true, release_description(rid, **found));
    });
  });
}

void UpdaterFacility::download(platform::CommandCall& call, bool and_install) {
  auto channel_id = integer(call, "onEvent");
  if (!channel_id) return call.responder->reject(channel_id.error());
  auto rid = integer(call, "rid");
  if (!rid) return call.responder->reject(rid.error());
  const update::Release* found = release(*rid);
  if (found == nullptr) return call.responder->reject(unknown_resource_text(*rid));
  // busy_ is cleared only in the posted finishing step, so a second download or install is refused
  // until the first has answered.
  if (busy_) return call.responder->reject("更新のダウンロードかインストールがすでに進んでいます");
  busy_ = true;

  // Every event of this download goes to the page's channel under the id it passed as "onEvent".
  platform::Channel channel = services_.channels->open(*channel_id);
  update::DownloadListener listener{
      .started =
          [channel](std::optional<std::uint64_t> length) {
            channel.send({{"event", "Started"},
                          {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
          },
      .chunk =
          [channel](std::size_t size) {
            channel.send({{"event", "Progress"}, {"data", {{"chunkLength", size}}}});
          },
      .finished =
          [channel] {
            channel.send({{"event", "Finished"}});
          },
  };
  Reply reply = std::make_shared<std::unique_ptr<platform::Responder>>(std::move(call.responder));
  auto self = shared_from_this();
  const std::int64_t release_rid = *rid;
  // The release is copied into the task, so closing its rid while the download runs does not
  // affect it.
  services_.pool->spawn([self, reply, listener, release = *found, release_rid, and_install] {
    auto downloaded =
        self->updater_->download(release, listener, std::make_shared<platform::CancelSignal>());
    std::shared_ptr<const update::ReleaseBytes> archive;
    Result<Unit, std::string> outcome = Unit{};
    if (downloaded) {
      archive = std::make_shared<const update::ReleaseBytes>(std::move(downloaded).value());
      // With and_install, the bytes are installed over program_ right away and never kept as a
      // resource.
      if (and_install) outcome = update::install_program(archive->bytes(), self->program_);
    } else {
      outcome = Err(std::move(downloaded).error());
    }
    // Posted after every message of the channel, so the page has seen
    // "Finished" before its call resolves.
    self->services_.main_thread->post(
        [self, reply, release_rid, and_install, archive, outcome = std::move(outcome)] {
          self->busy_ = false;
          if (!outcome) return answer_once(reply, false, outcome.error());
          if (and_install) return answer_once(reply, true, nullptr);
          // Without install, the archive is kept together with its release's rid, and the page
          // receives the new rid to pass later as "bytesRid".
          answer_once(reply, true, self->keep(Downloaded{release_rid, archive}));
        });
  });
}

void UpdaterFacility::install(platform::CommandCall& call) {
  auto update_rid = integer(call, "updateRid");
  if (!update_rid) return call.responder->reject(update_rid.error());
  auto bytes_rid = integer(call, "bytesRid");
  if (!bytes_rid) return call.responder->reject(bytes_rid.error());
  if (release(*update_rid) == nullptr) {
    return call.responder->reject(unknown_resource_text(*update_rid));
  }
  const auto found = resources_.find(*bytes_rid);
  const auto* downloaded =
      found == resources_.end() ? nullptr : std::get_if<Downloaded>(&found->second);
  if (downloaded == nullptr) return call.responder->reject(unknown_resource_text(*bytes_rid));
  // The archive must come from the same release: if release rid 3 was downloaded into rid 4, then
  // {updateRid: 3, bytesRid: 4} proceeds and {updateRid: 5, bytesRid: 4} is refused.
  if (downloaded->release_rid != *update_rid) {
    return call.responder->reject("ダウンロードした内容はこの更新のものではありません");
  }
  if (busy_) return call.responder->reject("更新のダウンロードかインストールがすでに進んでいます");
  busy_ = true;
  Reply reply = std::make_shared<std::unique_ptr<platform::Responder>>(std::move(call.responder));
  auto self = shared_from_this();
  // The archive's shared_ptr is captured, so its bytes stay alive even if its resource is erased
  // during the install.
  services_.pool->spawn([self, reply, archive = downloaded->archive] {
    auto installed = update::install_program(archive->bytes(), self->program_);
    self->services_.main_thread->post([self, reply, installed = std::move(installed)] {
      // busy_ is cleared before answering on both outcomes, so a failed install does not block a
      // retry.
      self->busy_ = false;
      if (!installed) return answer_once(reply, false, installed.error());
      answer_once(reply, true, nullptr);
    });
  });
}

}  // namespace quillmar::shell
