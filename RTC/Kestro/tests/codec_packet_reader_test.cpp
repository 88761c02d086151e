// Resynchronisation of the packet reader on byte streams held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

Bytes garbage(size_t count) { return Bytes(count, 0x55); }

Bytes tail(const Bytes& bytes, size_t from) { return Bytes(bytes.begin() + from, bytes.end()); }

Bytes cutHeaderBlock() {
  Bytes block = garbage(SENSOR_PACKET_SIZE);
  block[143] = 0x02;
  block[144] = 0x99;
  return block;
}

struct ReaderCase {
  const char* name;
  Bytes stream;
  std::vector<int> numbers;  // of the packets read, in order
  int pauses;
};
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class PacketReaderStream : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PacketReaderStream, ReadsThePacketsItMust) {
  Stream s(GetParam().stream);
  EXPECT_EQ(GetParam().numbers, s.numbers());
  EXPECT_EQ(GetParam().pauses, s.pauses);
}

// Mid-packet: 20 bytes into packet 0 the first block holds packet 1's header at offset 125; the
// 125 bytes completing packet 1 are dropped and packet 2 is the first one read. A gap after a
// resynchronisation: the block after packet 1 begins with 30 garbage bytes, so it is searched
// like any other; packet 2 completes it and packet 3 is read. With a gap before every packet no
// block ever begins with a header, and nothing is read.
INSTANTIATE_TEST_SUITE_P(
    Streams, PacketReaderStream,
    ::testing::Values(
        ReaderCase{
            "AlignedBothForms", concat({packet(1), packet(2, 0x66), packet(3)}), {1, 2, 3}, 0},
        ReaderCase{"MidPacketStart",
                   concat({tail(packet(0), 20), packet(1), packet(2), packet(3)}),
                   {2, 3},
                   1},
        ReaderCase{"BlocksWithoutAWholeHeader",
                   concat({garbage(SENSOR_PACKET_SIZE), cutHeaderBlock(), packet(7), packet(8)}),
                   {7, 8},
                   2},
        ReaderCase{
            "GapAfterTheResynchronisation",
            concat({tail(packet(0), 20), packet(1), garbage(30), packet(2), packet(3), packet(4)}),
            {3, 4},
            1},
        ReaderCase{"GapBeforeEveryPacket",
                   concat({garbage(60), packet(1), garbage(60), packet(2), garbage(60), packet(3),
                           garbage(60), packet(4)}),
                   {},
                   0}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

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
