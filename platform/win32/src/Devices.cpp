// Files and serial devices: CreateFileA, ReadFile and WriteFile with the COMMTIMEOUTS rules,
// and the DCB mapped to termios.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "Objects.h"

namespace {

using Clock = std::chrono::steady_clock;

// Carries out the Win32 device calls on a non-blocking descriptor kept in a win32::Device.
// CreateFileA opens the descriptor and registers the device, and the other calls look it up by
// handle and return FALSE when that fails. ReadFile and WriteFile copy the device's time-outs
// under its lock, turn them into a deadline, and then alternate between polling and transferring.
// GetCommState and SetCommState translate between DCB and termios and keep no copy, so the
// terminal itself holds the line settings.
const char DEVICE_PREFIX[] = "\\\\.\\";  // the Win32 device namespace, \\.\ before a port name

struct BaudRate {
  DWORD rate;  // [bit/s]
  speed_t speed;
};

// Searched in both directions. A speed_t is a code, not necessarily the number of bits per second,
// so the two cannot be cast into each other.
const BaudRate baudRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

// Leaves `speed` untouched when the rate is not in the table.
bool toSpeed(DWORD rate, speed_t& speed) {
  for (const BaudRate& b : baudRates)
    if (b.rate == rate) return speed = b.speed, true;
  return false;
}

// Returns 0 for a speed outside the table, a rate that toSpeed does not accept.
DWORD toRate(speed_t speed) {
  for (const BaudRate& b : baudRates)
    if (b.speed == speed) return b.rate;
  return 0;
}

// Time left until `deadline` [ms] for poll(); -1 when there is no deadline.
int pollTimeout(bool hasDeadline, Clock::time_point deadline) {
  if (!hasDeadline) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already past must give 0, because poll takes a negative time as waiting without
  // end. Part of a millisecond is cut off, so 0.6 ms left also gives 0.
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

Clock::time_point after(uint64_t milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Returns a copy, so one transfer works with one consistent set of values even if another thread
// calls SetCommTimeouts meanwhile; the new values count from the next transfer.
COMMTIMEOUTS timeoutsOf(win32::Device& device) {
  std::lock_guard<std::mutex> guard(device.timeoutsLock);
  return device.timeouts;
}

// Waits until `fd` is ready for `events`; false on time-out, on failure sets the last error.
enum class Ready { yes, timeout, failed };
Ready waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int n = poll(&p, 1, timeoutMs);
    if (n > 0) {
      // Tested before the error bits: a line that has hung up with bytes still buffered reports
      // both, and those bytes can then be read first.
      if (p.revents & events) return Ready::yes;
      // poll itself succeeded here and left errno alone, so a code is chosen: ERROR_INVALID_HANDLE
      // for a descriptor that is not open, otherwise ERROR_GEN_FAILURE.
      win32::setLastErrorFromErrno(p.revents & POLLNVAL ? EBADF : EIO);  // hung up
      return Ready::failed;
    }
    if (n == 0) return Ready::timeout;
    if (errno != EINTR) {
      win32::setLastErrorFromErrno(errno);
      return Ready::failed;
    }
  }
}

}  // namespace

