/*
 * Tests the asset provider in two ways. The first uses a small hand-built table whose streams are
 * compressed in the test, covering exact-path lookup, decode failures, visiting order and how hash
 * lists are combined. The second checks the table compiled into the program against the page build
 * directory named by QUILLMAR_WEB_DIST: the same file set, byte-for-byte equal contents, sorted
 * paths, real compression, working script references and one SHA-256 hash per script. The last
 * test fixes the content type chosen for each extension.
 */
#include "config/assets.h"

#include <brotli/encode.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace quillmar::config {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes brotli(const Bytes& input) {
  // Gives the output buffer extra room over the encoder's bound; on return, `size` is the actual
  // compressed length, and the buffer is cut to it.
  Bytes output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
  std::size_t size = output.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_GENERIC, input.size(), input.data(), &size,
                                    output.data()));
  output.resize(size);
  return output;
}

// A small hand-made table: two good entries, and entries whose stored stream
// is damaged or longer/shorter than recorded.
class FixtureAssetsTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so `script_stream_` exists before
  // `truncated_stream_` copies it minus its last three bytes.
  FixtureAssetsTest()
      : page_(bytes_of("<!doctype html><p>hi</p>")),
        script_(bytes_of("console.log('x'.repeat(100));")),
        page_stream_(brotli(page_)),
        script_stream_(brotli(script_)),
        truncated_stream_(script_stream_.begin(), script_stream_.end() - 3),
        empty_stream_(brotli({})) {
    // Listed in byte order of path, because lookup uses binary search. The entries and the
    // record's spans point into this fixture's members, so the provider must not outlive the
    // fixture. "/longer.js" records one byte too few, so its stream overruns the buffer;
    // "/shorter.js" records one too many, so it decodes short.
    files_ = {
        EmbeddedFile{"/assets/app.js", "text/javascript", script_stream_, script_.size()},
        EmbeddedFile{"/empty.txt", "text/plain", empty_stream_, 0},
        EmbeddedFile{"/index.html", "text/html", page_stream_, page_.size()},
        EmbeddedFile{"/longer.js", "text/javascript", script_stream_, script_.size() - 1},
        EmbeddedFile{"/shorter.js", "text/javascript", script_stream_, script_.size() + 1},
        EmbeddedFile{"/truncated.js", "text/javascript", truncated_stream_, script_.size()},
    };
    AssetRecord record;
    record.files = files_;
    record.script_hashes = {{HashKind::kScript, "'sha256-one'"},
                            {HashKind::kScript, "'sha256-two'"}};
    record.page_hashes["/index.html"] = {{HashKind::kScript, "'sha256-inline'"}};
    provider_ = std::make_unique<AssetProvider>(std::move(record));
  }

  Bytes page_, script_, page_stream_, script_stream_, truncated_stream_, empty_stream_;
  std::vector<EmbeddedFile> files_;
  std::unique_ptr<AssetProvider> provider_;
};

TEST_F(FixtureAssetsTest, ExactPathGivesDecompressedBytesAndType) {
  const auto page = provider_->get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->bytes, page_);
  EXPECT_EQ(page->mime_type, "text/html");
  const auto script = provider_->get("/assets/app.js");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->bytes, script_);
  const auto empty = provider_->get("/empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->bytes.empty());
}

TEST_F(FixtureAssetsTest, AnyOtherPathGivesNothing) {
  // No normalisation of any kind: case, a trailing slash, a query string, a doubled slash, "..", a
  // missing leading slash and prefixes all miss.
  for (std::string_view path : {"", "/", "index.html", "/index.htm", "/index.html/", "/Index.html",
                                "/index.html?x=1", "//index.html", "/assets/", "/assets/app.j",
                                "/assets/app.jsx", "/assets/../index.html", "/zzz"}) {
    EXPECT_FALSE(provider_->get(path).has_value()) << path;
  }
}

TEST_F(FixtureAssetsTest, DamagedOrMissizedStreamsGiveNothing) {
  for (std::string_view path : {"/longer.js", "/shorter.js", "/truncated.js"}) {
    EXPECT_FALSE(provider_->get(path).has_value()) << path;
  }
}

TEST_F(FixtureAssetsTest, ForEachVisitsEveryGoodEntryInPathOrder) {
  std::vector<std::string> paths;
  provider_->for_each([&](std::string_view path, const Asset&) { paths.emplace_back(path); });
  // Only the three good entries appear; the three broken ones are skipped without notice.
  EXPECT_EQ(paths, (std::vector<std::string>{"/assets/app.js", "/empty.txt", "/index.html"}));
}

TEST_F(FixtureAssetsTest, ScriptHashesAreTheListThenThePagesOwn) {
  const std::vector<CspHash> list = {{HashKind::kScript, "'sha256-one'"},
                                     {HashKind::kScript, "'sha256-two'"}};
  auto with_page = list;
  with_page.push_back({HashKind::kScript, "'sha256-inline'"});
  EXPECT_EQ(provider_->script_hashes("/index.html"), with_page);
  EXPECT_EQ(provider_->script_hashes("/other.html"), list);
}

// The table compiled into the program, against the page build it came from.

