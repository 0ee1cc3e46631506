#include "src/platform/channel.h"

#include <utility>

namespace quillmar::platform {

struct Channel::State {
  std::shared_ptr<PageChannels> channels;
  ChannelId id;
  std::uint64_t page;
  std::uint64_t next_index = 0;  // guarded by the channels' mutex
};

std::string script_json(const nlohmann::json& value) {
  // ASCII only: every other character, U+2028 and U+2029 among them, is
  // written as a \u escape; texts that are not UTF-8 are replaced rather
  // than failing the message.
  const std::string json = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  std::string script;
  script.reserve(json.size());
  // "<" appears only inside strings, where \u003c means the same.
  for (const char c : json) {
    if (c == '<') {
      script += "\\u003c";
    } else {
      script += c;
    }
  }
  return script;
}

std::string channel_emit_script(ChannelId id, std::uint64_t index, const nlohmann::json& message) {
  return "window.__quillmar.__emit(" + std::to_string(id) + ", " + std::to_string(index) + ", " +
         script_json(message) + ");";
}

ChannelId Channel::id() const { return state_->id; }

void Channel::send(const nlohmann::json& message) const {
  state_->channels->send(*state_, message);
}

std::shared_ptr<PageChannels> PageChannels::make(std::shared_ptr<MainThread> main_thread) {
  return std::shared_ptr<PageChannels>(new PageChannels(std::move(main_thread)));
}

Channel PageChannels::open(ChannelId id) {
  std::lock_guard lock(mutex_);
  return Channel(std::make_shared<Channel::State>(Channel::State{shared_from_this(), id, page_}));
}

void PageChannels::attach(ScriptRunner runner) {
  main_thread_check_.assert_on_own_thread();
  runner_ = std::move(runner);
}

void PageChannels::page_replaced() {
  main_thread_check_.assert_on_own_thread();
  std::lock_guard lock(mutex_);
  ++page_;
}

void PageChannels::send(Channel::State& channel, const nlohmann::json& message) {
  bool first_waiting = false;
  {
    // Numbering and queueing under one lock keeps the queue in number order
    // however many threads send at once.
    std::lock_guard lock(mutex_);
    const std::uint64_t index = channel.next_index++;
    first_waiting = pending_.empty();
    pending_.push_back({channel.page, channel_emit_script(channel.id, index, message)});
  }
  // One delivery on the main thread takes everything queued by then.
  if (first_waiting) main_thread_->post([self = shared_from_this()] { self->deliver(); });
}

void PageChannels::deliver() {
  main_thread_check_.assert_on_own_thread();
  std::deque<Pending> batch;
  std::uint64_t page = 0;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
    page = page_;
  }
  for (const Pending& pending : batch) {
    if (pending.page == page && runner_) runner_(pending.script);
  }
}

}  // namespace quillmar::platform
