/*
 * Drives a component's callbacks either from a thread at a fixed rate or from outside through
 * tick(). Both kinds keep tasks and cycles apart: the periodic one queues tasks for its thread,
 * the externally triggered one runs them in the caller under a mutex.
 */
#include "ExecutionContext.h"

#include "ComponentCore.h"
#include "Report.h"

namespace RTC {

// rate_hz must be above zero; 100 Hz gives a period of 10 ms.
PeriodicExecutionContext::PeriodicExecutionContext(ComponentCore& component, double rate_hz)
    : component_(component),
      rate_(rate_hz),
      period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / rate_hz))) {}

PeriodicExecutionContext::~PeriodicExecutionContext() { stop(); }

void PeriodicExecutionContext::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

// Must not be called from a callback, as the thread cannot join itself.
void PeriodicExecutionContext::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PeriodicExecutionContext::runTask(const std::function<void()>& task) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The context's own thread must not queue and wait, since it alone serves the queue.
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) {
    lock.unlock();
    task();  // no thread (not started / stopped) or called from a callback: run here
    return;
  }
  // Lives on the caller's stack, which is valid because the caller waits until done is set.
  Task entry{&task, false};
  tasks_.push_back(&entry);
  wake_.notify_all();
  taskDone_.wait(lock, [&entry] { return entry.done; });
}

void PeriodicExecutionContext::runPendingTasks(std::unique_lock<std::mutex>& lock) {
  while (!tasks_.empty()) {
    Task* task = tasks_.front();
    tasks_.pop_front();
    // Released so that the task can itself call runTask and others can queue meanwhile.
    lock.unlock();
    (*task->work)();
    lock.lock();
    task->done = true;
    taskDone_.notify_all();
  }
}

void PeriodicExecutionContext::loop() {
  component_.startup();
  auto deadline = std::chrono::steady_clock::now() + period_;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    runPendingTasks(lock);
    const auto now = std::chrono::steady_clock::now();
    // Missed periods are skipped, not made up: with a 10 ms period, a deadline of 100 and a cycle
    // ending at 125, the next deadline is 130.
    if (now >= deadline) {
      lock.unlock();
      component_.cycle();
      lock.lock();
      while (deadline <= std::chrono::steady_clock::now()) deadline += period_;
      continue;
    }
    wake_.wait_until(lock, deadline, [this] { return stopping_ || !tasks_.empty(); });
  }
  // Callers may still be waiting on tasks queued before the stop; this releases them.
  runPendingTasks(lock);
  lock.unlock();
  component_.shutdown();
}

void ExtTrigExecutionContext::start() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  component_.startup();
}

void ExtTrigExecutionContext::stop() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  component_.shutdown();
}

void ExtTrigExecutionContext::runTask(const std::function<void()>& task) {
  // Recursive, so a callback running inside tick() can issue a request in the same thread.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  task();
}

bool ExtTrigExecutionContext::tick() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  component_.cycle();
  return true;
}

std::unique_ptr<ExecutionContext> makeExecutionContext(const std::string& type,
                                                       ComponentCore& component, double rate_hz) {
  if (type == "ExtTrigExecutionContext")
    return std::unique_ptr<ExecutionContext>(new ExtTrigExecutionContext(component, rate_hz));
  // An empty type selects the periodic context without a report.
  if (!type.empty() && type != "PeriodicExecutionContext")
    report("unknown execution context type \"" + type + "\", using PeriodicExecutionContext");
  return std::unique_ptr<ExecutionContext>(new PeriodicExecutionContext(component, rate_hz));
}

}  // namespace RTC
