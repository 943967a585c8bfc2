#pragma once

// Work that the engine calls back into, where an exception would end the whole process: the
// commands and the messaging views' hooks catch it and go on.

#include <exception>
#include <functional>
#include <iostream>
#include <string>

#include "shell/webview.hpp"

namespace corvane::lib {

// The text of a caught exception: its message, or a fixed text for anything that is not one.
std::string exception_text(std::exception_ptr thrown);

// A view hook that cannot throw: an exception in `hook` becomes one line on standard error,
// naming the hook and the view, and the next event runs it again as usual.
template <class... Args>
std::function<void(const shell::Webview&, Args...)> guarded_hook(const char* name,
                                                                 void (*hook)(const shell::Webview&,
                                                                              Args...)) {
  return [name, hook](const shell::Webview& view, Args... args) {
    try {
      hook(view, args...);
    } catch (...) {
      std::cerr << (std::string(name) + " failed for " + view.label() + ": " +
                    exception_text(std::current_exception()) + "\n");
    }
  };
}

}  // namespace corvane::lib
