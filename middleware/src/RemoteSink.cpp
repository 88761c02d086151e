#include "RemoteSink.h"

#include <chrono>

#include "Courier.h"
#include "Report.h"

namespace RTC {
namespace {

// What a failed call to a reader says about it: no answer in time is a stall; a refused
// connection or a missing object means the reader is gone.
Sink::Result callFailure(const CORBA::SystemException& e) {
  if (CORBA::TIMEOUT::_downcast(&e) != nullptr) return Sink::Result::Stalled;
  if (CORBA::TRANSIENT::_downcast(&e) != nullptr || CORBA::COMM_FAILURE::_downcast(&e) != nullptr ||
      CORBA::OBJECT_NOT_EXIST::_downcast(&e) != nullptr)
    return Sink::Result::Lost;
  return Sink::Result::Refused;
}

// Calls the in-port object, one sample a call.
class RemoteSink : public Sink {
 public:
  // peer carries the call time-out already.
  RemoteSink(RTCRemote::InPort_ptr peer, InPortStamp stamp)
      : peer_(RTCRemote::InPort::_duplicate(peer)), stamp_(stamp) {}

  Result push(const unsigned char* data, unsigned long size, std::string& why) override {
    // Wraps the encoded sample without copying it.
    const RTCRemote::Bytes sample(static_cast<CORBA::ULong>(size), static_cast<CORBA::ULong>(size),
                                  const_cast<CORBA::Octet*>(data), false);
    try {
      if (stamp_ == InPortStamp::None)
        peer_->put(sample);
      else
        peer_->put_stamped(sample, stamp_ == InPortStamp::OnRead ? RTCRemote::STAMP_ON_READ
                                                                 : RTCRemote::STAMP_ON_RECEIVED);
      return Result::Taken;
    } catch (const RTCRemote::Refused& e) {
      why = e.reason.in();
      return Result::Refused;
    } catch (const CORBA::SystemException& e) {
      why = describeCurrentException();
      return callFailure(e);
    }
  }

  Result answer(std::string& why) override {
    try {
      CORBA::String_var name = peer_->name();
      return Result::Taken;
    } catch (const CORBA::SystemException& e) {
      why = describeCurrentException();
      return callFailure(e) == Result::Lost ? Result::Lost : Result::Stalled;
    }
  }

  bool leadsTo(RTCRemote::Port_ptr peer) const override { return peer_->_is_equivalent(peer); }

  void detachPeer(const std::string& connection_id) override {
    try {
      peer_->detach(connection_id.c_str());
    } catch (...) {
      // the peer is gone: it has nothing left to forget
    }
  }

 private:
  RTCRemote::InPort_var peer_;
  const InPortStamp stamp_;
};

}  // namespace

std::unique_ptr<Sink> deliveryTo(RTCRemote::InPort_ptr peer, InPortStamp stamp,
                                 CORBA::ULong call_timeout_ms, const std::string& writer,
                                 const std::string& reader, const std::string& id) {
  std::unique_ptr<Sink> calls(new RemoteSink(peer, stamp));
  return std::unique_ptr<Sink>(new Courier(
      std::move(calls), std::chrono::milliseconds(call_timeout_ms), writer, reader, id));
}

}  // namespace RTC
