#pragma once

// Reading the agent's JSON-lines session logs as plain text: which log belongs
// to a run, the image it generated, its last message and its rate-limit usage.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "art/art_request.h"

namespace quillmar::art {

using FileTime = std::filesystem::file_time_type;

// Phrases that show the agent declined; matched against the last message as
// written and in lower case, first hit decides.
inline constexpr std::array<std::string_view, 14> kRefusalPhrases = {
    "申し訳",     "できません",   "お応えできません", "お作りでき", "ポリシー",
    "規約",       "ガイドライン", "i can't",          "i cannot",   "unable to",
    "can't help", "not able to",  "policy",           "violat",
};

// Logs are taken when last written at or after this time: five seconds before
// the agent started, or the Unix epoch when that is not representable.
FileTime session_cutoff(FileTime start);

// Session logs (extension exactly "jsonl") under the folder written at or after
// the cutoff, newest first; equal times keep the order the walk found them in.
std::vector<std::filesystem::path> list_session_files(const std::filesystem::path& sessions_dir,
                                                      FileTime start);

// Adds (last-write time, path) of every log under the folder to the list.
// Follows links; each real folder is walked once, so link cycles end.
void collect_session_files(const std::filesystem::path& folder, FileTime cutoff,
                           std::vector<std::pair<FileTime, std::filesystem::path>>& list);

// The bytes of the newest usable image in the logs that contain the mark;
// images whose hash is a reference's are echoes and are passed over.
std::optional<std::string> find_session_image(
    const std::filesystem::path& sessions_dir, std::string_view mark, FileTime start,
    const std::unordered_set<std::string>& reference_hashes);

// The raw values (escapes kept) of the string key in the line, in order.
std::vector<std::string_view> json_string_values(std::string_view line, std::string_view key);

// Why the run's log (the newest that contains the mark) holds no image: its last
// message, the largest rate-limit usage and the failure kind.
NotGenerated analyse_outcome(const std::filesystem::path& sessions_dir, std::string_view mark,
                             FileTime start);

}  // namespace quillmar::art
