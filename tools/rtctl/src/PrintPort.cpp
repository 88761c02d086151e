/*
 * Receives encoded samples as a CORBA servant, decodes them and writes each as one line to
 * standard output. put() and put_stamped() both end in show(), which counts lines and signals
 * doneFd_ when the requested count is reached. attach() and detach() keep the connection list that
 * connected() judges; one mutex covers that list and the count.
 */
#include "PrintPort.h"

#include <rtm/TimeStamp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "SampleText.h"

namespace rtctl {

// Only a reference to codec is kept, so the codec must outlive the port; entries from
// findSampleCodec() do.
PrintPort::PrintPort(std::string owner, const SampleCodec& codec, bool stamp,
                     std::optional<long> count, int doneFd)
    : owner_(std::move(owner)), codec_(codec), stamp_(stamp), count_(count), doneFd_(doneFd) {}

char* PrintPort::name() { return CORBA::string_dup("print"); }
char* PrintPort::owner() { return CORBA::string_dup(owner_.c_str()); }
RTCRemote::PortDirection PrintPort::direction() { return RTCRemote::PORT_IN; }
char* PrintPort::data_type() { return CORBA::string_dup(codec_.dataType.c_str()); }

RTCRemote::ConnectionList* PrintPort::connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* list = new RTCRemote::ConnectionList;
  list->length(static_cast<CORBA::ULong>(connections_.size()));
  for (CORBA::ULong i = 0; i < list->length(); ++i) (*list)[i] = connections_[i];
  return list;
}

void PrintPort::disconnect(RTCRemote::Port_ptr) {
  // Only the out-port side disconnects; it calls detach() for each connection.
  std::lock_guard<std::mutex> lock(mutex_);
  // attached_ stays set, so connected() turns false if a connection had been attached before.
  connections_.clear();
}

void PrintPort::put(const RTCRemote::Bytes& sample) { show(sample, false); }

void PrintPort::put_stamped(const RTCRemote::Bytes& sample, RTCRemote::ReceiveStamp) {
  show(sample, true);
}

void PrintPort::show(const RTCRemote::Bytes& sample, bool stampNow) {
  DecodedSample decoded;
  std::string error;
  // Decoding comes before the count check, so a malformed sample is refused even when nothing more
  // would be printed.
  if (!codec_.decode(sample.get_buffer(), sample.length(), decoded, error)) {
    std::fprintf(stderr, "rtctl: a sample of %s was refused: %s\n", codec_.dataType.c_str(),
                 error.c_str());
    throw RTCRemote::Refused(("sample of " + codec_.dataType + " " + error).c_str());
  }
  if (stampNow) RTC::stamp::now(decoded.tm.sec, decoded.tm.nsec);
  // Held across the write so that lines from several ORB threads neither mix nor exceed the count.
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ && printed_ >= *count_) return;  // enough: later samples are not shown
  const std::string line =
      (stamp_ ? formatStamp(decoded.tm.sec, decoded.tm.nsec) : "") + decoded.text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  // With count 3, the third line makes printed_ 3 and writes the eventfd once; without a count,
  // printed_ stays 0.
  if (count_ && ++printed_ == *count_) {
    const uint64_t one = 1;
    if (::write(doneFd_, &one, sizeof one) < 0) std::perror("rtctl: eventfd");
  }
}

void PrintPort::attach(const RTCRemote::ConnectionProfile& connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.push_back(connection);
  attached_ = true;
}

bool PrintPort::connected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !attached_ || !connections_.empty();
}

void PrintPort::detach(const char* connection_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (std::string(it->id.in()) == connection_id) {
      connections_.erase(it);
      return;
    }
  }
}

}  // namespace rtctl
