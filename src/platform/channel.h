#pragma once

// Streamed events from the shell to the page: a command that reports
// progress (a download, say) is given the id of a channel the page opened,
// and sends its messages there from whichever thread does the work. Each
// message is numbered 0, 1, 2... in the order it was sent, and all of them
// reach the page on the main thread in that order.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "src/platform/main_thread.h"
#include "src/platform/thread_check.h"

namespace quillmar::platform {

// The number the page gave its channel.
using ChannelId = std::int64_t;

// `value` as JSON to stand in a page script: ASCII only, with every "<"
// escaped, so that no text inside it can end the string it stands in or the
// script around it.
std::string script_json(const nlohmann::json& value);

// The page script that hands `message` to the listener of channel `id`. The
// message is written as JSON in ASCII only, with every "<" escaped, so that
// no text inside it can end the string it stands in or the script around it.
std::string channel_emit_script(ChannelId id, std::uint64_t index, const nlohmann::json& message);

class PageChannels;

// One channel of the page, as held by the command that streams to it.
// Copies share the numbering; usable from any thread.
class Channel {
 public:
  ChannelId id() const;
  void send(const nlohmann::json& message) const;

 private:
  friend class PageChannels;
  struct State;
  explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The channels of the page the web view shows. Scripts reach the page
// through the runner the platform attaches; a channel opened for one page
// stays silent once another page has replaced it, so that a reloaded page
// never hears what was meant for the one before.
class PageChannels : public std::enable_shared_from_this<PageChannels> {
 public:
  // Runs a script in the page; called on the main thread only.
  using ScriptRunner = std::function<void(const std::string& script)>;

  static std::shared_ptr<PageChannels> make(std::shared_ptr<MainThread> main_thread);

  // Opens channel `id` of the page shown now; callable from any thread.
  Channel open(ChannelId id);

  // The following are for the platform, on the main thread.
  // Where scripts go from now on; an empty runner drops them.
  void attach(ScriptRunner runner);
  // A new page has replaced the one shown.
  void page_replaced();

 private:
  friend class Channel;
  explicit PageChannels(std::shared_ptr<MainThread> main_thread)
      : main_thread_(std::move(main_thread)) {}

  struct Pending {
    std::uint64_t page;
    std::string script;
  };
  void send(Channel::State& channel, const nlohmann::json& message);
  void deliver();

  std::shared_ptr<MainThread> main_thread_;
  std::mutex mutex_;
  std::uint64_t page_ = 0;       // guarded by mutex_
  std::deque<Pending> pending_;  // guarded by mutex_
  ScriptRunner runner_;          // main thread only
  ThreadCheck main_thread_check_;
};

}  // namespace quillmar::platform
