#pragma once

#include <glib-object.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace shell::webkit {

namespace engine_thread {
// Whether engine objects may die on the calling thread: the one that runs the GTK main loop,
// or any while no loop runs. Another thread holds the loop's context while it runs.
inline bool on_loop_thread() {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context))
    return false;
  g_main_context_release(context);
  return true;
}

// GTK and the engine finalise their objects only on the main thread; one that dies elsewhere
// is a fault of ours, stopped here where it is seen rather than later in the engine.
[[noreturn]] inline void dropped_off_loop_thread(GObject* object) {
  std::fprintf(stderr, "engine object %s dropped off the main thread\n",
               G_OBJECT_TYPE_NAME(object));
  std::abort();
}
}  // namespace engine_thread

// Owns one reference to a GObject and drops it with the wrapper.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : ptr_(other.ptr_) {
    if (ptr_)
      g_object_ref(ptr_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  // Takes over a reference the caller owns; a floating one is sunk first.
  static GObjectPtr adopt(T* ptr) {
    GObjectPtr owned;
    if (ptr && g_object_is_floating(ptr))
      g_object_ref_sink(ptr);
    owned.ptr_ = ptr;
    return owned;
  }
  // Adds a reference of its own to an object someone else owns.
  static GObjectPtr share(T* ptr) {
    GObjectPtr owned;
    owned.ptr_ = ptr ? static_cast<T*>(g_object_ref_sink(ptr)) : nullptr;
    return owned;
  }

  void reset() {
    if (auto* ptr = std::exchange(ptr_, nullptr)) {
      if (!engine_thread::on_loop_thread())
        engine_thread::dropped_off_loop_thread(G_OBJECT(ptr));
      g_object_unref(ptr);
    }
  }
  // Gives up the reference without dropping it.
  T* release() { return std::exchange(ptr_, nullptr); }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* ptr) const { g_free(ptr); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

}  // namespace shell::webkit
