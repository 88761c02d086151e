// basesim's sensor packets decoded by the vehicle driver's own decoder: every count of the 12-bit
// range, in both packet forms, comes back as it went in.
#include <gtest/gtest.h>

#include "Base.h"
#include "BaseFrameCodec.h"
#include "PacketReader.h"

namespace {

constexpr int COUNT_MIN = -2048, COUNT_MAX = 2047;
constexpr int COUNTS = COUNT_MAX - COUNT_MIN + 1;

class PacketRoundTrip : public testing::TestWithParam<uint8_t> {};

// Packet n carries the counts 16n .. 16n + 15 of the range on the left wheel and the range
// backwards on the right one, so that the two wheels' nibbles always differ.
TEST_P(PacketRoundTrip, EveryCountComesBackInBothWheels) {
  static_assert(basesim::PACKET_SIZE == Kestro::SENSOR_PACKET_SIZE, "one packet size");
  for (int n = 0; n < COUNTS / basesim::SAMPLES_PER_PACKET; ++n) {
    int left[basesim::SAMPLES_PER_PACKET], right[basesim::SAMPLES_PER_PACKET];
    for (int i = 0; i < basesim::SAMPLES_PER_PACKET; ++i) {
      left[i] = COUNT_MIN + n * basesim::SAMPLES_PER_PACKET + i;
      right[i] = COUNT_MAX - n * basesim::SAMPLES_PER_PACKET - i;
    }
    const uint16_t number = static_cast<uint16_t>(n * 257);  // both bytes of the word in use
    const auto packet = basesim::encodePacket(GetParam(), number, left, right);
    ASSERT_TRUE(Kestro::beginsWithPacketHeader(packet.data()));
    EXPECT_EQ(packet[1], GetParam());

    Kestro::BaseSensorData decoded;
    Kestro::parseSensorData(packet.data(), decoded);
    for (int i = 0; i < basesim::SAMPLES_PER_PACKET; ++i) {
      ASSERT_EQ(decoded.leftEncoderDelta[i], left[i]) << "packet " << n << " sample " << i;
      ASSERT_EQ(decoded.rightEncoderDelta[i], right[i]) << "packet " << n << " sample " << i;
      ASSERT_EQ(decoded.sampleExtra[i], i);
    }
    EXPECT_EQ(decoded.extraWordsA[0], number);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PacketRoundTrip, testing::Values(uint8_t{0x99}, uint8_t{0x66}),
                         [](const testing::TestParamInfo<uint8_t>& info) {
                           return info.param == 0x99 ? std::string("Form99")
                                                     : std::string("Form66");
                         });

}  // namespace
