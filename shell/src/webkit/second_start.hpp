#pragma once

#include <glib.h>

#include <list>
#include <memory>
#include <string>

#include "../instance_channel.hpp"

namespace shell::webkit {

// This start's launcher's id, for a second start to hand on: XDG_ACTIVATION_TOKEN where it is set,
// else DESKTOP_STARTUP_ID; empty for none.
std::string launcher_startup_id();

// While the main loop runs: answers a second start's request on the folder's channel by
// presenting the window with the id that came with it. Made and dropped on the main thread;
// dropping it closes the channel.
class SecondStarts {
 public:
  explicit SecondStarts(ChannelListener channel);
  SecondStarts(const SecondStarts&) = delete;
  SecondStarts& operator=(const SecondStarts&) = delete;
  ~SecondStarts();

 private:
  struct Connection;
  static gboolean on_connection(gint descriptor, GIOCondition, gpointer self);
  static gboolean on_readable(gint descriptor, GIOCondition, gpointer connection);
  static gboolean on_too_slow(gpointer connection);
  void drop(Connection* connection);

  ChannelListener channel_;
  guint source_ = 0;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace shell::webkit
