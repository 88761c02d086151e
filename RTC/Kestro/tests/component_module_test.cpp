// The loadable module kestrortc as a manager sees it: it loads with every reference resolved,
// exports KestroRTCInit and nothing of the program, and its instances drive their own bases side
// by side in one process.
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>
// The data types come first: the harness's templates need their CORBA::Any operators.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <vector>

#include "component_scripted_base.h"

namespace {

using kestro_testing::ScriptedBase;
using kestro_testing::Wheels;

RTC::TimedVelocity2D command(double vx, double va) {
  RTC::TimedVelocity2D c = RTC::TimedVelocity2D();
  c.data.vx = vx;
  c.data.va = va;
  return c;
}

TEST(KestroModule, InstancesFromTheLoadedModuleDriveTheirOwnBases) {
  void* module = dlopen(KESTRORTC_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  EXPECT_EQ(dlsym(module, "main"), nullptr);
  EXPECT_EQ(dlsym(module, "moduleInit"), nullptr);
  const auto init =
      reinterpret_cast<rtm_testing::Harness::InitFunc>(dlsym(module, "KestroRTCInit"));
  ASSERT_NE(init, nullptr) << dlerror();
  {
    ScriptedBase base0, base1;
    rtm_testing::Harness h0(init, "KestroRTC"), h1(init, "KestroRTC");
    ASSERT_TRUE(h0.created() && h1.created());
    ASSERT_TRUE(h0.setConfig("serialPortName", base0.path()));
    ASSERT_TRUE(h1.setConfig("serialPortName", base1.path()));
    ASSERT_EQ(h0.activate(), RTC::RTC_OK);
    ASSERT_EQ(h1.activate(), RTC::RTC_OK);
    h0.inject("refVel", command(0.08, 0.08));
    h1.inject("refVel", command(0.08, -0.08));
    h0.tick();
    h1.tick();
    ASSERT_EQ(h0.deactivate(), RTC::RTC_OK);
    ASSERT_EQ(h1.deactivate(), RTC::RTC_OK);
    EXPECT_EQ(base0.waitForFrames(2), (std::vector<Wheels>{{7, 11}, {0, 0}}));
    EXPECT_EQ(base1.waitForFrames(2), (std::vector<Wheels>{{11, 7}, {0, 0}}));
  }
  // Stays loaded, as in a manager: the Win32 stand-in linked into the module keeps its handle
  // table for the life of the process, which unloading would leave behind.
}

}  // namespace
