// A test variant of the program (never shipped): it reports another version
// and asks the update server and trusts the signing key that a test gives it
// in the environment, so that a real update can be run end to end.
//
//   QUILLMAR_TEST_UPDATE_ENDPOINT  the server's address template (loopback)
//   QUILLMAR_TEST_UPDATE_PUBKEY    base64 of the test's minisign public key file
//   QUILLMAR_TEST_UPDATE_DEADLINE_MS  a shorter deadline for a download (optional)
//   QUILLMAR_TEST_STARTED_LOG      a file that gets "<version> <pid>" at each start

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "src/shell/run.h"

namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string log = env("QUILLMAR_TEST_STARTED_LOG"); !log.empty()) {
    std::ofstream(log, std::ios::app) << QUILLMAR_TEST_VERSION << ' ' << ::getpid() << '\n';
  }
  quillmar::shell::TestUpdateSetup setup{
      QUILLMAR_TEST_VERSION,
      env("QUILLMAR_TEST_UPDATE_ENDPOINT"),
      env("QUILLMAR_TEST_UPDATE_PUBKEY"),
  };
  if (const std::string deadline = env("QUILLMAR_TEST_UPDATE_DEADLINE_MS"); !deadline.empty()) {
    setup.download_deadline = std::chrono::milliseconds(std::stoll(deadline));
  }
  return quillmar::shell::run(argc, argv, setup);
}
