#include <array>
#include <utility>

#include "config/assets.h"

namespace quillmar::config {

std::string_view mime_type_for_path(std::string_view path) {
  // Bare types without parameters: a web view may take the whole text as the
  // type, and refuses a module script whose type is not exactly a JavaScript
  // one. The page's texts are UTF-8, which the page and its scripts assume.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kByExtension = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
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
