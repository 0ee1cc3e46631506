// A stand-in for the program in the replace-and-restart test, built once as
// the old version and once as the new one. Each start appends
// "<version> <pid>" to the log named by its first argument. The old version,
// given an archive as its second argument, installs it over itself and
// restarts the way the program does.

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/platform/process_restart.h"
#include "src/update/install.h"

int main(int argc, char** argv) {
  using namespace quillmar;
  if (argc < 2) return 2;
  const std::vector<std::string> arguments(argv, argv + argc);
  const auto program = platform::running_program_path();
  std::ofstream log(arguments[1], std::ios::app);
  log << PROBE_VERSION << ' ' << ::getpid() << std::endl;
  if (std::string(PROBE_VERSION) != "old" || argc < 3 || !program) return 0;

  std::ifstream in(arguments[2], std::ios::binary);
  const std::vector<std::uint8_t> archive(std::istreambuf_iterator<char>(in), {});
  if (auto installed = update::install_program(archive, *program); !installed) {
    log << "install failed: " << installed.error() << std::endl;
    return 1;
  }
  // What restarting by the process's own link would have found.
  char link[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", link, sizeof link - 1);
  log << "own link: " << std::string(link, length > 0 ? static_cast<std::size_t>(length) : 0)
      << std::endl;
  if (auto started = platform::start_new_copy(*program, {arguments[0], arguments[1]}); !started) {
    log << "restart failed: " << started.error() << std::endl;
    return 1;
  }
  return 0;
}
