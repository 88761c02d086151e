// The manager's machinery behind RTC::Manager. Its parts by concern: ManagerImpl.cpp (starting:
// ORB, modules, precreated components), ComponentCreation.cpp, ManagerNaming.cpp and
// ManagerShutdown.cpp; the configuration it reads is in ManagerConfig.h and OrbOptions.h.
#ifndef RTM_SRC_MANAGERIMPL_H
#define RTM_SRC_MANAGERIMPL_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <coil/Properties.h>
#include <rtm/Manager.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <omniORB4/Naming.hh>
#include <string>
#include <thread>
#include <vector>

#include "FactoryRegistry.h"
#include "Modules.h"
#include "ShutdownSignals.h"

namespace RTC {

class ComponentCore;
class NamingClient;
class ServantGate;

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
  struct Instance {
    RTObject_impl* component;
    RtcDeleteFunc destroy;
    std::vector<CosNaming::Name> names;
  };

  ManagerImpl(Manager& owner, const coil::Properties& config, bool in_process);
  // Ends the program when the ORB cannot start on corba.endpoint.
  void startOrb();
  void loadModules();

  // The steps of createComponent. With mutex_ held: the numbers after type_name in the names of
  // the live instances of that type.
  std::vector<bool> numbersInUse(const std::string& type_name) const;
  // The factory of type_name and the instance's name: the type name and the lowest free number.
  bool reserveName(const std::string& type_name, ComponentFactory& factory, std::string& instance,
                   std::string& error);
  // The instance's own exec_cxt.periodic.rate, else the manager's.
  bool instanceRate(const coil::Properties& component_config, const std::string& instance,
                    double& rate, std::string& error);
  RTObject_impl* construct(const ComponentFactory& factory, const std::string& instance,
                           std::string& error);
  void startContext(ComponentCore& core, double rate);

  // Naming: the manager's and the components' remote objects under their naming paths.
  void publishManager();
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
  WakePipe wakePipe_;
  std::thread waiter_;  // runManager(true)

  FactoryRegistry factories_;
  mutable std::mutex mutex_;  // guards instances_, shutDown_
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
  CORBA::ULong callTimeoutMs_ = 0;  // of an out-port's calls to its in-ports

  friend class Manager;
};

}  // namespace RTC

#endif
