/*
 * Exercises log parsing on fixed text, then a running simulator that no client has opened. The
 * first part needs no process, so a failure there points to the parser alone.
 */
#include <gtest/gtest.h>
#include <proc_testing/Basesim.h>
#include <sys/stat.h>

using proc_testing::Basesim;
using proc_testing::BasesimFrame;
using proc_testing::parseBasesimLog;

TEST(BasesimLog, ReadsEveryFieldOfAFrameLineAndPassesOverOtherLines) {
  const std::vector<BasesimFrame> frames = parseBasesimLog(
      "t=12.500000 seq=7 left=-11 right=200 bytes=02 02 08 00 0b 07 00 03\n"
      "basesim: something else\n"
      "t=12.5 seq=x left=1 right=2 bytes=00\n"
      "t=13.000001 seq=255 left=0 right=0 bytes=\n"
      "t=14.0 seq=1 left=3");
  // Only the first and fourth lines count. An empty byte list is accepted, while a sequence number
  // that is not numeric or a line cut short drops the whole line.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].t, 12.5);
  EXPECT_EQ(frames[0].seq, 7);
  EXPECT_EQ(frames[0].left, -11);
  EXPECT_EQ(frames[0].right, 200);
  EXPECT_EQ(frames[0].bytes, "02 02 08 00 0b 07 00 03");
  EXPECT_EQ(frames[1].seq, 255);
  EXPECT_EQ(frames[1].bytes, "");
  EXPECT_TRUE(parseBasesimLog("").empty());
}

TEST(Basesim, OffersItsDeviceAndAnEmptyLogUntilSomethingIsSent) {
  Basesim base({"--rate", "200"});
  struct stat device {};
  ASSERT_EQ(stat(base.device().c_str(), &device), 0) << base.device();
  // A pseudo-terminal's client side is a character device, so a regular file at that path would
  // fail here.
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_TRUE(base.running());
  EXPECT_TRUE(base.frames().empty());
  EXPECT_EQ(proc_testing::readFile(base.logPath()), "");
}
