/*
 * Converts samples between operator text and CDR bytes for five data types. findSampleCodec()
 * looks up a table entry whose function pointers are instances of encodeText() and decodeText();
 * these pick the parseSample() or formatSample() overload for their type. Text syntax is left to
 * SampleText, so the overloads only map values to fields, and an error message from the text or
 * CDR layer is handed up unchanged.
 */
#include "SampleCodec.h"

#include <rtm/CdrCodec.h>

#include "SampleText.h"

namespace rtctl {
namespace {

template <class T>
bool encodeText(const std::string& text, std::vector<unsigned char>& bytes, std::string& error) {
  T sample;
  // The text has no time stamp, so the encoded sample carries a zero tm.
  sample.tm.sec = 0;
  sample.tm.nsec = 0;
  if (!parseSample(text, sample, error)) return false;
  cdrMemoryStream stream;
  RTC::cdr::encode(sample, stream);
  const auto* data = static_cast<const unsigned char*>(stream.bufPtr());
  // The stream frees its buffer on return, so the bytes are copied out.
  bytes.assign(data, data + stream.bufSize());
  return true;
}

template <class T>
bool decodeText(const unsigned char* data, unsigned long size, DecodedSample& decoded,
                std::string& error) {
  T sample;
  if (!RTC::cdr::decode(data, size, sample, error)) return false;
  // Reached only after a successful decode; a refused sample leaves decoded as it was.
  decoded.tm = sample.tm;
  decoded.text = formatSample(sample);
  return true;
}

template <class T>
SampleCodec codecFor() {
  return SampleCodec{RTC::cdr::dataTypeName<T>(), &encodeText<T>, &decodeText<T>};
}

}  // namespace

bool parseSample(const std::string& text, RTC::TimedDouble& sample, std::string& error) {
  std::vector<double> v;
  // Empty text holds no value, so it fails here, whereas the sequence types accept it as length 0.
  if (!parseDoubles(text, 1, v, error)) return false;
  sample.data = v[0];
  return true;
}

bool parseSample(const std::string& text, RTC::TimedDoubleSeq& sample, std::string& error) {
  std::vector<double> v;
  if (!parseDoubles(text, v, error)) return false;
  sample.data.length(static_cast<CORBA::ULong>(v.size()));
  for (CORBA::ULong i = 0; i < v.size(); ++i) sample.data[i] = v[i];
  return true;
}

bool parseSample(const std::string& text, RTC::TimedBooleanSeq& sample, std::string& error) {
  std::vector<bool> v;
  if (!parseBools(text, v, error)) return false;
  sample.data.length(static_cast<CORBA::ULong>(v.size()));
  for (CORBA::ULong i = 0; i < v.size(); ++i) sample.data[i] = v[i];
  return true;
}

bool parseSample(const std::string& text, RTC::TimedVelocity2D& sample, std::string& error) {
  std::vector<double> v;
  if (!parseDoubles(text, 3, v, error)) return false;
  sample.data.vx = v[0];
  sample.data.vy = v[1];
  sample.data.va = v[2];
  return true;
}

bool parseSample(const std::string& text, RTC::TimedPose2D& sample, std::string& error) {
  std::vector<double> v;
  if (!parseDoubles(text, 3, v, error)) return false;
  // "1, -2, 3.5" becomes x 1, y -2 and heading 3.5.
  sample.data.position.x = v[0];
  sample.data.position.y = v[1];
  sample.data.heading = v[2];
  return true;
}

std::string formatSample(const RTC::TimedDouble& sample) { return formatDouble(sample.data); }

std::string formatSample(const RTC::TimedDoubleSeq& sample) {
  return formatDoubles(std::vector<double>(sample.data.get_buffer(),
                                           sample.data.get_buffer() + sample.data.length()));
}

std::string formatSample(const RTC::TimedBooleanSeq& sample) {
  std::vector<bool> v;
  for (CORBA::ULong i = 0; i < sample.data.length(); ++i) v.push_back(sample.data[i]);
  return formatBools(v);
}

std::string formatSample(const RTC::TimedVelocity2D& sample) {
  return formatDoubles({sample.data.vx, sample.data.vy, sample.data.va});
}

std::string formatSample(const RTC::TimedPose2D& sample) {
  return formatDoubles({sample.data.position.x, sample.data.position.y, sample.data.heading});
}

const SampleCodec* findSampleCodec(const std::string& dataType) {
  // Built on the first call and kept until exit, so returned pointers stay valid and callers may
  // keep them.
  static const std::vector<SampleCodec> codecs = {
      codecFor<RTC::TimedDouble>(), codecFor<RTC::TimedDoubleSeq>(),
      codecFor<RTC::TimedBooleanSeq>(), codecFor<RTC::TimedVelocity2D>(),
      codecFor<RTC::TimedPose2D>()};
  for (const auto& codec : codecs) {
    // Matches the whole repository id, version included.
    if (codec.dataType == dataType) return &codec;
  }
  return nullptr;
}

}  // namespace rtctl
