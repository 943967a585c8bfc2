#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"
#include "unique_fd.hpp"

namespace shell {

// A second start on a folder that a running copy holds hands over to that copy: it connects to
// the copy's Unix socket and asks it, with the one request there is, to bring its window to the
// front. The socket is the user's own: in $XDG_RUNTIME_DIR/<identifier>/ (a folder only the user
// can enter) named after the data folder, or else in the data folder itself; mode 0600 either way,
// and a connection from another user is dropped unread.
//
// The request is one line: `present\n`, or `present <id>\n` with the second start's launcher's
// startup id, which the copy hands to its window so that the launcher's start completes there.
inline constexpr std::string_view present_word = "present";
inline constexpr std::size_t startup_id_limit = 256;
// `present `, the longest id and the line's end.
inline constexpr std::size_t request_limit = present_word.size() + 1 + startup_id_limit + 1;

// At most startup_id_limit printable ASCII characters, none a space: what a launcher makes, and
// nothing that could end the line or be read as more than one field.
bool valid_startup_id(std::string_view id);

// The request's line, with `startup_id` only where it is a valid one.
std::string present_request(std::string_view startup_id);

// The running copy's end. Only the holder of the folder's lock opens it, so a socket file left
// by a copy that was killed is removed first. Closing it removes the file.
class ChannelListener {
 public:
  ChannelListener(ChannelListener&& other) noexcept = default;
  ChannelListener& operator=(ChannelListener&&) = delete;
  ~ChannelListener();

  static result<ChannelListener> open(const std::filesystem::path& app_data,
                                      std::string_view identifier);

  // Non-blocking and close-on-exec, as is every connection it gives.
  int descriptor() const { return descriptor_.get(); }
  const std::filesystem::path& path() const { return path_; }

  // A waiting connection from a process of this user; -1 when there is none (a connection from
  // another user is closed).
  int accept() const;

 private:
  ChannelListener(int descriptor, std::filesystem::path path)
      : descriptor_(descriptor), path_(std::move(path)) {}
  UniqueFd descriptor_;
  std::filesystem::path path_;
};

// What a connection to the listener has sent, read as it arrives and never more than
// request_limit bytes.
class RequestReader {
 public:
  enum class State { waiting, present, ignored };

  // Owns the descriptor.
  explicit RequestReader(int descriptor) : descriptor_(descriptor) {}

  int descriptor() const { return descriptor_.get(); }
  // Reads what is there: `present` once the line has ended, or has reached request_limit after
  // `present `; `ignored` as soon as anything else has come, or the sender has gone before then.
  // An id that is not a valid one (too long, empty, a space or a control byte in it) is dropped
  // and the request stands without it.
  State read();
  // With `present`: the id that came with the request, empty when none did.
  const std::string& startup_id() const { return startup_id_; }

 private:
  std::optional<State> judge();

  UniqueFd descriptor_;
  std::string received_;
  std::string startup_id_;
};

// The second start's end: sends the request, with `startup_id` where it is a valid one, to the
// copy running on `app_data`, waiting at most `limit` for each step. A failure when no copy can be
// reached there.
result<void> ask_to_present(const std::filesystem::path& app_data, std::string_view identifier,
                            std::chrono::milliseconds limit, std::string_view startup_id = {});

}  // namespace shell
