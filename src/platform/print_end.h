#pragma once

// How one print ends. The web view reports a print's end through its
// `failed` and `finished` signals, in any number and order (a failed print
// may be followed by two `finished`), so the first of them decides and every
// later one is ignored. What is written goes to a partial file first, which
// takes the PDF's place only when the print succeeded and is removed
// otherwise.

#include <filesystem>
#include <optional>
#include <string>

namespace quillmar::platform {

class PrintEnd {
 public:
  // Each returns true the first time the print ends, false for any later
  // signal, which must then be ignored.
  bool failed(std::string reason);
  bool finished();

  bool ended() const { return ended_; }
  // The reason the print failed; nothing when it finished.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  bool ended_ = false;
  std::optional<std::string> failure_;
};

// Moves the printed `partial` file to `file`. Nothing when it is in place;
// otherwise the system's reason, and no partial file is left.
std::optional<std::string> place_printed_file(const std::filesystem::path& partial,
                                              const std::filesystem::path& file);

// Removes what a failed print may have left in `partial`.
void discard_partial_file(const std::filesystem::path& partial);

// The line a failed print writes to the standard error stream.
std::string print_failure_line(const std::optional<std::filesystem::path>& file,
                               const std::string& reason);

// The name of the page event that tells the page a print it asked for failed;
// the event's detail is the reason, as text.
inline constexpr const char* kPrintFailedEvent = "quillmar-print-failed";

// The page script that sends that event with `reason`.
std::string print_failed_script(const std::string& reason);

}  // namespace quillmar::platform
