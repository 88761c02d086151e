#include "SerialIOWindows.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>

#include "PacketReader.h"
#include "SerialIOSupport.h"

namespace Kestro {

namespace {

const char UNC_PREFIX[] = "\\\\.\\";
const char START_FAILED[] = "SerialIOWindows::start()";
const DWORD POLL_INTERVAL_MS = 8;  // slept after each packet read and dropped block; the least
                                   // time from one frame written to the next
// Bound of a single read or write call, so that both threads see a stop request in time also
// when the base has gone silent or holds CTS off; a packet takes 12.6 ms on the line.
const DWORD READ_TIMEOUT_MS = 200;
const DWORD WRITE_TIMEOUT_MS = 200;
const DWORD RETRY_PAUSE_MS = 500;  // before repeating a read or write that failed
// Commands waiting for the sender; older ones are superseded and dropped beyond this.
const size_t ROT_VEL_CMD_QUEUE_LIMIT = 4;

}  // namespace

SerialIOWindows::SerialIOWindows()
    : portHandle(INVALID_HANDLE_VALUE),
      receiverThread(INVALID_HANDLE_VALUE),
      senderThread(INVALID_HANDLE_VALUE),
      stopRequested(false),
      started(false),
      stopEvent(NULL),
      commandEvent(NULL) {
  InitializeCriticalSection(&stopLock);
  InitializeCriticalSection(&sensorDataLock);
  InitializeCriticalSection(&rotVelCmdLock);
}

SerialIOWindows::~SerialIOWindows() {
  if (started) stop();  // the threads must not outlive the object they run on
  DeleteCriticalSection(&stopLock);
  DeleteCriticalSection(&sensorDataLock);
  DeleteCriticalSection(&rotVelCmdLock);
}

int SerialIOWindows::start(const char* portName) {
  const std::string prefixPortName = std::string(UNC_PREFIX) + portName;
  printLine(std::cout, "Opening " + prefixPortName + " for communication...");
  portHandle = CreateFileA(prefixPortName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                           OPEN_EXISTING, 0, NULL);
  if (portHandle == INVALID_HANDLE_VALUE) {
    printLastError(START_FAILED);
    return LINK_PORT_ERROR;
  }
  printLine(std::cout, std::string("Opened ") + portName);

  DCB dcb;
  std::memset(&dcb, 0, sizeof dcb);
  if (!GetCommState(portHandle, &dcb)) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_PORT_ERROR);
  }
  setupDcb(dcb);
  if (!SetCommState(portHandle, &dcb)) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_PORT_ERROR);
  }
  COMMTIMEOUTS timeouts;
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = READ_TIMEOUT_MS;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = WRITE_TIMEOUT_MS;
  if (!SetCommTimeouts(portHandle, &timeouts)) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_PORT_ERROR);
  }
  printLine(std::cout, "Set time-out");

  stopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  commandEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
  if (stopEvent == NULL || commandEvent == NULL) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_RECEIVER_THREAD_ERROR);
  }
  receiverThread = CreateThread(NULL, 0, receiverThreadProc, this, 0, NULL);
  if (receiverThread == NULL) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_RECEIVER_THREAD_ERROR);
  }
  printLine(std::cout, "Created a receiver thread");
  senderThread = CreateThread(NULL, 0, senderThreadProc, this, 0, NULL);
  if (senderThread == NULL) {
    printLastError(START_FAILED);
    return releaseAfterFailedStart(LINK_SENDER_THREAD_ERROR);
  }
  printLine(std::cout, "Created a sender thread");
  started = true;
  return LINK_OK;
}

// Undoes what a failed start acquired, so that a later start begins from scratch.
int SerialIOWindows::releaseAfterFailedStart(int status) {
  if (receiverThread != NULL && receiverThread != INVALID_HANDLE_VALUE) {
    requestStop();
    WaitForSingleObject(receiverThread, INFINITE);
    closeHandle(receiverThread);
  }
  receiverThread = INVALID_HANDLE_VALUE;
  senderThread = INVALID_HANDLE_VALUE;
  if (stopEvent != NULL) closeHandle(stopEvent);
  if (commandEvent != NULL) closeHandle(commandEvent);
  stopEvent = commandEvent = NULL;
  closeHandle(portHandle);
  portHandle = INVALID_HANDLE_VALUE;
  stopRequested = false;
  clearSensorDataQueue();
  return status;
}

