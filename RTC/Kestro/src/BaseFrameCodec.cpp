/*
 * Builds velocity command frames and takes sensor packets apart. findPacketHeader locates a packet
 * in a byte stream, and parseSensorData decodes it at fixed offsets from its first byte without
 * checking the header itself. Only the command side has shared state, the atomic cmdSeq.
 */
#include "BaseFrameCodec.h"

#include <algorithm>
#include <initializer_list>

namespace Kestro {

std::atomic<int> cmdSeq(0);

namespace {

const int SEQUENCE_MODULUS = 256;
const int SAMPLE_OFFSET = 3;  // first byte of sample 0
const int SAMPLE_STRIDE = 7;  // [bytes] per sample
const int WORDS_A_OFFSET = 115;
const int WORDS_B_OFFSET = 121;
const int WORDS_C_OFFSET = 127;

// Takes the next sequence number, so that frames of concurrent senders never share one.
int takeSequenceNumber() {
  int seq = cmdSeq.load();
  // On failure seq is reloaded with the current value, so the retry counts from there; 255 is
  // followed by 0.
  while (!cmdSeq.compare_exchange_weak(seq, (seq + 1) % SEQUENCE_MODULUS)) {
  }
  return seq;
}

bool inRange(int value) { return value >= ROT_VEL_CMD_MIN && value <= ROT_VEL_CMD_MAX; }

// A 12-bit two's-complement count from its high nibble and low byte.
int count12(unsigned highNibble, unsigned lowByte) {
  const int value = static_cast<int>((highNibble << 8) | lowByte);
  // Nibble 0xF with byte 0xFF is 4095 - 4096 = -1; 0x8 with 0x00 is -2048.
  return (highNibble & 0x08) ? value - 0x1000 : value;
}

int word16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

int buildRotVelCmd(int left, int right, unsigned char* frame) {
  // Checked first, so a refused command leaves frame untouched and uses up no sequence number.
  if (!inRange(left) || !inRange(right)) return LINK_VALUE_OUT_OF_RANGE;
  frame[0] = 0x02;
  frame[1] = 0x02;
  frame[2] = COMMAND_FRAME_SIZE;
  frame[3] = 0x00;
  frame[4] = static_cast<unsigned char>(right & 0xFF);
  frame[5] = static_cast<unsigned char>(left & 0xFF);
  frame[6] = static_cast<unsigned char>(takeSequenceNumber());
  frame[7] = 0x03;
  return LINK_OK;
}

const unsigned char* findPacketHeader(const unsigned char* first, const unsigned char* last) {
  // The first pattern wins wherever it occurs, even behind an earlier match of the second.
  for (const unsigned char* pattern : {HEADER_PATTERN_99, HEADER_PATTERN_66}) {
    const unsigned char* p = std::search(first, last, pattern, pattern + HEADER_SIZE);
    if (p != last) return p;
  }
  return last;
}

int parseSensorData(const unsigned char* buf, BaseSensorData& data) {
  for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
    const unsigned char* sample = buf + SAMPLE_OFFSET + SAMPLE_STRIDE * i;
    // One byte serves both counts: the low nibble belongs to the right, the high nibble to the
    // left.
    const unsigned nibbles = sample[5];
    data.rightEncoderDelta[i] = count12(nibbles & 0x0F, sample[3]);
    data.leftEncoderDelta[i] = count12(nibbles >> 4, sample[4]);
    data.sampleExtra[i] = sample[6];
  }
  for (int k = 0; k < 3; ++k) {
    data.extraWordsA[k] = word16(buf + WORDS_A_OFFSET + 2 * k);
    data.extraWordsB[k] = word16(buf + WORDS_B_OFFSET + 2 * k);
    data.extraWordsC[k] = word16(buf + WORDS_C_OFFSET + 2 * k);
  }
  return LINK_OK;
}

}  // namespace Kestro
