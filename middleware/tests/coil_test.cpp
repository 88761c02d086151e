/*
 * Exercises the text handling under the configuration: filling a Properties table from a C array,
 * a stream or a file, and converting text with stringTo to numbers, strings and booleans. Each
 * test builds its own objects, so no state passes between them. A refusal shows as a false return,
 * as an untouched target variable and, for the loaders, as text captured from stderr.
 */
#include <coil/Properties.h>
#include <coil/stringutil.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

TEST(Properties, TableIsReadUpToTheEmptyKeyOrTheCount) {
  const char* table[] = {"type_name", "Direction", "max_instance", "1", "", "after", "end"};
  // The count is far larger than the array, so the empty key has to end the reading: two pairs are
  // kept and "after" is not reached.
  coil::Properties all(table, 2147483647);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.getProperty("type_name"), "Direction");
  EXPECT_EQ(all.getProperty("max_instance"), "1");
  EXPECT_FALSE(all.hasKey("after"));

  coil::Properties first(table, 1);
  EXPECT_EQ(first.propertyNames(), std::vector<std::string>{"type_name"});
  EXPECT_EQ(first.getProperty("absent", "fallback"), "fallback");
}

TEST(Properties, LoadReadsKeyValueLinesAndReportsAMalformedOneWithFileAndLine) {
  std::istringstream text(
      "# a comment\n"
      "corba.nameservers: localhost:2809\n"
      "\n"
      "exec_cxt.periodic.rate = 125\n"
      "this line has no separator\n"
      "  naming.formats :  %h.host_cxt/%n.rtc  \n");
  coil::Properties config;
  testing::internal::CaptureStderr();
  // One malformed line makes the result false but does not end the reading: naming.formats comes
  // after it and is still stored. Comment and blank lines count too, which makes the bad line
  // number 5.
  EXPECT_FALSE(config.load(text, "rtc.conf"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("rtc.conf:5:"), std::string::npos) << err;
  EXPECT_NE(err.find("this line has no separator"), std::string::npos) << err;
  // Just the first separator splits a line, so the colon before the port stays in the value.
  EXPECT_EQ(config.getProperty("corba.nameservers"), "localhost:2809");
  EXPECT_EQ(config.getProperty("exec_cxt.periodic.rate"), "125");
  EXPECT_EQ(config.getProperty("naming.formats"), "%h.host_cxt/%n.rtc");
  EXPECT_EQ(config.size(), 3u);
}

TEST(Properties, UnreadableFileIsReported) {
  coil::Properties config;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(config.loadFile("/nonexistent/rtc.conf"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("/nonexistent/rtc.conf"),
            std::string::npos);
}

TEST(StringTo, NumbersRefuseTrailingGarbageAndKeepTheOldValue) {
  struct Case {
    const char* text;
    bool accepted;
    double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5}, {" -2 ", true, -2}, {"1e3", true, 1000}, {"1.5x", false, 0},
      {"abc", false, 0},  {"", false, 0},     {"1 2", false, 0},   {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    // 42 differs from every expected value, so a refused text that still wrote to the variable
    // would show.
    double value = 42;
    EXPECT_EQ(coil::stringTo(value, c.text), c.accepted) << c.text;
    EXPECT_EQ(value, c.accepted ? c.value : 42) << c.text;
  }
  // NaN compares unequal to itself, so it cannot be a row of the table above.
  double nan_value = 0;
  EXPECT_TRUE(coil::stringTo(nan_value, "nan"));
  EXPECT_TRUE(std::isnan(nan_value));
}

TEST(StringTo, IntegersStayInTheirRange) {
  int i = 7;
  EXPECT_TRUE(coil::stringTo(i, "-12"));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(coil::stringTo(i, "12.5"));
  EXPECT_FALSE(coil::stringTo(i, "99999999999"));
  EXPECT_EQ(i, -12);
  unsigned u = 3;
  EXPECT_FALSE(coil::stringTo(u, "-1"));
  EXPECT_EQ(u, 3u);
  EXPECT_TRUE(coil::stringTo(u, "4096"));
  EXPECT_EQ(u, 4096u);
}

TEST(StringTo, TextIsCopiedWholeAndBooleansTakeTheirWords) {
  std::string text;
  EXPECT_TRUE(coil::stringTo(text, " COM3 with blanks "));
  EXPECT_EQ(text, " COM3 with blanks ");
  EXPECT_TRUE(coil::stringTo(text, ""));
  EXPECT_EQ(text, "");

  bool flag = false;
  EXPECT_TRUE(coil::stringTo(flag, "TRUE"));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(coil::stringTo(flag, "0"));
  EXPECT_FALSE(flag);
  EXPECT_FALSE(coil::stringTo(flag, "yes please"));
  EXPECT_FALSE(flag);
}

}  // namespace