int SerialIOWindows::stop() {
  if (!started) return LINK_OK;  // no threads to end, no handles to close
  requestStop();
  waitForThread(receiverThread, "receiver");
  waitForThread(senderThread, "sender");
  closeHandle(receiverThread);
  closeHandle(senderThread);
  closeHandle(portHandle);
  closeHandle(stopEvent);
  closeHandle(commandEvent);
  receiverThread = senderThread = portHandle = INVALID_HANDLE_VALUE;
  stopEvent = commandEvent = NULL;
  stopRequested = false;
  started = false;
  clearSensorDataQueue();
  clearRotVelCmdQueue();
  return LINK_OK;
}

int SerialIOWindows::sendRotVelCmd(int left, int right) {
  pushRotVelCmd(RotVelCmdPair(left, right));
  if (commandEvent != NULL) SetEvent(commandEvent);
  return LINK_OK;
}

int SerialIOWindows::getSensorData(BaseSensorData& data) {
  if (isSensorDataQueueEmpty()) return LINK_NO_DATA;
  popSensorData(data);
  return LINK_OK;
}

void SerialIOWindows::requestStop() {
  EnterCriticalSection(&stopLock);
  stopRequested = true;
  LeaveCriticalSection(&stopLock);
  SetEvent(stopEvent);
  SetEvent(commandEvent);
}

bool SerialIOWindows::isStopRequested() {
  EnterCriticalSection(&stopLock);
  const bool requested = stopRequested;
  LeaveCriticalSection(&stopLock);
  return requested;
}

bool SerialIOWindows::pauseUnlessStopped(DWORD milliseconds) {
  const DWORD result = WaitForSingleObject(stopEvent, milliseconds);
  if (result == WAIT_FAILED) Sleep(milliseconds);
  return !isStopRequested();
}

void SerialIOWindows::pushSensorData(const BaseSensorData& data) {
  EnterCriticalSection(&sensorDataLock);
  sensorDataQueue.push_back(data);
  LeaveCriticalSection(&sensorDataLock);
}

void SerialIOWindows::popSensorData(BaseSensorData& data) {
  EnterCriticalSection(&sensorDataLock);
  data = sensorDataQueue.front();
  sensorDataQueue.pop_front();
  LeaveCriticalSection(&sensorDataLock);
}

bool SerialIOWindows::isSensorDataQueueEmpty() {
  EnterCriticalSection(&sensorDataLock);
  const bool empty = sensorDataQueue.empty();
  LeaveCriticalSection(&sensorDataLock);
  return empty;
}

void SerialIOWindows::clearSensorDataQueue() {
  EnterCriticalSection(&sensorDataLock);
  sensorDataQueue.clear();
  LeaveCriticalSection(&sensorDataLock);
}

void SerialIOWindows::pushRotVelCmd(const RotVelCmdPair& cmd) {
  EnterCriticalSection(&rotVelCmdLock);
  if (rotVelCmdQueue.size() >= ROT_VEL_CMD_QUEUE_LIMIT) rotVelCmdQueue.pop_front();
  rotVelCmdQueue.push_back(cmd);
  LeaveCriticalSection(&rotVelCmdLock);
}

void SerialIOWindows::popRotVelCmd(RotVelCmdPair& cmd) {
  EnterCriticalSection(&rotVelCmdLock);
  cmd = rotVelCmdQueue.front();
  rotVelCmdQueue.pop_front();
  LeaveCriticalSection(&rotVelCmdLock);
}

bool SerialIOWindows::isRotVelCmdQueueEmpty() {
  EnterCriticalSection(&rotVelCmdLock);
  const bool empty = rotVelCmdQueue.empty();
  LeaveCriticalSection(&rotVelCmdLock);
  return empty;
}

void SerialIOWindows::clearRotVelCmdQueue() {
  EnterCriticalSection(&rotVelCmdLock);
  rotVelCmdQueue.clear();
  LeaveCriticalSection(&rotVelCmdLock);
}

// LINK_OK once `length` bytes arrived; gives up when a stop is requested while bytes are
// missing. A failing read is reported and repeated after a pause.
int SerialIOWindows::receiveExactNumBytes(HANDLE handle, unsigned char* buffer, size_t length) {
  DWORD total = 0;
  while (total < length) {
    DWORD nrecv = 0;
    if (!ReadFile(handle, buffer + total, static_cast<DWORD>(length - total), &nrecv, NULL)) {
      printLastError("SerialIOWindows::receiveExactNumBytes()");
      if (!pauseUnlessStopped(RETRY_PAUSE_MS)) return LINK_PORT_ERROR;
      continue;
    }
    total += nrecv;
    if (total < length && isStopRequested()) return LINK_NO_DATA;  // the read timed out
  }
  return LINK_OK;
}

