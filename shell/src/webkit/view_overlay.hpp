#pragma once

#include <gtk/gtk.h>

#include <map>

#include "gobject.hpp"
#include "shell/geometry.hpp"

namespace shell::webkit {

// A window's content: its own page, with child views laid over it, each at the exact rectangle
// it was given, in logical pixels from the top-left corner of the page. Main thread only.
class ViewOverlay {
 public:
  explicit ViewOverlay(GtkWidget* page);
  ~ViewOverlay();
  ViewOverlay(const ViewOverlay&) = delete;
  ViewOverlay& operator=(const ViewOverlay&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(overlay_.get()); }

  void add(GtkWidget* child, LogicalPosition position, LogicalSize size);
  void place(GtkWidget* child, LogicalPosition position);
  void resize(GtkWidget* child, LogicalSize size);
  void remove(GtkWidget* child);

 private:
  struct Rectangle {
    LogicalPosition position;
    LogicalSize size;
  };
  static gboolean on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                    gpointer self);

  GObjectPtr<GtkOverlay> overlay_;
  std::map<GtkWidget*, Rectangle> rectangles_;
};

}  // namespace shell::webkit