// Only existing files and devices without special flags can be opened. The security attributes and
// the template handle are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE) {
  if (lpFileName == nullptr || dwCreationDisposition != OPEN_EXISTING ||
      dwFlagsAndAttributes != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path(lpFileName);
  // The array size counts the terminating null, hence the - 1: four characters are compared and
  // removed. A name without the prefix is used as it stands.
  if (path.compare(0, sizeof DEVICE_PREFIX - 1, DEVICE_PREFIX) == 0)
    path.erase(0, sizeof DEVICE_PREFIX - 1);

  const bool reads = dwDesiredAccess & GENERIC_READ, writes = dwDesiredAccess & GENERIC_WRITE;
  // With neither access bit set the file is opened for reading.
  const int mode = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
  // Non-blocking, so that opening a line without carrier does not hang and every wait is a poll.
  const int fd = open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    win32::setLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  // Share mode 0 means exclusive use, expressed as an advisory lock that does not wait. If another
  // open file holds it, EWOULDBLOCK becomes ERROR_ACCESS_DENIED. The error is stored before close,
  // which may change errno.
  if (dwShareMode == 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    win32::setLastErrorFromErrno(errno);
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  return win32::registerObject(std::make_shared<win32::Device>(fd));
}

// Returns TRUE once the buffer is full or a time-out ends the wait, and FALSE only if the failure
// came before the first byte.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  if (lpOverlapped != nullptr || lpNumberOfBytesRead == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COMMTIMEOUTS t = timeoutsOf(*device);
  // MAXDWORD interval alone: take what is there; with MAXDWORD multiplier too: wait for the
  // first byte up to the constant. Otherwise total [ms] = multiplier * count + constant and an
  // interval limit between bytes, zero meaning none.
  const bool takeWhatIsThere = t.ReadIntervalTimeout == MAXDWORD &&
                               t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
  const bool waitForFirst =
      t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
      t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
  // With a multiplier of 10 and a constant of 100, 8 bytes get 180 ms. The product is formed in 64
  // bits, since in 32 it could wrap round to a short time.
  const uint64_t totalMs = waitForFirst
                               ? t.ReadTotalTimeoutConstant
                               : uint64_t(t.ReadTotalTimeoutMultiplier) * nNumberOfBytesToRead +
                                     t.ReadTotalTimeoutConstant;
  // Without a deadline pollTimeout returns -1, and the read waits until bytes come or the interval
  // limit ends it.
  const bool hasDeadline = !takeWhatIsThere && totalMs != 0;
  const auto deadline = after(totalMs);

  auto* bytes = static_cast<unsigned char*>(lpBuffer);
  DWORD got = 0;
  while (got < nNumberOfBytesToRead) {
    int timeoutMs = pollTimeout(hasDeadline, deadline);
    if (takeWhatIsThere || (waitForFirst && got > 0)) {
      // Zero makes poll only look: the loop collects what is already buffered and ends at the
      // first gap.
      timeoutMs = 0;
    } else if (got > 0 && t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD) {
      // The interval counts only after the first byte, and is capped because poll takes an int.
      const int interval = static_cast<int>(std::min<DWORD>(t.ReadIntervalTimeout, INT32_MAX));
      // The shorter limit wins: 30 ms left of the total and an interval of 50 give 30. A negative
      // value means no total limit, so min would wrongly choose it.
      timeoutMs = timeoutMs < 0 ? interval : std::min(timeoutMs, interval);
    }
    const Ready ready = waitFor(device->fd, POLLIN, timeoutMs);
    if (ready == Ready::timeout) break;
    ssize_t n =
        ready == Ready::yes ? read(device->fd, bytes + got, nNumberOfBytesToRead - got) : -1;
    if (n > 0) {
      got += static_cast<DWORD>(n);
      continue;
    }
    // Readiness can be gone by the time of the read, or a signal can interrupt it. Neither is an
    // error, so the loop polls again with what remains of the deadline.
    if (n < 0 && ready == Ready::yes && (errno == EAGAIN || errno == EINTR)) continue;
    // Readable but with no bytes means the other end is gone, reported like EIO. When waitFor
    // failed, it has set the last error already.
    if (n == 0 || ready == Ready::yes) win32::setLastErrorFromErrno(n == 0 ? EIO : errno);
    if (got > 0) break;  // hand over what arrived; the failure shows on the next call
    *lpNumberOfBytesRead = 0;
    return FALSE;
  }
  *lpNumberOfBytesRead = got;
  return TRUE;
}

// Ends with TRUE and a short count on a time-out. On a failure it returns FALSE but still reports
// the bytes already written, whereas ReadFile returns TRUE for a partial transfer.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  if (lpOverlapped != nullptr || lpNumberOfBytesWritten == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COMMTIMEOUTS t = timeoutsOf(*device);
  const uint64_t totalMs =
      uint64_t(t.WriteTotalTimeoutMultiplier) * nNumberOfBytesToWrite + t.WriteTotalTimeoutConstant;
  // One deadline covers both waits in the loop, the one for held output and the one for room in
  // the device.
  const auto deadline = after(totalMs);

  const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
  DWORD put = 0;
  while (put < nNumberOfBytesToWrite) {
    if (!win32::waitForOutput(totalMs != 0, deadline)) break;  // held until the time-out
    const Ready ready = waitFor(device->fd, POLLOUT, pollTimeout(totalMs != 0, deadline));
    if (ready == Ready::timeout) break;
    ssize_t n =
        ready == Ready::yes ? write(device->fd, bytes + put, nNumberOfBytesToWrite - put) : -1;
    if (n > 0) {
      // A non-blocking write may take only part of the data, so the next round continues behind
      // it.
      put += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && ready == Ready::yes && (errno == EAGAIN || errno == EINTR)) continue;
    if (ready == Ready::yes) win32::setLastErrorFromErrno(n == 0 ? EIO : errno);
    *lpNumberOfBytesWritten = put;
    return FALSE;
  }
  *lpNumberOfBytesWritten = put;
  return TRUE;
}

