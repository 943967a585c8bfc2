#include "second_start.hpp"

#include <glib-unix.h>

#include <algorithm>

#include "present_window.hpp"

namespace shell::webkit {

namespace {

// A sender of our own user that keeps its connection open without a word is let go after this.
constexpr guint read_limit_seconds = 2;

}  // namespace

struct SecondStarts::Connection {
  SecondStarts* owner;
  RequestReader reader;
  guint watch = 0;
  guint timeout = 0;

  Connection(SecondStarts* held_by, int descriptor) : owner(held_by), reader(descriptor) {}
  ~Connection() {
    if (watch)
      g_source_remove(watch);
    if (timeout)
      g_source_remove(timeout);
  }
};

SecondStarts::SecondStarts(ChannelListener channel) : channel_(std::move(channel)) {
  source_ = g_unix_fd_add(channel_.descriptor(), G_IO_IN, &on_connection, this);
}

SecondStarts::~SecondStarts() {
  connections_.clear();
  if (source_)
    g_source_remove(source_);
}

gboolean SecondStarts::on_connection(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<SecondStarts*>(data);
  for (int descriptor; (descriptor = self->channel_.accept()) >= 0;) {
    auto& connection =
        self->connections_.emplace_back(std::make_unique<Connection>(self, descriptor));
    connection->watch = g_unix_fd_add(descriptor, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                      &on_readable, connection.get());
    connection->timeout = g_timeout_add_seconds(read_limit_seconds, &on_too_slow, connection.get());
  }
  return G_SOURCE_CONTINUE;
}

gboolean SecondStarts::on_readable(gint, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  const auto state = connection->reader.read();
  if (state == RequestReader::State::waiting)
    return G_SOURCE_CONTINUE;
  connection->watch = 0;  // removed by the return
  SecondStarts* owner = connection->owner;
  owner->drop(connection);
  if (state == RequestReader::State::present)
    present_window();
  return G_SOURCE_REMOVE;
}

gboolean SecondStarts::on_too_slow(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  connection->timeout = 0;  // removed by the return
  connection->owner->drop(connection);
  return G_SOURCE_REMOVE;
}

void SecondStarts::drop(Connection* connection) {
  connections_.remove_if([&](const auto& held) { return held.get() == connection; });
}

}  // namespace shell::webkit
