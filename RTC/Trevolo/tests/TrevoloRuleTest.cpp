/*
 * Pins commandValueFor to exact comparison: -1, 0 and 1 give 0.08, while close neighbours such as
 * 0.9999999, and NaN or infinity, give 0.0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TrevoloRule.h"

namespace {

TEST(CommandValueFor, OnlyTheExactForwardCodesGo) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double INF = std::numeric_limits<double>::infinity();
  // -0.0 belongs to the 0.08 group because it compares equal to 0.0.
  struct Case {
    double code;
    double expected;
  } cases[] = {
      {-1.0, 0.08},  {0.0, 0.08}, {1.0, 0.08},      {-0.0, 0.08},     {2.0, 0.0},
      {3.0, 0.0},    {0.5, 0.0},  {0.9999999, 0.0}, {1.0000001, 0.0}, {-1.0000001, 0.0},
      {1e-300, 0.0}, {NaN, 0.0},  {INF, 0.0},       {-2.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    EXPECT_EQ(commandValueFor(c.code), c.expected);
  }
}

}  // namespace
