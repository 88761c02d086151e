// The Direction component on the stepped execution context: one sample per cycle, its trace on
// standard output, and the cycle that a too short sequence ends.
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Direction.h"

namespace {

const std::string LEFT = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8d\xb6\x8c\xfc\x82\xab";
const std::string UP = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8f\xe3\x8c\xfc\x82\xab";

RTC::TimedDoubleSeq faceAngles(std::vector<double> values) {
  RTC::TimedDoubleSeq sample;
  sample.tm.sec = 0;
  sample.tm.nsec = 0;
  // A CORBA sequence starts empty, so its length has to be set before elements can be assigned.
  sample.data.length(static_cast<CORBA::ULong>(values.size()));
  for (CORBA::ULong i = 0; i < values.size(); ++i) sample.data[i] = values[i];
  return sample;
}

// 18 angles with one face {pitch, yaw, roll} in the given slot.
RTC::TimedDoubleSeq oneFace(int slot, double pitch, double yaw, double roll,
                            std::size_t length = 18) {
  std::vector<double> values(length, 0.0);
  // The pitch is stored without a length check, so the slot must begin inside the sequence. Yaw
  // and roll past the end are dropped: with length 17, slot 5 keeps its pitch at 15 and yaw at 16.
  values[3 * slot] = pitch;
  if (3 * slot + 1 < static_cast<int>(length)) values[3 * slot + 1] = yaw;
  if (3 * slot + 2 < static_cast<int>(length)) values[3 * slot + 2] = roll;
  return faceAngles(values);
}

// Captures std::cout for the length of a test. The destructor body runs before the members go, so
// std::cout no longer points into console when that is destroyed.
class DirectionComponent : public testing::Test {
 protected:
  DirectionComponent() : saved(std::cout.rdbuf(console.rdbuf())) {}
  ~DirectionComponent() override { std::cout.rdbuf(saved); }

  // Takes what the component printed since the last call.
  std::string printed() {
    const std::string text = console.str();
    console.str("");
    return text;
  }
  // The tests rely on take() handing over each sample once, so that every call shows just the
  // codes written since the one before.
  std::vector<double> written() {
    std::vector<double> codes;
    for (const RTC::TimedDouble& sample : harness.take<RTC::TimedDouble>("Direction"))
      codes.push_back(sample.data);
    return codes;
  }

  // Must stay ahead of saved, whose initialiser already uses console's buffer. The harness comes
  // last, so output is captured from the creation of the component on.
  std::ostringstream console;
  std::streambuf* saved;
  rtm_testing::Harness harness{DirectionInit, "Direction"};
};

TEST_F(DirectionComponent, CreatesOneInstanceNamedAfterTheType) {
  ASSERT_TRUE(harness.created());
  EXPECT_EQ(harness.instanceName(), "Direction0");
  EXPECT_EQ(harness.state(), rtm_testing::State::Inactive);
  EXPECT_EQ(printed(), "");
}

TEST_F(DirectionComponent, TakesOneBufferedSamplePerCycle) {
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  harness.tick(2);
  EXPECT_EQ(printed(), "") << "no sample, no trace";
  EXPECT_TRUE(written().empty());

  // All three wait in the port's buffer before the first tick; each tick then takes one, in the
  // order of arrival.
  harness.inject("Face_Angle", oneFace(0, 2e-6, 0.0, 0.0));
  harness.inject("Face_Angle", oneFace(1, 0.0, 40.0, 0.0));
  harness.inject("Face_Angle", oneFace(3, 40.0, 20.0, 1.5));

  harness.tick();
  EXPECT_EQ(printed(), "i:0\tpitch:2e-06,yaw:0,roll:0\n");
  EXPECT_EQ(written(), std::vector<double>{-1.0});
  harness.tick();
  EXPECT_EQ(printed(), "-1\n") << "a slot with yaw but no pitch holds no face";
  EXPECT_TRUE(written().empty());
  harness.tick();
  EXPECT_EQ(printed(), "i:3\tpitch:40,yaw:20,roll:1.5" + LEFT + "2\n");
  EXPECT_EQ(written(), std::vector<double>{2.0});
  // The buffer is empty again, so isNew() is false and the last code is not written a second time.
  harness.tick();
  EXPECT_EQ(printed(), "");
  EXPECT_TRUE(written().empty());
  EXPECT_EQ(harness.state(), rtm_testing::State::Active);
}

TEST_F(DirectionComponent, TooShortSequenceEndsTheCycleWithoutWriteInError) {
  struct Case {
    const char* what;
    RTC::TimedDoubleSeq sample;
    std::string printed;
  } cases[] = {
      {"17 elements, face in slot 5", oneFace(5, 31.0, 2.0, 0.0, 17), "i:5\tpitch:31,yaw:2,roll:"},
      {"16 elements, face in slot 5", oneFace(5, 31.0, 0.0, 0.0, 16), "i:5\tpitch:31,yaw:"},
      {"15 elements", oneFace(0, 31.0, 0.0, 0.0, 15), "i:0\t"},
      {"empty", faceAngles({}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    harness.inject("Face_Angle", c.sample);
    harness.inject("Face_Angle", oneFace(0, 31.0, 0.0, 0.0));
    // Three ticks for two samples: the first ends in Error, and the other two must leave the
    // second sample unread.
    harness.tick(3);
    EXPECT_EQ(harness.state(), rtm_testing::State::Error);
    EXPECT_EQ(printed(), c.printed) << "the line stays unfinished and nothing follows in Error";
    EXPECT_TRUE(written().empty());
    ASSERT_EQ(harness.reset(), RTC::RTC_OK);
    EXPECT_EQ(harness.state(), rtm_testing::State::Inactive);
    // The sample queued behind the short one waits for the next activation.
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    harness.tick();
    EXPECT_EQ(printed(), "i:0\tpitch:31,yaw:0,roll:0" + UP + "0\n");
    EXPECT_EQ(written(), std::vector<double>{0.0});
    // Returns the component to Inactive, from where the next case activates it again.
    ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  }
}

}  // namespace
