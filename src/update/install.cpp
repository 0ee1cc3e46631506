/*
 * Installs a release by taking the executable named kProgramName out of a gzip-compressed tar
 * archive held in memory and putting it in place of the program. install_program refuses
 * system-package paths, then creates a temporary file beside the program and gives it the old
 * program's permission bits. It streams the archive through GIO's gzip decompressor into
 * extract_program, then syncs, closes and renames the temporary file over the program. TempFile
 * ties the temporary file to the scope, so each early return removes it and only a completed
 * rename keeps it.
 */
#include "src/update/install.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace quillmar::update {

namespace {

// Tar headers and entry bodies come in 512-byte blocks, and each body is padded up to the next
// multiple.
constexpr std::size_t kBlock = 512;

std::string package_manager_text(const std::filesystem::path& folder) {
  return "このプログラムのフォルダ（" + folder.string() +
         "）に書き込めないため、ここでは更新できません。システムのパッケージとしてインストールした"
         "場合は、パッケージマネージャー（apt など）で更新してください。";
}

// Owns a file descriptor and, until `keep`, the file it was opened for.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Sets the descriptor to -1 so the destructor does not close it a second time; the caller checks
  // the returned result.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  // After the rename the temporary name no longer exists, and clearing it stops the destructor
  // from unlinking it.
  void keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

// Appends the text for the current errno, so it must be called straight after the failing call. In
// install_program the error is built before TempFile's destructor runs close and unlink, which
// could change errno.
Err<std::string> failed(const std::string& what) {
  return Err("更新をインストールできませんでした: " + what + " (" + std::strerror(errno) + ")");
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write counts as a failure, so the loop cannot spin forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A tar header field of octal digits (possibly space- or NUL-padded).
std::optional<std::uint64_t> octal(const std::uint8_t* field, std::size_t size) {
  // Leading padding is skipped, and the first padding after a digit ends the number. For example,
  // "0000144" followed by NUL gives 100, while a field of only spaces or NULs gives nothing, which
  // the caller reports as a damaged header.
  std::uint64_t value = 0;
  bool any = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(field[i]);
    if (c == '\0' || c == ' ') {
      if (any) break;
      continue;
    }
    if (c < '0' || c > '7') return std::nullopt;
    value = value * 8 + static_cast<std::uint64_t>(c - '0');
    any = true;
  }
  return any ? std::optional(value) : std::nullopt;
}

std::string text_field(const std::uint8_t* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Reads exactly `size` bytes, or fails.
bool read_exact(GInputStream* in, std::uint8_t* into, std::size_t size, std::string& why) {
  gsize got = 0;
  GError* error = nullptr;
  // g_input_stream_read_all also succeeds with fewer bytes at end of stream, so a short count is
  // checked on its own below.
  if (!g_input_stream_read_all(in, into, size, &got, nullptr, &error)) {
    why = error->message;
    g_error_free(error);
    return false;
  }
  if (got != size) {
    why = "the archive ends early";
    return false;
  }
  return true;
}

// Copies the program's entry of the tar stream `in` into `fd`.
Result<Unit, std::string> extract_program(GInputStream* in, int fd) {
  std::array<std::uint8_t, kBlock> header{};
  std::string why;
  auto buffer = std::make_unique<std::array<std::uint8_t, 64 * 1024>>();
  for (;;) {
    if (!read_exact(in, header.data(), kBlock, why)) return Err(why);
    // An all-zero block is the tar end-of-archive marker, and it is reached only when no earlier
    // entry matched.
    if (std::all_of(header.begin(), header.end(), [](auto b) { return b == 0; })) {
      return Err(std::string("the archive holds no ") + std::string(kProgramName));
    }
    std::string name = text_field(header.data(), 100);
    // Ustar splits long names: a prefix stored at offset 345 is joined to the name with a slash.
    const std::string prefix = text_field(header.data() + 345, 155);
    if (!prefix.empty()) name = prefix + "/" + name;
    if (name.starts_with("./")) name.erase(0, 2);
    const auto size = octal(header.data() + 124, 12);
    if (!size) return Err(std::string("the archive's header is damaged"));
    const char type = static_cast<char>(header[156]);
    // Only a regular file (type '0', or NUL) with exactly this name is taken; directories, links
    // and other names are read past.
    const bool wanted = name == kProgramName && (type == '0' || type == '\0');
    std::uint64_t left = *size;
    while (left > 0) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer->size()));
      if (!read_exact(in, buffer->data(), step, why)) return Err(why);
      if (wanted && !write_all(fd, buffer->data(), step)) {
        return Err(std::string("writing failed: ") + std::strerror(errno));
      }
      left -= step;
    }
    // Returns right after the wanted body, leaving its padding and any later entries unread.
    if (wanted) return Unit{};
    // Skips the padding after an entry that was not wanted: a 100-byte body is followed by 412
    // bytes of padding, a 512-byte body by none. Padding is at most 511 bytes, so the header
    // buffer can hold it.
    const std::size_t padding = (kBlock - *size % kBlock) % kBlock;
    if (padding > 0 && !read_exact(in, header.data(), padding, why)) return Err(why);
  }
}

}  // namespace

