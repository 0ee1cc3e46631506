/*
 * Finds the running executable through its /proc link and starts a new, independent process of it
 * with the given arguments.
 */
#include "src/platform/process_restart.h"

#include <glib.h>

#include "base/glib_ptr.h"

namespace quillmar::platform {

Result<std::filesystem::path, std::string> running_program_path() {
  // The executable itself, even when it was started by a relative name.
  const GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
  // The link could not be read, for example when /proc is not mounted.
  if (program == nullptr) return Err(std::string("the running program's file cannot be found"));
  return std::filesystem::path(program.get());
}

Result<Unit, std::string> start_new_copy(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<gchar*> argv;
  std::string file = program.string();
  argv.push_back(file.data());
  // The loop starts at 1, so `arguments[0]` is replaced by the program's path. An empty vector
  // starts the program with no arguments.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    argv.push_back(const_cast<gchar*>(arguments[i].c_str()));
  }
  argv.push_back(nullptr);
  GError* error = nullptr;
  // No search-path flag is given, so argv[0] is used as the path exactly as it stands. The working
  // directory and environment are inherited.
  const gboolean started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr,
                                         nullptr, nullptr, &error);
  const GErrorPtr failed(error);
  if (!started) return Err(std::string(failed->message));
  return Unit{};
}

}  // namespace quillmar::platform
