// Connections' timestamp_policy: which side stamps tm, when, and that others leave it as written.
#include <rtm/idl/BasicDataTypeSkel.h>

#include <gtest/gtest.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>

#include <chrono>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "PortCore.h"
#include "TimestampPolicy.h"

namespace {

using Micros = long long;  // since the epoch, the resolution of setTimestamp

// The seconds are widened before multiplying, as the product would not fit in 32 bits. For
// example, sec=2 and nsec=3500 give 2000003.
Micros systemNow() {
  CORBA::ULong sec, nsec;
  RTC::stamp::now(sec, nsec);
  return Micros(sec) * 1000000 + nsec / 1000;
}

// Cuts off below a microsecond just as systemNow does, so the two can be compared directly.
Micros micros(const RTC::Time& tm) { return Micros(tm.sec) * 1000000 + tm.nsec / 1000; }

// Waits until the system clock has passed t, so stamps before and after t differ.
void waitPast(Micros t) {
  // The limit is taken from the steady clock, which keeps advancing even if the system clock is
  // set back. On timeout the function simply returns, and the caller's own comparison has to
  // notice.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (systemNow() <= t && std::chrono::steady_clock::now() < deadline) {
  }
}

// Stands in for the far end of a connection: it accepts every sample and keeps the encoded bytes,
// so a test can decode what that connection was sent.
class Collector : public RTC::Sink {
 public:
  Result push(const unsigned char* data, unsigned long size, std::string&) override {
    // Copies the bytes, so the sample does not depend on the sender's buffer after push returns.
    samples.emplace_back(data, data + size);
    return Result::Taken;
  }
  bool leadsTo(RTCRemote::Port_ptr) const override { return false; }
  void detachPeer(const std::string&) override {}
  std::vector<std::vector<unsigned char>> samples;
};

// A decoding error marks the test as failed but does not stop it; the caller still gets a sample
// to compare.
RTC::TimedDoubleSeq decoded(const std::vector<unsigned char>& bytes) {
  RTC::TimedDoubleSeq sample;
  std::string error;
  EXPECT_TRUE(RTC::cdr::decode(bytes.data(), bytes.size(), sample, error)) << error;
  return sample;
}

TEST(TimestampPolicy, PropertyNamesTheSideAndTheMoment) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> properties;
    bool accepted;
    RTC::OutPortStamp out;
    RTC::InPortStamp in;
  };
  using Out = RTC::OutPortStamp;
  using In = RTC::InPortStamp;
  // When the property is given twice the last one wins completely: on_write followed by on_read
  // leaves the out side at None. Values are case-sensitive, and an empty value is an error rather
  // than the same as no property.
  const Case cases[] = {
      {{}, true, Out::None, In::None},
      {{{"dataport.subscription_type", "flush"}}, true, Out::None, In::None},
      {{{"timestamp_policy", "on_write"}}, true, Out::OnWrite, In::None},
      {{{"timestamp_policy", "on_send"}}, true, Out::OnSend, In::None},
      {{{"timestamp_policy", "on_received"}}, true, Out::None, In::OnReceived},
      {{{"timestamp_policy", "on_read"}}, true, Out::None, In::OnRead},
      {{{"timestamp_policy", "on_write"}, {"timestamp_policy", "on_read"}},
       true,
       Out::None,
       In::OnRead},
      {{{"timestamp_policy", "On_Write"}}, false, Out::None, In::None},
      {{{"timestamp_policy", ""}}, false, Out::None, In::None},
  };
  for (const Case& c : cases) {
    RTCRemote::PropertyList list;
    list.length(static_cast<CORBA::ULong>(c.properties.size()));
    for (CORBA::ULong i = 0; i < list.length(); ++i) {
      list[i].name = c.properties[i].first;
      list[i].value = c.properties[i].second;
    }
    // Policy and error are new for each case, so nothing carries over from the one before.
    RTC::TimestampPolicy policy;
    std::string error;
    const bool accepted = RTC::timestampPolicy(list, policy, error);
    const std::string what = c.properties.empty() ? "none" : c.properties.back().second;
    EXPECT_EQ(accepted, c.accepted) << what;
    // For a refused value only the message is checked; the out and in columns of those rows are
    // not used.
    if (!accepted) {
      EXPECT_NE(error.find("is none of on_write, on_send, on_received, on_read"), std::string::npos)
          << error;
      continue;
    }
    EXPECT_EQ(policy.out, c.out) << what;
    EXPECT_EQ(policy.in, c.in) << what;
  }
}

