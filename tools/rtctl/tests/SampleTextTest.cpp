/*
 * Checks the conversions between text and sample values: single doubles, the splitting of a text
 * into elements, sequences of doubles and booleans, and timestamps. Parsing functions return
 * whether the text was accepted and explain a refusal in an error string, while formatting
 * functions return the text. Several tests feed one direction into the other, so a change to the
 * format has to keep both in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SampleText.h"

using namespace rtctl;

namespace {

// Compares the bytes because == treats -0.0 and 0.0 as equal and would miss a lost sign.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(SampleText, ParsesDoublesAndRefusesWhatIsNotOne) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The whole text must be one decimal number: trailing characters, a second sign, hexadecimal and
  // a decimal comma are refused. "1e999" is too large for a double and is refused too, not turned
  // into infinity, though "inf" itself is accepted.
  const Case cases[] = {
      {"-1", true, -1},   {"0.5", true, 0.5},   {"+2", true, 2},     {"1e-3", true, 1e-3},
      {"inf", true, inf}, {"-inf", true, -inf}, {"1e999", false, 0}, {"abc", false, 0},
      {"1.5x", false, 0}, {"", false, 0},       {"+-1", false, 0},   {"--1", false, 0},
      {"0x10", false, 0}, {"1,5", false, 0},
  };
  for (const auto& c : cases) {
    // 42 marks the variable as untouched; a refused text must leave it so.
    double v = 42;
    std::string error;
    EXPECT_EQ(parseDouble(c.text, v, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, 42) << c.text;
      EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
    }
  }
  double v = 0;
  std::string error;
  // NaN can't go in the table because it compares unequal even to itself, and -0 needs the bitwise
  // check.
  ASSERT_TRUE(parseDouble("nan", v, error));
  EXPECT_TRUE(std::isnan(v));
  ASSERT_TRUE(parseDouble("-0", v, error));
  EXPECT_TRUE(sameBits(v, -0.0));
}

TEST(SampleText, FormatsTheShortestTextThatReadsBack) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatDouble(0.1), "0.1");
  EXPECT_EQ(formatDouble(-1), "-1");
  EXPECT_EQ(formatDouble(-0.0), "-0");
  EXPECT_EQ(formatDouble(1e22), "1e+22");
  EXPECT_EQ(formatDouble(inf), "inf");
  EXPECT_EQ(formatDouble(-inf), "-inf");
  EXPECT_EQ(formatDouble(std::nan("")), "nan");
  // The sign of a NaN is dropped, unlike that of zero or infinity.
  EXPECT_EQ(formatDouble(-std::nan("")), "nan");

  // These include the extremes: 4.9e-324 is the smallest positive double and
  // 1.7976931348623157e308 the largest. 1.0 / 3 needs many digits to read back bit for bit.
  for (double d : {0.1, 1.0 / 3, -2.5e-300, 4.9e-324, 1.7976931348623157e308, -0.0, 1e-7}) {
    double back = 0;
    std::string error;
    ASSERT_TRUE(parseDouble(formatDouble(d), back, error)) << error;
    EXPECT_TRUE(sameBits(back, d)) << formatDouble(d);
  }
}

TEST(SampleText, SplitsOnSpacesOrOneComma) {
  struct Case {
    const char* text;
    std::vector<std::string> elements;
    bool ok;
  };
  // A comma needs an element on both sides, so a leading, trailing or doubled one is refused.
  // Spaces and tabs around it belong to the same separator: " 1 ,  2\t3 " gives three elements.
  const Case cases[] = {
      {"", {}, true},
      {"   ", {}, true},
      {"1 2", {"1", "2"}, true},
      {"1,2", {"1", "2"}, true},
      {" 1 ,  2\t3 ", {"1", "2", "3"}, true},
      {"-1,-2", {"-1", "-2"}, true},
      {"1,,2", {}, false},
      {",1", {}, false},
      {"1,", {}, false},
      {"1 , ", {}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> elements;
    std::string error;
    EXPECT_EQ(splitElements(c.text, elements, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(elements, c.elements) << c.text;
    }
  }
}

TEST(SampleText, SequencesOfDoublesAndBooleans) {
  std::vector<double> d;
  std::string error;
  ASSERT_TRUE(parseDoubles("1, -2.5 nan", d, error));
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(formatDoubles(d), "1 -2.5 nan");
  EXPECT_FALSE(parseDoubles("1 x 3", d, error));
  EXPECT_EQ(d.size(), 3u) << "a refused text leaves the values";
  EXPECT_NE(error.find("\"x\""), std::string::npos);

  // The overload with a count accepts exactly that many values and names both numbers when it
  // refuses.
  EXPECT_FALSE(parseDoubles("1 2", 3, d, error));
  EXPECT_NE(error.find("has 2 values, expected 3"), std::string::npos) << error;
  ASSERT_TRUE(parseDoubles("0.5 0 -0.25", 3, d, error));
  EXPECT_EQ(formatDoubles(d), "0.5 0 -0.25");

  std::vector<bool> b;
  ASSERT_TRUE(parseBools("1 0 true,false", b, error));
  EXPECT_EQ(formatBools(b), "1 0 1 0");
  EXPECT_FALSE(parseBools("1 2", b, error));
  EXPECT_NE(error.find("\"2\" is not a boolean"), std::string::npos) << error;
  ASSERT_TRUE(parseBools("", b, error));
  EXPECT_EQ(formatBools(b), "");
}

// Nanoseconds are padded with zeros on the left: 345 becomes 000000345, as "12.345" would mean 345
// milliseconds. The trailing space is part of the result, and 4294967295 is the largest 32-bit
// second count.
TEST(SampleText, StampsHaveNineDigitsOfNanoseconds) {
  EXPECT_EQ(formatStamp(0, 0), "0.000000000 ");
  EXPECT_EQ(formatStamp(12, 345), "12.000000345 ");
  EXPECT_EQ(formatStamp(4294967295u, 999999999), "4294967295.999999999 ");
}
