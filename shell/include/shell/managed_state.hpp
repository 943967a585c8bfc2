#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace shell {

// Values the program registers once and looks up by type for the life of the application.
class ManagedState {
 public:
  // The first value registered for a type stays; later ones are refused (false).
  template <class T>
  bool manage(T value) {
    std::scoped_lock lock(mutex_);
    return values_.try_emplace(typeid(T), std::make_shared<T>(std::move(value))).second;
  }

  template <class T>
  std::shared_ptr<T> get() const {
    std::scoped_lock lock(mutex_);
    auto it = values_.find(typeid(T));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace shell
