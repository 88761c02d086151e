/*
 * Tests the direction logic without the middleware, using a bound-checked vector as the angle
 * sequence and a string stream as the console. Tables of cases pin down the thresholds, the
 * epsilon and the label bytes one function at a time. Whole samples then go through
 * traceDirection, where slot choice, classification and labels meet, and the trace is compared
 * character by character. Sequences that end early are checked for the exception, the text written
 * before it and a code left as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FaceDirection.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Indexes like the middleware's sequences: past the end throws.
struct CheckedSeq {
  std::vector<double> angles;
  // at() throws std::out_of_range past the end, which the tests of short sequences expect to come
  // through traceDirection.
  double operator[](int index) const { return angles.at(index); }
};

// `length` angles (18 unless given), all zero but the faces listed.
struct Face {
  int slot;
  double pitch, yaw, roll;
};
CheckedSeq faces(std::vector<Face> list, std::size_t length = 18) {
  CheckedSeq seq{std::vector<double>(length, 0.0)};
  for (const Face& f : list) {
    const double angles[] = {f.pitch, f.yaw, f.roll};
    for (std::size_t i = 0; i < 3; ++i) {
      // A face reaching past length is cut: with length 17, slot 5 keeps its pitch at index 15 and
      // its yaw at 16 and loses its roll.
      if (3 * f.slot + i < length) seq.angles[3 * f.slot + i] = angles[i];
    }
  }
  return seq;
}

const std::string LEFT = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8d\xb6\x8c\xfc\x82\xab";
const std::string RIGHT = "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\x45\x8c\xfc\x82\xab";
const std::string UP = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8f\xe3\x8c\xfc\x82\xab";
const std::string DOWN = "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\xba\x8c\xfc\x82\xab";

// Every comparison with NaN is false, so a NaN yaw passes both yaw limits and the pitch decides,
// while a NaN pitch with yaw 0 falls through to FACING_STRAIGHT.
TEST(ClassifyDirection, ThresholdsAreStrictYawFirstAndPitchBandAsymmetric) {
  struct Case {
    double pitch, yaw;
    DirectionCode expected;
  } cases[] = {
      {10.0, 15.0, FACING_STRAIGHT},  {10.0, -15.0, FACING_STRAIGHT}, {30.0, 0.0, FACING_STRAIGHT},
      {-15.0, 0.0, FACING_STRAIGHT},  {20.0, 0.0, FACING_STRAIGHT},   {10.0, 15.0001, FACING_LEFT},
      {10.0, -15.0001, FACING_RIGHT}, {31.0, 0.0, FACING_UP},         {-20.0, 0.0, FACING_DOWN},
      {40.0, 20.0, FACING_LEFT},      {-40.0, -20.0, FACING_RIGHT},   {31.0, NaN, FACING_UP},
      {-20.0, NaN, FACING_DOWN},      {NaN, 0.0, FACING_STRAIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
    EXPECT_EQ(classifyDirection(c.pitch, c.yaw), c.expected);
  }
}

TEST(HoldsFace, PitchMustLieStrictlyOutsideTheEpsilon) {
  EXPECT_FALSE(holdsFace(0.0));
  // The literal is the same double as the limit in the code, so this tests the limit itself: 1e-6
  // > 1e-6 is false.
  EXPECT_FALSE(holdsFace(1e-6));
  EXPECT_FALSE(holdsFace(-1e-6));
  EXPECT_FALSE(holdsFace(NaN));
  EXPECT_TRUE(holdsFace(2e-6));
  EXPECT_TRUE(holdsFace(-2e-6));
}

TEST(DirectionLabel, IsTheCp932LabelAfterTwoTabs) {
  // The std::string on the right makes this a comparison of text; two plain char pointers would be
  // compared by address.
  EXPECT_EQ(directionLabel(FACING_LEFT), LEFT);
  EXPECT_EQ(directionLabel(FACING_RIGHT), RIGHT);
  EXPECT_EQ(directionLabel(FACING_UP), UP);
  EXPECT_EQ(directionLabel(FACING_DOWN), DOWN);
  EXPECT_EQ(directionLabel(FACING_STRAIGHT), std::string());
}

TEST(TraceDirection, TracesEveryFaceAndClassifiesTheHighestSlot) {
  struct Case {
    const char* what;
    // The scan reads the pitch of all six slots, up to index 15, so 16 elements are the least it
    // accepts. A face in slot 4 then needs only indexes 12 to 14.
    CheckedSeq angles;
    // Numbers appear with the stream's default six significant digits: 1/3 as 0.333333 and
    // 123456789 as 1.23457e+08.
    std::string trace;
    bool found;
    DirectionCode code;
  } cases[] = {
      {"one face in slot 2", faces({{2, 12.5, -20.25, 3.0}}),
       "i:2\tpitch:12.5,yaw:-20.25,roll:3" + RIGHT + "3\n", true, FACING_RIGHT},
      {"slots 1 and 4: slot 4 decides", faces({{1, 50.0, 0.0, 0.0}, {4, -20.0, 1.0, 2.0}}),
       "i:1\ti:4\tpitch:-20,yaw:1,roll:2" + DOWN + "1\n", true, FACING_DOWN},
      {"straight ends after the roll", faces({{0, 2e-6, 0.0, 0.0}}),
       "i:0\tpitch:2e-06,yaw:0,roll:0\n", true, FACING_STRAIGHT},
      {"up", faces({{5, 31.0, 0.0, -7.125}}), "i:5\tpitch:31,yaw:0,roll:-7.125" + UP + "0\n", true,
       FACING_UP},
      {"left beats up", faces({{3, 40.0, 20.0, 0.0}}), "i:3\tpitch:40,yaw:20,roll:0" + LEFT + "2\n",
       true, FACING_LEFT},
      {"roll never decides", faces({{0, 10.0, 0.0, 90.0}}), "i:0\tpitch:10,yaw:0,roll:90\n", true,
       FACING_STRAIGHT},
      {"default precision", faces({{0, 1.0 / 3.0, 123456789.0, 1e-7}}),
       "i:0\tpitch:0.333333,yaw:1.23457e+08,roll:1e-07" + LEFT + "2\n", true, FACING_LEFT},
      {"all zero", faces({}), "-1\n", false, FACING_STRAIGHT},
      {"yaw without pitch is no face", faces({{0, 0.0, 40.0, 5.0}}), "-1\n", false,
       FACING_STRAIGHT},
      {"pitch on the epsilon or NaN is no face",
       faces({{0, 1e-6, 20.0, 0.0}, {1, -1e-6, 20.0, 0.0}, {2, NaN, 20.0, 0.0}}), "-1\n", false,
       FACING_STRAIGHT},
      {"16 elements, face below slot 5", faces({{4, 1.0, 2.0, 3.0}}, 16),
       "i:4\tpitch:1,yaw:2,roll:3\n", true, FACING_STRAIGHT},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream trace;
    DirectionCode code = FACING_STRAIGHT;
    EXPECT_EQ(traceDirection(c.angles, trace, code), c.found);
    EXPECT_EQ(trace.str(), c.trace);
    // traceDirection does not assign code when it finds no face, so there is no result to compare.
    if (c.found) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(TraceDirection, ShortSequenceStopsAtItsEndWithTheLineUnfinished) {
  struct Case {
    const char* what;
    CheckedSeq angles;
    // With 15 elements slot 0 is traced during the scan, then the pitch of slot 5 at index 15
    // throws, so no "pitch:" follows.
    std::string trace;
  } cases[] = {
      {"17 elements, face in slot 5", faces({{5, 31.0, 2.0, 0.0}}, 17),
       "i:5\tpitch:31,yaw:2,roll:"},
      {"16 elements, face in slot 5", faces({{5, 31.0, 0.0, 0.0}}, 16), "i:5\tpitch:31,yaw:"},
      {"15 elements stop the scan", faces({{0, 31.0, 0.0, 0.0}}, 15), "i:0\t"},
      {"empty", CheckedSeq{}, ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream trace;
    DirectionCode code = FACING_UP;
    EXPECT_THROW(traceDirection(c.angles, trace, code), std::out_of_range);
    EXPECT_EQ(trace.str(), c.trace);
    // All three angles are fetched before code is assigned, so a throw on any of them leaves the
    // caller's value in place.
    EXPECT_EQ(code, FACING_UP);
  }
}

}  // namespace
