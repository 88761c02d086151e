// Helpers of the serial link around the Win32 calls: line settings, error reports, thread ends.
#ifndef KESTRO_SERIAL_IO_SUPPORT_H
#define KESTRO_SERIAL_IO_SUPPORT_H

#include <windows.h>

#include <ostream>
#include <string>

namespace Kestro {

// Writes `text` and a newline in one piece, so that lines of concurrent threads never mix, and
// flushes.
void printLine(std::ostream& out, const std::string& text);

// The base's line: 115200 baud, 8 data bits, no parity, one stop bit, output held while CTS is
// off, no other handshake; every field not named stays as read from the port.
void setupDcb(DCB& dcb);

// Prints `where`, ": " and the system's text for GetLastError() on standard output.
void printLastError(const char* where);

// Waits for `thread` to end and prints the waiting and the outcome lines for `name`.
void waitForThread(HANDLE thread, const char* name);

// Closes `handle`, reporting a failure.
void closeHandle(HANDLE handle);

}  // namespace Kestro

#endif
