#pragma once

// Helpers for running commands without a window: a responder that records
// the answer, a main thread whose queue the test pumps, and an application
// handle over a temporary folder tree.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "src/commands/handle_invoke.h"
#include "src/platform/thread_pool.h"
#include "src/shell/setup_app.h"

namespace quillmar::commands::testing {

// What a call answered: resolved or rejected, with the JSON text as written.
struct Answer {
  bool settled = false;
  bool resolved = false;
  std::string text;

  nlohmann::json json() const { return nlohmann::json::parse(text); }
  bool rejected_with(const nlohmann::json& value) const {
    return settled && !resolved && json() == value;
  }
  bool resolved_with(const nlohmann::json& value) const {
    return settled && resolved && json() == value;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  if (!answer.settled) return out << "(no answer)";
  return out << (answer.resolved ? "resolved " : "rejected ") << answer.text;
}

class RecordingResponder final : public platform::Responder {
 public:
  explicit RecordingResponder(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}
  void resolve_text(std::string json_text) override { settle(true, std::move(json_text)); }
  void reject_text(std::string json_text) override { settle(false, std::move(json_text)); }

 private:
  void settle(bool resolved, std::string text) {
    // A second answer would be a fault of the command; record it loudly.
    if (answer_->settled) {
      answer_->text = "answered twice";
      answer_->resolved = false;
      return;
    }
    *answer_ = Answer{true, resolved, std::move(text)};
  }
  std::shared_ptr<Answer> answer_;
};

// A main thread that runs posted work only when the test pumps it.
class PumpedMainThread final : public platform::MainThread {
 public:
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_all();
  }

  // Runs posted work until `done` holds or the time is up.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return done();
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

// Known folders inside one temporary tree.
class TreeFolders final : public platform::KnownFolders {
 public:
  explicit TreeFolders(std::filesystem::path root, bool has_profile = true)
      : root_(std::move(root)), has_profile_(has_profile) {}
  std::optional<std::filesystem::path> resolve(platform::KnownFolder folder) const override {
    switch (folder) {
      case platform::KnownFolder::kRoamingAppData:
        return root_ / "data";
      case platform::KnownFolder::kLocalAppData:
        return root_ / "state";
      case platform::KnownFolder::kProfile:
        if (!has_profile_) return std::nullopt;
        return root_ / "home";
      case platform::KnownFolder::kDocuments:
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  std::filesystem::path root_;
  bool has_profile_;
};

inline constexpr const char* kIdentifier = "app.quillmar.desktop";

// An application handle over a temporary tree; `set_up` runs the start-up
// hook, as the shell does before any command.
class CommandHarness {
 public:
  explicit CommandHarness(bool set_up = true)
      : main_thread_(std::make_shared<PumpedMainThread>()),
        app_{kIdentifier, std::make_shared<app_state::StateRegistry>(),
             std::make_shared<TreeFolders>(temp_.path()), std::make_shared<platform::ThreadPool>(4),
             main_thread_} {
    if (set_up) setup_result_ = shell::setup_app(app_);
  }

  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path data_dir() const { return root() / "data" / kIdentifier; }
  std::filesystem::path art_dir() const { return data_dir() / "art"; }
  std::filesystem::path codex_home() const { return root() / "home" / ".codex"; }
  const app_state::AppHandle& app() const { return app_; }
  bool set_up_ok() const { return setup_result_ && setup_result_->ok(); }

  // Dispatches one call; `handled` tells whether a command took it.
  Answer call(const std::string& command, platform::InvokeBody body, bool* handled = nullptr) {
    auto answer = std::make_shared<Answer>();
    Invocation invocation{command, std::move(body), app_,
                          std::make_unique<RecordingResponder>(answer)};
    const bool taken = handle_invoke(invocation);
    if (handled != nullptr) *handled = taken;
    return *answer;
  }

  // Dispatches one call and pumps the main thread until it is answered.
  Answer call_and_wait(const std::string& command, platform::InvokeBody body) {
    auto answer = std::make_shared<Answer>();
    Invocation invocation{command, std::move(body), app_,
                          std::make_unique<RecordingResponder>(answer)};
    if (!handle_invoke(invocation)) return *answer;
    main_thread_->pump_until([&] { return answer->settled; });
    return *answer;
  }

  // Several calls at once, answered in whatever order they finish.
  std::vector<std::shared_ptr<Answer>> start(const std::string& command,
                                             const std::vector<nlohmann::json>& bodies) {
    std::vector<std::shared_ptr<Answer>> answers;
    for (const auto& body : bodies) {
      auto answer = std::make_shared<Answer>();
      Invocation invocation{command, body, app_, std::make_unique<RecordingResponder>(answer)};
      handle_invoke(invocation);
      answers.push_back(answer);
    }
    return answers;
  }
  PumpedMainThread& main_thread() { return *main_thread_; }

 private:
  quillmar::testing::TempDir temp_;
  std::shared_ptr<PumpedMainThread> main_thread_;
  app_state::AppHandle app_;
  std::optional<Result<Unit, std::string>> setup_result_;
};

}  // namespace quillmar::commands::testing
