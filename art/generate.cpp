/*
 * Runs one blocking image generation through an external agent and turns what it leaves behind
 * into an ArtOutcome. generate_art checks the model name, creates the work and art folders and
 * hashes the reference images. It then starts the agent with the prompt on standard input under a
 * time limit. After the agent exits, the session logs newer than the run's start are searched for
 * an image, which is stored under its SHA-256 name. With no image, the logs and the exit status
 * decide the NotGenerated answer.
 */
#include "art/generate.h"

#include <glib.h>
#include <sodium.h>

#include <array>
#include <unordered_set>

#include "art/agent_process.h"
#include "art/file_bytes.h"
#include "art/session_log.h"
#include "art/stored_art.h"
#include "base/glib_ptr.h"
#include "base/owner_only.h"

namespace quillmar::art {
namespace {

// An empty code means success; otherwise the system message is followed by the raw number, e.g.
// "No such file or directory (os error 2)".
std::optional<ArtIoError> io_error(const std::error_code& ec) {
  if (!ec) return std::nullopt;
  return ArtIoError{ec.message() + " (os error " + std::to_string(ec.value()) + ")"};
}

// Written to a temporary file and renamed, so that a reader never sees half an
// image and two runs storing the same image cannot mix their bytes. Only the
// owner may read the user's art.
std::optional<ArtIoError> store_image(const std::filesystem::path& path, const std::string& bytes) {
  GError* error = nullptr;
  if (g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    return std::nullopt;
  }
  const GErrorPtr failed(error);
  // GLib may report failure without setting an error, hence the fallback text.
  return ArtIoError{failed ? failed->message : "unknown error"};
}

// Uses the largest unit that divides the limit exactly: 1 200 000 ms is said as 20 minutes, 1 000
// ms as 1 second, and 1 500 ms stays in milliseconds.
std::string timed_out_text(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  if (count % 60'000 == 0)
    return "codex が " + std::to_string(count / 60'000) +
           " 分以内に終わらなかったため、時間切れとして止めました";
  if (count % 1'000 == 0)
    return "codex が " + std::to_string(count / 1'000) +
           " 秒以内に終わらなかったため、時間切れとして止めました";
  return "codex が " + std::to_string(count) +
         " ミリ秒以内に終わらなかったため、時間切れとして止めました";
}

NotGenerated unavailable() { return NotGenerated{FailureKind::kUnavailable, "", std::nullopt}; }

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size());
  // One extra byte for the terminator that sodium_bin2hex writes; the returned string leaves it
  // out, giving 64 digits.
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

std::vector<std::string> agent_arguments(const ArtRequest& request) {
  // References keep the request's order and are passed whether or not the file exists; -m appears
  // only when a model is set.
  std::vector<std::string> arguments{"exec", "--sandbox", "workspace-write",
                                     "--skip-git-repo-check"};
  if (request.model) {
    arguments.emplace_back("-m");
    arguments.push_back(*request.model);
  }
  for (const std::filesystem::path& ref : request.refs) {
    arguments.emplace_back("-i");
    arguments.push_back(ref.string());
  }
  arguments.emplace_back("-");
  return arguments;
}

Result<ArtOutcome, ArtIoError> generate_art(ArtRequest request) {
  return generate_art(std::move(request),
                      AgentLaunch{default_program_folders(), kGenerationTimeLimit});
}

Result<ArtOutcome, ArtIoError> generate_art(ArtRequest request, const AgentLaunch& launch) {
  // Refused before anything is made or run.
  if (request.model) {
    // Checked first so that a refused name leaves no folder behind and starts nothing.
    if (auto problem = model_name_problem(*request.model)) return Err(ArtIoError{*problem});
  }
  std::error_code created;
  std::filesystem::create_directories(request.work_dir, created);
  if (auto failure = io_error(created)) return Err(std::move(*failure));
  if (auto failure = io_error(create_owner_only_folder(request.art_dir))) {
    return Err(std::move(*failure));
  }

  std::unordered_set<std::string> reference_hashes;
  for (const std::filesystem::path& ref : request.refs) {
    // A reference larger than art may be could never come back as art.
    const auto bytes = read_whole_file(ref, kMaxArtBytes);
    // A reference that cannot be read yields no hash and does not fail the run; the hashes let an
    // image the agent merely echoed back be passed over.
    if (bytes && *bytes) reference_hashes.insert(sha256_hex(**bytes));
  }

  const auto program = find_agent_program(launch.program_folders);
  // Taken before the run so that only session logs from this run are searched; a missing program
  // still finds its folders created.
  const FileTime start = std::chrono::file_clock::now();
  if (!program) return ArtOutcome{unavailable()};
  const AgentCommand command{*program, agent_arguments(request), request.work_dir,
                             environment_without_api_keys()};
  auto run = run_with_input(command, request.prompt, launch.time_limit);
  if (!run) return Err(std::move(run.error()));
  if (std::holds_alternative<AgentNotStarted>(*run)) return ArtOutcome{unavailable()};
  // Nobody waits for the answer any more; nothing more is read or stored.
  if (std::holds_alternative<AgentStopped>(*run)) {
    return Err(ArtIoError{"the agent was stopped because the program is ending"});
  }
  if (std::holds_alternative<AgentTimedOut>(*run)) {
    return ArtOutcome{
        NotGenerated{FailureKind::kDied, timed_out_text(launch.time_limit), std::nullopt}};
  }
  const auto& exited = std::get<AgentExited>(*run);

  // An image found in the logs wins whatever the exit code, even for an agent that was killed.
  if (auto image =
          find_session_image(request.sessions_dir, request.mark, start, reference_hashes)) {
    std::string hash = sha256_hex(*image);
    // The name comes from the content, so storing the same image again rewrites the same file.
    if (auto failure = store_image(art_file_path(request.art_dir, hash), *image)) {
      return Err(std::move(*failure));
    }
    return ArtOutcome{Generated{std::move(hash), image->size()}};
  }

  NotGenerated outcome = analyse_outcome(request.sessions_dir, request.mark, start);
  // A message from the logs, such as a refusal, keeps its kind. Only a failed exit with nothing
  // said falls back to the error stream's tail, and any limit read from the logs stays.
  if (exited.exit_code != 0 && outcome.said.empty()) {
    outcome.kind = FailureKind::kDied;
    outcome.said = exited.error_tail;
  }
  return ArtOutcome{std::move(outcome)};
}

}  // namespace quillmar::art
