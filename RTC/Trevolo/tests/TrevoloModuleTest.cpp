// The loadable module Trevolo as a manager sees it: loads with every reference resolved, exports
// TrevoloInit (and no program entry), and that init function alone makes instances possible.
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <vector>

namespace {

TEST(TrevoloModule, InitFunctionFromTheLoadedModuleRegistersTheFactory) {
  void* module = dlopen(TREVOLO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(dlsym(module, "main"), nullptr);
  EXPECT_EQ(dlsym(module, "moduleInit"), nullptr);
  const auto init = reinterpret_cast<rtm_testing::Harness::InitFunc>(dlsym(module, "TrevoloInit"));
  ASSERT_NE(init, nullptr) << dlerror();
  {
    rtm_testing::Harness harness(init, "Trevolo");
    ASSERT_TRUE(harness.created());
    EXPECT_EQ(harness.instanceName(), "Trevolo0");
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    RTC::TimedDouble straight = RTC::TimedDouble();
    straight.data = -1.0;
    harness.inject("Direction", straight);
    harness.tick();
    const std::vector<RTC::TimedVelocity2D> written = harness.take<RTC::TimedVelocity2D>("refVel");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].data.vx, 0.08);
  }
  EXPECT_EQ(dlclose(module), 0);
}

}  // namespace
