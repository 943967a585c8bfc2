#pragma once

// A shell double for unit tests: records what the program asks of windows, views and events.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/backend.hpp"

namespace corvane::testing {

class FakeWebview : public shell::backend::Webview {
 public:
  // `unregister` runs at the start of every close(), as the engine drops a closing view from
  // its registry at once, whether or not the close can be handed to its main loop.
  explicit FakeWebview(shell::WebviewOptions options,
                       std::function<void(const FakeWebview&)> unregister = {})
      : options_(std::move(options)), unregister_(std::move(unregister)) {}

  const std::string& label() const override { return options_.label; }
  shell::result<void> set_position(shell::LogicalPosition p) override;
  shell::result<void> set_size(shell::LogicalSize s) override;
  shell::result<void> show() override;
  shell::result<void> hide() override;
  shell::result<void> set_focus() override;
  shell::result<void> close(std::function<void()> on_released) override;
  shell::result<void> eval(std::string script) override;

  const shell::WebviewOptions& options() const { return options_; }
  std::vector<std::string> calls() const;    // "show", "hide", "position -2000,-2000", ...
  std::vector<std::string> scripts() const;  // every evaluated script, in order
  // Closed views are no longer found by their label.
  bool closed() const;
  // Runs what close() was given, as the engine does once it has let go of the view's files.
  void release_files();

  // Set to make every call fail with this text; with `call` ("position", "show", "eval", ...)
  // only the calls of that kind.
  void fail_with(std::string error, std::string call = {});

  // Run inside close() and eval(), on the caller's thread, after the call is recorded: a test
  // sees what the caller holds at that moment.
  void on_close(std::function<void()> hook);
  void on_eval(std::function<void(const std::string& script)> hook);
  // Run after each recorded call (position, size, show, hide, focus), on the caller's thread.
  void on_call(std::function<void(const std::string& call)> hook);

 private:
  shell::result<void> record(std::string call);
  bool fails(const std::string& call) const;  // with the mutex held

  mutable std::mutex mutex_;
  shell::WebviewOptions options_;
  std::vector<std::string> calls_;
  std::vector<std::string> scripts_;
  std::string error_;
  std::string failing_call_;
  bool closed_ = false;
  std::function<void()> on_released_;
  std::function<void(const FakeWebview&)> unregister_;
  std::function<void()> close_hook_;
  std::function<void(const std::string&)> eval_hook_;
  std::function<void(const std::string&)> call_hook_;
};

class FakeWindow : public shell::backend::Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  shell::result<std::shared_ptr<shell::backend::Webview>> add_child(
      shell::WebviewOptions options, shell::LogicalPosition position,
      shell::LogicalSize size) override;

  class FakeApp* app = nullptr;
  // Set to make adding a child view fail with this text.
  void fail_add_with(std::string error);
  // Run at the start of each add_child, on the caller's thread.
  void on_add(std::function<void()> hook);

 private:
  std::string label_;
  std::mutex mutex_;
  std::string add_error_;
  std::function<void()> add_hook_;
};

struct Emitted {
  std::string event;
  shell::json payload;
};

class FakeApp : public shell::backend::App {
 public:
  explicit FakeApp(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  shell::result<std::filesystem::path> app_data_dir() const override;
  std::shared_ptr<shell::backend::Window> window(std::string_view label) const override;
  std::shared_ptr<shell::backend::Webview> webview(std::string_view label) const override;
  shell::result<void> emit(std::string_view event, const shell::json& payload) override;
  [[noreturn]] void restart() override;

  std::shared_ptr<FakeWindow> add_window(std::string label);
  void remove_window(const std::string& label);
  std::shared_ptr<FakeWebview> add_webview(shell::WebviewOptions options);
  // None when the label is taken.
  std::shared_ptr<FakeWebview> add_new_webview(shell::WebviewOptions options);
  void remove_webview(const std::string& label);
  // Every view ever made with the label, the closed ones included, oldest first.
  std::vector<std::shared_ptr<FakeWebview>> made_webviews(std::string_view label) const;
  std::shared_ptr<FakeWebview> fake_webview(std::string_view label) const;
  std::vector<Emitted> events() const;

  // Set to make the path service fail with this text.
  void fail_paths_with(std::string error);
  // Run inside emit(), on the sender's thread, after the event is recorded.
  void on_emit(std::function<void(const Emitted&)> hook);
  // Run after each lookup of a view by the program, on its thread, with the label looked up.
  void on_lookup(std::function<void(std::string_view label)> hook);

 private:
  mutable std::mutex mutex_;
  std::filesystem::path data_dir_;
  std::string path_error_;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
  std::shared_ptr<FakeWebview> make_webview(shell::WebviewOptions options);
  void unregister(const FakeWebview& view);

  std::map<std::string, std::shared_ptr<FakeWebview>, std::less<>> webviews_;
  std::vector<std::shared_ptr<FakeWebview>> made_;
  std::vector<Emitted> events_;
  std::function<void(const Emitted&)> emit_hook_;
  std::function<void(std::string_view)> lookup_hook_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fake application whose data folder is <temp>/com.corvane (not created).
struct FakeShell {
  TempDir temp;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>(temp.path() / "com.corvane");
  shell::AppHandle handle = shell::make_app_handle(app);
  std::filesystem::path data_dir() const { return temp.path() / "com.corvane"; }
};

}  // namespace corvane::testing
