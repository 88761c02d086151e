// The test hooks of win32_testing/Faults.h and the stand-in's side of them.
#include <win32_testing/Faults.h>

#include <map>

#include "Objects.h"

namespace {

// Lets a test arm the failure of single calls and hold back output, with all of it kept in
// process-wide state under one lock. CreateThread, for one, asks failsNow before it does anything
// else. waitForOutput blocks its caller on a condition variable until the hold ends or the
// deadline passes.
struct ArmedFailure {
  int skip;
  DWORD error;
};

std::mutex faultsLock;
std::condition_variable outputReleased;
std::map<win32_testing::Call, ArmedFailure> armed;
bool outputHeld = false;
int writesHeld = 0;

}  // namespace

namespace win32_testing {

void failCall(Call call, DWORD error, int skip) {
  std::lock_guard<std::mutex> guard(faultsLock);
  armed[call] = ArmedFailure{skip, error};
}

void holdOutput(bool held) {
  std::lock_guard<std::mutex> guard(faultsLock);
  outputHeld = held;
  if (!held) outputReleased.notify_all();
}

int heldWrites() {
  std::lock_guard<std::mutex> guard(faultsLock);
  return writesHeld;
}

void clearFaults() {
  std::lock_guard<std::mutex> guard(faultsLock);
  armed.clear();
  outputHeld = false;
  outputReleased.notify_all();
}

std::size_t openHandles() { return win32::objectCount(); }

}  // namespace win32_testing

namespace win32 {

bool failsNow(win32_testing::Call call) {
  std::lock_guard<std::mutex> guard(faultsLock);
  auto it = armed.find(call);
  if (it == armed.end()) return false;
  // With skip 2, the first two calls count it down to 0 and pass; the third finds 0, fails and
  // disarms the entry.
  if (it->second.skip-- > 0) return false;
  SetLastError(it->second.error);
  armed.erase(it);
  return true;
}

bool waitForOutput(bool hasDeadline, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> guard(faultsLock);
  if (!outputHeld) return true;
  ++writesHeld;
  const auto released = [] { return !outputHeld; };
  bool result = true;
  // Waiting gives up faultsLock, so heldWrites can read the count and holdOutput can end the hold
  // meanwhile.
  if (hasDeadline)
    result = outputReleased.wait_until(guard, deadline, released);
  else
    outputReleased.wait(guard, released);
  --writesHeld;
  return result;
}

}  // namespace win32
