// Threads, events, waiting, sleeping and critical sections on pthreads.
#include <errno.h>
#include <time.h>

#include <chrono>

#include "Objects.h"

namespace win32 {
namespace {

// Builds threads, events, sleeping and critical sections on pthreads. CreateThread hands a
// StartInfo to threadMain, which runs the routine and then marks the Thread done;
// WaitForSingleObject looks the handle up and lets the object's own wait block through waitUntil.
// Each object changes its state under the lock its waiters check it with, so no wake-up is lost
// between check and sleep. Critical sections bypass the handle registry: their mutex lives in the
// caller's memory.
struct StartInfo {
  LPTHREAD_START_ROUTINE routine;
  LPVOID parameter;
  std::shared_ptr<Thread> thread;
};

void* threadMain(void* arg) {
  std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(arg));
  info->routine(info->parameter);
  // The shared_ptr in info keeps the Thread alive here even when its handle was closed while the
  // routine ran.
  info->thread->finish();
  return nullptr;
}

// Waits on `cv` until `ready()` or the time-out [ms] has passed (INFINITE: no time-out).
template <class Ready>
DWORD waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, DWORD milliseconds,
                Ready ready) {
  // Taken as a number, INFINITE would be a time-out of some 49 days, so it gets a wait without
  // one.
  if (milliseconds == INFINITE) {
    cv.wait(lock, ready);
    return WAIT_OBJECT_0;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready) ? WAIT_OBJECT_0
                                                                           : WAIT_TIMEOUT;
}

pthread_mutex_t* mutexOf(LPCRITICAL_SECTION section) {
  static_assert(sizeof(pthread_mutex_t) <= sizeof(section->opaque), "CRITICAL_SECTION too small");
  return reinterpret_cast<pthread_mutex_t*>(section->opaque);
}

}  // namespace

DWORD Thread::wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> guard(lock);
  return waitUntil(guard, ended, milliseconds, [this] { return done; });
}

void Thread::finish() {
  std::lock_guard<std::mutex> guard(lock);
  done = true;
  ended.notify_all();
}

DWORD Event::wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> guard(lock);
  DWORD result = waitUntil(guard, changed, milliseconds, [this] { return signalled; });
  // Reset under the same lock that saw it set: of several waiters woken by one set, the first
  // takes the signal and the others wait on. A manual-reset event stays set until ResetEvent.
  if (result == WAIT_OBJECT_0 && !manualReset) signalled = false;
  return result;
}

void Event::set(bool state) {
  std::lock_guard<std::mutex> guard(lock);
  signalled = state;
  if (state) changed.notify_all();
}

}  // namespace win32

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD,
                    LPDWORD lpThreadId) {
  if (win32::failsNow(win32_testing::Call::CreateThread)) return nullptr;
  auto thread = std::make_shared<win32::Thread>();
  auto* info = new win32::StartInfo{lpStartAddress, lpParameter, thread};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (dwStackSize != 0) pthread_attr_setstacksize(&attributes, dwStackSize);
  // pthread_create returns its error instead of setting errno. On success threadMain owns info; on
  // failure no thread will free it, so that is done below.
  const int error = pthread_create(&thread->id, &attributes, win32::threadMain, info);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete info;
    win32::setLastErrorFromErrno(error);
    return nullptr;
  }
  if (lpThreadId) *lpThreadId = static_cast<DWORD>(thread->id);
  return win32::registerObject(thread);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR) {
  return win32::registerObject(std::make_shared<win32::Event>(bManualReset, bInitialState));
}

BOOL SetEvent(HANDLE hEvent) {
  auto event = win32::find<win32::Event>(hEvent);
  if (!event) return FALSE;
  event->set(true);
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  auto event = win32::find<win32::Event>(hEvent);
  if (!event) return FALSE;
  event->set(false);
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  auto object = win32::findObject(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // The shared_ptr held here keeps the object alive through the wait, even if another thread
  // closes the handle.
  return object->wait(dwMilliseconds);
}

void Sleep(DWORD dwMilliseconds) {
  timespec left{static_cast<time_t>(dwMilliseconds / 1000),
                static_cast<long>(dwMilliseconds % 1000) * 1000000L};
  // 1500 ms starts as 1 s and 500000000 ns; an interrupting signal leaves the rest in left, so the
  // sleep resumes instead of starting over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // The thread that owns a Windows critical section may enter it again; a default mutex could
  // deadlock there.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(win32::mutexOf(lpCriticalSection), &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutex_lock(win32::mutexOf(lpCriticalSection));
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutex_unlock(win32::mutexOf(lpCriticalSection));
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
  pthread_mutex_destroy(win32::mutexOf(lpCriticalSection));
}
