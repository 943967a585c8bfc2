#pragma once

#include <glib.h>

#include <list>
#include <memory>

#include "../instance_channel.hpp"

namespace shell::webkit {

// While the main loop runs: answers a second start's request on the folder's channel by
// presenting the window. Made and dropped on the main thread; dropping it closes the channel.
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