std::optional<std::string> system_package_refusal(const std::filesystem::path& program) {
  // Normalising first makes "/usr/../usr/bin/quillmar" compare as "/usr/bin/quillmar". A relative
  // path matches no prefix and is never refused.
  const std::string path = program.lexically_normal().string();
  // Installed by hand, not by a package.
  if (path.starts_with("/usr/local/")) return std::nullopt;
  for (const char* system : {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/"}) {
    if (path.starts_with(system)) {
      return "このプログラムはシステムのパッケージとしてインストールされています（" +
             program.parent_path().string() +
             "）。更新はシステムのパッケージマネージャー（apt など）で行ってください。";
    }
  }
  return std::nullopt;
}

Result<Unit, std::string> install_program(std::span<const std::uint8_t> archive,
                                          const std::filesystem::path& program) {
  if (auto refusal = system_package_refusal(program)) return Err(*refusal);
  const std::filesystem::path folder = program.parent_path();

  // Beside the program, so that the rename stays on one file system.
  std::string pattern = (folder / ".quillmar-update-XXXXXX").string();
  // mkostemp fills in the XXXXXX in `pattern` in place, so afterwards `pattern` holds the real
  // name that TempFile removes.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    // These errors mean this user cannot write to the folder, so the answer points to the package
    // manager.
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      return Err(package_manager_text(folder));
    }
    return failed(folder.string() + " に書き込めません");
  }
  TempFile temp(fd, pattern);
  struct stat old {};
  // Keeps the old program's permission bits and adds owner execute, so 0640 becomes 0740 and 0750
  // stays 0750. When there is no old program to stat, the file gets 0755.
  const mode_t mode = ::stat(program.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0755;
  if (::fchmod(temp.fd(), mode | S_IXUSR) != 0) return failed("実行権を付けられません");

  // With a null destroy function the memory stream reads `archive` in place, so those bytes must
  // outlive the streams released below.
  GInputStream* raw = g_memory_input_stream_new_from_data(
      archive.data(), static_cast<gssize>(archive.size()), nullptr);
  GZlibDecompressor* gunzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
  GInputStream* in = g_converter_input_stream_new(raw, G_CONVERTER(gunzip));
  auto extracted = extract_program(in, temp.fd());
  g_object_unref(in);
  g_object_unref(gunzip);
  g_object_unref(raw);
  if (!extracted) return Err("更新の中身を取り出せませんでした: " + extracted.error());

  // Syncing before the rename means the program's name never points to contents that are not yet
  // on disk.
  if (::fsync(temp.fd()) != 0) return failed("書き込みを確定できません");
  if (temp.close() != 0) return failed("書き込みを確定できません");
  if (::rename(temp.path().c_str(), program.c_str()) != 0) return failed("置き換えられません");
  temp.keep();
  // The rename itself is made durable by syncing the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failed sync of the folder is ignored, because the program has already been replaced.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return Unit{};
}

}  // namespace quillmar::update
