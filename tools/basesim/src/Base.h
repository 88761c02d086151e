// The simulated base's behaviour: wheel values from command frames, encoder counts from wheel
// speeds, sensor packets from encoder counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace basesim {

constexpr size_t FRAME_SIZE = 8;     // [bytes] command frame
constexpr size_t PACKET_SIZE = 145;  // [bytes] sensor packet
constexpr int SAMPLES_PER_PACKET = 16;

struct Frame {
  std::array<uint8_t, FRAME_SIZE> bytes;
  int seq() const { return bytes[6]; }
  int left() const { return static_cast<int8_t>(bytes[5]); }
  int right() const { return static_cast<int8_t>(bytes[4]); }
};

// Cuts command frames (02 02 08 00 R L SEQ 03) out of received bytes; bytes that start no
// frame are skipped and handed out for reporting.
class FrameReader {
 public:
  void feed(const uint8_t* data, size_t size);
  std::optional<Frame> next(std::vector<uint8_t>& skipped);
  void reset() { pending_.clear(); }

 private:
  std::vector<uint8_t> pending_;
};

// Two wheels with the vehicle driver's default geometry, counted by their encoders.
class Wheels {
 public:
  static constexpr double VALUE_PER_MPS = 115.2;          // wheel value per [m/s] of rim speed
  static constexpr double WHEEL_RADIUS = 0.062;           // [m]
  static constexpr double COUNTS_PER_REV = 800.0 * 15.0;  // encoder resolution x gear ratio

  void command(int left, int right);
  // Counts of the next sample lasting `dt` [s]; fractions carry over to later samples.
  void sample(double dt, int& leftCounts, int& rightCounts);

 private:
  int leftValue_ = 0, rightValue_ = 0;
  double leftCarry_ = 0, rightCarry_ = 0;  // [counts] not yet reported
};

// The 145-byte packet: header 02 FORM 91, then per sample i at 3 + 7i three unused bytes, the
// low bytes of the right and left counts, their high nibbles (left in bits 7..4) and the byte i;
// word 0 of the first group (bytes 115, 116) holds `number`, the rest is zero.
std::array<uint8_t, PACKET_SIZE> encodePacket(uint8_t form, uint16_t number,
                                              const int (&left)[SAMPLES_PER_PACKET],
                                              const int (&right)[SAMPLES_PER_PACKET]);

// `count` garbage bytes that hold no 0x02, so no header can form in them.
std::vector<uint8_t> garbageBytes(int count);

std::string hex(const uint8_t* data, size_t size);

}  // namespace basesim
