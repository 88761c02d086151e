/*
 * Turns received bytes into command frames and wheel values into encoder counts, then packs the
 * counts for sending. Bytes enter through feed and leave as frames through repeated calls to next;
 * a frame's values go to Wheels, whose samples fill encodePacket. Incomplete frames and fractions
 * of counts are held over, so neither is lost between calls.
 */
#include "Base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace basesim {

namespace {
constexpr double PI = 3.141592653589793;
constexpr int COUNT_MIN = -2048, COUNT_MAX = 2047;  // 12-bit counts on the wire

int takeCounts(double& carry) {
  const int counts =
      static_cast<int>(std::clamp(std::trunc(carry), double(COUNT_MIN), double(COUNT_MAX)));
  carry -= counts;
  return counts;
}
}  // namespace

void FrameReader::feed(const uint8_t* data, size_t size) {
  pending_.insert(pending_.end(), data, data + size);
}

std::optional<Frame> FrameReader::next(std::vector<uint8_t>& skipped) {
  static const uint8_t head[] = {0x02, 0x02, 0x08, 0x00};
  size_t start = 0;
  // Moves on a byte at a time until both the header and the end byte match. Fewer than eight
  // remaining bytes stay pending, since they may begin a frame whose rest has not arrived.
  while (pending_.size() - start >= FRAME_SIZE &&
         !(std::equal(head, head + 4, pending_.begin() + start) && pending_[start + 7] == 0x03))
    ++start;
  skipped.assign(pending_.begin(), pending_.begin() + start);
  pending_.erase(pending_.begin(), pending_.begin() + start);
  if (pending_.size() < FRAME_SIZE) return std::nullopt;
  Frame frame;
  std::copy_n(pending_.begin(), FRAME_SIZE, frame.bytes.begin());
  pending_.erase(pending_.begin(), pending_.begin() + FRAME_SIZE);
  return frame;
}

void Wheels::command(int left, int right) {
  leftValue_ = left;
  rightValue_ = right;
}

// Converts value to speed, distance and counts. With value 72 and dt 0.00125 s, 0.625 m/s gives
// about 24.07 counts: 24 are reported and 0.07 is carried over.
void Wheels::sample(double dt, int& leftCounts, int& rightCounts) {
  const double countsPerMetre = COUNTS_PER_REV / (2.0 * PI * WHEEL_RADIUS);
  leftCarry_ += leftValue_ / VALUE_PER_MPS * dt * countsPerMetre;
  rightCarry_ += rightValue_ / VALUE_PER_MPS * dt * countsPerMetre;
  leftCounts = takeCounts(leftCarry_);
  rightCounts = takeCounts(rightCarry_);
}

std::array<uint8_t, PACKET_SIZE> encodePacket(uint8_t form, uint16_t number,
                                              const int (&left)[SAMPLES_PER_PACKET],
                                              const int (&right)[SAMPLES_PER_PACKET]) {
  std::array<uint8_t, PACKET_SIZE> p{};
  p[0] = 0x02;
  p[1] = form;
  p[2] = static_cast<uint8_t>(PACKET_SIZE);
  for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
    uint8_t* s = &p[3 + 7 * i];
    s[3] = static_cast<uint8_t>(right[i] & 0xFF);
    s[4] = static_cast<uint8_t>(left[i] & 0xFF);
    // Masking keeps the low 12 bits of the two's complement value. Left 300 (0x12C) and right -2
    // (0xFFE) give the bytes FE, 2C and 1F.
    s[5] = static_cast<uint8_t>(((left[i] >> 8) & 0x0F) << 4 | ((right[i] >> 8) & 0x0F));
    s[6] = static_cast<uint8_t>(i);
  }
  p[115] = static_cast<uint8_t>(number & 0xFF);
  p[116] = static_cast<uint8_t>(number >> 8);
  return p;
}

std::vector<uint8_t> garbageBytes(int count) {
  std::vector<uint8_t> bytes(count);
  for (int i = 0; i < count; ++i) bytes[i] = (i % 2) ? 0xAA : 0x55;
  return bytes;
}

std::string hex(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    // Room for a blank, two digits and the terminating null.
    char byte[4];
    std::snprintf(byte, sizeof byte, i ? " %02x" : "%02x", data[i]);
    text += byte;
  }
  return text;
}

}  // namespace basesim
