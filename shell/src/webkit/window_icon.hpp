#pragma once

#include <filesystem>
#include <string>

#include "shell/icon.hpp"
#include "shell/result.hpp"

namespace shell::webkit {

// GTK 4 shows window icons by name only: the icon is written once to a private folder that
// the display's icon theme searches, and named as the default for every window.
class WindowIcon {
 public:
  static result<WindowIcon> install(const Icon& icon, const std::string& name);
  WindowIcon(WindowIcon&& other) noexcept;
  WindowIcon& operator=(WindowIcon&&) = delete;
  ~WindowIcon();

 private:
  explicit WindowIcon(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

}  // namespace shell::webkit
