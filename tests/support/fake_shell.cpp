/*
 * Stands in for the engine behind the shell's backend interfaces and keeps a log that tests read
 * back. The app maps labels to windows and live views; a window has its app make each child view,
 * and a closing view takes itself out of the app's map through a callback. Views, windows and the
 * app each guard their state with their own mutex. Hooks are copied under that mutex and run after
 * it is released, so a hook may call back into the same object without deadlock.
 */
#include "fake_shell.hpp"

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace corvane::testing {

namespace {
std::string number(double v) {
  // std::to_string writes six decimals: -2000 becomes "-2000.000000", loses its zeros down to
  // "-2000." and then the point. 12.5 stays "12.5". The point stops the trimming, so zeros of the
  // whole part survive.
  std::string text = std::to_string(v);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.')
    text.pop_back();
  return text;
}
}  // namespace

shell::result<void> FakeWebview::record(std::string call) {
  std::function<void(const std::string&)> hook;
  {
    std::scoped_lock lock(mutex_);
    // A failing call leaves no entry in calls_ and does not reach the call hook.
    if (fails(call))
      return shell::fail(error_);
    calls_.push_back(call);
    hook = call_hook_;
  }
  if (hook)
    hook(call);
  return {};
}

shell::result<void> FakeWebview::set_position(shell::LogicalPosition p) {
  return record("position " + number(p.x) + "," + number(p.y));
}
shell::result<void> FakeWebview::set_size(shell::LogicalSize s) {
  return record("size " + number(s.width) + "x" + number(s.height));
}
shell::result<void> FakeWebview::show() {
  return record("show");
}
shell::result<void> FakeWebview::hide() {
  return record("hide");
}
shell::result<void> FakeWebview::set_focus() {
  return record("focus");
}
shell::result<void> FakeWebview::close(std::function<void()> on_released) {
  // Runs before this view's mutex is taken, since the callback locks the app's mutex. The label is
  // therefore free even when the close then fails.
  if (unregister_)
    unregister_(*this);
  auto done = record("close");
  std::function<void()> hook;
  {
    std::scoped_lock lock(mutex_);
    // A failed close drops on_released and leaves closed_ false, yet the close hook below still
    // runs. The call hook has already run inside record(), so it still sees closed() as false.
    if (done) {
      closed_ = true;
      on_released_ = std::move(on_released);
    }
    hook = close_hook_;
  }
  if (hook)
    hook();
  return done;
}

void FakeWebview::release_files() {
  std::function<void()> released;
  {
    std::scoped_lock lock(mutex_);
    // Taking the callback out under the lock makes it run at most once; a second call, or one
    // before a successful close, does nothing.
    released = std::exchange(on_released_, nullptr);
  }
  if (released)
    released();
}
shell::result<void> FakeWebview::eval(std::string script) {
  std::function<void(const std::string&)> hook;
  {
    std::scoped_lock lock(mutex_);
    // Matched against the word "eval", not the script, so a script's own text cannot trigger a
    // failure.
    if (fails("eval"))
      return shell::fail(error_);
    scripts_.push_back(script);
    hook = eval_hook_;
  }
  if (hook)
    hook(script);
  return {};
}

std::vector<std::string> FakeWebview::calls() const {
  std::scoped_lock lock(mutex_);
  return calls_;
}
std::vector<std::string> FakeWebview::scripts() const {
  std::scoped_lock lock(mutex_);
  return scripts_;
}
bool FakeWebview::closed() const {
  std::scoped_lock lock(mutex_);
  return closed_;
}
void FakeWebview::fail_with(std::string error, std::string call) {
  std::scoped_lock lock(mutex_);
  error_ = std::move(error);
  failing_call_ = std::move(call);
}

bool FakeWebview::fails(const std::string& call) const {
  // An empty error turns failures off. The match is by prefix: "position" catches "position
  // -2000,-2000", and the default empty prefix catches every call.
  return !error_.empty() && call.starts_with(failing_call_);
}
void FakeWebview::on_close(std::function<void()> hook) {
  std::scoped_lock lock(mutex_);
  close_hook_ = std::move(hook);
}
void FakeWebview::on_eval(std::function<void(const std::string&)> hook) {
  std::scoped_lock lock(mutex_);
  eval_hook_ = std::move(hook);
}
void FakeWebview::on_call(std::function<void(const std::string&)> hook) {
  std::scoped_lock lock(mutex_);
  call_hook_ = std::move(hook);
}

void FakeWindow::fail_add_with(std::string error) {
  std::scoped_lock lock(mutex_);
  add_error_ = std::move(error);
}

void FakeWindow::on_add(std::function<void()> hook) {
  std::scoped_lock lock(mutex_);
  add_hook_ = std::move(hook);
}

shell::result<std::shared_ptr<shell::backend::Webview>> FakeWindow::add_child(
    shell::WebviewOptions options, shell::LogicalPosition position, shell::LogicalSize size) {
  std::function<void()> hook;
  {
    std::scoped_lock lock(mutex_);
    if (!add_error_.empty())
      return shell::fail(add_error_);
    hook = add_hook_;
  }
  // Runs before the label is looked up, so a hook that adds a view with the same label makes this
  // call fail as taken.
  if (hook)
    hook();
  // Copied because options is moved from before the error message needs the label.
  const std::string label = options.label;
  // Looked up and added in one step, as the engine does on its one main thread.
  auto view = app->add_new_webview(std::move(options));
  if (!view)
    return shell::fail("a webview with label `" + label + "` already exists");
  (void)view->set_position(position);
  (void)view->set_size(size);
  return view;
}

shell::result<std::filesystem::path> FakeApp::app_data_dir() const {
  std::scoped_lock lock(mutex_);
  if (!path_error_.empty())
    return shell::fail(path_error_);
  return data_dir_;
}

std::shared_ptr<shell::backend::Window> FakeApp::window(std::string_view label) const {
  std::scoped_lock lock(mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<shell::backend::Webview> FakeApp::webview(std::string_view label) const {
  // Looked up before the hook runs, and fake_webview() takes the lock itself. A hook that removes
  // or closes the view does not change what the caller gets, which imitates a view vanishing
  // between lookup and use.
  auto found = fake_webview(label);
  std::function<void(std::string_view)> hook;
  {
    std::scoped_lock lock(mutex_);
    hook = lookup_hook_;
  }
  if (hook)
    hook(label);
  return found;
}

std::shared_ptr<FakeWebview> FakeApp::fake_webview(std::string_view label) const {
  std::scoped_lock lock(mutex_);
  auto it = webviews_.find(label);
  return it == webviews_.end() ? nullptr : it->second;
}

shell::result<void> FakeApp::emit(std::string_view event, const shell::json& payload) {
  Emitted emitted{std::string(event), payload};
  std::function<void(const Emitted&)> hook;
  {
    std::scoped_lock lock(mutex_);
    events_.push_back(emitted);
    hook = emit_hook_;
  }
  if (hook)
    hook(emitted);
  return {};
}

void FakeApp::restart() {
  throw std::logic_error("restart is not faked");
}

std::shared_ptr<FakeWindow> FakeApp::add_window(std::string label) {
  auto window = std::make_shared<FakeWindow>(label);
  window->app = this;
  std::scoped_lock lock(mutex_);
  windows_[std::move(label)] = window;
  return window;
}

void FakeApp::remove_window(const std::string& label) {
  std::scoped_lock lock(mutex_);
  windows_.erase(label);
}

// The app outlives its views in every test, so the views may hold it plainly.
std::shared_ptr<FakeWebview> FakeApp::make_webview(shell::WebviewOptions options) {
  // Both callers hold mutex_ here. The callback locks that same mutex, so it must not run until
  // close() is called later, after the lock is gone.
  auto view = std::make_shared<FakeWebview>(
      std::move(options), [this](const FakeWebview& closing) { unregister(closing); });
  // This second reference keeps a view readable by tests after its label has been unregistered.
  made_.push_back(view);
  return view;
}

void FakeApp::unregister(const FakeWebview& view) {
  std::scoped_lock lock(mutex_);
  // Only this view: a later one may already hold the label.
  if (auto it = webviews_.find(view.label()); it != webviews_.end() && it->second.get() == &view)
    webviews_.erase(it);
}

std::shared_ptr<FakeWebview> FakeApp::add_webview(shell::WebviewOptions options) {
  std::scoped_lock lock(mutex_);
  auto view = make_webview(options);
  // Replaces any view already under the label without closing it. If the older one closes later,
  // unregister() compares pointers and leaves this one in place.
  webviews_[options.label] = view;
  return view;
}

std::shared_ptr<FakeWebview> FakeApp::add_new_webview(shell::WebviewOptions options) {
  std::scoped_lock lock(mutex_);
  // Check and insertion share one lock, so of two threads adding the same label only one gets a
  // view.
  if (webviews_.contains(options.label))
    return nullptr;
  auto view = make_webview(options);
  webviews_[options.label] = view;
  return view;
}

std::vector<std::shared_ptr<FakeWebview>> FakeApp::made_webviews(std::string_view label) const {
  std::scoped_lock lock(mutex_);
  std::vector<std::shared_ptr<FakeWebview>> found;
  for (const auto& view : made_) {
    if (view->label() == label)
      found.push_back(view);
  }
  return found;
}

void FakeApp::remove_webview(const std::string& label) {
  std::scoped_lock lock(mutex_);
  // Only the lookup entry goes: the view is not closed, and made_webviews() still returns it.
  webviews_.erase(label);
}

std::vector<Emitted> FakeApp::events() const {
  std::scoped_lock lock(mutex_);
  return events_;
}

void FakeApp::fail_paths_with(std::string error) {
  std::scoped_lock lock(mutex_);
  path_error_ = std::move(error);
}

void FakeApp::on_emit(std::function<void(const Emitted&)> hook) {
  std::scoped_lock lock(mutex_);
  emit_hook_ = std::move(hook);
}

void FakeApp::on_lookup(std::function<void(std::string_view)> hook) {
  std::scoped_lock lock(mutex_);
  lookup_hook_ = std::move(hook);
}

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
  // afterwards it holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {
// Gives the owner back the right to list and empty every folder below `folder`: a test may have
// taken it away, which stops the removal of all but root's.
void open_folders(const std::filesystem::path& folder) {
  std::error_code ignored;
  // Must come before the listing, which needs read and search rights on the folder itself.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    // is_directory follows links, so the symlink check keeps the permission changes from leaving
    // the temporary tree.
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      open_folders(entry.path());
  }
}
}  // namespace

TempDir::~TempDir() {
  std::error_code ignored;
  open_folders(path_);
  // The error-code overload reports a failed removal without throwing, as an exception leaving a
  // destructor would end the test process.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvane::testing
