// The robot base's wire formats: 8-byte wheel command frames to the base, 145-byte sensor
// packets from it, and the values that carry them through the system. No I/O here.
#ifndef KESTRO_BASE_FRAME_CODEC_H
#define KESTRO_BASE_FRAME_CODEC_H

#include <atomic>
#include <utility>

#include "LinkStatus.h"

namespace Kestro {

const int COMMAND_FRAME_SIZE = 8;    // [bytes], also the frame's third byte
const int SENSOR_PACKET_SIZE = 145;  // [bytes], also the packet's third byte
const int SAMPLES_PER_PACKET = 16;   // encoder samples, 7 bytes apart
const int HEADER_SIZE = 3;
const unsigned char HEADER_PATTERN_99[HEADER_SIZE] = {0x02, 0x99, 0x91};
const unsigned char HEADER_PATTERN_66[HEADER_SIZE] = {0x02, 0x66, 0x91};
const int ROT_VEL_CMD_MIN = -100;  // inclusive range of a wheel value in a frame
const int ROT_VEL_CMD_MAX = 100;

// One pair of wheel commands; the values are not checked here.
class RotVelCmdPair : public std::pair<int, int> {
 public:
  RotVelCmdPair(int left, int right) : std::pair<int, int>(left, right) {}
  int getLeft() const { return first; }
  int getRight() const { return second; }
};

// One decoded sensor packet; every element zero until a packet is decoded into it.
struct BaseSensorData {
  int leftEncoderDelta[SAMPLES_PER_PACKET] = {};   // [counts] -2048..2047
  int rightEncoderDelta[SAMPLES_PER_PACKET] = {};  // [counts] -2048..2047
  int sampleExtra[SAMPLES_PER_PACKET] = {};        // 0..255
  int extraWordsA[3] = {};                         // 0..65535
  int extraWordsB[3] = {};
  int extraWordsC[3] = {};
};

// Sequence number of the next frame built in this process, 0..255; shared by every link.
extern std::atomic<int> cmdSeq;

// Writes the frame for (left, right) into the 8 bytes at `frame` and advances cmdSeq.
// LINK_VALUE_OUT_OF_RANGE, with `frame` and cmdSeq untouched, when a value is outside -100..100.
int buildRotVelCmd(int left, int right, unsigned char* frame);

// The first packet header in [first, last), a 0x99 one anywhere before a 0x66 one; `last` if none.
const unsigned char* findPacketHeader(const unsigned char* first, const unsigned char* last);

// Decodes the SENSOR_PACKET_SIZE bytes at `buf` without looking at the header; always LINK_OK.
int parseSensorData(const unsigned char* buf, BaseSensorData& data);

}  // namespace Kestro

#endif
