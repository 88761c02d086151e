// The manager's configuration from ./rtc.conf, -f FILE and -o "key: value".
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ManagerConfig.h"

namespace {

// Runs each test inside its own temporary directory, because rtc.conf and the relative file names
// are looked up in the working directory.
class ManagerConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(previous_, sizeof previous_) != nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // The working directory belongs to the whole process. It is restored here, before dir_ is
  // destroyed with the fixture, so the next test does not start in a removed directory.
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
  void write(const std::string& name, const std::string& text) {
    proc_testing::writeFile(dir_.file(name), text);
  }
  static coil::Properties load(std::vector<std::string> args) {
    args.insert(args.begin(), "program");
    // The pointers refer to the strings in args, so the program name has to be inserted before
    // they are collected: an insertion afterwards could move the strings.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return RTC::loadManagerConfig(static_cast<int>(argv.size()), argv.data());
  }

  proc_testing::TempDir dir_{"rtm_config"};
  char previous_[4096];
};

TEST_F(ManagerConfigTest, RtcConfInTheWorkingDirectoryThenOverrides) {
  write("rtc.conf", "corba.nameservers: localhost:3000\nexec_cxt.periodic.rate: 100\n");
  const coil::Properties config =
      load({"-o", "exec_cxt.periodic.rate: 20", "-o", "naming.formats: %n.rtc"});
  // The file sets the name server and a rate of 100. The -o option replaces only the rate, with
  // 20, and adds the naming format.
  EXPECT_EQ(config.getProperty("corba.nameservers"), "localhost:3000");
  EXPECT_EQ(config.getProperty("exec_cxt.periodic.rate"), "20");
  EXPECT_EQ(config.getProperty("naming.formats"), "%n.rtc");
}

TEST_F(ManagerConfigTest, FileOptionReplacesRtcConfAndBadInputIsReported) {
  write("rtc.conf", "corba.nameservers: localhost:3000\n");
  write("other.conf", "exec_cxt.periodic.type: ExtTrigExecutionContext\nno separator here\n");
  testing::internal::CaptureStderr();
  const coil::Properties config = load({"-f", "other.conf", "-o", "missing separator"});
  const std::string err = testing::internal::GetCapturedStderr();
  // rtc.conf exists here, so the missing key shows that -f stops it from being read.
  EXPECT_FALSE(config.hasKey("corba.nameservers"));
  EXPECT_EQ(config.getProperty("exec_cxt.periodic.type"), "ExtTrigExecutionContext");
  EXPECT_NE(err.find("other.conf:2:"), std::string::npos) << err;
  EXPECT_NE(err.find("-o \"missing separator\": malformed"), std::string::npos) << err;
}

TEST_F(ManagerConfigTest, AFileThatCannotBeReadIsReportedAndLeavesNothingSet) {
  // On Linux a directory can be opened for reading and fails only when it is read, so it takes
  // another path than the missing file.
  ASSERT_EQ(mkdir(dir_.file("a-directory.conf").c_str(), 0755), 0);
  for (const char* name : {"missing.conf", "a-directory.conf"}) {
    SCOPED_TRACE(name);
    coil::Properties loaded;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.loadFile(name));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string(name) + ": cannot read configuration file\n");
    EXPECT_TRUE(loaded.propertyNames().empty());
  }
}

}  // namespace
