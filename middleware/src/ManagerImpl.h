// The manager's machinery behind RTC::Manager.
#ifndef RTM_SRC_MANAGERIMPL_H
#define RTM_SRC_MANAGERIMPL_H

#include <coil/Properties.h>
#include <rtm/Manager.h>
#include <rtm/idl/RTCRemoteSkel.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <omniORB4/Naming.hh>
#include <string>
#include <thread>
#include <vector>

#include "Modules.h"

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

  // manager.instance_name, default "manager".
  std::string instanceName() const;

  void setModuleInitProc(Manager::ModuleInitProc proc) { initProc_ = proc; }
  // Starts the ORB and registers the manager in the naming service, loads the modules of
  // manager.modules.preload, runs the module-init procedure, then creates the components of
  // manager.components.precreate. Only the first call does anything.
  bool activate();
  void run(bool no_block);
  // Async-signal-safe: wakes the thread waiting in run().
  void terminate();
  // The orderly shutdown: deactivate all, then finalise, unregister and delete each, then unload
  // the modules; idempotent.
  void shutdown();

  bool registerFactory(const coil::Properties& profile, RtcNewFunc new_func,
                       RtcDeleteFunc delete_func);
  // Null, with one line on standard error, when no instance could be made.
  RTObject_impl* createComponent(const std::string& type_name);
  // The same, saying why in error instead of on standard error.
  RTObject_impl* createComponent(const std::string& type_name, std::string& error);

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
  void publishManager();
  void loadModules();
  void waitForWake();
  coil::Properties componentConfig(const coil::Properties& profile, const std::string& instance);
  void publish(Instance& instance);
  // naming.update.*: binds again, once per interval, whatever the naming services lost.
  void startNamingUpdates();
  void stopNamingUpdates();
  void rebindNames();
  void destroy(Instance& instance);

  Manager& owner_;
  ModuleLoader modules_;  // destroyed last: code of the factories and components lives there
  coil::Properties config_;
  const bool inProcess_;
  Manager::ModuleInitProc initProc_ = nullptr;
  bool activated_ = false;
  bool starting_ = false;  // in activate(): a component setting that cannot work ends the program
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
  std::vector<CosNaming::Name> names_;  // the manager's own naming paths
  std::thread namingUpdater_;
  std::mutex updaterMutex_;  // guards stopUpdates_
  std::condition_variable updaterWake_;
  bool stopUpdates_ = false;
  CORBA::ULong callTimeoutMs_ = 0;      // of an out-port's calls to its in-ports

  friend class Manager;
};

}  // namespace RTC

#endif
