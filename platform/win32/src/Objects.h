// Kernel objects behind HANDLE values: a registry so that a stale or foreign handle is refused
// with ERROR_INVALID_HANDLE instead of being dereferenced, and each kind's own state.
#pragma once

#include <pthread.h>
#include <win32_testing/Faults.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace win32 {

struct Object {
  virtual ~Object() = default;
  // Waits until the object is signalled or the time-out [ms] passes; WAIT_* result.
  virtual DWORD wait(DWORD milliseconds);
};

struct Device : Object {
  explicit Device(int descriptor) : fd(descriptor) {}
  ~Device() override;
  const int fd;
  std::mutex timeoutsLock;
  COMMTIMEOUTS timeouts{};  // all zero: reads wait for their full count, writes never time out
};

struct Thread : Object {
  DWORD wait(DWORD milliseconds) override;
  void finish();
  pthread_t id{};
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
};

struct Event : Object {
  Event(bool manual, bool initial) : manualReset(manual), signalled(initial) {}
  DWORD wait(DWORD milliseconds) override;
  void set(bool state);
  const bool manualReset;
  std::mutex lock;
  std::condition_variable changed;
  bool signalled;
};

HANDLE registerObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> findObject(HANDLE handle);
std::shared_ptr<Object> unregisterObject(HANDLE handle);
std::size_t objectCount();

template <class T>
std::shared_ptr<T> find(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(findObject(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Sets the calling thread's last error from an errno value.
void setLastErrorFromErrno(int error);

// True (last error set) when a test made `call` fail this time.
bool failsNow(win32_testing::Call call);
// Returns at once unless a test holds the output; then waits until it is released (true) or the
// deadline passes (false).
bool waitForOutput(bool hasDeadline, std::chrono::steady_clock::time_point deadline);

}  // namespace win32
