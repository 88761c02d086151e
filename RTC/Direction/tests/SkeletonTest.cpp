// The program skeleton of Azimorex: the command line reaches the manager, and a factory that yields
// no instance ends the program abnormally before the manager runs.
#include <gtest/gtest.h>
#include <proc_testing/ComponentChecks.h>
#include <proc_testing/ProcTesting.h>

#include <csignal>
#include <string>

namespace {

TEST(AzimorexSkeleton, CommandLineReachesTheManagerAndOneInstanceIsCreated) {
  proc_testing::NamingService ns;
  proc_testing::TempDir dir;
  // The temporary working directory keeps the shipped rtc.conf out of play. The second option sets
  // a naming format in which %n becomes the instance name, so the path looked up below appears
  // only if the command line got through to the manager.
  proc_testing::Process azimorex(
      {AZIMOREX_PATH, "-o", ns.managerOption(), "-o", "naming.formats: skeleton.host_cxt/%n.rtc"},
      {{}, dir.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  ASSERT_TRUE(rtctl.waitForState("Direction0", "Inactive")) << azimorex.describe();
  const proc_testing::RunResult ls = rtctl({"ls"});
  ASSERT_TRUE(ls.status.success()) << ls.describe();
  EXPECT_NE(ls.out.find("skeleton.host_cxt/Direction0.rtc\n"), std::string::npos) << ls.out;
  EXPECT_EQ(ls.out.find("Direction1"), std::string::npos) << "exactly one instance: " << ls.out;

  // The profile is the table, pair for pair, without parameters; the ports are the two of the type.
  const proc_testing::RunResult cat = rtctl({"cat", "Direction0"});
  // Matched as one block, so a missing, additional or reordered entry between these lines breaks
  // it.
  EXPECT_NE(cat.out.find("Profile:\n"
                         "  implementation_id: Direction\n"
                         "  type_name: Direction\n"
                         "  description: ModuleDescription\n"
                         "  version: 1.0.0\n"
                         "  vendor: tevrin\n"
                         "  category: Category\n"
                         "  activity_type: PERIODIC\n"
                         "  kind: DataFlowComponent\n"
                         "  max_instance: 1\n"
                         "  language: C++\n"
                         "  lang_type: compile\n"),
            std::string::npos)
      << cat.describe();
  EXPECT_EQ(cat.out.find("conf."), std::string::npos) << cat.describe();
  // "Configuration:" directly after the two ports rules out a third one.
  EXPECT_NE(cat.out.find("Ports:\n"
                         "  in Face_Angle IDL:RTC/TimedDoubleSeq:1.0\n"
                         "  out Direction IDL:RTC/TimedDouble:1.0\n"
                         "Configuration:\n"),
            std::string::npos)
      << cat.describe();

  // Stopping comes first, so that the output checked next is complete.
  EXPECT_TRUE(azimorex.stop(SIGTERM).success()) << azimorex.describe();
  EXPECT_EQ(azimorex.out(), "") << "the program itself prints nothing on success";
}

// This program is linked with the DirectionInit whose factory returns null, so creating the
// component fails and the message must appear before the abort.
TEST(AzimorexSkeleton, FactoryWithoutInstanceAbortsBeforeTheManagerRuns) {
  EXPECT_TRUE(
      proc_testing::abortsAfterPrinting(AZIMOREX_NO_INSTANCE_PATH, "Component create failed.\n"));
}

}  // namespace
