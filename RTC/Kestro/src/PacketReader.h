// Reading one sensor packet from the base's byte stream, resynchronising on the packet header.
// Kept apart from the port so that the stream logic runs on any byte source.
#ifndef KESTRO_PACKET_READER_H
#define KESTRO_PACKET_READER_H

#include "BaseFrameCodec.h"

namespace Kestro {

// Fills `buf` with one packet. readExact(buffer, count) returns LINK_OK once exactly `count`
// bytes are in `buffer`; pause() waits before the next attempt and returns false when reading
// is to end. The base sends packets back to back: a block without a header is dropped whole; a
// header k bytes into a block is followed by the k bytes that complete that packet (dropped), and
// the SENSOR_PACKET_SIZE bytes after them are the packet. LINK_NO_DATA when reading ended early.
template <class ReadExact, class Pause>
int readPacket(unsigned char* buf, ReadExact readExact, Pause pause) {
  const unsigned char* const end = buf + SENSOR_PACKET_SIZE;
  for (;;) {
    if (readExact(buf, SENSOR_PACKET_SIZE) != LINK_OK) return LINK_NO_DATA;
    const unsigned char* header = findPacketHeader(buf, end);
    if (header == buf) return LINK_OK;
    if (header == end) {
      if (!pause()) return LINK_NO_DATA;
      continue;
    }
    if (readExact(buf, static_cast<int>(header - buf)) != LINK_OK) return LINK_NO_DATA;
    if (readExact(buf, SENSOR_PACKET_SIZE) != LINK_OK) return LINK_NO_DATA;
    pause();  // the packet is complete: a stop request is seen by the caller
    return LINK_OK;
  }
}

}  // namespace Kestro

#endif
