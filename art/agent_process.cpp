#include "art/agent_process.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <glib-unix.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "art/codec.h"
#include "base/glib_ptr.h"

namespace quillmar::art {
namespace {

using Clock = std::chrono::steady_clock;

// How long the run still reads the agent's output after the agent has exited,
// for the case where something the agent started keeps its pipes open.
constexpr auto kAfterExitGrace = std::chrono::seconds(1);

// How often the run looks whether the agent has exited where the system gives
// no pidfd to wait on.
constexpr auto kExitLookEvery = std::chrono::milliseconds(100);

ArtIoError system_error(int number) {
  return ArtIoError{std::string(strerror(number)) + " (os error " + std::to_string(number) + ")"};
}

ArtIoError glib_error(const GError* error) {
  return ArtIoError{error ? std::string(error->message) : std::string("unknown error")};
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the
// whole program. It is blocked on this thread while the run writes, and one
// raised by our own write is taken back before the mask is restored.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlocked() {
    sigset_t pending;
    if (!was_pending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{};
      sigtimedwait(&pipe_only_, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_only_{};
  sigset_t previous_{};
  bool was_pending_ = false;
};

GStrvPtr to_strv(const std::vector<std::string>& texts) {
  GStrvPtr strv(g_new0(gchar*, texts.size() + 1));
  for (std::size_t i = 0; i < texts.size(); ++i) strv.get()[i] = g_strdup(texts[i].c_str());
  return strv;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The last resort for when the program is killed outright (SIGKILL) and can
// end nothing itself; the parent-death signal reaches only the agent, not what
// the agent started. The guard is a small process of its own, forked once,
// that holds one end of a socket whose other end only this program holds
// (close-on-exec, so no agent keeps it). It learns each agent's group from the
// agent itself, between fork and exec, so before the agent can run anything;
// and it is told when a run has ended its group, so that it never signals a
// group whose number may since have been given to someone else. When its end
// of the socket reads as closed, the program has gone, however it went: it
// ends every group it still knows and exits.
//
// Its messages are one pid_t each: a group's number to hold, or its negative
// to let go.
class AgentGuard {
 public:
  static AgentGuard& instance() {
    static auto* guard = new AgentGuard;  // never destroyed, as AgentGroups
    return *guard;
  }

  // The program's end of the socket, for the agent's child setup; -1 when no
  // guard could be started (the agents then run without that last resort).
  int program_end() const { return program_end_.get(); }

  // The run has ended the group (SIGKILL is already on its way to every
  // process in it) and has not reaped its leader yet, so the number is still
  // the group's when the guard lets go of it.
  void let_go(pid_t group) const { tell(-group); }

 private:
  // How many groups the guard holds at most; the program runs far fewer
  // agents at once (one per thread of its blocking pool).
  static constexpr std::size_t kMaxGroups = 1024;

  AgentGuard() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    Fd program_end(ends[0]), guard_end(ends[1]);
    rlimit files{};
    const int highest = ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                            ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 1 << 20))
                            : 1 << 16;
    const pid_t guard = ::fork();
    if (guard == 0) watch(guard_end.get(), highest);
    if (guard > 0) program_end_ = std::move(program_end);
  }

  void tell(pid_t message) const {
    if (program_end_.get() < 0) return;
    ssize_t sent = 0;
    do {
      sent = ::send(program_end_.get(), &message, sizeof message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
  }

  // The guard process. Forked from a program that may have many threads, so
  // it calls only async-signal-safe functions and never allocates, and it
  // ends with _exit.
  [[noreturn]] static void watch(int end, int highest) {
    // Its own session: a closed terminal or Ctrl-C, which reach the program's
    // whole process group, leave the guard to do its work.
    ::setsid();
    // Through syscall: the sanitizer build's prctl() also renames the thread
    // in its registry, under a lock that another thread of the program may
    // have held at the fork, and which no one here would ever release.
    ::syscall(SYS_prctl, PR_SET_NAME, "quillmar-guard", 0UL, 0UL, 0UL);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
      ::sigaction(signal, &usual, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // It keeps nothing of the program's open but its end of the socket: not
    // an agent's input (which would never see its end), nor a window's.
    if (::syscall(SYS_close_range, 0U, static_cast<unsigned>(end) - 1, 0U) != 0 ||
        ::syscall(SYS_close_range, static_cast<unsigned>(end) + 1, ~0U, 0U) != 0) {
      for (int fd = 0; fd < highest; ++fd) {
        if (fd != end) ::close(fd);
      }
    }
    pid_t groups[kMaxGroups];
    std::size_t held = 0;
    for (;;) {
      pid_t message = 0;
      const ssize_t got = ::recv(end, &message, sizeof message, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got != static_cast<ssize_t>(sizeof message)) break;  // 0: the program has gone
      if (message > 0 && held < kMaxGroups) groups[held++] = message;
      if (message < 0) {
        for (std::size_t i = 0; i < held; ++i) {
          if (groups[i] == -message) {
            groups[i] = groups[--held];
            break;
          }
        }
      }
    }
    for (std::size_t i = 0; i < held; ++i) ::kill(-groups[i], SIGKILL);
    _exit(0);
  }

  Fd program_end_;
};

// The process groups of the agents that run now. Never destroyed: a run on a
// detached thread may still reach it while the program ends.
class AgentGroups {
 public:
  static AgentGroups& instance() {
    static auto* groups = new AgentGroups;
    return *groups;
  }

  // Once the program is ending, a group that starts is ended at once.
  void add(pid_t group) {
    const std::lock_guard lock(mutex_);
    if (ending_) ::kill(-group, SIGKILL);
    groups_.insert(group);
  }

  void remove(pid_t group) {
    const std::lock_guard lock(mutex_);
    groups_.erase(group);
    if (groups_.empty()) emptied_.notify_all();
  }

  bool ending() {
    const std::lock_guard lock(mutex_);
    return ending_;
  }

  void end_all() {
    std::unique_lock lock(mutex_);
    ending_ = true;
    for (const pid_t group : groups_) ::kill(-group, SIGKILL);
    emptied_.wait_for(lock, std::chrono::seconds(1), [this] { return groups_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable emptied_;
  std::set<pid_t> groups_;
  bool ending_ = false;
};

struct ChildSetup {
  pid_t program = 0;
  int report = -1;  // where the child sends its pid (its group's id) and a pidfd of itself
  int guard = -1;   // the guard's socket, or -1
};

// Runs in the child between fork and exec, so only async-signal-safe calls.
// The group of its own lets the run end the agent with all it starts. The
// guard learns the group before the agent can start anything, so that the
// group ends even when the program is killed outright. The parent-death
// signal is one more way for that case; it reaches the agent only. It fires
// when the thread that forked ends, not the process: that is the pool thread
// running the run, which never lets go of its agent before the agent has been
// ended and reaped (a pool thread ends only between tasks), so it fires only
// when the program itself dies.
void child_setup(gpointer data) {
  const auto* setup = static_cast<const ChildSetup*>(data);
  // Its pid is taken for its group's id: without a group of its own the
  // agent could never be ended by its group, so it does not run at all.
  if (setpgid(0, 0) != 0) _exit(127);
  pid_t self = getpid();
  if (setup->guard >= 0) {
    [[maybe_unused]] const ssize_t told = ::send(setup->guard, &self, sizeof self, MSG_NOSIGNAL);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != setup->program) _exit(127);  // the program died before the signal was set
  // A pidfd made here names this very process, whenever the run reads it:
  // GLib may reap the agent, and its pid be reused, before the run could
  // open one itself. It lets the run see the agent exit while others still
  // hold its output open.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, self, 0));
  iovec data_part{&self, sizeof self};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data_part;
  message.msg_iovlen = 1;
  if (pidfd >= 0) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &pidfd, sizeof(int));
  }
  [[maybe_unused]] const ssize_t sent = ::sendmsg(setup->report, &message, MSG_NOSIGNAL);
  if (pidfd >= 0) ::close(pidfd);
}

// What the child sent from its setup: its pid and, when the system offers
// pidfds, one of itself.
struct ChildReport {
  pid_t pid = 0;
  Fd exited;  // readable once the agent has exited
};

std::optional<ChildReport> receive_report(int report) {
  ChildReport got;
  iovec data_part{&got.pid, sizeof got.pid};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data_part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t received = 0;
  do {
    received = ::recvmsg(report, &message, MSG_CMSG_CLOEXEC);
  } while (received < 0 && errno == EINTR);
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
       header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
      int fd = -1;
      memcpy(&fd, CMSG_DATA(header), sizeof fd);
      got.exited = Fd(fd);
    }
  }
  if (received != static_cast<ssize_t>(sizeof got.pid) || got.pid <= 0) return std::nullopt;
  return got;
}

// A started agent in its process group. However the run ends, the whole group
// is ended and the agent reaped before the run returns; anything of the group
// left after the agent exited by itself goes with it.
class AgentGroup {
 public:
  static std::unique_ptr<AgentGroup> spawn(const AgentCommand& command, GSubprocessFlags flags) {
    const AgentGuard& guard = AgentGuard::instance();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    Fd report_read(ends[0]), report_write(ends[1]);
    ChildSetup setup{getpid(), report_write.get(), guard.program_end()};
    GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
    g_subprocess_launcher_set_child_setup(launcher.get(), child_setup, &setup, nullptr);
    if (command.environment) {
      const GStrvPtr environment = to_strv(*command.environment);
      g_subprocess_launcher_set_environ(launcher.get(), environment.get());
    }
    if (command.working_folder) {
      g_subprocess_launcher_set_cwd(launcher.get(), command.working_folder->c_str());
    }
    std::vector<std::string> argv{command.program.string()};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    const GStrvPtr strv = to_strv(argv);
    GError* error = nullptr;
    GObjectPtr<GSubprocess> process(
        g_subprocess_launcher_spawnv(launcher.get(), strv.get(), &error));
    const GErrorPtr failed(error);
    // The pid comes from the child because GLib forgets it once the agent is
    // reaped. A child that ran its setup but could not exec has told the guard
    // its group all the same; the guard lets go of it.
    report_write.reset();
    std::optional<ChildReport> report = receive_report(report_read.get());
    if (!process) {
      if (report) guard.let_go(report->pid);
      return nullptr;
    }
    // The spawn returns once the child has exec'd, so the setup has run.
    if (!report) {
      g_subprocess_force_exit(process.get());
      g_subprocess_wait(process.get(), nullptr, nullptr);
      return nullptr;
    }
    return std::unique_ptr<AgentGroup>(
        new AgentGroup(std::move(process), report->pid, std::move(report->exited)));
  }

  ~AgentGroup() {
    // SIGKILL, with no grace: nothing the agent does from here on is read,
    // and it can neither catch nor ignore it, so no one waits for the group.
    ::kill(-group_, SIGKILL);
    AgentGuard::instance().let_go(group_);
    g_subprocess_wait(process_.get(), nullptr, nullptr);
    AgentGroups::instance().remove(group_);
  }
  AgentGroup(const AgentGroup&) = delete;
  AgentGroup& operator=(const AgentGroup&) = delete;

  GSubprocess* process() const { return process_.get(); }

  // Readable once the agent has exited, whoever still holds its pipes; -1
  // where the system gives no pidfd (the run then looks with `exited`).
  int exited_fd() const { return exited_.get(); }

  // Whether the agent has exited: it is a zombie or, once GLib has reaped it,
  // no child of this program at all. WNOWAIT leaves the reaping to GLib.
  bool exited() const {
    siginfo_t info{};
    if (::waitid(P_PID, group_, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == group_;
  }

  // The program is ending and has ended the group (or is about to).
  bool stopped() const { return AgentGroups::instance().ending(); }

 private:
  AgentGroup(GObjectPtr<GSubprocess> process, pid_t group, Fd exited)
      : process_(std::move(process)), group_(group), exited_(std::move(exited)) {
    AgentGroups::instance().add(group_);
  }

  GObjectPtr<GSubprocess> process_;
  pid_t group_;
  Fd exited_;
};

int exit_code_of(GSubprocess* process) {
  if (g_subprocess_get_if_exited(process)) return g_subprocess_get_exit_status(process);
  if (g_subprocess_get_if_signaled(process)) return 128 + g_subprocess_get_term_sig(process);
  return -1;
}

std::chrono::milliseconds remaining(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

enum class Waited { kExited, kTimedOut, kFailed };

struct WaitState {
  bool finished = false;
  GErrorPtr error;
};

// Waits for the exit on a private main context until the deadline. On a time-out
// the pending wait is cancelled and completed so that nothing is left behind.
Waited wait_until(GSubprocess* process, Clock::time_point deadline, GErrorPtr& failure) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  WaitState state;
  g_subprocess_wait_async(
      process, cancellable.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* wait = static_cast<WaitState*>(data);
        GError* error = nullptr;
        g_subprocess_wait_finish(G_SUBPROCESS(source), result, &error);
        wait->error.reset(error);
        wait->finished = true;
      },
      &state);
  bool timed_out = false;
  GSource* timer = g_timeout_source_new(static_cast<guint>(remaining(deadline).count()));
  g_source_set_callback(
      timer,
      [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out, nullptr);
  g_source_attach(timer, context);
  while (!state.finished && !timed_out) g_main_context_iteration(context, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  if (!state.finished) {
    g_cancellable_cancel(cancellable.get());
    while (!state.finished) g_main_context_iteration(context, TRUE);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (!state.error) return Waited::kExited;  // it may have ended just as time ran out
  if (g_error_matches(state.error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return Waited::kTimedOut;
  failure = std::move(state.error);
  return Waited::kFailed;
}

// The three pipes of a running child: the input is written while both outputs
// are drained, so a child that writes before it has read everything cannot
// stall the run.
class PipeExchange {
 public:
  explicit PipeExchange(GSubprocess* process) : process_(process) {
    stdin_fd_ =
        g_unix_output_stream_get_fd(G_UNIX_OUTPUT_STREAM(g_subprocess_get_stdin_pipe(process)));
    stdout_fd_ =
        g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stdout_pipe(process)));
    stderr_fd_ =
        g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stderr_pipe(process)));
    for (const int fd : {stdin_fd_, stdout_fd_, stderr_fd_})
      g_unix_set_fd_nonblocking(fd, TRUE, nullptr);
  }

  enum class Status { kDone, kTimedOut, kFailed };

  // Ends when both outputs have ended, or at the latest kAfterExitGrace after
  // the agent has exited, so that a child of the agent that still holds its
  // pipes cannot hold the run: what the agent wrote is in the pipes by then.
  Status exchange(std::string_view input, Clock::time_point deadline, const AgentGroup& agent) {
    const int exited = agent.exited_fd();
    std::size_t written = 0;
    bool input_open = true;
    bool output_open = true;
    bool errors_open = true;
    std::optional<Clock::time_point> grace_end;
    if (input.empty()) input_open = !close_input();
    if (failure_) return Status::kFailed;
    char buffer[1 << 16];
    while (input_open || output_open || errors_open) {
      pollfd fds[4];
      nfds_t count = 0;
      int input_slot = -1, output_slot = -1, errors_slot = -1, exited_slot = -1;
      if (input_open) fds[input_slot = static_cast<int>(count++)] = {stdin_fd_, POLLOUT, 0};
      if (output_open) fds[output_slot = static_cast<int>(count++)] = {stdout_fd_, POLLIN, 0};
      if (errors_open) fds[errors_slot = static_cast<int>(count++)] = {stderr_fd_, POLLIN, 0};
      if (exited >= 0 && !grace_end)
        fds[exited_slot = static_cast<int>(count++)] = {exited, POLLIN, 0};
      if (remaining(deadline).count() == 0) return Status::kTimedOut;
      if (grace_end && remaining(*grace_end).count() == 0) {
        // The agent's last words are in its error pipe however little time
        // this thread got during the grace on a loaded machine. An agent's
        // pipe holds at most 1 MiB, so that many bytes' reads take it all.
        for (std::size_t got = 0; errors_open && got < (1 << 20); got += sizeof buffer) {
          if (!drain(stderr_fd_, buffer, sizeof buffer, &errors_, errors_open))
            return Status::kFailed;
        }
        return Status::kDone;
      }
      const bool looking = exited < 0 && !grace_end;
      const auto left = std::min(remaining(grace_end ? std::min(deadline, *grace_end) : deadline),
                                 looking ? kExitLookEvery : std::chrono::milliseconds(60'000));
      const int ready = ::poll(fds, count, static_cast<int>(left.count()));
      if (ready < 0) {
        if (errno == EINTR) continue;
        failure_ = system_error(errno);
        return Status::kFailed;
      }
      if ((exited_slot >= 0 && fds[exited_slot].revents != 0) || (looking && agent.exited())) {
        grace_end = Clock::now() + kAfterExitGrace;
      }
      if (input_slot >= 0 && fds[input_slot].revents != 0) {
        const std::size_t chunk = std::min<std::size_t>(input.size() - written, sizeof buffer);
        const ssize_t sent = ::write(stdin_fd_, input.data() + written, chunk);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
          failure_ = system_error(errno);
          return Status::kFailed;
        }
        if (sent > 0) written += static_cast<std::size_t>(sent);
        if (written == input.size()) {
          input_open = !close_input();
          if (failure_) return Status::kFailed;
        }
      }
      if (output_slot >= 0 && fds[output_slot].revents != 0) {
        if (!drain(stdout_fd_, buffer, sizeof buffer, nullptr, output_open)) return Status::kFailed;
      }
      if (errors_slot >= 0 && fds[errors_slot].revents != 0) {
        if (!drain(stderr_fd_, buffer, sizeof buffer, &errors_, errors_open))
          return Status::kFailed;
      }
    }
    return Status::kDone;
  }

  std::string error_tail() const { return errors_.text(); }
  ArtIoError failure() const { return failure_.value_or(ArtIoError{"unknown error"}); }

 private:
  // Closing standard input tells the agent the prompt is complete.
  bool close_input() {
    GError* error = nullptr;
    if (!g_output_stream_close(g_subprocess_get_stdin_pipe(process_), nullptr, &error)) {
      const GErrorPtr failed(error);
      failure_ = glib_error(failed.get());
      return false;
    }
    return true;
  }

  bool drain(int fd, char* buffer, std::size_t size, Utf8Tail* keep, bool& open) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got == 0) {
      open = false;
    } else if (got > 0) {
      if (keep) keep->append(std::string_view(buffer, static_cast<std::size_t>(got)));
    } else if (errno != EAGAIN && errno != EINTR) {
      failure_ = system_error(errno);
      return false;
    }
    return true;
  }

  GSubprocess* process_;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  Utf8Tail errors_{kErrorTailLength};
  std::optional<ArtIoError> failure_;
};

}  // namespace

std::vector<std::string> environment_without_api_keys() {
  gchar** environment = g_get_environ();
  environment = g_environ_unsetenv(environment, "OPENAI_API_KEY");
  const GStrvPtr kept(g_environ_unsetenv(environment, "CODEX_API_KEY"));
  std::vector<std::string> entries;
  for (gchar** entry = kept.get(); entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

Result<AgentEnd, ArtIoError> run_with_input(const AgentCommand& command, std::string_view input,
                                            std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  const auto flags =
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE);
  const auto agent = AgentGroup::spawn(command, flags);
  if (!agent) return AgentEnd{AgentNotStarted{}};
  // Blocked once the child exists: the agent keeps the usual signal mask.
  const SigpipeBlocked sigpipe_blocked;
  PipeExchange pipes(agent->process());
  const PipeExchange::Status exchanged = pipes.exchange(input, deadline, *agent);
  if (agent->stopped()) return AgentEnd{AgentStopped{}};
  switch (exchanged) {
    case PipeExchange::Status::kFailed:
      return Err(pipes.failure());
    case PipeExchange::Status::kTimedOut:
      return AgentEnd{AgentTimedOut{}};
    case PipeExchange::Status::kDone:
      break;
  }
  GErrorPtr failure;
  const Waited waited = wait_until(agent->process(), deadline, failure);
  if (agent->stopped()) return AgentEnd{AgentStopped{}};
  switch (waited) {
    case Waited::kFailed:
      return Err(glib_error(failure.get()));
    case Waited::kTimedOut:
      return AgentEnd{AgentTimedOut{}};
    case Waited::kExited:
      break;
  }
  return AgentEnd{AgentExited{exit_code_of(agent->process()), pipes.error_tail()}};
}

bool run_quietly(const AgentCommand& command, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  const auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_INHERIT |
                                                   G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                   G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  const auto agent = AgentGroup::spawn(command, flags);
  if (!agent) return false;
  GErrorPtr failure;
  const Waited waited = wait_until(agent->process(), deadline, failure);
  return waited == Waited::kExited && !agent->stopped() && exit_code_of(agent->process()) == 0;
}

void end_agent_groups() { AgentGroups::instance().end_all(); }

void start_agent_guard() { AgentGuard::instance(); }

}  // namespace quillmar::art
