#include "Objects.h"

#include <unistd.h>

#include <unordered_map>

namespace win32 {
namespace {

std::mutex registryLock;
std::unordered_map<HANDLE, std::shared_ptr<Object>>& registry() {
  // Destroyed with the library, so a module that carries this library and is unloaded leaves
  // nothing behind; every handle is closed by then, as the threads that use them are joined.
  static std::unordered_map<HANDLE, std::shared_ptr<Object>> objects;
  return objects;
}

}  // namespace

DWORD Object::wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

Device::~Device() { ::close(fd); }

HANDLE registerObject(std::shared_ptr<Object> object) {
  HANDLE handle = object.get();
  std::lock_guard<std::mutex> guard(registryLock);
  registry()[handle] = std::move(object);
  return handle;
}

std::shared_ptr<Object> findObject(HANDLE handle) {
  std::lock_guard<std::mutex> guard(registryLock);
  auto it = registry().find(handle);
  return it == registry().end() ? nullptr : it->second;
}

std::shared_ptr<Object> unregisterObject(HANDLE handle) {
  std::lock_guard<std::mutex> guard(registryLock);
  auto it = registry().find(handle);
  if (it == registry().end()) return nullptr;
  auto object = std::move(it->second);
  registry().erase(it);
  return object;
}

std::size_t objectCount() {
  std::lock_guard<std::mutex> guard(registryLock);
  return registry().size();
}

}  // namespace win32

BOOL CloseHandle(HANDLE hObject) {
  // INVALID_HANDLE_VALUE is also the current process's pseudo-handle: closing it does nothing.
  if (hObject == INVALID_HANDLE_VALUE) return TRUE;
  auto object = win32::unregisterObject(hObject);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (auto thread = std::dynamic_pointer_cast<win32::Thread>(object)) {
    // Closing a thread's handle leaves the thread running; a finished one is reaped here.
    if (thread->wait(0) == WAIT_OBJECT_0)
      pthread_join(thread->id, nullptr);
    else
      pthread_detach(thread->id);
  }
  return TRUE;
}
