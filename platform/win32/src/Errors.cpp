// Last-error codes, their mapping from errno, and their system message texts (United States
// English, each ended by CR LF as the system returns it).
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "Objects.h"

namespace {

// Holds one last-error code per thread and translates errno values into Win32 codes and those
// codes into text. A failing call passes its errno to setLastErrorFromErrno, which stores the
// mapped code through SetLastError; the caller reads it with GetLastError and can have it worded
// by FormatMessageA. The code is thread-local, so it must be read in the thread whose call failed.
thread_local DWORD lastError = ERROR_SUCCESS;

struct Message {
  DWORD code;
  const char* text;
};

const Message systemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application "
     "request.\r\n"},
};

// Returns a pointer to constant text that must not be freed, or null when the table has no entry
// for the code.
const char* systemMessage(DWORD code) {
  for (const Message& m : systemMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

}  // namespace

// Takes the error as an argument instead of reading errno, so that callers can also pass a code
// they chose, such as EIO for a line that hung up.
void win32::setLastErrorFromErrno(int error) {
  DWORD code;
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      code = ERROR_FILE_NOT_FOUND;
      break;
    case ENOTDIR:
      code = ERROR_PATH_NOT_FOUND;
      break;
    case ENAMETOOLONG:
      code = ERROR_INVALID_NAME;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    // On Linux this equals EAGAIN. ReadFile and WriteFile retry that value themselves, so it does
    // not get here from their transfers.
    case EWOULDBLOCK:  // a device another handle holds exclusively
      code = ERROR_ACCESS_DENIED;
      break;
    case EBADF:
      code = ERROR_INVALID_HANDLE;
      break;
    case ENOMEM:
      code = ERROR_NOT_ENOUGH_MEMORY;
      break;
    case EMFILE:
    case ENFILE:
      code = ERROR_TOO_MANY_OPEN_FILES;
      break;
    case ENOTTY:
      code = ERROR_INVALID_FUNCTION;
      break;
    case EINVAL:
      code = ERROR_INVALID_PARAMETER;
      break;
    case ECANCELED:
      code = ERROR_OPERATION_ABORTED;
      break;
    default:  // EIO, a hung-up line and whatever else a device reports
      code = ERROR_GEN_FAILURE;
      break;
  }
  SetLastError(code);
}

DWORD GetLastError(void) { return lastError; }

void SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

DWORD FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list*) {
  const DWORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  // Only system messages are offered, in US English (1033) or with language 0, which leaves the
  // choice open.
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || lpBuffer == nullptr ||
      (dwLanguageId != 0 && dwLanguageId != english)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = systemMessage(dwMessageId);
  if (text == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const size_t length = strlen(text);
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here nSize is a minimum, not a limit. "Access is denied." with CR LF has 19 characters, so
    // nSize 0 allocates 20 bytes and nSize 64 allocates 64.
    char* copy = static_cast<char*>(malloc(length + 1 < nSize ? nSize : length + 1));
    if (copy == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    memcpy(copy, text, length + 1);
    *reinterpret_cast<LPSTR*>(lpBuffer) = copy;
  } else {
    // The size must include the terminating null: 19 characters need 20 bytes. A smaller buffer is
    // left unwritten.
    if (length + 1 > nSize) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    memcpy(lpBuffer, text, length + 1);
  }
  // Counts CR LF but not the terminating null; since every text is non-empty, 0 is left to mean
  // failure.
  return static_cast<DWORD>(length);
}

// Matches the malloc in FormatMessageA. Null is accepted, and the null returned is how Win32
// reports success here.
HLOCAL LocalFree(HLOCAL hMem) {
  free(hMem);
  return nullptr;
}