// As receiveExactNumBytes, for writing; dumps the bytes on standard error once all are out.
int SerialIOWindows::sendExactNumBytes(HANDLE handle, const unsigned char* buffer, size_t length) {
  DWORD total = 0;
  while (total < length) {
    DWORD nsent = 0;
    if (!WriteFile(handle, buffer + total, static_cast<DWORD>(length - total), &nsent, NULL)) {
      printLastError("SerialIOWindows::sendExactNumBytes()");
      if (!pauseUnlessStopped(RETRY_PAUSE_MS)) return LINK_PORT_ERROR;
      continue;
    }
    total += nsent;
    if (total < length && isStopRequested()) return LINK_NO_DATA;  // the write timed out
  }
  static const char HEX_DIGITS[] = "0123456789abcdef";
  std::string dump = "sent: ";
  dump.reserve(dump.size() + 3 * length);
  for (size_t i = 0; i < length; ++i) {
    dump += HEX_DIGITS[buffer[i] >> 4];
    dump += HEX_DIGITS[buffer[i] & 0x0f];
    dump += ' ';
  }
  printLine(std::cerr, dump);
  return LINK_OK;
}

int SerialIOWindows::receivePacket(unsigned char* buf) {
  return readPacket(
      buf,
      [this](unsigned char* buffer, int count) {
        return receiveExactNumBytes(portHandle, buffer, static_cast<size_t>(count));
      },
      [this]() {
        Sleep(POLL_INTERVAL_MS);
        return !isStopRequested();
      });
}

DWORD SerialIOWindows::receiverLoop() {
  printLine(std::cerr, "recv thread starting...");
  unsigned char buf[SENSOR_PACKET_SIZE];
  BaseSensorData sensorData;
  while (!isStopRequested()) {
    if (receivePacket(buf) != LINK_OK) break;
    parseSensorData(buf, sensorData);
    pushSensorData(sensorData);
    Sleep(POLL_INTERVAL_MS);
  }
  return 0;
}

// Writes every queued command, the next one no sooner than POLL_INTERVAL_MS after the last frame
// went out, and ends once the queue is empty after a stop request; with nothing queued it waits
// for a command instead of polling. Commands that come less often than that are written at once,
// so the thread wakes once per command.
DWORD SerialIOWindows::senderLoop() {
  typedef std::chrono::steady_clock Clock;
  RotVelCmdPair cmdPair(0, 0);
  unsigned char cmdBuf[COMMAND_FRAME_SIZE];  // this thread's own: links may run side by side
  bool framesSent = false;
  Clock::time_point nextFrameDue;  // valid once framesSent
  for (;;) {
    if (!isRotVelCmdQueueEmpty()) {
      if (framesSent) {
        const Clock::duration left = nextFrameDue - Clock::now();
        if (left > Clock::duration::zero()) {
          std::chrono::milliseconds wait =
              std::chrono::duration_cast<std::chrono::milliseconds>(left);
          if (wait < left) wait += std::chrono::milliseconds(1);  // never short of the interval
          Sleep(static_cast<DWORD>(wait.count()));
        }
      }
      popRotVelCmd(cmdPair);
      if (buildRotVelCmd(cmdPair.getLeft(), cmdPair.getRight(), cmdBuf) != LINK_OK) {
        printLine(std::cerr, "Failed to build a command sequence");
        break;
      }
      if (sendExactNumBytes(portHandle, cmdBuf, COMMAND_FRAME_SIZE) != LINK_OK) break;
      nextFrameDue = Clock::now() + std::chrono::milliseconds(POLL_INTERVAL_MS);
      framesSent = true;
    } else if (isStopRequested()) {
      break;
    } else if (WaitForSingleObject(commandEvent, INFINITE) == WAIT_FAILED) {
      Sleep(POLL_INTERVAL_MS);
    }
  }
  return 0;
}

DWORD WINAPI SerialIOWindows::receiverThreadProc(LPVOID link) {
  if (link == NULL) return 0;
  static_cast<SerialIOWindows*>(link)->receiverLoop();
  return 0;
}

DWORD WINAPI SerialIOWindows::senderThreadProc(LPVOID link) {
  if (link == NULL) return 0;
  static_cast<SerialIOWindows*>(link)->senderLoop();
  return 0;
}

}  // namespace Kestro
