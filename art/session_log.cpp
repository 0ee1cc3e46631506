#include "art/session_log.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

#include "art/codec.h"
#include "art/file_bytes.h"
#include "art/generate.h"
#include "art/stored_art.h"
#include "art/text_search.h"

namespace quillmar::art {
namespace fs = std::filesystem;

namespace {

constexpr auto kCutoffMargin = std::chrono::seconds(5);
// Candidate images shorter than this are not images worth looking at.
constexpr std::size_t kMinImageText = 500;
// The longest Base64 text whose image may still be art.
constexpr std::size_t kMaxImageText = (kMaxArtBytes + 2) / 3 * 4;
// A line is held whole only up to this length: the Base64 text of the largest
// image taken as art and ample room for the JSON around it. Longer lines are
// passed over (the mark, the image tool and the text's validity are still
// looked for in them), so that no line of a log can claim any amount of memory.
constexpr std::size_t kMaxLogLine = kMaxImageText + (1 << 20);
// Call ids are short; a longer value is not kept as one.
constexpr std::size_t kMaxCallId = 1024;

bool mentions_image_tool(std::string_view text) {
  return contains(text, "imagegen") || contains(text, "image_gen");
}

std::size_t skip_spaces(std::string_view line, std::size_t pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return pos;
}

// Just after the spaces, colon and spaces that follow the next occurrence of
// the quoted key at or after `pos`, or npos. An occurrence without a colon is
// passed over and the search goes on from the point reached.
std::size_t next_value(std::string_view line, std::string_view quoted_key, std::size_t pos) {
  while ((pos = find_from(line, quoted_key, pos)) != std::string_view::npos) {
    pos = skip_spaces(line, pos + quoted_key.size());
    if (pos < line.size() && line[pos] == ':') return skip_spaces(line, pos + 1);
  }
  return std::string_view::npos;
}

// Just after the opening quotation mark of the next string value of the quoted
// key, or npos; values that are not strings are passed over.
std::size_t next_string_value(std::string_view line, std::string_view quoted_key, std::size_t pos) {
  while ((pos = next_value(line, quoted_key, pos)) != std::string_view::npos) {
    if (pos < line.size() && line[pos] == '"') return pos + 1;
  }
  return std::string_view::npos;
}

// Whether a text fed in pieces, cut anywhere, contains the needle.
class PieceSearch {
 public:
  explicit PieceSearch(std::string_view needle) : needle_(needle), found_(needle.empty()) {}

  void feed(std::string_view piece) {
    if (found_) return;
    const std::size_t keep = needle_.size() - 1;
    if (!tail_.empty()) {
      // An occurrence across the cut starts in the kept tail.
      std::string seam = tail_;
      seam.append(piece.substr(0, std::min(keep, piece.size())));
      found_ = contains(seam, needle_);
    }
    if (!found_) found_ = contains(piece, needle_);
    if (piece.size() >= keep) {
      tail_.assign(piece.substr(piece.size() - keep));
    } else {
      tail_.append(piece);
      if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
    }
  }
  bool found() const { return found_; }

 private:
  std::string needle_;
  std::string tail_;
  bool found_;
};

// Whether a text fed in pieces, cut anywhere, is well-formed UTF-8.
class PieceUtf8 {
 public:
  void feed(std::string_view piece) {
    std::size_t i = 0;
    // First finish the sequence that the last cut split.
    while (valid_ && !pending_.empty() && i < piece.size()) {
      pending_.push_back(piece[i++]);
      const std::ptrdiff_t length = utf8_sequence(pending_);
      if (length > 0) {
        pending_.clear();
      } else if (static_cast<std::size_t>(-length) != pending_.size()) {
        valid_ = false;
      }
    }
    if (!valid_ || !pending_.empty()) return;
    while ((i = skip_ascii(piece, i)) < piece.size()) {
      const std::ptrdiff_t length = utf8_sequence(piece.substr(i));
      if (length > 0) {
        i += static_cast<std::size_t>(length);
        continue;
      }
      const auto lead = static_cast<unsigned char>(piece[i]);
      // A well-formed start cut short by the end of the piece waits for the next.
      if (static_cast<std::size_t>(-length) == piece.size() - i && lead >= 0xC2 && lead <= 0xF4) {
        pending_.assign(piece.substr(i));
      } else {
        valid_ = false;
      }
      return;
    }
  }
  bool valid_at_end() const { return valid_ && pending_.empty(); }

