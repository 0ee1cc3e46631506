#pragma once

// How the window and the web view draw. With a GPU, GTK's and WebKit's
// defaults (GL) are kept. With only software GL, GL is an emulation on the
// CPU that costs start-up time and memory for nothing: GTK then draws with
// cairo and the web view never accelerates.

namespace quillmar::platform {

enum class RenderPolicy { kPlatformDefault, kSoftware };

// Decides before GTK starts (the renderer is chosen when GTK opens the
// display). A renderer the user chose through GSK_RENDERER is respected and
// keeps the defaults.
RenderPolicy choose_render_policy();

}  // namespace quillmar::platform