BOOL GetCommState(HANDLE hFile, LPDCB lpDCB) {
  if (win32::failsNow(win32_testing::Call::GetCommState)) return FALSE;
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  termios tio;
  if (tcgetattr(device->fd, &tio) != 0) {
    win32::setLastErrorFromErrno(errno);
    return FALSE;
  }
  memset(lpDCB, 0, sizeof *lpDCB);
  lpDCB->DCBlength = sizeof *lpDCB;
  // SetCommState sets both directions to one speed, so the output speed speaks for both.
  lpDCB->BaudRate = toRate(cfgetospeed(&tio));
  lpDCB->fBinary = TRUE;
  lpDCB->fParity = (tio.c_iflag & INPCK) ? TRUE : FALSE;
  const bool hardwareFlow = tio.c_cflag & CRTSCTS;
  lpDCB->fOutxCtsFlow = hardwareFlow;
  lpDCB->fRtsControl = hardwareFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  lpDCB->fDtrControl = DTR_CONTROL_ENABLE;
  lpDCB->fOutX = (tio.c_iflag & IXON) ? TRUE : FALSE;
  lpDCB->fInX = (tio.c_iflag & IXOFF) ? TRUE : FALSE;
  // The character size is a field of several bits, so it has to be compared as a whole.
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      lpDCB->ByteSize = 5;
      break;
    case CS6:
      lpDCB->ByteSize = 6;
      break;
    case CS7:
      lpDCB->ByteSize = 7;
      break;
    default:
      lpDCB->ByteSize = 8;
      break;
  }
  // With CMSPAR the parity bit is constant, and PARODD then chooses mark (set) or space (clear)
  // instead of odd or even.
  if (!(tio.c_cflag & PARENB))
    lpDCB->Parity = NOPARITY;
  else if (tio.c_cflag & CMSPAR)
    lpDCB->Parity = (tio.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  else
    lpDCB->Parity = (tio.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  // termios has one flag for more than one stop bit, so 1.5 set through SetCommState reads back as
  // TWOSTOPBITS.
  lpDCB->StopBits = (tio.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  lpDCB->XonChar = static_cast<char>(tio.c_cc[VSTART]);
  lpDCB->XoffChar = static_cast<char>(tio.c_cc[VSTOP]);
  return TRUE;
}

// Checks the whole DCB before touching the line, so a rejected setting leaves the line as it was.
BOOL SetCommState(HANDLE hFile, LPDCB lpDCB) {
  if (win32::failsNow(win32_testing::Call::SetCommState)) return FALSE;
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  termios tio;
  // Starts from the current attributes, because tcsetattr replaces the whole structure.
  if (tcgetattr(device->fd, &tio) != 0) {
    win32::setLastErrorFromErrno(errno);
    return FALSE;
  }
  speed_t speed;
  const DCB& dcb = *lpDCB;
  const bool stopBitsValid = dcb.StopBits == ONESTOPBIT || dcb.StopBits == TWOSTOPBITS ||
                             (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize == 5);
  if (!toSpeed(dcb.BaudRate, speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8 ||
      dcb.Parity > SPACEPARITY || !stopBitsValid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Binary, unprocessed bytes both ways, as every Win32 serial port transfers them.
  cfmakeraw(&tio);
  // CLOCAL ignores the carrier line, so a device without it still works; CREAD switches the
  // receiver on.
  tio.c_cflag |= CLOCAL | CREAD;
  // Cleared first because the size bits overlap: CS5 or-ed onto the CS8 left by cfmakeraw would
  // still mean 8 bits.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // 5 data bits take entry 0 and 8 take entry 3; the range check above keeps the index within the
  // table.
  tio.c_cflag |= sizes[dcb.ByteSize - 5];
  if (dcb.Parity != NOPARITY) tio.c_cflag |= PARENB;
  if (dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY) tio.c_cflag |= PARODD;
  if (dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY) tio.c_cflag |= CMSPAR;
  if (dcb.fParity) tio.c_iflag |= INPCK;
  if (dcb.StopBits != ONESTOPBIT) tio.c_cflag |= CSTOPB;
  // Must follow cfmakeraw, which clears IXON.
  if (dcb.fOutX) tio.c_iflag |= IXON;
  if (dcb.fInX) tio.c_iflag |= IXOFF;
  // Leaves all timing to poll. With VMIN 0 an empty read could return 0, which ReadFile takes for
  // a lost line.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);

  // termios has one switch for CTS and RTS handshaking together.
  const bool hardwareFlow = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
  if (hardwareFlow) tio.c_cflag |= CRTSCTS;
  int result = tcsetattr(device->fd, TCSANOW, &tio);
  if (result != 0 && hardwareFlow) {  // a line without handshake wires refuses it
    tio.c_cflag &= ~CRTSCTS;
    result = tcsetattr(device->fd, TCSANOW, &tio);
  }
  if (result != 0) {
    win32::setLastErrorFromErrno(errno);
    return FALSE;
  }
  // Modem lines, where the device has them (a pseudo-terminal has none).
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  // The result is ignored, since a device without modem lines is still usable. The two requests
  // clear or set only the bit given.
  ioctl(device->fd, dcb.fDtrControl == DTR_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &dtr);
  // Under hardware handshaking the driver moves RTS itself, so it is left alone.
  if (!hardwareFlow)
    ioctl(device->fd, dcb.fRtsControl == RTS_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &rts);
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  *lpCommTimeouts = timeoutsOf(*device);
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  if (win32::failsNow(win32_testing::Call::SetCommTimeouts)) return FALSE;
  auto device = win32::find<win32::Device>(hFile);
  if (!device) return FALSE;
  // Time-outs can be set only on a terminal, although transfers on other files also go through the
  // same rules with the values the device already has.
  if (!isatty(device->fd)) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(device->timeoutsLock);
  device->timeouts = *lpCommTimeouts;
  return TRUE;
}