TEST(TimestampPolicy, OutPortStampsOnlyTheConnectionsThatAskAndNotTheValue) {
  RTC::TimedDoubleSeq value;
  value.tm.sec = 1;
  value.tm.nsec = 2;
  value.data.length(3);
  value.data[2] = 0.5;
  RTC::OutPort<RTC::TimedDoubleSeq> port("out", value);
  // The port takes ownership through the unique_ptrs below. These raw pointers are kept only to
  // look at the samples, so they must not be deleted here or used after the port is gone.
  Collector *plain = new Collector, *on_write = new Collector, *on_send = new Collector;
  RTCRemote::ConnectionProfile profile;
  coreOf(port).addConnection(profile, std::unique_ptr<RTC::Sink>(plain));
  coreOf(port).addConnection(profile, std::unique_ptr<RTC::Sink>(on_write),
                             RTC::OutPortStamp::OnWrite);
  coreOf(port).addConnection(profile, std::unique_ptr<RTC::Sink>(on_send),
                             RTC::OutPortStamp::OnSend);

  // The two clock readings enclose the write, so a stamp made at either moment, on write or on
  // send, must lie between them.
  const Micros before = systemNow();
  ASSERT_TRUE(port.write());
  const Micros after = systemNow();
  // The application's variable keeps 1 and 2, so the stamp went into the outgoing data and not
  // into value.
  EXPECT_EQ(value.tm.sec, 1u);
  EXPECT_EQ(value.tm.nsec, 2u);
  EXPECT_EQ(decoded(plain->samples.at(0)).tm.sec, 1u);
  EXPECT_EQ(decoded(plain->samples.at(0)).tm.nsec, 2u);
  for (Collector* stamped : {on_write, on_send}) {
    const RTC::TimedDoubleSeq sample = decoded(stamped->samples.at(0));
    EXPECT_GE(micros(sample.tm), before);
    EXPECT_LE(micros(sample.tm), after);
    // Stamps are whole microseconds, so micros loses nothing and the bounds above are exact.
    EXPECT_EQ(sample.tm.nsec % 1000, 0u);
    // Stops the test here if the length is wrong, since the next line reads element 2.
    ASSERT_EQ(sample.data.length(), 3u);
    EXPECT_EQ(sample.data[2], 0.5);
  }
}

TEST(TimestampPolicy, StampInASampleOfTheOtherByteOrder) {
  // byte order 0 (big-endian), sec=1 at offset 4, nsec=2 at 8, padding, data=1.5 at 16.
  std::vector<unsigned char> bytes = {0, 0, 0, 0, 0,    0,    0, 1, 0, 0, 0, 2,
                                      0, 0, 0, 0, 0x3f, 0xf8, 0, 0, 0, 0, 0, 0};
  // The four bytes of the seconds all differ, so a stamp written in the wrong order would decode
  // as 0x04030201. The 999000 ns are 999 whole microseconds.
  RTC::stampEncoded(bytes.data(), bytes.size(), 0x01020304, 999000);
  RTC::TimedDouble sample;
  std::string error;
  ASSERT_TRUE(RTC::cdr::decode(bytes.data(), bytes.size(), sample, error)) << error;
  EXPECT_EQ(sample.tm.sec, 0x01020304u);
  EXPECT_EQ(sample.tm.nsec, 999000u);
  // The value behind the stamp must survive, which shows that only the time fields were
  // overwritten.
  EXPECT_EQ(sample.data, 1.5);
}

// Puts the same encoded sample in three times, once per policy, and reads them back in that order,
// so any difference in tm comes from the policy.
TEST(TimestampPolicy, InPortStampsOnArrivalOrWhenRead) {
  RTC::TimedDoubleSeq written;
  written.tm.sec = 1;
  written.tm.nsec = 2;
  cdrMemoryStream stream;
  RTC::cdr::encode(written, stream);
  // Points into the stream's own buffer, so stream has to outlive the puts below.
  const auto* bytes = static_cast<const unsigned char*>(stream.bufPtr());

  RTC::TimedDoubleSeq value;
  RTC::InPort<RTC::TimedDoubleSeq> port("in", value);
  std::string error;
  const Micros before = systemNow();
  for (RTC::InPortStamp stamp :
       {RTC::InPortStamp::None, RTC::InPortStamp::OnReceived, RTC::InPortStamp::OnRead})
    ASSERT_TRUE(port.putEncoded(bytes, stream.bufSize(), error, stamp)) << error;
  const Micros received = systemNow();
  // Without this wait the reads could fall in the same microsecond as received, and a stamp made
  // on reading could not be told from one made on arrival.
  waitPast(received);

  ASSERT_TRUE(port.read());
  EXPECT_EQ(value.tm.sec, 1u);
  EXPECT_EQ(value.tm.nsec, 2u);
  // The second sample was stamped on arrival: its time is no later than received although it is
  // read after that.
  ASSERT_TRUE(port.read());
  EXPECT_GE(micros(value.tm), before);
  EXPECT_LE(micros(value.tm), received);
  // The third sample is stamped only now, so its time must be strictly later than received.
  ASSERT_TRUE(port.read());
  EXPECT_GT(micros(value.tm), received);
  EXPECT_LE(micros(value.tm), systemNow());
}

}  // namespace
