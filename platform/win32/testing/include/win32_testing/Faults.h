// Test hooks of the Win32 stand-in: make a call fail, hold a serial line's output as a peer
// holding CTS off does, and count the handles left open. Not part of <windows.h>.
#ifndef WIN32_TESTING_FAULTS_H
#define WIN32_TESTING_FAULTS_H

#include <windows.h>

#include <cstddef>

namespace win32_testing {

enum class Call { CreateThread, GetCommState, SetCommState, SetCommTimeouts };

// The next call of `call` after `skip` successful ones fails with `error` as its last error; once.
void failCall(Call call, DWORD error, int skip = 0);

// While held, WriteFile sends nothing: it returns at its write time-out with what it sent, or,
// without a time-out, waits until the output is released.
void holdOutput(bool held);
// WriteFile calls waiting on held output just now.
int heldWrites();

// Ends every armed failure and releases held output.
void clearFaults();

// Handles open in this process (devices, threads, events).
std::size_t openHandles();

}  // namespace win32_testing

#endif
