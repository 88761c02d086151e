/*
 * Keeps the connections of a data port and sends the samples of an out-port through them. PortBase
 * and OutPortBase forward to PortCore, whose deliver pushes each sample into the sink of every
 * connection, stamped where the connection asks for it. Entries made by addConnection own a sink,
 * while those made by attach on an in-port have just a profile. The list is guarded by mutex_, and
 * connectionCount_ mirrors the number of sinks so that hasConnections needs no lock.
 */
#include "PortCore.h"

#include <rtm/TimeStamp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "CoreAccess.h"
#include "Report.h"

namespace RTC {

PortBase::PortBase(const char* name, const std::string& data_type, bool is_in_port, bool timed)
    : name_(name != nullptr ? name : ""),
      dataType_(data_type),
      timed_(timed),
      core_(new PortCore(*this, is_in_port)) {}

PortBase::~PortBase() = default;

const char* PortBase::getName() const { return name_.c_str(); }

const std::string& PortBase::dataTypeName() const { return dataType_; }

bool OutPortBase::hasConnections() const { return coreOf(*this).hasConnections(); }

bool OutPortBase::deliver(const unsigned char* data, unsigned long size) {
  return coreOf(*this).deliver(data, size);
}

// Tells the readers that their connections end; in-port entries have no sink and are passed over.
// No lock is taken, so no other thread may still be using the port.
PortCore::~PortCore() {
  for (Connection& c : connections_)
    if (c.sink) c.sink->detachPeer(std::string(c.profile.id));
}

void PortCore::setOwner(const std::string& instance_name) {
  std::lock_guard<std::mutex> lock(mutex_);
  owner_ = instance_name;
}

std::string PortCore::owner() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_;
}

// owner() locks mutex_, which is not recursive, so this must not be called with the lock held.
std::string PortCore::fullName() const { return owner() + "." + port_.getName(); }

void PortCore::addConnection(const RTCRemote::ConnectionProfile& profile,
                             std::unique_ptr<Sink> sink, OutPortStamp stamp) {
  std::lock_guard<std::mutex> lock(mutex_);
  connections_.push_back(Connection{profile, std::move(sink), stamp});
  connectionCount_ = connections_.size();
}

// The sinks are moved out instead of destroyed, so the caller can still notify the peers by id
// after the lock is released.
std::vector<std::pair<std::string, std::unique_ptr<Sink>>> PortCore::removeConnectionsTo(
    RTCRemote::Port_ptr peer) {
  std::vector<std::pair<std::string, std::unique_ptr<Sink>>> removed;
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->sink && it->sink->leadsTo(peer)) {
      removed.emplace_back(std::string(it->profile.id), std::move(it->sink));
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
  connectionCount_ = connections_.size();
  return removed;
}

bool PortCore::connectedTo(RTCRemote::Port_ptr peer) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A lost sink does not count, so a reader can be connected anew before deliver has dropped the
  // old entry.
  for (const Connection& c : connections_)
    if (c.sink && !c.sink->lost() && c.sink->leadsTo(peer)) return true;
  return false;
}

// Returns true when every sink took the sample, which includes having no connections. Refused and
// Stalled make it false but keep the connection; Lost also removes it. Entries must have a sink,
// so this is for out-ports.
bool PortCore::deliver(const unsigned char* data, unsigned long size) {
  bool all_taken = true;
  bool write_time_taken = false;
  CORBA::ULong write_sec = 0, write_nsec = 0;  // on_write: one stamp for the whole call
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    const unsigned char* sample = data;
    if (it->stamp != OutPortStamp::None) {
      CORBA::ULong sec, nsec;
      if (it->stamp == OutPortStamp::OnSend) {
        stamp::now(sec, nsec);
      } else {
        // The clock is read at the first connection that needs the write time; later ones in the
        // same call reuse it, whereas OnSend reads the clock for each connection.
        if (!write_time_taken) stamp::now(write_sec, write_nsec);
        write_time_taken = true;
        sec = write_sec;
        nsec = write_nsec;
      }
      // Stamps a copy, as the caller's data is const and other connections may need it unstamped.
      // The next stamped connection overwrites this buffer, so a sink that keeps a sample beyond
      // push must copy it.
      stamped_.assign(data, data + size);
      stampEncoded(stamped_.data(), size, sec, nsec);
      sample = stamped_.data();
    }
    std::string why;
    const Sink::Result result = it->sink->push(sample, size, why);
    if (result != Sink::Result::Taken) all_taken = false;
    if (result == Sink::Result::Lost) {  // reported by the sink when it found out
      it = connections_.erase(it);
      connectionCount_ = connections_.size();
      continue;
    }
    ++it;
  }
  return all_taken;
}

void PortCore::attach(const RTCRemote::ConnectionProfile& profile) {
  std::lock_guard<std::mutex> lock(mutex_);
  // connectionCount_ stays untouched because it counts sinks, and an in-port entry has none.
  connections_.push_back(Connection{profile, nullptr, OutPortStamp::None});
}

// Removes the first entry with this id; an unknown id is ignored.
void PortCore::detach(const std::string& connection_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (connection_id == it->profile.id.in()) {
      connections_.erase(it);
      return;
    }
  }
}

RTCRemote::ConnectionList PortCore::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  RTCRemote::ConnectionList list;
  for (const Connection& c : connections_) {
    if (c.sink && c.sink->lost()) continue;
    const CORBA::ULong n = list.length();
    list.length(n + 1);
    list[n] = c.profile;
  }
  return list;
}

void PortCore::setRemote(RTCRemote::Port_ptr object, std::shared_ptr<ServantGate> gate) {
  object_ = RTCRemote::Port::_duplicate(object);
  gate_ = std::move(gate);
}

std::string newConnectionId() {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  char id[64];
  std::snprintf(id, sizeof id, "%x-%llx-%u", static_cast<unsigned>(getpid()),
                static_cast<unsigned long long>(now), counter++);
  return id;
}

}  // namespace RTC
