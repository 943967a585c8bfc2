/*
 * Lays child views over a page at rectangles kept in a map by widget. Changing a rectangle moves
 * nothing directly: it queues an allocation, during which GTK asks on_child_position for each
 * overlay child's place.
 */
#include "view_overlay.hpp"

#include <algorithm>
#include <cmath>

namespace shell::webkit {

namespace {

// Rounds to the nearest pixel, halves away from zero: 10.5 becomes 11 and -0.5 becomes -1.
int whole(double value) {
  return static_cast<int>(std::lround(value));
}

}  // namespace

ViewOverlay::ViewOverlay(GtkWidget* page)
    : overlay_(GObjectPtr<GtkOverlay>::share(GTK_OVERLAY(gtk_overlay_new()))) {
  gtk_overlay_set_child(overlay_.get(), page);
  g_signal_connect(overlay_.get(), "get-child-position",
                   G_CALLBACK(&ViewOverlay::on_child_position), this);
}

ViewOverlay::~ViewOverlay() {
  // The handler carries a bare `this`, and the widget can outlive this object while its window
  // still holds it.
  g_signal_handlers_disconnect_by_data(overlay_.get(), this);
}

void ViewOverlay::add(GtkWidget* child, LogicalPosition position, LogicalSize size) {
  // Stored before the child joins the overlay, so the rectangle is there when GTK first asks.
  rectangles_[child] = {position, size};
  gtk_overlay_add_overlay(overlay_.get(), child);
}

void ViewOverlay::place(GtkWidget* child, LogicalPosition position) {
  auto it = rectangles_.find(child);
  if (it == rectangles_.end())
    return;
  it->second.position = position;
  gtk_widget_queue_allocate(widget());
}

void ViewOverlay::resize(GtkWidget* child, LogicalSize size) {
  auto it = rectangles_.find(child);
  if (it == rectangles_.end())
    return;
  it->second.size = size;
  gtk_widget_queue_allocate(widget());
}

void ViewOverlay::remove(GtkWidget* child) {
  // A child that was not added, or is already gone, never reaches GTK.
  if (rectangles_.erase(child))
    gtk_overlay_remove_overlay(overlay_.get(), child);
}

gboolean ViewOverlay::on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                                        gpointer data) {
  auto* self = static_cast<ViewOverlay*>(data);
  auto it = self->rectangles_.find(child);
  // FALSE leaves the placing to GTK's own alignment rules.
  if (it == self->rectangles_.end())
    return FALSE;
  const auto& [position, size] = it->second;
  // GTK cannot allocate a negative size; the view then simply takes no room.
  *allocation = {whole(position.x), whole(position.y), std::max(0, whole(size.width)),
                 std::max(0, whole(size.height))};
  return TRUE;
}

}  // namespace shell::webkit