struct DistFile {
  std::string path;
  Bytes bytes;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<DistFile> dist_files() {
  const fs::path dist = QUILLMAR_WEB_DIST;
  std::vector<DistFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      std::string path = "/";
      // `generic_string` uses "/" separators, so the keys match the table's paths whatever the
      // platform.
      path += fs::relative(entry.path(), dist).generic_string();
      files.push_back({std::move(path), read_file(entry.path())});
    }
  }
  // Sorted the same way as the table, so indexes and orders can be compared directly.
  std::sort(files.begin(), files.end(),
            [](const DistFile& a, const DistFile& b) { return a.path < b.path; });
  return files;
}

TEST(EmbeddedAssetsTest, EveryPageFileIsServedAsBuilt) {
  const AssetProvider provider(embedded_asset_record());
  const auto files = dist_files();
  ASSERT_FALSE(files.empty());
  ASSERT_EQ(provider.files().size(), files.size());
  for (const DistFile& file : files) {
    const auto asset = provider.get(file.path);
    ASSERT_TRUE(asset.has_value()) << file.path;
    // Compared inside EXPECT_TRUE, so a mismatch reports only the path and does not print two byte
    // vectors.
    EXPECT_TRUE(asset->bytes == file.bytes) << file.path;
    EXPECT_EQ(asset->mime_type, mime_type_for_path(file.path)) << file.path;
  }
}

TEST(EmbeddedAssetsTest, TableIsSortedAndStoresBrotliStreams) {
  const AssetRecord record = embedded_asset_record();
  EXPECT_TRUE(
      std::is_sorted(record.files.begin(), record.files.end(),
                     [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }));
  const fs::path dist = QUILLMAR_WEB_DIST;
  bool some_text_shrank = false;
  for (const EmbeddedFile& file : record.files) {
    EXPECT_TRUE(file.path.starts_with("/")) << file.path;
    // The leading "/" is removed first; an absolute path joined with `/` would replace `dist`
    // instead of extending it.
    const Bytes original = read_file(dist / file.path.substr(1));
    EXPECT_EQ(file.size, original.size()) << file.path;
    EXPECT_FALSE(
        std::equal(file.brotli.begin(), file.brotli.end(), original.begin(), original.end()))
        << file.path << " is stored as it is";
    // At least one script must be stored at under half its size.
    some_text_shrank |= file.path.ends_with(".js") && file.brotli.size() < original.size() / 2;
  }
  EXPECT_TRUE(some_text_shrank) << "the script bundle is not stored compressed";
  EXPECT_TRUE(record.page_hashes.empty());
}

TEST(EmbeddedAssetsTest, PageLoadsItsScriptFromTheTable) {
  const AssetProvider provider(embedded_asset_record());
  const auto page = provider.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->mime_type, "text/html");
  const std::string html(page->bytes.begin(), page->bytes.end());
  EXPECT_EQ(html.find("Content-Security-Policy"), std::string::npos);
  // Every "./assets/..." or "/assets/..." reference in the page is in the table.
  std::size_t at = 0;
  int references = 0;
  // Takes each "assets/" up to the next quote, space or ">" and puts "/" in front, so
  // "./assets/x.js" and "/assets/x.js" both give "/assets/x.js". When no terminator follows, `end`
  // is npos and the next search ends the loop.
  while ((at = html.find("assets/", at)) != std::string::npos) {
    const std::size_t end = html.find_first_of("\"' >", at);
    std::string path = "/";
    path += html.substr(at, end - at);
    EXPECT_TRUE(provider.get(path).has_value()) << path;
    ++references;
    at = end;
  }
  EXPECT_GT(references, 0);
}

std::string sha256_base64(const Bytes& bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, bytes.data(), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  // A SHA-256 digest is 32 bytes; standard base64 with padding turns it into 44 characters.
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(digest, length), g_free);
  return text.get();
}

TEST(EmbeddedAssetsTest, ScriptHashesCoverEveryScriptInPathOrder) {
  std::vector<CspHash> expected;
  for (const DistFile& file : dist_files()) {
    // Both ".js" and ".mjs" count as scripts, in the path order of `dist_files`.
    if (file.path.ends_with(".js") || file.path.ends_with(".mjs")) {
      expected.push_back({HashKind::kScript, "'sha256-" + sha256_base64(file.bytes) + "'"});
    }
  }
  ASSERT_FALSE(expected.empty());
  const AssetProvider provider(embedded_asset_record());
  // For "/index.html" the result equals the plain script list, because this build records no
  // per-page hashes.
  EXPECT_EQ(provider.script_hashes("/index.html"), expected);
  EXPECT_EQ(embedded_asset_record().script_hashes, expected);
}

TEST(MimeTypeTest, ByExtension) {
  // The extension match ignores case ("CSS"). A dot in a directory name ("/assets.d/file") is not
  // an extension, and unknown or missing extensions fall back to "application/octet-stream".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-abc.js", "text/javascript"},
      {"/assets/index-abc.CSS", "text/css"},
      {"/assets/geist-latin-wght-normal-x.woff2", "font/woff2"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/assets/no-extension", "application/octet-stream"},
      {"/assets.d/file", "application/octet-stream"},
      {"/x.unknown", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(mime_type_for_path(path), type) << path;
  }
}

}  // namespace
}  // namespace quillmar::config
