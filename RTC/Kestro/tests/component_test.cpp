// KestroRTC on the stepped execution context, its link on a pseudo-terminal whose other end the
// test plays as the base (component_scripted_base.h).

// clang-format off
#include "KestroRTC.h"  // first: the data types before the middleware's templates
// clang-format on
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "BaseFrameCodec.h"
#include "Kinematics.h"
#include "component_scripted_base.h"

namespace {

using kestro_testing::Counts;
using kestro_testing::packet;
using kestro_testing::ScriptedBase;
using kestro_testing::Wheels;

RTC::TimedVelocity2D command(double vx, double vy, double va) {
  RTC::TimedVelocity2D c;
  c.tm.sec = c.tm.nsec = 0;
  c.data.vx = vx;
  c.data.vy = vy;
  c.data.va = va;
  return c;
}

class KestroRTCTest : public testing::Test {
 protected:
  KestroRTCTest() : h(KestroRTCInit, "KestroRTC") {
    if (!h.created()) throw std::runtime_error("no KestroRTC was created");
    if (!h.setConfig("serialPortName", base.path()))
      throw std::runtime_error("serialPortName refused");
  }

  // One cycle, then the frame it queued.
  Wheels cycle() {
    h.tick();
    const std::vector<Wheels>& frames = base.waitForFrames(++cycles);
    return frames.size() == cycles ? frames.back() : Wheels(999, 999);
  }

  ScriptedBase base;
  rtm_testing::Harness h;
  size_t cycles = 0;
};

TEST_F(KestroRTCTest, EachCycleQueuesOneCommandFromTheNewestSample) {
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(cycle(), Wheels(0, 0));  // before any sample
  EXPECT_EQ(cycle(), Wheels(0, 0));

  h.inject("refVel", command(1.0, 0, 0));        // 100, 100
  h.inject("refVel", command(0, 0, 0.5));        // -11, 11
  h.inject("refVel", command(0.08, 3.0, 0.08));  // 7, 11; vy plays no part
  EXPECT_EQ(cycle(), Wheels(7, 11));
  EXPECT_EQ(cycle(), Wheels(7, 11));  // repeated until the next sample

  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  // Every cycle queued exactly one command; the stop command is the last frame.
  const std::vector<Wheels> expected{{0, 0}, {0, 0}, {7, 11}, {7, 11}, {0, 0}};
  EXPECT_EQ(base.waitForFrames(expected.size()), expected);
}

TEST_F(KestroRTCTest, ActivationDropsStaleSamplesAndResendsTheLastValues) {
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  h.inject("refVel", command(0.08, 0, -0.08));
  EXPECT_EQ(cycle(), Wheels(11, 7));
  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  base.waitForFrames(++cycles);  // the stop command

  h.inject("refVel", command(1.0, 0, 0));  // arrives while inactive
  h.inject("refVel", command(-1.0, 0, 0));
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  EXPECT_EQ(cycle(), Wheels(11, 7));
  h.inject("refVel", command(-0.08, 0, 0));
  EXPECT_EQ(cycle(), Wheels(-9, -9));
}

TEST_F(KestroRTCTest, CyclesFasterThanTheLineStillDeliverTheNewestCommand) {
  // A burst of cycles, each with a new command, queues far more than one frame per 8 ms.
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  const int burst = 200;
  for (int k = 1; k <= burst; ++k) {
    h.inject("refVel", command((k % 90 + 0.5) / 115.2, 0, 0));  // wheel values k % 90
    h.tick();
  }
  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  const std::vector<Wheels>& frames = base.waitForLastFrame({0, 0});
  EXPECT_LT(frames.size(), 50u) << "superseded commands reach the line";
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[frames.size() - 2], Wheels(burst % 90, burst % 90));
  EXPECT_EQ(frames.back(), Wheels(0, 0));
}

// "refVel" holds the newest 64 samples: of a longer burst the oldest give way.
TEST_F(KestroRTCTest, RefVelBuffersSixtyFourSamples) {
  for (int k = 0; k < 100; ++k) h.inject("refVel", command(k * 0.001, 0, 0));
  RTC::InPort<RTC::TimedVelocity2D>& refVel = h.inPort<RTC::TimedVelocity2D>("refVel");
  int buffered = 0;
  while (refVel.read()) ++buffered;
  EXPECT_EQ(buffered, 64);
}

TEST_F(KestroRTCTest, WheelRadiusChangedWhileActiveEntersOnlyTheDivision) {
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  ASSERT_TRUE(h.setConfig("wheelRadius", "0.124"));
  // (0.08 -+ 0.2 * 0.08) / 0.124 * 7.1424, the scale of the last activation: 3.6864 and 5.5296.
  h.inject("refVel", command(0.08, 0, 0.08));
  EXPECT_EQ(cycle(), Wheels(3, 5));
  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  base.waitForFrames(++cycles);

  // The next activation derives the scale from the new radius: the wheel values are as before.
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  h.inject("refVel", command(0.08, 0, 0.08));
  EXPECT_EQ(cycle(), Wheels(7, 11));
}

