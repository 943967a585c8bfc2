/*
 * Jobs handed to post gather in one deque under a mutex, and the first of a batch attaches a
 * single source to the default main context. That source runs drain, which takes the whole batch.
 * After close, post refuses jobs.
 */
#include "main_queue.hpp"

namespace shell::webkit {

MainQueue::MainQueue() : main_thread_(std::this_thread::get_id()) {}

bool MainQueue::post(std::function<void()> job) {
  std::scoped_lock lock(mutex_);
  if (closed_)
    return false;
  pending_.push_back(std::move(job));
  if (!scheduled_) {
    scheduled_ = true;
    // The source keeps the queue alive until it has run.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source, &MainQueue::drain, new std::shared_ptr<MainQueue>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<MainQueue>*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
  }
  return true;
}

gboolean MainQueue::drain(gpointer data) {
  auto& self = *static_cast<std::shared_ptr<MainQueue>*>(data);
  std::deque<std::function<void()>> jobs;
  {
    std::scoped_lock lock(self->mutex_);
    jobs.swap(self->pending_);
    self->scheduled_ = false;
  }
  // Run with the mutex free, so that a job may itself call post.
  for (auto& job : jobs)
    job();
  return G_SOURCE_REMOVE;
}

void MainQueue::close() {
  // Outlives the lock, so dropped jobs are destroyed unlocked and their destructors may call post.
  std::deque<std::function<void()>> dropped;
  {
    std::scoped_lock lock(mutex_);
    closed_ = true;
    dropped.swap(pending_);
  }
}

}  // namespace shell::webkit
