// Execution contexts: the thread (or the caller, when stepped) that runs a component's callbacks.
#ifndef RTM_SRC_EXECUTIONCONTEXT_H
#define RTM_SRC_EXECUTIONCONTEXT_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace RTC {

class ComponentCore;

class ExecutionContext {
 public:
  virtual ~ExecutionContext() = default;
  // Runs onStartup; a periodic context starts its thread.
  virtual void start() = 0;
  // Runs onShutdown and ends the thread; pending tasks still run first.
  virtual void stop() = 0;
  // Runs task between two callbacks, on the context's thread, and waits for it.
  virtual void runTask(const std::function<void()>& task) = 0;
  // Stepped context: runs exactly one cycle in the caller and returns true; periodic: false.
  virtual bool tick() = 0;
  virtual double rate() const = 0;
};

// Cycles at a fixed rate, deadlines on the steady clock (missed cycles are skipped, the phase is
// kept); sleeps between cycles and wakes for tasks.
class PeriodicExecutionContext : public ExecutionContext {
 public:
  PeriodicExecutionContext(ComponentCore& component, double rate_hz);
  ~PeriodicExecutionContext() override;
  void start() override;
  void stop() override;
  void runTask(const std::function<void()>& task) override;
  bool tick() override { return false; }
  double rate() const override { return rate_; }

 private:
  struct Task {
    const std::function<void()>* work;
    bool done;
  };
  void loop();
  void runPendingTasks(std::unique_lock<std::mutex>& lock);

  ComponentCore& component_;
  const double rate_;  // [Hz]
  const std::chrono::steady_clock::duration period_;
  std::mutex mutex_;
  std::condition_variable wake_;      // tasks or stop for the context's thread
  std::condition_variable taskDone_;  // for callers of runTask
  std::deque<Task*> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// Runs a cycle only when tick() is called, in the calling thread. Lifecycle requests
// (activate, deactivate, reset, configuration) also run synchronously in the requesting thread;
// one mutex keeps them and the cycles apart.
class ExtTrigExecutionContext : public ExecutionContext {
 public:
  ExtTrigExecutionContext(ComponentCore& component, double rate_hz)
      : component_(component), rate_(rate_hz) {}
  void start() override;
  void stop() override;
  void runTask(const std::function<void()>& task) override;
  bool tick() override;
  double rate() const override { return rate_; }

 private:
  ComponentCore& component_;
  const double rate_;           // [Hz], nominal only
  std::recursive_mutex mutex_;  // a callback may issue a request of its own
};

// Builds the context named by type ("PeriodicExecutionContext" or "ExtTrigExecutionContext");
// an unknown type is reported and the periodic one used.
std::unique_ptr<ExecutionContext> makeExecutionContext(const std::string& type,
                                                       ComponentCore& component, double rate_hz);

}  // namespace RTC

#endif
