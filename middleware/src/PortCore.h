// Connections of a data port, and its remote object.
#ifndef RTM_SRC_PORTCORE_H
#define RTM_SRC_PORTCORE_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <rtm/PortBase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TimestampPolicy.h"

namespace RTC {

class ServantGate;

// Where one connection of an out-port sends the samples.
class Sink {
 public:
  // Stalled: no answer within the call time-out; Lost: the reader is gone for good. A sink
  // reports its own troubles.
  enum class Result { Taken, Refused, Stalled, Lost };
  virtual ~Sink() = default;
  // Called with the port's connection lock held, one sample at a time.
  virtual Result push(const unsigned char* data, unsigned long size, std::string& why) = 0;
  // Asks the reader for a sign of life without a sample: Taken when it answers.
  virtual Result answer(std::string& why) {
    (void)why;
    return Result::Taken;
  }
  // True once the reader is known to be gone (the connection goes with the next write).
  virtual bool lost() const { return false; }
  // True when this sink delivers to peer (compared without a remote call).
  virtual bool leadsTo(RTCRemote::Port_ptr peer) const = 0;
  // Best-effort notice to the peer that the connection is gone.
  virtual void detachPeer(const std::string& connection_id) = 0;
};

class PortCore {
 public:
  PortCore(PortBase& port, bool is_in_port) : port_(port), isIn_(is_in_port) {}
  ~PortCore();

  PortBase& port() const { return port_; }
  bool isInPort() const { return isIn_; }
  void setOwner(const std::string& instance_name);
  std::string owner() const;
  // "<owner>.<port name>"
  std::string fullName() const;

  // Out-port: adds a connection (its id is profile.id) / removes it; both sides keep the profile.
  // stamp says whether deliver() stamps the samples sent to this connection.
  void addConnection(const RTCRemote::ConnectionProfile& profile, std::unique_ptr<Sink> sink,
                     OutPortStamp stamp = OutPortStamp::None);
  // Removes every connection leading to peer; returns their ids and sinks.
  std::vector<std::pair<std::string, std::unique_ptr<Sink>>> removeConnectionsTo(
      RTCRemote::Port_ptr peer);
  // Out-port: true when a connection leads to peer already.
  bool connectedTo(RTCRemote::Port_ptr peer) const;
  bool hasConnections() const { return connectionCount_.load(std::memory_order_relaxed) > 0; }
  bool deliver(const unsigned char* data, unsigned long size);

  // In-port: records what the out-port side told it.
  void attach(const RTCRemote::ConnectionProfile& profile);
  void detach(const std::string& connection_id);

  RTCRemote::ConnectionList connections() const;

  // Remote object (null without an ORB).
  void setRemote(RTCRemote::Port_ptr object, std::shared_ptr<ServantGate> gate);
  RTCRemote::Port_ptr object() const { return object_.in(); }
  const std::shared_ptr<ServantGate>& gate() const { return gate_; }

 private:
  struct Connection {
    RTCRemote::ConnectionProfile profile;
    std::unique_ptr<Sink> sink;  // out-port side only
    OutPortStamp stamp;
  };

  PortBase& port_;
  const bool isIn_;
  mutable std::mutex mutex_;
  std::string owner_;
  std::vector<Connection> connections_;
  std::vector<unsigned char> stamped_;      // deliver(): the sample with a connection's time stamp
  std::atomic<size_t> connectionCount_{0};  // out-port sinks
  RTCRemote::Port_var object_;
  std::shared_ptr<ServantGate> gate_;
};

// A new connection id, unique within the process and unlikely to repeat across processes.
std::string newConnectionId();

}  // namespace RTC

#endif
