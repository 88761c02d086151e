// Remote objects of components, ports and the manager (RTCRemote IDL), and what guards them.
#ifndef RTM_SRC_SERVANTS_H
#define RTM_SRC_SERVANTS_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace RTC {

class ComponentCore;
class ManagerImpl;
class PortCore;

// Lets remote calls reach a local object only while it exists: every operation enters the gate;
// close() refuses new ones, waits for those running and deactivates the remote object.
class ServantGate {
 public:
  ServantGate(PortableServer::POA_ptr poa, const PortableServer::ObjectId& id);
  bool enter();
  void leave();
  void close();

 private:
  PortableServer::POA_var poa_;
  PortableServer::ObjectId id_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  bool closed_ = false;
};

// Activates the port's remote object on poa and records it in the port. An out-port's calls to
// the in-ports it connects to time out after call_timeout_ms.
void activatePort(PortCore& port, PortableServer::POA_ptr poa, CORBA::ULong call_timeout_ms);
// Activates the component's remote object; its ports must be activated already.
RTCRemote::RTObject_ptr activateComponent(ComponentCore& component, ManagerImpl& manager,
                                          PortableServer::POA_ptr poa);
RTCRemote::Manager_ptr activateManagerObject(ManagerImpl& manager, PortableServer::POA_ptr poa,
                                             std::shared_ptr<ServantGate>& gate);

}  // namespace RTC

#endif
