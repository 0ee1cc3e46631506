#pragma once

// Owning pointers for GLib-style reference-counted objects.

#include <glib-object.h>

#include <memory>

namespace quillmar::platform {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

// Holds one reference to a GObject and drops it on destruction.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

// A string allocated by GLib.
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

}  // namespace quillmar::platform
