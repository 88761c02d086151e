// The loadable module Visander as a manager sees it: exports VisanderInit and no program entry,
// makes working instances through it, and releases the sensor objects it still holds when unloaded.
#include <rtm/idl/BasicDataTypeSkel.h>

#include <KinectSim/Testing.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "XvfbDisplay.h"

namespace {

// Keeps the component's trace while it lives.
class Trace {
 public:
  Trace() : console_(std::cout.rdbuf(text_.rdbuf())) {}
  ~Trace() { std::cout.rdbuf(console_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* console_;
};

TEST(VisanderModule, LoadedInitFunctionMakesWorkingInstancesAndUnloadingReleasesReaders) {
  REQUIRE_DISPLAY();
  Trace trace;
  KinectSim::loadScene(R"({"color": {"width": 64, "height": 48},
                           "bodies": [{"index": 4, "trackingId": 1004,
                                       "face": {"rotation": [{"t": 0, "pitch": -20}]}}]})");

  void* module = dlopen(VISANDER_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(dlsym(module, "main"), nullptr);
  EXPECT_EQ(dlsym(module, "moduleInit"), nullptr);
  const auto init = reinterpret_cast<rtm_testing::Harness::InitFunc>(dlsym(module, "VisanderInit"));
  ASSERT_NE(init, nullptr) << dlerror();
  {
    rtm_testing::Harness harness(init, "Visander");
    ASSERT_TRUE(harness.created());
    EXPECT_EQ(harness.instanceName(), "Visander0");
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    std::vector<RTC::TimedDoubleSeq> samples;
    for (int i = 0; i < 3 && samples.empty(); ++i) {
      KinectSim::step();
      harness.tick();
      samples = harness.take<RTC::TimedDoubleSeq>("FaceAngle");
    }
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_EQ(samples[0].data.length(), 18u);
    EXPECT_NEAR(samples[0].data[12], -20.0, 1e-3);
  }
  // Deactivated and destroyed: the readers stay with the module until it goes.
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 6u);
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_EQ(KinectSim::liveObjects("IFaceFrameReader"), 0u);
  EXPECT_EQ(KinectSim::liveObjects("IColorFrameReader"), 0u);
  EXPECT_EQ(trace.text().find("onInitialize_start\nonInitialize_end\n"), 0u);
}

}  // namespace
