// Result codes of the robot base's serial link and frame codec.
#ifndef KESTRO_LINK_STATUS_H
#define KESTRO_LINK_STATUS_H

namespace Kestro {

enum LinkStatus {
  LINK_OK = 0,
  LINK_NO_DATA = 1,
  LINK_PORT_ERROR = 2,
  LINK_RECEIVER_THREAD_ERROR = 3,
  LINK_SENDER_THREAD_ERROR = 4,
  LINK_VALUE_OUT_OF_RANGE = 5,
};

}  // namespace Kestro

#endif
