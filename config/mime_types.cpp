#include <array>
#include <utility>

#include "config/assets.h"

namespace quillmar::config {

std::string_view mime_type_for_path(std::string_view path) {
  // Module scripts are refused by the web view unless they carry a
  // JavaScript type, so the script types must be exact.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kByExtension = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return "application/octet-stream";
  }
  std::string extension(name.substr(dot));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  for (const auto& [ext, type] : kByExtension) {
    if (ext == extension) {
      return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace quillmar::config