TEST_F(KestroRTCTest, PoseIntegratesEveryRecordOldestFirstAndIsWrittenEveryCycle) {
  const Counts straightLeft{100, 100, 100, 100, 100, 100, 100, 100,
                            100, 100, 100, 100, 100, 100, 100, 100};
  const Counts turningRight{300, 320, 340, 360, 380, 400, 420, 440,
                            460, 480, 500, 520, 540, 560, 580, 600};
  const Counts backLeft{-700, -710, -720, -730, -740, -750, -760, -770,
                        -780, -790, -800, -810, -820, -830, -840, -2048};
  const Counts backRight{-100, -90, -80, -70, -60, -50, -40, -30,
                         -20,  -10, 0,   10,  20,  30,  40,  2047};
  // Integrated with the default geometry, once in the order sent and once the other way round.
  const double halfTrack = Kestro::halfTrackFor(0.400);
  const double perCount = Kestro::halfDistPerCountFor(0.062, 800, 15);
  const auto integrate = [&](RTC::Pose2D& pose, const Counts& left, const Counts& right) {
    for (int i = 0; i < Kestro::SAMPLES_PER_PACKET; ++i)
      Kestro::advancePose(left[i], right[i], halfTrack, perCount, pose.position.x, pose.position.y,
                          pose.heading);
  };
  RTC::Pose2D inOrder{{0, 0}, 0}, reversed{{0, 0}, 0};
  integrate(inOrder, straightLeft, turningRight);
  integrate(inOrder, backLeft, backRight);
  integrate(reversed, backLeft, backRight);
  integrate(reversed, straightLeft, turningRight);
  ASSERT_NE(inOrder.position.y, reversed.position.y);

  // Two packets and the first byte of a third wait on the line; the link reads that byte only
  // after it has queued both packets.
  std::vector<unsigned char> bytes = packet(straightLeft, turningRight);
  const std::vector<unsigned char> second = packet(backLeft, backRight);
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.push_back(0x02);
  base.send(bytes);
  ASSERT_TRUE(base.waitUntilUnread(bytes.size()));
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  ASSERT_TRUE(base.waitUntilUnread(0));
  h.tick();
  std::vector<RTC::TimedPose2D> poses = h.take<RTC::TimedPose2D>("odometryPose");
  ASSERT_EQ(poses.size(), 1u);
  EXPECT_EQ(poses[0].data.position.x, inOrder.position.x);
  EXPECT_EQ(poses[0].data.position.y, inOrder.position.y);
  EXPECT_EQ(poses[0].data.heading, inOrder.heading);

  // A cycle without records writes the same pose with a fresh time stamp.
  const auto before = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  h.tick();
  const auto after = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  poses = h.take<RTC::TimedPose2D>("odometryPose");
  ASSERT_EQ(poses.size(), 1u);
  EXPECT_EQ(poses[0].data.position.x, inOrder.position.x);
  EXPECT_EQ(poses[0].data.heading, inOrder.heading);
  const long long stamp = poses[0].tm.sec * 1000000LL + poses[0].tm.nsec / 1000;
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  EXPECT_EQ(poses[0].tm.nsec % 1000, 0u);

  // The next activation starts from the zero pose.
  ASSERT_EQ(h.deactivate(), RTC::RTC_OK);
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  h.tick();
  poses = h.take<RTC::TimedPose2D>("odometryPose");
  ASSERT_EQ(poses.size(), 1u);
  EXPECT_EQ(poses[0].data.position.x, 0);
  EXPECT_EQ(poses[0].data.position.y, 0);
  EXPECT_EQ(poses[0].data.heading, 0);
}

// KestroRTC registered with a profile that gives no parameter defaults, so that the defaults of
// its own bindings show.
void KestroRTCWithoutDefaultsInit(RTC::Manager* manager) {
  coil::Properties profile;
  profile.setProperty("implementation_id", "KestroRTC");
  profile.setProperty("type_name", "KestroRTC");
  profile.setProperty("category", "VehicleDriver");
  profile.setProperty("max_instance", "1");
  manager->registerFactory(profile, RTC::Create<KestroRTC>, RTC::Delete<KestroRTC>);
}

TEST(KestroRTCBindings, DefaultTextsAreTheComponentsOwn) {
  rtm_testing::Harness h(KestroRTCWithoutDefaultsInit, "KestroRTC");
  ASSERT_TRUE(h.created());
  const std::pair<const char*, const char*> defaults[] = {{"serialPortName", "COM13"},
                                                          {"wheelRadius", "0.062"},
                                                          {"axleTrack", "0.400"},
                                                          {"rotEncoderResolution", "800"},
                                                          {"wheelGearRatio", "15"}};
  for (const auto& parameter : defaults) EXPECT_EQ(h.config(parameter.first), parameter.second);
}

}  // namespace
