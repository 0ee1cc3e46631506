#pragma once

// The page's files, compiled into the program.
//
// The build reads the page's build output (web/dist), stores each file
// brotli-compressed in a table sorted by path, and computes one script hash
// per script file. The shell serves them from its own URI scheme: a request
// for quillmar://app/<path> is answered with `provider.get("/<path>")`.
//
//   if (auto asset = context.assets.get("/index.html")) {
//     // asset->mime_type, asset->bytes (decompressed on every call)
//   } else {
//     // no entry has exactly this path: answer "not found"
//   }

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmar::config {

// One stored file. `path` begins with "/"; `brotli` is the file's brotli
// stream and `size` the length of the file itself.
struct EmbeddedFile {
  std::string_view path;
  std::string_view mime_type;
  std::span<const std::uint8_t> brotli;
  std::size_t size;
};

enum class HashKind { kScript };

// A content hash in the form a content-security policy takes it:
// "'sha256-<standard base64 with padding>'".
struct CspHash {
  HashKind kind;
  std::string value;

  friend bool operator==(const CspHash&, const CspHash&) = default;
};

// What the start-up code hands to the context builder.
struct AssetRecord {
  std::span<const EmbeddedFile> files;  // sorted by path, no duplicates
  std::vector<CspHash> script_hashes;   // one per script file, in path order
  std::map<std::string, std::vector<CspHash>, std::less<>> page_hashes;  // by HTML path
};

// The record of the page compiled into this program.
AssetRecord embedded_asset_record();

// A served file: its content type and its decompressed bytes.
struct Asset {
  std::string_view mime_type;
  std::vector<std::uint8_t> bytes;
};

class AssetProvider {
 public:
  explicit AssetProvider(AssetRecord record) : record_(std::move(record)) {}

  // Nothing to prepare; kept so the shell can call it at the point where it
  // sets up its assets.
  void setup() const {}

  // The file stored under exactly `path`, decompressed; nothing when no
  // entry has that path (or, which a correct build never produces, its
  // stored stream does not decode to its recorded size).
  std::optional<Asset> get(std::string_view path) const;

  // Every stored path with its decompressed file, in path order.
  void for_each(const std::function<void(std::string_view path, const Asset& asset)>& visit) const;

  // The script hashes followed by those recorded for `html_path` (none in
  // this build).
  std::vector<CspHash> script_hashes(std::string_view html_path) const;

  std::span<const EmbeddedFile> files() const { return record_.files; }

 private:
  AssetRecord record_;
};

// The content type the build assigns to a path, from its extension.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace quillmar::config
