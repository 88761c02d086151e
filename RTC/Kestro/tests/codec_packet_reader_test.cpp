// Resynchronisation of the packet reader on byte streams held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PacketReader.h"

namespace Kestro {
namespace {

using Bytes = std::vector<unsigned char>;

// Packet `number` of a stream: header 02 FORM 91, the number in every byte after it.
Bytes packet(unsigned char number, unsigned char form = 0x99) {
  Bytes p(SENSOR_PACKET_SIZE, number);
  p[0] = 0x02;
  p[1] = form;
  p[2] = 0x91;
  return p;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Stream {
  explicit Stream(Bytes b) : bytes(std::move(b)) {}
  Bytes bytes;
  size_t pos = 0;
  int pauses = 0;

  // Reads like the port: fails once the stream has ended.
  int read(unsigned char* packetBuf) {
    auto readExact = [this](unsigned char* buffer, int count) {
      if (bytes.size() - pos < static_cast<size_t>(count)) return LINK_NO_DATA;
      std::copy_n(bytes.begin() + pos, count, buffer);
      pos += count;
      return LINK_OK;
    };
    return readPacket(packetBuf, readExact, [this] { return ++pauses, true; });
  }

  // The numbers of the packets read until the stream ends.
  std::vector<int> numbers() {
    std::vector<int> result;
    unsigned char buf[SENSOR_PACKET_SIZE];
    while (read(buf) == LINK_OK) result.push_back(buf[3]);
    return result;
  }
};

TEST(PacketReader, ReadsAlignedPacketsOfBothForms) {
  Stream s(concat({packet(1), packet(2, 0x66), packet(3)}));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), s.numbers());
  EXPECT_EQ(0, s.pauses);
}

// 20 bytes into packet 0 the first block holds packet 1's header at offset 125; the 125 bytes
// completing packet 1 are dropped and packet 2 is the first one read.
TEST(PacketReader, StreamStartingMidPacketResumesTwoPacketsOn) {
  const Bytes p0 = packet(0);
  Stream s(concat({Bytes(p0.begin() + 20, p0.end()), packet(1), packet(2), packet(3)}));
  EXPECT_EQ((std::vector<int>{2, 3}), s.numbers());
  EXPECT_EQ(1, s.pauses);
}

TEST(PacketReader, DropsBlocksWithoutAWholeHeader) {
  Bytes cutHeader(SENSOR_PACKET_SIZE, 0x55);
  cutHeader[143] = 0x02;
  cutHeader[144] = 0x99;
  Stream s(concat({Bytes(SENSOR_PACKET_SIZE, 0x55), cutHeader, packet(7), packet(8)}));
  EXPECT_EQ((std::vector<int>{7, 8}), s.numbers());
  EXPECT_EQ(2, s.pauses);
}

TEST(PacketReader, EndsWhenToldToOrWhenTheSourceFails) {
  unsigned char buf[SENSOR_PACKET_SIZE];
  auto endlessGarbage = [](unsigned char* b, int n) {
    std::fill_n(b, n, 0x55);
    return LINK_OK;
  };
  EXPECT_EQ(LINK_NO_DATA, readPacket(buf, endlessGarbage, [] { return false; }));

  const Bytes whole = packet(1);
  Stream cut(Bytes(whole.begin(), whole.begin() + 100));
  EXPECT_EQ(LINK_NO_DATA, cut.read(buf));
}

}  // namespace
}  // namespace Kestro
