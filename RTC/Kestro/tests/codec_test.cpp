// The base's wire formats byte by byte: command frames, packet header search, packet decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <thread>
#include <vector>

#include "BaseFrameCodec.h"

namespace Kestro {
namespace {

using Frame = std::array<unsigned char, COMMAND_FRAME_SIZE>;

// The sequence counter cmdSeq is shared by the whole test program, so each test that checks
// numbers sets it first and does not depend on test order.
TEST(CommandFrame, CarriesRightThenLeftAndTheSequenceNumber) {
  struct Case {
    int left, right;
    unsigned char rightByte, leftByte;
  };
  // Negative values travel as two's complement bytes: -100 becomes 256 - 100 = 156 = 0x9c and -1
  // becomes 0xff. The unequal pairs would expose swapped wheels, which {0, 0} cannot.
  const Case cases[] = {{7, 11, 0x0b, 0x07},
                        {-100, 100, 0x64, 0x9c},
                        {100, -100, 0x9c, 0x64},
                        {0, 0, 0x00, 0x00},
                        {-1, 1, 0x01, 0xff}};
  cmdSeq = 0;
  int seq = 0;
  for (const Case& c : cases) {
    Frame frame{};
    ASSERT_EQ(LINK_OK, buildRotVelCmd(c.left, c.right, frame.data()));
    const Frame expected = {
        0x02, 0x02, 0x08, 0x00, c.rightByte, c.leftByte, static_cast<unsigned char>(seq++), 0x03};
    EXPECT_EQ(expected, frame) << c.left << ", " << c.right;
  }
  // The counter holds the next number to hand out, not the last one used: frames 0 to 4 leave it
  // at 5.
  EXPECT_EQ(seq, cmdSeq.load());
}

TEST(CommandFrame, RefusesValuesOutOfRangeLeavingBufferAndSequence) {
  cmdSeq = 5;
  // The first four pairs put one wheel just past a limit of 100 or -100 while the other is valid,
  // so both arguments need both checks.
  const int refused[][2] = {{101, 0}, {0, -101}, {-101, 0}, {0, 101}, {1000000, -1000000}};
  Frame frame;
  // None of the fixed frame bytes (02, 08, 00, 03) equals 0xEE, so even a partly written frame
  // would show.
  frame.fill(0xEE);
  for (const auto& values : refused) {
    EXPECT_EQ(LINK_VALUE_OUT_OF_RANGE, buildRotVelCmd(values[0], values[1], frame.data()));
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](unsigned char b) { return b == 0xEE; }));
  }
  EXPECT_EQ(5, cmdSeq.load());
  ASSERT_EQ(LINK_OK, buildRotVelCmd(0, 0, frame.data()));
  EXPECT_EQ(5, frame[6]);  // the number the refused calls would have used
}

// The second frame takes number 0 after the wrap, which leaves 1 as the next number.
TEST(CommandFrame, SequenceWrapsFrom255To0) {
  cmdSeq = 255;
  Frame a, b;
  ASSERT_EQ(LINK_OK, buildRotVelCmd(1, 1, a.data()));
  ASSERT_EQ(LINK_OK, buildRotVelCmd(1, 1, b.data()));
  EXPECT_EQ(0xff, a[6]);
  EXPECT_EQ(0x00, b[6]);
  EXPECT_EQ(1, cmdSeq.load());
}

// 2 x 10000 frames from two threads take the numbers 0..19999 modulo 256 between them:
// 20000 = 78 * 256 + 32, so 0..31 occur 79 times and the others 78, whatever the interleaving.
TEST(CommandFrame, ConcurrentBuildersNeverLoseOrRepeatANumber) {
  const int perThread = 10000;
  cmdSeq = 0;
  std::vector<int> seen[2];
  // Each thread writes only its own seen[t] and a local frame, so the sequence counter is the one
  // thing they contend for.
  auto build = [&](int t) {
    Frame frame;
    for (int i = 0; i < perThread; ++i) {
      buildRotVelCmd(0, 0, frame.data());
      seen[t].push_back(frame[6]);
    }
  };
  std::thread a(build, 0), b(build, 1);
  a.join();
  b.join();
  // Tallied only after both joins, when no thread still appends to the lists.
  std::map<int, int> counts;
  for (auto& s : seen)
    for (int seq : s) ++counts[seq];
  ASSERT_EQ(256u, counts.size());
  for (const auto& c : counts) EXPECT_EQ(c.first < 32 ? 79 : 78, c.second) << "seq " << c.first;
  EXPECT_EQ(2 * perThread % 256, cmdSeq.load());
}

using Packet = std::array<unsigned char, SENSOR_PACKET_SIZE>;