 private:
  std::string pending_;
  bool valid_ = true;
};

// Reads one log a piece at a time and hands each line that is not too long to
// `on_line`. True when the log could be read, holds the mark and is valid
// UTF-8: only then does it belong to the run, and what the lines gave counts.
// `image_tool`, when given, tells whether the whole text names the image tool.
bool scan_marked_log(FileBuffer& buffer, const fs::path& path, std::string_view mark,
                     const FileBuffer::OnLine& on_line, bool* image_tool = nullptr) {
  // Most logs in the window are other runs': a first read that stops at the
  // mark spares them the line by line search.
  PieceSearch holds_mark(mark);
  const bool may_hold_mark = buffer.read_pieces(path, [&](std::string_view piece) {
    holds_mark.feed(piece);
    return !holds_mark.found();
  });
  if (!may_hold_mark || !holds_mark.found()) return false;
  PieceSearch marked(mark), imagegen("imagegen"), image_gen("image_gen");
  PieceUtf8 utf8;
  const bool read = buffer.read_lines(
      path, kMaxLogLine,
      [&](std::string_view piece) {
        marked.feed(piece);
        utf8.feed(piece);
        if (image_tool != nullptr) {
          imagegen.feed(piece);
          image_gen.feed(piece);
        }
      },
      on_line);
  if (image_tool != nullptr) *image_tool = imagegen.found() || image_gen.found();
  return read && marked.found() && utf8.valid_at_end();
}

bool has_log_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "jsonl";
}

using Visited = std::set<std::pair<dev_t, ino_t>>;

FileTime last_write_time(const struct stat& info) {
  const std::chrono::sys_time<std::chrono::nanoseconds> written{
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)};
  return std::chrono::file_clock::from_sys(written);
}

// Walks an open folder by its descriptor, so that each entry is looked up by its
// own name rather than by its whole path again. Takes the descriptor over.
void walk(int folder_fd, const fs::path& folder, FileTime cutoff,
          std::vector<std::pair<FileTime, fs::path>>& list, Visited& visited) {
  DIR* listing = ::fdopendir(folder_fd);
  if (listing == nullptr) {
    ::close(folder_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // A plain file that is not a log needs no metadata at all.
    if (entry->d_type == DT_REG && !has_log_extension(name)) continue;
    struct stat info {};
    // Links are followed, as for the folder itself.
    if (::fstatat(::dirfd(listing), entry->d_name, &info, 0) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // A link back up the tree would loop without this.
      if (!visited.emplace(info.st_dev, info.st_ino).second) continue;
      const int child =
          ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) walk(child, folder / name, cutoff, list, visited);
      continue;
    }
    if (!has_log_extension(name)) continue;
    const FileTime written = last_write_time(info);
    if (written >= cutoff) list.emplace_back(written, folder / name);
  }
  ::closedir(listing);
}

// Rule b: the first quoted "result" string value of at least 500 bytes, taken
// raw up to the next quotation mark.
std::optional<std::string_view> result_candidate(std::string_view line) {
  std::size_t open = 0;
  while ((open = next_string_value(line, "\"result\"", open)) != std::string_view::npos) {
    const std::size_t close = line.find('"', open);
    // Without a closing quotation mark no further quoted key can follow either.
    if (close == std::string_view::npos) break;
    if (close - open >= kMinImageText) return line.substr(open, close - open);
    open = close + 1;
  }
  return std::nullopt;
}

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/' || c == '=';
}

