// The vehicle driver's view of its serial link to the robot base: queue wheel commands, take
// decoded sensor packets. Results are Kestro::LinkStatus values.
#ifndef KESTRO_SERIAL_IO_IFACE_H
#define KESTRO_SERIAL_IO_IFACE_H

#include "BaseFrameCodec.h"
#include "LinkStatus.h"

namespace Kestro {

class SerialIOIface {
 public:
  virtual ~SerialIOIface() {}
  // Opens and configures the port (e.g. "COM13") and starts the link's threads.
  virtual int start(const char* portName) = 0;
  // Writes the commands still queued, ends the threads and closes the port; always LINK_OK.
  virtual int stop() = 0;
  // Queues one wheel command for the line; never blocks, always LINK_OK.
  virtual int sendRotVelCmd(int left, int right) = 0;
  // Moves the oldest decoded packet into `data`; LINK_NO_DATA (data untouched) when none waits.
  virtual int getSensorData(BaseSensorData& data) = 0;
};

}  // namespace Kestro

#endif
