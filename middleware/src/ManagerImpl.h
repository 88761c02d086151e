// The manager's machinery behind RTC::Manager.
#ifndef RTM_SRC_MANAGERIMPL_H
#define RTM_SRC_MANAGERIMPL_H

#include <coil/Properties.h>
#include <rtm/Manager.h>
#include <rtm/idl/RTCRemoteSkel.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RTC {

class NamingClient;
class ServantGate;

// The manager's configuration from the command line: ./rtc.conf when present unless -f FILE is
// given (repeatable), then the -o "key: value" overrides in order. Problems are reported.
coil::Properties loadManagerConfig(int argc, char** argv);

class ManagerImpl {
 public:
  // in_process: no ORB, no naming service, no signal handling, stepped execution contexts (tests).
  static std::unique_ptr<Manager> create(const coil::Properties& config, bool in_process);
  ~ManagerImpl();

  Manager& owner() const { return owner_; }
  coil::Properties& config() { return config_; }
  bool inProcess() const { return inProcess_; }

  void setModuleInitProc(Manager::ModuleInitProc proc) { initProc_ = proc; }
  bool activate();
  void run(bool no_block);
  // Async-signal-safe: wakes the thread waiting in run().
  void terminate();
  // The orderly shutdown: deactivate all, then finalise, unregister and delete each; idempotent.
  void shutdown();

  bool registerFactory(const coil::Properties& profile, RtcNewFunc new_func,
                       RtcDeleteFunc delete_func);
  RTObject_impl* createComponent(const std::string& type_name);

  RTCRemote::RTObjectList remoteComponents();
  RTCRemote::Manager_ptr remoteObject() const { return object_.in(); }

 private:
  struct Factory {
    coil::Properties profile;
    RtcNewFunc create;
    RtcDeleteFunc destroy;
  };
  struct Instance;

  ManagerImpl(Manager& owner, const coil::Properties& config, bool in_process);
  bool startOrb();
  void waitForWake();
  coil::Properties componentConfig(const coil::Properties& profile, const std::string& instance);
  void publish(Instance& instance);
  void destroy(Instance& instance);

  Manager& owner_;
  coil::Properties config_;
  const bool inProcess_;
  Manager::ModuleInitProc initProc_ = nullptr;
  int wakePipe_[2] = {-1, -1};
  std::thread waiter_;  // runManager(true)

  std::mutex mutex_;  // guards factories_, instances_, shutDown_
  std::vector<Factory> factories_;
  std::vector<std::unique_ptr<Instance>> instances_;
  bool shutDown_ = false;
  std::mutex shutdownMutex_;  // one shutdown at a time

  CORBA::ORB_var orb_;
  PortableServer::POA_var poa_;
  RTCRemote::Manager_var object_;
  std::shared_ptr<ServantGate> gate_;
  std::unique_ptr<NamingClient> naming_;

  friend class Manager;
};

}  // namespace RTC

#endif
