#include "src/platform/gtk/render_policy.h"

#include <glib.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace quillmar::platform {

namespace {

// A GPU driver shows itself as a DRM render node, or as NVIDIA's own device
// with its proprietary driver. Without either, any GL is the CPU's.
bool has_gpu_device() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", error);
}

}  // namespace

RenderPolicy choose_render_policy() {
  if (g_getenv("GSK_RENDERER") != nullptr) return RenderPolicy::kPlatformDefault;
  if (has_gpu_device()) return RenderPolicy::kPlatformDefault;
  g_setenv("GSK_RENDERER", "cairo", TRUE);
  return RenderPolicy::kSoftware;
}

}  // namespace quillmar::platform
