// RTC::Manager: the process's component manager: configuration, ORB, factories, components.
#ifndef RTM_MANAGER_H
#define RTM_MANAGER_H

#include <coil/Properties.h>
#include <rtm/Factory.h>
#include <rtm/RTC.h>

#include <memory>

namespace RTC {

class ManagerImpl;  // middleware internal
class CoreAccess;

class Manager {
 public:
  typedef void (*ModuleInitProc)(Manager* manager);

  // Returns the process's manager, set up on first call from ./rtc.conf (when present), -f FILE
  // (instead of ./rtc.conf) and -o "key: value" overrides (repeatable, applied last).
  static Manager* init(int argc, char** argv);
  // The process's manager; null before init().
  static Manager* instance();

  void setModuleInitProc(ModuleInitProc proc);
  // Starts the ORB, loads the modules of manager.modules.preload, runs the module-init procedure,
  // creates the components of manager.components.precreate, then registers the manager in the
  // naming service.
  bool activateManager();
  // Blocks until shutdown (SIGINT, SIGTERM or a remote exit request) when no_block is false; with
  // no_block the same wait runs on a thread of its own. Shutdown deletes every component through
  // its factory's delete function, then unloads the modules.
  void runManager(bool no_block = false);
  // Asks for the orderly shutdown; returns at once.
  void terminate();

  bool registerFactory(coil::Properties& profile, RtcNewFunc new_func, RtcDeleteFunc delete_func);
  // Creates, names and initialises one instance of the type; null (with one line on standard
  // error) for an unknown type, beyond the profile's max_instance or when onInitialize fails.
  RTObject_impl* createComponent(const char* comp_args);

  // The manager's configuration.
  coil::Properties& getConfig();

  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

 private:
  friend class CoreAccess;   // the middleware's own access to impl_
  friend class ManagerImpl;  // the only maker of managers
  explicit Manager(std::unique_ptr<ManagerImpl> impl);

  std::unique_ptr<ManagerImpl> impl_;
};

}  // namespace RTC

#endif
