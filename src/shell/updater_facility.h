#pragma once

// The updater as the page reaches it: "plugin:updater|check", "download",
// "install" and "download_and_install", and "plugin:resources|close" for the
// releases and downloaded archives it holds on the page's behalf, each named
// by a resource id. The network and the disk are touched on work threads;
// every answer is given on the main thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "src/platform/blocking_pool.h"
#include "src/platform/channel.h"
#include "src/platform/command_bridge.h"
#include "src/platform/main_thread.h"
#include "src/update/updater.h"

namespace quillmar::shell {

// How long a check may take when the page names no time-out.
inline constexpr std::int64_t kDefaultCheckTimeoutMs = 30'000;

class UpdaterFacility : public std::enable_shared_from_this<UpdaterFacility> {
 public:
  struct Services {
    std::shared_ptr<platform::BlockingPool> pool;
    std::shared_ptr<platform::MainThread> main_thread;
    std::shared_ptr<platform::PageChannels> channels;
  };

  static std::shared_ptr<UpdaterFacility> make(std::shared_ptr<const update::Updater> updater,
                                               std::filesystem::path program, Services services);

  // Runs updater command `command`; false when there is no such command.
  // Main thread only, like everything below.
  bool run(std::string_view command, platform::CommandCall& call);

  // "plugin:resources|close".
  void close_resource(platform::CommandCall& call);

 private:
  UpdaterFacility(std::shared_ptr<const update::Updater> updater, std::filesystem::path program,
                  Services services);

  struct Downloaded {
    std::int64_t release_rid;
    std::shared_ptr<const update::ReleaseBytes> archive;
  };
  using Resource = std::variant<update::Release, Downloaded>;

  void check(platform::CommandCall& call);
  void download(platform::CommandCall& call, bool and_install);
  void install(platform::CommandCall& call);
  std::int64_t keep(Resource resource);
  const update::Release* release(std::int64_t rid) const;

  std::shared_ptr<const update::Updater> updater_;
  std::filesystem::path program_;
  Services services_;
  std::map<std::int64_t, Resource> resources_;
  std::int64_t next_rid_ = 1;
  // One download or install at a time: two would race for the same file.
  bool busy_ = false;
};

}  // namespace quillmar::shell
