#include "second_start.hpp"

#include <glib-unix.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "present_window.hpp"

namespace shell::webkit {

namespace {

// A sender of our own user that keeps its connection open without a word is let go after this.
constexpr guint read_limit_seconds = 2;

// The value of `name` in a block of NUL-ended `name=value` entries; the first one counts, as for
// getenv.
std::string variable_in(std::string_view block, std::string_view name) {
  for (std::size_t start = 0; start < block.size();) {
    std::size_t end = block.find('\0', start);
    if (end == std::string_view::npos)
      end = block.size();
    const std::string_view entry = block.substr(start, end - start);
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return std::string(entry.substr(name.size() + 1));
    start = end + 1;
  }
  return {};
}

}  // namespace

// As the process was started: GTK takes the ids out of the environment as its library loads,
// before any code of ours runs, and the kernel keeps the strings the process began with.
std::string launcher_startup_id() {
  std::ifstream file("/proc/self/environ", std::ios::binary);
  const std::string block((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string id = variable_in(block, "XDG_ACTIVATION_TOKEN");
  return id.empty() ? variable_in(block, "DESKTOP_STARTUP_ID") : id;
}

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
  const std::string startup_id = connection->reader.startup_id();
  connection->owner->drop(connection);
  if (state == RequestReader::State::present)
    present_window(startup_id);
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
