#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace shell {

// Variables that parts of the shell hand to the program's next image across a restart, on top
// of the environment the program was started with; kept in the application's registry. The
// part that sets one reads and removes it in the new image. Any thread.
class RestartEnvironment {
 public:
  void set(const std::string& name, std::string value) {
    std::scoped_lock lock(shared_->mutex);
    shared_->values[name] = std::move(value);
  }
  std::map<std::string, std::string> values() const {
    std::scoped_lock lock(shared_->mutex);
    return shared_->values;
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::map<std::string, std::string> values;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace shell
