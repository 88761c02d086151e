// The data types (through SampleCodec.h) before the codec templates that need their operators.
#include "SampleCodec.h"
// Then the codec.
#include <gtest/gtest.h>
#include <rtm/CdrCodec.h>

using namespace rtctl;

namespace {

// The key for the codec lookup is this full repository id; the last test shows that the bare
// "TimedDouble" finds nothing.
const char* const TIMED_DOUBLE = "IDL:RTC/TimedDouble:1.0";

// Text in, CDR bytes, text out.
std::string roundTrip(const std::string& dataType, const std::string& text) {
  const SampleCodec* codec = findSampleCodec(dataType);
  EXPECT_NE(codec, nullptr) << dataType;
  if (!codec) return "";
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_TRUE(codec->encode(text, bytes, error)) << text << ": " << error;
  DecodedSample decoded;
  // A nonzero start value makes the check below meaningful: the seconds can only read 0 if decode
  // overwrites the 7 with the zero stamp that encode put into the bytes.
  decoded.tm.sec = 7;
  EXPECT_TRUE(codec->decode(bytes.data(), bytes.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.tm.sec, 0u);
  EXPECT_EQ(decoded.tm.nsec, 0u);
  return decoded.text;
}

}  // namespace

TEST(SampleCodec, EveryDataTypeTravelsAsCdrAndBack) {
  struct Case {
    const char* dataType;
    const char* text;
    const char* printed;
  };
  // The printed text is the normal form, not a copy of the input: commas become single spaces,
  // true and false become 1 and 0, and "-0.0" becomes "-0" with its sign kept. Empty text is a
  // valid sequence of no elements.
  const Case cases[] = {
      {TIMED_DOUBLE, "-1", "-1"},
      {TIMED_DOUBLE, "nan", "nan"},
      {TIMED_DOUBLE, "-0.0", "-0"},
      {TIMED_DOUBLE, "0.1", "0.1"},
      {"IDL:RTC/TimedDoubleSeq:1.0", "", ""},
      {"IDL:RTC/TimedDoubleSeq:1.0", "1, 2.5 -inf nan -0", "1 2.5 -inf nan -0"},
      {"IDL:RTC/TimedBooleanSeq:1.0", "1 0 true false", "1 0 1 0"},
      {"IDL:RTC/TimedBooleanSeq:1.0", "", ""},
      {"IDL:RTC/TimedVelocity2D:1.0", "0.08 0 -0.5", "0.08 0 -0.5"},
      {"IDL:RTC/TimedPose2D:1.0", "1.5,-2 3.141592653589793", "1.5 -2 3.141592653589793"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.dataType, c.text), c.printed) << c.text;
}

TEST(SampleCodec, TextThatIsNotASampleIsRefusedWithTheReason) {
  struct Case {
    const char* dataType;
    const char* text;
    const char* error;
  };
  // Each error is a fragment that must occur somewhere in the message, so the wording around it
  // may change. Fixed-size types check the count, which is why empty text is refused for
  // TimedDouble though it is valid for a sequence.
  const Case cases[] = {
      {TIMED_DOUBLE, "", "has 0 values, expected 1"},
      {TIMED_DOUBLE, "1 2", "has 2 values, expected 1"},
      {TIMED_DOUBLE, "one", "\"one\" is not a number"},
      {"IDL:RTC/TimedVelocity2D:1.0", "1 2", "expected 3"},
      {"IDL:RTC/TimedPose2D:1.0", "1 2 3 4", "expected 3"},
      {"IDL:RTC/TimedBooleanSeq:1.0", "1 yes", "\"yes\" is not a boolean"},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(findSampleCodec(c.dataType)->encode(c.text, bytes, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

TEST(SampleCodec, BytesThatDoNotDecodeAreRefused) {
  const SampleCodec* codec = findSampleCodec("IDL:RTC/TimedDoubleSeq:1.0");
  ASSERT_NE(codec, nullptr);
  // Byte order, tm, then a sequence length far beyond the bytes that follow.
  const unsigned char claimsMillions[] = {1, 0, 0, 0, 0,    0,    0,    0,
                                          0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f};
  DecodedSample decoded;
  std::string error;
  // The first byte selects little endian, so the last four bytes read as 0x0fffffff, or 268435455
  // doubles of 8 bytes each, while the 16-byte buffer ends right there. Decode has to report this
  // through its result and the error text.
  EXPECT_FALSE(codec->decode(claimsMillions, sizeof claimsMillions, decoded, error));
  EXPECT_FALSE(error.empty());
  // With size 0 not even the byte order can be read.
  EXPECT_FALSE(codec->decode(claimsMillions, 0, decoded, error));
}

TEST(SampleCodec, TimestampsAreDecodedAndTypesWithoutTextAreUnknown) {
  RTC::TimedDouble sample;
  sample.tm.sec = 12;
  sample.tm.nsec = 345;
  sample.data = 2;
  // The sample is encoded by the middleware directly, since text passed to a codec carries no
  // timestamp and would give zeros. This also checks that the codec reads bytes it did not write
  // itself.
  cdrMemoryStream stream;
  RTC::cdr::encode(sample, stream);
  DecodedSample decoded;
  std::string error;
  ASSERT_TRUE(findSampleCodec(TIMED_DOUBLE)
                  ->decode(static_cast<const unsigned char*>(stream.bufPtr()), stream.bufSize(),
                           decoded, error));
  EXPECT_EQ(decoded.tm.sec, 12u);
  EXPECT_EQ(decoded.tm.nsec, 345u);
  EXPECT_EQ(decoded.text, "2");

  EXPECT_EQ(findSampleCodec("IDL:Img/TimedCameraImage:1.0"), nullptr);
  EXPECT_EQ(findSampleCodec("TimedDouble"), nullptr);
}
