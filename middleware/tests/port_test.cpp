/*
 * Checks in-ports and out-ports within one process, without a naming service or a connection. A
 * sample is encoded to CDR bytes by encoded(), handed to putEncoded() in place of a remote writer,
 * and taken out with read(), which stores it in the variable the port was constructed with. That
 * variable is therefore declared before its port and outlives it. The tests follow the buffer
 * through empty, full and overflowing states, then feed it bytes that must be refused. The last
 * two look at data type names and timestamps.
 */
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>

#include <gtest/gtest.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>

#include <string>
#include <vector>

namespace {

// Returns a copy, because the stream owns its buffer and releases it at the end of the function.
template <class T>
std::vector<unsigned char> encoded(const T& value) {
  cdrMemoryStream stream;
  RTC::cdr::encode(value, stream);
  const auto* data = static_cast<const unsigned char*>(stream.bufPtr());
  return std::vector<unsigned char>(data, data + stream.bufSize());
}

RTC::TimedDouble timedDouble(double value) {
  RTC::TimedDouble sample;
  sample.tm.sec = 1;
  sample.tm.nsec = 2;
  sample.data = value;
  return sample;
}

// Returns whether the port accepted the bytes; the error text is dropped, so tests that need it
// call putEncoded themselves.
template <class T>
bool put(RTC::InPort<T>& port, const T& value) {
  const std::vector<unsigned char> bytes = encoded(value);
  std::string error;
  return port.putEncoded(bytes.data(), bytes.size(), error);
}

TEST(InPort, EmptyBufferReadsNothingAndLeavesTheValue) {
  RTC::TimedDouble value = timedDouble(-7);
  RTC::InPort<RTC::TimedDouble> port("in", value);
  EXPECT_FALSE(port.isNew());
  EXPECT_TRUE(port.isEmpty());
  EXPECT_FALSE(port.read());
  // The value set beforehand is still there, so a failed read does not reset the variable.
  EXPECT_EQ(value.data, -7);
  EXPECT_STREQ(port.getName(), "in");
}

TEST(InPort, SamplesAreReadOldestFirstAndAFullBufferDropsTheOldest) {
  RTC::TimedDouble value;
  RTC::InPort<RTC::TimedDouble> port("in", value);  // 64 entries
  // 70 samples go into 64 entries, so 0 to 5 are dropped and 6 to 69 remain. Each put still
  // returns true: a full buffer is no reason to refuse a sample.
  for (int i = 0; i < 70; ++i) ASSERT_TRUE(put(port, timedDouble(i)));
  for (int expected = 6; expected < 70; ++expected) {
    ASSERT_TRUE(port.isNew());
    ASSERT_TRUE(port.read());
    EXPECT_EQ(value.data, expected);
  }
  EXPECT_TRUE(port.isEmpty());
  EXPECT_FALSE(port.read());
  EXPECT_EQ(value.data, 69);

  // With room for two, the samples 0, 1 and 2 leave 1 and 2.
  RTC::InPort<RTC::TimedDouble> small("small", value, 2);
  for (int i = 0; i < 3; ++i) put(small, timedDouble(i));
  ASSERT_TRUE(small.read());
  EXPECT_EQ(value.data, 1);
  ASSERT_TRUE(small.read());
  EXPECT_EQ(value.data, 2);
  EXPECT_FALSE(small.isNew());
}

TEST(InPort, SequencesArriveWhole) {
  RTC::TimedDoubleSeq sent;
  sent.data.length(18);
  for (CORBA::ULong i = 0; i < 18; ++i) sent.data[i] = i * 0.5;
  RTC::TimedDoubleSeq value;
  RTC::InPort<RTC::TimedDoubleSeq> port("in", value);
  ASSERT_TRUE(put(port, sent));
  ASSERT_TRUE(port.read());
  ASSERT_EQ(value.data.length(), 18u);
  // The last element is 17 * 0.5.
  EXPECT_EQ(value.data[17], 8.5);
}

TEST(InPort, BigEndianSampleDecodes) {
  // byte order 0 (big-endian), sec=1 at offset 4, nsec=2 at 8, padding, data=1.5 at 16.
  const std::vector<unsigned char> bytes = {0, 0, 0, 0, 0,    0,    0, 1, 0, 0, 0, 2,
                                            0, 0, 0, 0, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0};
  // The double is aligned to eight bytes, so after nsec ends at offset 12 four bytes of padding
  // lead to offset 16.
  RTC::TimedDouble value;
  RTC::InPort<RTC::TimedDouble> port("in", value);
  std::string error;
  ASSERT_TRUE(port.putEncoded(bytes.data(), bytes.size(), error)) << error;
  ASSERT_TRUE(port.read());
  EXPECT_EQ(value.tm.sec, 1u);
  EXPECT_EQ(value.tm.nsec, 2u);
  EXPECT_EQ(value.data, 1.5);
}

TEST(InPort, SampleThatDoesNotDecodeIsRefusedAndTheBufferUntouched) {
  std::vector<unsigned char> good = encoded(timedDouble(3));
  // One byte too few and one too many: the encoded length has to match the data type exactly.
  std::vector<unsigned char> truncated(good.begin(), good.end() - 1);
  std::vector<unsigned char> trailing = good;
  trailing.push_back(0);
  RTC::TimedDoubleSeq long_claim;
  long_claim.data.length(2);
  std::vector<unsigned char> huge_length = encoded(long_claim);
  // The length follows the byte order and the two timestamp fields, four bytes each, at offset 12.
  // Four equal bytes read the same in either byte order, so the claim is 2139062143 elements where
  // two are present.
  huge_length[12] = huge_length[13] = huge_length[14] = huge_length[15] = 0x7f;  // the length
  RTC::TimedBooleanSeq flags;
  flags.data.length(1);
  flags.data[0] = true;
  std::vector<unsigned char> bad_boolean = encoded(flags);
  // The single boolean is the last byte encoded, so only the flag changes and the rest stays
  // valid.
  bad_boolean.back() = 7;

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int port;  // 0 TimedDouble, 1 TimedDoubleSeq, 2 TimedBooleanSeq
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"garbage", {0xde, 0xad, 0xbe}, 0},
      {"truncated", truncated, 0},
      {"trailing bytes", trailing, 0},
      {"sequence longer than the sample", huge_length, 1},
      {"boolean other than 0 or 1", bad_boolean, 2},
  };
  RTC::TimedDouble d;
  RTC::TimedDoubleSeq s;
  RTC::TimedBooleanSeq b;
  RTC::InPort<RTC::TimedDouble> dp("d", d);
  RTC::InPort<RTC::TimedDoubleSeq> sp("s", s);
  RTC::InPort<RTC::TimedBooleanSeq> bp("b", b);
  // The base class pointers let the table pick a port by index, whatever its data type.
  RTC::InPortBase* ports[] = {&dp, &sp, &bp};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ports[c.port]->putEncoded(c.bytes.data(), c.bytes.size(), error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // The ports are shared by all cases, so a sample accepted in one would show up as a non-empty
    // buffer here.
    EXPECT_TRUE(ports[c.port]->isEmpty()) << c.what;
  }
}

TEST(Ports, DataTypeNamesAreRepositoryIds) {
  RTC::TimedDouble d;
  RTC::TimedVelocity2D v;
  RTC::InPort<RTC::TimedDouble> in("in", d);
  RTC::OutPort<RTC::TimedVelocity2D> out("out", v);
  EXPECT_EQ(in.dataTypeName(), "IDL:RTC/TimedDouble:1.0");
  EXPECT_EQ(out.dataTypeName(), "IDL:RTC/TimedVelocity2D:1.0");
  EXPECT_TRUE(out.write());  // nobody connected: nothing to refuse
}

TEST(Ports, SetTimestampUsesMicroseconds) {
  RTC::TimedDouble d;
  setTimestamp(d);
  // The lower bound tells seconds since the Unix epoch from a clock that counts from the start of
  // the machine.
  EXPECT_GT(d.tm.sec, 1600000000u);
  EXPECT_EQ(d.tm.nsec % 1000, 0u);
  EXPECT_LT(d.tm.nsec, 1000000000u);
}

}  // namespace
