// The serial link on the Win32 communications, file and thread calls: a receiver thread
// decodes the base's sensor packets into a queue, a sender thread frames queued wheel commands.
#ifndef KESTRO_SERIAL_IO_WINDOWS_H
#define KESTRO_SERIAL_IO_WINDOWS_H

#include <windows.h>

#include <cstddef>
#include <deque>

#include "SerialIOIface.h"

namespace Kestro {

class SerialIOWindows : public SerialIOIface {
 public:
  SerialIOWindows();
  // Stops a link that is still running, then releases the locks.
  ~SerialIOWindows() override;

  int start(const char* portName) override;
  int stop() override;
  int sendRotVelCmd(int left, int right) override;
  int getSensorData(BaseSensorData& data) override;
  bool isStarted() const { return started; }

 private:
  SerialIOWindows(const SerialIOWindows&) = delete;
  SerialIOWindows& operator=(const SerialIOWindows&) = delete;

  void requestStop();
  bool isStopRequested();
  // Waits up to `milliseconds`; false when a stop is requested meanwhile (or already was).
  bool pauseUnlessStopped(DWORD milliseconds);
  int releaseAfterFailedStart(int status);

  void pushSensorData(const BaseSensorData& data);
  void popSensorData(BaseSensorData& data);
  bool isSensorDataQueueEmpty();
  void clearSensorDataQueue();
  void pushRotVelCmd(const RotVelCmdPair& cmd);
  void popRotVelCmd(RotVelCmdPair& cmd);
  bool isRotVelCmdQueueEmpty();
  void clearRotVelCmdQueue();

  int receiveExactNumBytes(HANDLE handle, unsigned char* buffer, size_t length);
  int sendExactNumBytes(HANDLE handle, const unsigned char* buffer, size_t length);
  int receivePacket(unsigned char* buf);
  DWORD receiverLoop();
  DWORD senderLoop();
  static DWORD WINAPI receiverThreadProc(LPVOID link);
  static DWORD WINAPI senderThreadProc(LPVOID link);

  HANDLE portHandle;
  HANDLE receiverThread;
  HANDLE senderThread;
  bool stopRequested;
  bool started;
  CRITICAL_SECTION stopLock;
  CRITICAL_SECTION sensorDataLock;
  CRITICAL_SECTION rotVelCmdLock;
  std::deque<BaseSensorData> sensorDataQueue;
  std::deque<RotVelCmdPair> rotVelCmdQueue;
  HANDLE stopEvent;     // manual reset: set once a stop is requested, ends pauses at once
  HANDLE commandEvent;  // auto reset: a command was queued or a stop requested
};

}  // namespace Kestro

#endif
