/*
 * Records how a print ends, keeping the first signal only. Helpers move the partial file into
 * place or discard it, and build the failure line and page script.
 */
#include "src/platform/print_end.h"

#include <system_error>
#include <utility>

#include "src/platform/channel.h"

namespace quillmar::platform {

// Only the first end sets `ended_`, so `failure_` is filled only when `failed` comes first.
bool PrintEnd::failed(std::string reason) {
  if (ended_) return false;
  ended_ = true;
  failure_ = std::move(reason);
  return true;
}

bool PrintEnd::finished() {
  if (ended_) return false;
  ended_ = true;
  return true;
}

std::optional<std::string> place_printed_file(const std::filesystem::path& partial,
                                              const std::filesystem::path& file) {
  std::error_code error;
  // A folder in the file's place would take the partial file inside it, or
  // refuse it only on some systems: never write there.
  if (std::filesystem::is_directory(file, error)) {
    discard_partial_file(partial);
    return std::make_error_code(std::errc::is_a_directory).message();
  }
  if (!std::filesystem::is_regular_file(partial, error)) {
    discard_partial_file(partial);
    // The reason is the error from the check or, when the partial file is simply absent, "no such
    // file or directory".
    return (error ? error : std::make_error_code(std::errc::no_such_file_or_directory)).message();
  }
  std::filesystem::rename(partial, file, error);
  if (!error) return std::nullopt;
  // A rename failure, such as a missing parent folder, still removes the partial file.
  discard_partial_file(partial);
  return error.message();
}

void discard_partial_file(const std::filesystem::path& partial) {
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
}

std::string print_failure_line(const std::optional<std::filesystem::path>& file,
                               const std::string& reason) {
  std::string line = "印刷できませんでした: ";
  if (file) line += file->string() + ": ";
  return line + reason;
}

std::string print_failed_script(const std::string& reason) {
  // The reason goes through `script_json`, so quotes or a closing script tag in it stay inside the
  // detail string.
  return std::string("document.dispatchEvent(new CustomEvent(\"") + kPrintFailedEvent +
         "\", { detail: " + script_json(reason) + " }));";
}

}  // namespace quillmar::platform