TEST(SensorPacket, DecodesTwelveBitCountsExtrasAndLittleEndianWords) {
  struct Sample {
    unsigned char nibbles, rightLow, leftLow;  // bytes 8, 6 and 7 of the sample
    int right, left;
  };
  // The high nibble of the shared byte tops the left count, the low nibble the right one. In the
  // first row right is 0x234 = 564 and left 0x156 = 342. Bit 11 is the sign: 0xFFB = 4091 gives
  // 4091 - 4096 = -5, and 0x800 gives -2048.
  const Sample samples[] = {{0x12, 0x34, 0x56, 564, 342},
                            {0xFF, 0xFB, 0xFD, -5, -3},
                            {0x80, 0x00, 0x00, 0, -2048},
                            {0x7F, 0xFF, 0xFF, -1, 2047},
                            {0x08, 0x00, 0x00, -2048, 0}};
  Packet p{};  // no header: decoded all the same
  const int n = sizeof samples / sizeof samples[0];
  // Sample i occupies bytes 3 + 7i to 9 + 7i, so 16 samples end at byte 114 and the words start at
  // 115.
  for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
    const Sample& s = samples[i % n];
    p[3 + 7 * i] = p[4 + 7 * i] = p[5 + 7 * i] = 0xFF;  // not read
    p[6 + 7 * i] = s.rightLow;
    p[7 + 7 * i] = s.leftLow;
    p[8 + 7 * i] = s.nibbles;
    // Differs for each sample and has the top bit set, so a wrong index or a signed reading would
    // fail the check.
    p[9 + 7 * i] = static_cast<unsigned char>(0xF0 + i);
  }
  p[115] = 0x34;
  p[116] = 0x12;
  // Each byte holds its own offset, so a wrong word reveals where it was read: the word at 117
  // must be 118 * 256 + 117 = 30325.
  for (int b = 117; b < 133; ++b) p[b] = static_cast<unsigned char>(b);
  BaseSensorData data;
  EXPECT_EQ(LINK_OK, parseSensorData(p.data(), data));
  for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
    EXPECT_EQ(samples[i % n].right, data.rightEncoderDelta[i]) << "sample " << i;
    EXPECT_EQ(samples[i % n].left, data.leftEncoderDelta[i]) << "sample " << i;
    EXPECT_EQ(0xF0 + i, data.sampleExtra[i]);
  }
  EXPECT_EQ(4660, data.extraWordsA[0]);
  EXPECT_EQ(118 << 8 | 117, data.extraWordsA[1]);
  EXPECT_EQ(120 << 8 | 119, data.extraWordsA[2]);
  EXPECT_EQ(122 << 8 | 121, data.extraWordsB[0]);
  EXPECT_EQ(126 << 8 | 125, data.extraWordsB[2]);
  EXPECT_EQ(128 << 8 | 127, data.extraWordsC[0]);
  EXPECT_EQ(132 << 8 | 131, data.extraWordsC[2]);
}

// A missing header is reported as the end pointer, which is why the expected offset then equals
// the span's size.
TEST(SensorPacket, HeaderSearchPrefers99AndNeedsAllThreeBytes) {
  struct Case {
    const char* what;
    std::vector<std::pair<size_t, std::vector<unsigned char>>> placed;  // offset, bytes
    size_t size;
    size_t expected;  // == size: no header
  };
  const std::vector<unsigned char> h99(HEADER_PATTERN_99, HEADER_PATTERN_99 + 3),
      h66(HEADER_PATTERN_66, HEADER_PATTERN_66 + 3);
  // Offset 142 is the last place where three bytes fit into 145; at 143 only two remain. In 02 02
  // 99 91 the attempt at 30 fails on its second byte, and the search must still try 31.
  const Case cases[] = {
      {"0x66 early, 0x99 later", {{10, h66}, {50, h99}}, 145, 50},
      {"0x66 only", {{10, h66}}, 145, 10},
      {"at the start", {{0, h99}}, 145, 0},
      {"at the very end", {{142, h99}}, 145, 142},
      {"cut off by the end", {{143, {0x02, 0x99}}}, 145, 145},
      {"two of three bytes only", {{20, {0x02, 0x99, 0x90}}, {60, {0x99, 0x91}}}, 145, 145},
      {"overlapping 02 02 99 91", {{30, {0x02, 0x02, 0x99, 0x91}}}, 145, 31},
      {"empty span", {}, 0, 0},
  };
  for (const Case& c : cases) {
    // The zero background cannot start or complete a header, since neither pattern contains a zero
    // byte.
    std::vector<unsigned char> span(c.size, 0x00);
    for (const auto& p : c.placed)
      std::copy(p.second.begin(), p.second.end(), span.begin() + p.first);
    const unsigned char* first = span.data();
    EXPECT_EQ(first + c.expected, findPacketHeader(first, first + c.size)) << c.what;
  }
}

}  // namespace
}  // namespace Kestro
