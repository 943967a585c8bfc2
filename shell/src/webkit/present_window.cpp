#include "present_window.hpp"

#include <gtk/gtk.h>

#include <cerrno>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

namespace shell::webkit {

namespace {

GtkWindow* first_shown_window() {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    const bool shown = gtk_widget_get_visible(GTK_WIDGET(window));
    g_object_unref(window);  // the list keeps it
    if (shown)
      return window;
  }
  return nullptr;
}

// The time in an id's `_TIME<n>`, read as GTK reads it when the id is handed over; 0 for none.
guint32 time_in(const std::string& startup_id) {
  const char* time = g_strrstr(startup_id.c_str(), "_TIME");
  if (!time)
    return 0;
  time += 5;
  char* end = nullptr;
  errno = 0;
  const auto value = static_cast<guint32>(g_ascii_strtoull(time, &end, 0));
  return errno == 0 && end != time ? value : 0;
}

// The time of the request, for the window manager's focus-stealing prevention: with none it may
// only mark the window as wanting attention.
guint32 request_time(GtkWindow* window, const std::string& startup_id) {
  if (const guint32 time = time_in(startup_id))
    return time;
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface && GDK_IS_X11_SURFACE(surface))
    return gdk_x11_get_server_time(surface);
#endif
  (void)window;
  return GDK_CURRENT_TIME;
}

}  // namespace

void present_window(const std::string& startup_id) {
  GtkWindow* window = first_shown_window();
  if (!window)
    return;
  // Only when minimised: it lays the window out anew, which is not wanted otherwise.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
    gtk_window_unminimize(window);
  if (!startup_id.empty()) {
    gtk_window_set_startup_id(window, startup_id.c_str());
    // An id that is only `_TIME<n>` carries no notification: GTK presents the window with that
    // time itself.
    if (startup_id.starts_with("_TIME"))
      return;
#ifdef GDK_WINDOWING_WAYLAND
    // On Wayland, GTK 4.8 makes nothing of a shown window's id: it is the display's that the
    // present below activates the window with.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GDK_IS_WAYLAND_DISPLAY(display))
      gdk_wayland_display_set_startup_notification_id(display, startup_id.c_str());
#endif
  }
  gtk_window_present_with_time(window, request_time(window, startup_id));
}

}  // namespace shell::webkit
