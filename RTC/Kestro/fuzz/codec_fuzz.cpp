// libFuzzer target: the packet header search, the packet decoder and the resynchronising
// packet reader on arbitrary byte streams. Aborts on any broken invariant.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "BaseFrameCodec.h"
#include "PacketReader.h"

using namespace Kestro;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkHeaderSearch(const unsigned char* first, const unsigned char* last) {
  const unsigned char* at99 = std::search(first, last, HEADER_PATTERN_99, HEADER_PATTERN_99 + 3);
  const unsigned char* at66 = std::search(first, last, HEADER_PATTERN_66, HEADER_PATTERN_66 + 3);
  check(findPacketHeader(first, last) == (at99 != last ? at99 : at66));
}

// Every count is the 12-bit number on the wire, sign-extended; the extras are bytes and words.
void checkDecoded(const unsigned char* p, const BaseSensorData& d) {
  for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
    const unsigned char* s = p + 3 + 7 * i;
    check(d.rightEncoderDelta[i] >= -2048 && d.rightEncoderDelta[i] <= 2047);
    check(d.leftEncoderDelta[i] >= -2048 && d.leftEncoderDelta[i] <= 2047);
    check((d.rightEncoderDelta[i] & 0xFFF) == ((s[5] & 0x0F) << 8 | s[3]));
    check((d.leftEncoderDelta[i] & 0xFFF) == ((s[5] & 0xF0) << 4 | s[4]));
    check(d.sampleExtra[i] == s[6]);
  }
  for (int k = 0; k < 3; ++k) {
    check(d.extraWordsA[k] == (p[115 + 2 * k] | p[116 + 2 * k] << 8));
    check(d.extraWordsB[k] == (p[121 + 2 * k] | p[122 + 2 * k] << 8));
    check(d.extraWordsC[k] == (p[127 + 2 * k] | p[128 + 2 * k] << 8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkHeaderSearch(data, data + size);
  if (size >= 3) checkHeaderSearch(data + 1, data + size - 2);

  // The stream as the port would deliver it; reading ends where the stream does.
  size_t pos = 0;
  auto readExact = [&](unsigned char* buffer, int count) {
    check(count > 0 && count <= SENSOR_PACKET_SIZE);
    if (size - pos < static_cast<size_t>(count)) return LINK_NO_DATA;
    std::copy_n(data + pos, count, buffer);
    pos += count;
    return LINK_OK;
  };
  auto pause = [] { return true; };
  unsigned char buf[SENSOR_PACKET_SIZE];
  size_t packets = 0;
  for (;;) {
    const size_t before = pos;
    if (readPacket(buf, readExact, pause) != LINK_OK) break;
    ++packets;
    check(pos - before >= SENSOR_PACKET_SIZE);
    check(beginsWithPacketHeader(buf));
    check(std::equal(buf, buf + SENSOR_PACKET_SIZE, data + pos - SENSOR_PACKET_SIZE));
    BaseSensorData decoded;
    check(parseSensorData(buf, decoded) == LINK_OK);
    checkDecoded(buf, decoded);
  }
  check(pos <= size && packets <= size / SENSOR_PACKET_SIZE);
  return 0;
}
