// rtctl's own in-port for print: shows each sample it is given as one line on standard output.
#pragma once

#include <rtm/idl/RTCRemoteSkel.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SampleCodec.h"

namespace rtctl {

class PrintPort : public POA_RTCRemote::InPort {
 public:
  // doneFd: an eventfd written once `count` samples have been printed.
  PrintPort(std::string owner, const SampleCodec& codec, bool stamp, std::optional<long> count,
            int doneFd);

  char* name() override;
  char* owner() override;
  RTCRemote::PortDirection direction() override;
  char* data_type() override;
  RTCRemote::ConnectionList* connections() override;
  void disconnect(RTCRemote::Port_ptr peer) override;

  void put(const RTCRemote::Bytes& sample) override;
  // Stamps tm with the system clock as the sample arrives (on_read: it is shown at once).
  void put_stamped(const RTCRemote::Bytes& sample, RTCRemote::ReceiveStamp stamp) override;
  void attach(const RTCRemote::ConnectionProfile& connection) override;
  void detach(const char* connection_id) override;
  // False once the writer has dropped every connection it attached (after the first one).
  bool connected() const;

 private:
  void show(const RTCRemote::Bytes& sample, bool stampNow);

  const std::string owner_;
  const SampleCodec& codec_;
  const bool stamp_;
  const std::optional<long> count_;
  const int doneFd_;
  mutable std::mutex mutex_;  // guards what follows; put() may come on several ORB threads
  long printed_ = 0;
  bool attached_ = false;
  std::vector<RTCRemote::ConnectionProfile> connections_;
};

}  // namespace rtctl
