// Build-time tool: turns the page's build output and the application icon
// into C++ sources with the bytes as arrays.
//
//   embed_gen page <dist-dir> <out.cpp>   every file brotli-compressed, plus script hashes
//   embed_gen icon <png-file> <out.cpp>   the window icon, stored as it is

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/assets.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Failure {
  std::string message;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw Failure{"cannot open " + path.string()};
  }
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    throw Failure{"cannot read " + path.string()};
  }
  return bytes;
}

void write_file(const fs::path& path, const std::string& text) {
  // An unchanged source keeps its time stamp, so the build (which re-reads
  // the output's time after this runs) compiles and links nothing again.
  std::error_code error;
  if (fs::file_size(path, error) == text.size() && !error) {
    const Bytes existing = read_file(path);
    if (std::memcmp(existing.data(), text.data(), text.size()) == 0) {
      return;
    }
  }
  // Written aside and renamed, so a failed run never leaves half a source.
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      throw Failure{"cannot write " + temporary.string()};
    }
  }
  fs::rename(temporary, path);
}

std::string cpp_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f || c == '?') {
      // Three octal digits always end the escape, whatever follows.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void write_array(std::ostringstream& out, std::string_view name, const Bytes& bytes) {
  out << "constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ",";
  }
  out << "\n};\n\n";
}

BrotliEncoderMode mode_for(std::string_view mime_type) {
  if (mime_type.starts_with("font/")) {
    return BROTLI_MODE_FONT;
  }
  if (mime_type.starts_with("text/") || mime_type.starts_with("application/json") ||
      mime_type.starts_with("image/svg")) {
    return BROTLI_MODE_TEXT;
  }
  return BROTLI_MODE_GENERIC;
}

Bytes compress(const Bytes& input, std::string_view mime_type) {
  Bytes output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
  std::size_t size = output.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode_for(mime_type),
                             input.size(), input.data(), &size, output.data())) {
    throw Failure{"brotli compression failed"};
  }
  output.resize(size);
  return output;
}

bool is_script(std::string_view path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

std::string script_hash(const Bytes& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  const std::size_t length =
      sodium_base64_ENCODED_LEN(sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  std::string base64(length, '\0');
  sodium_bin2base64(base64.data(), length, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  base64.resize(std::char_traits<char>::length(base64.c_str()));
  return "'sha256-" + base64 + "'";
}

struct PageFile {
  std::string path;  // "/"-rooted, "/" separated
  fs::path source;
};

std::vector<PageFile> list_page(const fs::path& dist) {
  if (!fs::is_regular_file(dist / "index.html")) {
    throw Failure{dist.string() + " holds no index.html; run `npm run build` in web/"};
  }
  std::vector<PageFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      // Built by appending: GCC 12 warns falsely on "/" + a temporary string.
      std::string path = "/";
      path += fs::relative(entry.path(), dist).generic_string();
      files.push_back({std::move(path), entry.path()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
  return files;
}

std::string generate_page(const fs::path& dist) {
  std::ostringstream out;
  out << "// Generated by embed_gen from the page's build output. Do not edit.\n\n"
         "#include <array>\n#include <cstdint>\n\n#include \"config/assets.h\"\n\n"
         "namespace quillmar::config {\nnamespace {\n\n";
  const std::vector<PageFile> files = list_page(dist);
  std::ostringstream table;
  std::vector<std::string> hashes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Bytes bytes = read_file(files[i].source);
    const std::string_view mime = quillmar::config::mime_type_for_path(files[i].path);
    const std::string name = "kFile" + std::to_string(i);
    write_array(out, name, compress(bytes, mime));
    out << "// " << files[i].path << "\n";
    table << "    {" << cpp_string(files[i].path) << ", " << cpp_string(mime) << ", " << name
          << ", " << bytes.size() << "},\n";
    if (is_script(files[i].path)) {
      hashes.push_back(script_hash(bytes));
    }
  }
  out << "constexpr std::array<EmbeddedFile, " << files.size() << "> kFiles = {{\n"
      << table.str() << "}};\n\n}  // namespace\n\n"
      << "AssetRecord embedded_asset_record() {\n  AssetRecord record;\n"
      << "  record.files = kFiles;\n";
  for (const std::string& hash : hashes) {
    out << "  record.script_hashes.push_back({HashKind::kScript, " << cpp_string(hash) << "});\n";
  }
  out << "  return record;\n}\n\n}  // namespace quillmar::config\n";
  return out.str();
}

std::uint32_t big_endian_32(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::string generate_icon(const fs::path& png) {
  const Bytes bytes = read_file(png);
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length, type, width, height.
  if (bytes.size() < 24 ||
      !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()) ||
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + 12, 4) != "IHDR") {
    throw Failure{png.string() + " is not a PNG image"};
  }
  std::ostringstream out;
  out << "// Generated by embed_gen from the application icon. Do not edit.\n\n"
         "#include <cstdint>\n\n#include \"config/app_context.h\"\n\n"
         "namespace quillmar::config {\nnamespace {\n\n";
  write_array(out, "kIcon", bytes);
  out << "}  // namespace\n\nIcon embedded_window_icon() { return Icon{kIcon, "
      << big_endian_32(bytes, 16) << ", " << big_endian_32(bytes, 20)
      << "}; }\n\n}  // namespace quillmar::config\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_gen page <dist-dir> <out.cpp> | icon <png> <out.cpp>\n";
    return 2;
  }
  const std::string_view mode = argv[1];
  try {
    if (sodium_init() < 0) {
      throw Failure{"libsodium failed to initialise"};
    }
    if (mode == "page") {
      write_file(argv[3], generate_page(argv[2]));
    } else if (mode == "icon") {
      write_file(argv[3], generate_icon(argv[2]));
    } else {
      std::cerr << "embed_gen: unknown mode " << mode << "\n";
      return 2;
    }
  } catch (const Failure& failure) {
    std::cerr << "embed_gen: " << failure.message << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "embed_gen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