// Rule c: the Base64 payload of the line's first data URL, when long enough.
std::optional<std::string_view> data_url_candidate(std::string_view line) {
  const std::size_t data = find_from(line, "data:image/", 0);
  if (data == std::string_view::npos) return std::nullopt;
  constexpr std::string_view base64_tag = ";base64,";
  const std::size_t tag = find_from(line, base64_tag, data);
  if (tag == std::string_view::npos) return std::nullopt;
  const std::size_t start = tag + base64_tag.size();
  std::size_t end = start;
  while (end < line.size() && is_base64_char(line[end])) ++end;
  if (end - start < kMinImageText) return std::nullopt;
  return line.substr(start, end - start);
}

// Bytes that a canonical Base64 text of this form decodes to.
std::size_t decoded_size(std::string_view text) {
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  return text.size() / 4 * 3 - std::min(padding, text.size() / 4 * 3);
}

// Where a possible image's Base64 text stands in its log.
struct Candidate {
  std::uint64_t offset;
  std::size_t length;
};

// The candidate images of one log, line by line, in the order found. Only
// their places are kept: the texts are read back from the log one at a time,
// last first, when the log turns out to be the run's.
class ImageCandidates {
 public:
  void on_line(std::string_view line, std::uint64_t offset) {
    if (mentions_image_tool(line)) {
      for (const std::string_view id : json_string_values(line, "call_id")) {
        if (id.size() > kMaxCallId) continue;
        if (known_ids_.emplace(id).second) call_ids_.emplace_back(id);
      }
    }
    if (contains(line, "\"image_generation")) {
      if (const auto candidate = result_candidate(line)) add(line, offset, *candidate);
    }
    if (contains(line, "\"input_image\"") &&
        std::any_of(call_ids_.begin(), call_ids_.end(),
                    [&](const std::string& id) { return contains(line, id); })) {
      if (const auto candidate = data_url_candidate(line)) add(line, offset, *candidate);
    }
  }
  const std::vector<Candidate>& found() const { return found_; }

 private:
  void add(std::string_view line, std::uint64_t offset, std::string_view text) {
    // An image larger than art may be is no image to try, and is never read back.
    if (decoded_size(text) > kMaxArtBytes) return;
    found_.push_back(
        Candidate{offset + static_cast<std::size_t>(text.data() - line.data()), text.size()});
  }

  std::vector<Candidate> found_;
  std::vector<std::string> call_ids_;
  std::set<std::string, std::less<>> known_ids_;
};

// A message value decoded as a JSON string literal; the raw text when it is not one.
std::string decode_message(std::string_view raw) {
  std::string literal;
  literal.reserve(raw.size() + 2);
  literal.append("\"").append(raw).append("\"");
  try {
    return nlohmann::json::parse(literal).get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return std::string(raw);
  }
}

// The largest "used_percent" number of a rate-limit line, merged into `maximum`.
void merge_used_percent(std::string_view line, std::optional<double>& maximum) {
  std::size_t start = 0;
  while ((start = next_value(line, "\"used_percent\"", start)) != std::string_view::npos) {
    std::size_t end = start;
    while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == '.')) ++end;
    double value = 0;
    const auto [stop, ec] = std::from_chars(line.data() + start, line.data() + end, value);
    if (end > start && ec == std::errc{} && stop == line.data() + end) {
      maximum = maximum ? std::max(*maximum, value) : value;
    }
    start = end;
  }
}

bool is_refusal(const std::string& said) {
  const std::string lower = unicode_lower(said);
  return std::any_of(kRefusalPhrases.begin(), kRefusalPhrases.end(), [&](std::string_view phrase) {
    return contains(lower, phrase) || contains(said, phrase);
  });
}

