// Reading one sensor packet from the base's byte stream, resynchronising on the packet header.
// Kept apart from the port so that the stream logic runs on any byte source.
#ifndef KESTRO_PACKET_READER_H
#define KESTRO_PACKET_READER_H

#include <algorithm>

#include "BaseFrameCodec.h"

namespace Kestro {

// True when the SENSOR_PACKET_SIZE bytes at `block` start with a packet header of either form.
inline bool beginsWithPacketHeader(const unsigned char* block) {
  return std::equal(block, block + HEADER_SIZE, HEADER_PATTERN_99) ||
         std::equal(block, block + HEADER_SIZE, HEADER_PATTERN_66);
}

// Fills `buf` with one packet. readExact(buffer, count) returns LINK_OK once exactly `count`
// bytes are in `buffer`; pause() waits before the next attempt and returns false when reading
// is to end. The stream is read in blocks of SENSOR_PACKET_SIZE bytes: a block without a header
// is dropped whole; a header k bytes into a block is followed by the k bytes that complete that
// packet (dropped), and the block after them is the packet when it begins with a header. When it
// does not (the base left a gap), the search goes on in it as in any other block.
// LINK_NO_DATA when reading ended early.
template <class ReadExact, class Pause>
int readPacket(unsigned char* buf, ReadExact readExact, Pause pause) {
  const unsigned char* const end = buf + SENSOR_PACKET_SIZE;
  if (readExact(buf, SENSOR_PACKET_SIZE) != LINK_OK) return LINK_NO_DATA;
  for (;;) {
    const unsigned char* header = findPacketHeader(buf, end);
    if (header == buf) return LINK_OK;
    if (header == end) {
      if (!pause()) return LINK_NO_DATA;
      if (readExact(buf, SENSOR_PACKET_SIZE) != LINK_OK) return LINK_NO_DATA;
      continue;
    }
    if (readExact(buf, static_cast<int>(header - buf)) != LINK_OK) return LINK_NO_DATA;
    if (readExact(buf, SENSOR_PACKET_SIZE) != LINK_OK) return LINK_NO_DATA;
    if (beginsWithPacketHeader(buf)) {
      pause();  // the packet is complete: a stop request is seen by the caller
      return LINK_OK;
    }
  }
}

}  // namespace Kestro

#endif
