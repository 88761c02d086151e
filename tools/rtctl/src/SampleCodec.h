// Samples of each data type between their text form and the CDR bytes the ports carry, found by
// the data type's repository id (e.g. "IDL:RTC/TimedDouble:1.0").
#pragma once

#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>

#include <string>
#include <vector>

namespace rtctl {

// The data part of a sample as text (tm left zero on parsing, ignored on formatting).
bool parseSample(const std::string& text, RTC::TimedDouble& sample, std::string& error);
bool parseSample(const std::string& text, RTC::TimedDoubleSeq& sample, std::string& error);
bool parseSample(const std::string& text, RTC::TimedBooleanSeq& sample, std::string& error);
bool parseSample(const std::string& text, RTC::TimedVelocity2D& sample, std::string& error);
bool parseSample(const std::string& text, RTC::TimedPose2D& sample, std::string& error);
std::string formatSample(const RTC::TimedDouble& sample);
std::string formatSample(const RTC::TimedDoubleSeq& sample);
std::string formatSample(const RTC::TimedBooleanSeq& sample);
std::string formatSample(const RTC::TimedVelocity2D& sample);
std::string formatSample(const RTC::TimedPose2D& sample);

struct DecodedSample {
  RTC::Time tm{0, 0};
  std::string text;
};

struct SampleCodec {
  std::string dataType;
  bool (*encode)(const std::string& text, std::vector<unsigned char>& bytes, std::string& error);
  bool (*decode)(const unsigned char* data, unsigned long size, DecodedSample& sample,
                 std::string& error);
};

// Null for a data type without a text form.
const SampleCodec* findSampleCodec(const std::string& dataType);

}  // namespace rtctl
