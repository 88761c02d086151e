// The sending half of an out-port's connection to an in-port object, in this process or another:
// PortCore::deliver hands each sample to a Courier, whose thread calls the in-port.
#ifndef RTM_SRC_REMOTESINK_H
#define RTM_SRC_REMOTESINK_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <memory>
#include <string>

#include "PortCore.h"

namespace RTC {

// The sink of one connection to peer, which carries the call time-out already. stamp: the
// in-port's part of the connection's timestamp_policy; writer, reader: the ports'
// "<instance>.<port>" names; id: the connection's.
std::unique_ptr<Sink> deliveryTo(RTCRemote::InPort_ptr peer, InPortStamp stamp,
                                 CORBA::ULong call_timeout_ms, const std::string& writer,
                                 const std::string& reader, const std::string& id);

}  // namespace RTC

#endif
