/*
 * Helpers that hold no state of their own, for opening, running and closing the link. Messages are
 * composed as whole strings and go out through printLine(), while printLastError() relies on being
 * called straight after the Win32 call that failed.
 */
#include "SerialIOSupport.h"

#include <iostream>
#include <string>

namespace Kestro {

namespace {
const DWORD BAUD_RATE = 115200;  // [bit/s]
const BYTE DATA_BITS = 8;
}  // namespace

void printLine(std::ostream& out, const std::string& text) { out << text + '\n' << std::flush; }

void setupDcb(DCB& dcb) {
  dcb.BaudRate = BAUD_RATE;
  dcb.ByteSize = DATA_BITS;
  dcb.fParity = FALSE;
  dcb.StopBits = ONESTOPBIT;
  dcb.fOutxCtsFlow = TRUE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = FALSE;
  // Frames are binary, so XON/XOFF handling stays off and, below, null bytes are kept; a swallowed
  // byte would shift the fixed-size packets.
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  dcb.fDummy2 = 0;
  dcb.wReserved = 0;
  dcb.wReserved1 = 0;
  dcb.XonLim = 0;
  dcb.XoffLim = 0;
  dcb.XonChar = 0;
  dcb.XoffChar = 0;
  dcb.ErrorChar = 0;
  dcb.EofChar = 0;
  dcb.EvtChar = 0;
}

void printLastError(const char* where) {
  // Taken before anything else, since later calls may overwrite the thread's error code.
  const DWORD code = GetLastError();
  LPSTR msgBuf = NULL;
  // The system allocates the text and stores its address in msgBuf, hence the cast here and the
  // LocalFree() below.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      NULL, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPSTR>(&msgBuf), 0,
      NULL);
  std::string line = std::string(where) + ": ";
  if (length != 0 && msgBuf != NULL)
    line.append(msgBuf, length);  // as the system gives it, its own line end included
  else
    line += "Unknown error " + std::to_string(code);
  printLine(std::cout, line);
  if (msgBuf != NULL) LocalFree(msgBuf);
}

void waitForThread(HANDLE thread, const char* name) {
  printLine(std::cout, std::string("Waiting for ") + name + " thread to stop...");
  // Has no time limit, so the thread must have been told to stop beforehand.
  const DWORD result = WaitForSingleObject(thread, INFINITE);
  if (result == WAIT_OBJECT_0)
    printLine(std::cout, std::string(name) + " thread successfully stopped.");
  else if (result == WAIT_FAILED)
    printLine(std::cout, std::string("Error detected on stopping ") + name + " thread.");
}

void closeHandle(HANDLE handle) {
  if (!CloseHandle(handle)) printLastError("On closing a handle");
}

}  // namespace Kestro