// The last message and the largest rate-limit usage of a log, line by line.
class LogAnalysis {
 public:
  void on_line(std::string_view line) {
    if (contains(line, "\"assistant\"") || contains(line, "\"agent_message\"")) {
      for (const std::string_view raw : json_string_values(line, "text")) {
        if (scalar_count(raw) >= 10) said_ = decode_message(raw);
      }
    }
    if (contains(line, "\"rate_limits\"")) merge_used_percent(line, limit_percent_);
  }

  NotGenerated outcome(bool image_tool) && {
    NotGenerated outcome;
    if (is_refusal(said_)) {
      outcome.kind = FailureKind::kRefused;
    } else {
      outcome.kind = image_tool ? FailureKind::kDied : FailureKind::kNoTool;
    }
    outcome.said = std::move(said_);
    outcome.limit_percent = limit_percent_;
    return outcome;
  }

 private:
  std::string said_;
  std::optional<double> limit_percent_;
};

}  // namespace

FileTime session_cutoff(FileTime start) {
  if (start < FileTime::min() + kCutoffMargin) {
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds{});
  }
  return start - kCutoffMargin;
}

void collect_session_files(const fs::path& folder, FileTime cutoff,
                           std::vector<std::pair<FileTime, fs::path>>& list) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Visited visited{{info.st_dev, info.st_ino}};
  walk(fd, folder, cutoff, list, visited);
}

std::vector<fs::path> list_session_files(const fs::path& sessions_dir, FileTime start) {
  std::vector<std::pair<FileTime, fs::path>> found;
  collect_session_files(sessions_dir, session_cutoff(start), found);
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> paths;
  paths.reserve(found.size());
  for (auto& [time, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::vector<std::string_view> json_string_values(std::string_view line, std::string_view key) {
  std::string pattern;
  pattern.reserve(key.size() + 2);
  pattern.append("\"").append(key).append("\"");
  std::vector<std::string_view> values;
  std::size_t start = 0;
  while ((start = next_string_value(line, pattern, start)) != std::string_view::npos) {
    std::size_t end = start;
    while (end < line.size() && line[end] != '"') {
      if (line[end] == '\\') {
        // A line cut in the middle of an escape drops the value.
        if (end + 1 == line.size()) return values;
        ++end;
      }
      ++end;
    }
    values.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return values;
}

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

std::optional<std::string> find_session_image(
    const fs::path& sessions_dir, std::string_view mark, FileTime start,
    const std::unordered_set<std::string>& reference_hashes) {
  FileBuffer buffer;
  for (const fs::path& path : list_session_files(sessions_dir, start)) {
    ImageCandidates candidates;
    const bool marked = scan_marked_log(
        buffer, path, mark,
        [&](std::string_view line, std::uint64_t offset) { candidates.on_line(line, offset); });
    if (!marked) continue;
    const std::vector<Candidate>& found = candidates.found();
    for (auto candidate = found.rbegin(); candidate != found.rend(); ++candidate) {
      const auto text = read_file_range(path, candidate->offset, candidate->length);
      if (!text) continue;
      auto image = decode_base64_strict(*text);
      // Only a PNG is stored as art: the file's name says it is one.
      if (!image || !image->starts_with(kPngSignature)) continue;
      if (!reference_hashes.empty() && reference_hashes.contains(sha256_hex(*image))) continue;
      return image;
    }
  }
  return std::nullopt;
}

NotGenerated analyse_outcome(const fs::path& sessions_dir, std::string_view mark, FileTime start) {
  FileBuffer buffer;
  for (const fs::path& path : list_session_files(sessions_dir, start)) {
    LogAnalysis analysis;
    bool image_tool = false;
    const bool marked = scan_marked_log(
        buffer, path, mark, [&](std::string_view line, std::uint64_t) { analysis.on_line(line); },
        &image_tool);
    if (marked) return std::move(analysis).outcome(image_tool);
  }
  return NotGenerated{FailureKind::kNoRecord, "", std::nullopt};
}

}  // namespace quillmar::art
