/*
 * Serves the page's brotli-compressed files from the embedded table. A path is found by binary
 * search over the path-sorted table, and each hit is decompressed afresh into a new buffer. Any
 * entry that does not decode to exactly its recorded size counts as absent.
 */
#include "config/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace quillmar::config {
namespace {

// Binary search, which relies on the table being sorted by path with no duplicates; a non-exact
// neighbour gives null.
const EmbeddedFile* find_file(std::span<const EmbeddedFile> files, std::string_view path) {
  const auto it = std::lower_bound(
      files.begin(), files.end(), path,
      [](const EmbeddedFile& file, std::string_view wanted) { return file.path < wanted; });
  if (it == files.end() || it->path != path) {
    return nullptr;
  }
  return &*it;
}

std::optional<Asset> decode(const EmbeddedFile& file) {
  // At least one byte so the decoder always gets a real buffer; a stream
  // longer than recorded then fails for want of output space.
  Asset asset{file.mime_type, std::vector<std::uint8_t>(std::max<std::size_t>(file.size, 1))};
  std::size_t decoded = file.size;
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &decoded, asset.bytes.data());
  // A stream that decodes to fewer bytes than recorded passes the decoder but fails the size
  // comparison.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
    return std::nullopt;
  }
  // Shrinks the one-byte buffer of an empty file back to zero; for other sizes this changes
  // nothing.
  asset.bytes.resize(file.size);
  return asset;
}

}  // namespace

std::optional<Asset> AssetProvider::get(std::string_view path) const {
  const EmbeddedFile* file = find_file(record_.files, path);
  if (file == nullptr) {
    return std::nullopt;
  }
  return decode(*file);
}

void AssetProvider::for_each(
    const std::function<void(std::string_view path, const Asset& asset)>& visit) const {
  for (const EmbeddedFile& file : record_.files) {
    // Entries that fail to decode are skipped without a call to `visit`.
    if (auto asset = decode(file)) {
      visit(file.path, *asset);
    }
  }
}

std::vector<CspHash> AssetProvider::script_hashes(std::string_view html_path) const {
  // Copies the shared list so that appending the page's own hashes leaves the record unchanged.
  std::vector<CspHash> hashes = record_.script_hashes;
  if (const auto page = record_.page_hashes.find(html_path); page != record_.page_hashes.end()) {
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  }
  return hashes;
}

}  // namespace quillmar::config
