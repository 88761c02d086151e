/*
 * Starts the manager and hands out its remote view. activate() checks the configured rate, starts
 * the ORB, loads the modules, runs the init procedure, creates the configured components and only
 * then publishes the manager. In-process managers skip the ORB and naming steps, so their remote
 * references stay nil. The instance list is shared with other threads and is read under mutex_.
 */
#include "ManagerImpl.h"

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ManagerConfig.h"
#include "Naming.h"
#include "OrbOptions.h"
#include "Report.h"
#include "Servants.h"

namespace RTC {
namespace {

constexpr const char* kDefaultNameServers = "localhost:2809";
constexpr const char* kDefaultManagerName = "manager";

}  // namespace

std::unique_ptr<Manager> ManagerImpl::create(const coil::Properties& config, bool in_process) {
  // Manager and ManagerImpl refer to each other: the Manager is made empty first, because
  // ManagerImpl needs a reference to it, and gets its impl_ on the next line.
  std::unique_ptr<Manager> manager(new Manager(nullptr));
  manager->impl_.reset(new ManagerImpl(*manager, config, in_process));
  return manager;
}

ManagerImpl::ManagerImpl(Manager& owner, const coil::Properties& config, bool in_process)
    : owner_(owner), config_(config), inProcess_(in_process) {
  // Left closed for an in-process manager, which makes run() return at once.
  if (!inProcess_) wakePipe_.open();
}

ManagerImpl::~ManagerImpl() {
  // A background waiter uses this object, so it is woken and joined before the members go. The
  // shutdown() below then finds the work done; without a waiter it does the work itself.
  if (waiter_.joinable()) {
    terminate();
    waiter_.join();
  }
  shutdown();
}

std::string ManagerImpl::instanceName() const {
  return config_.getProperty("manager.instance_name", kDefaultManagerName);
}

void ManagerImpl::startOrb() {
  if (!CORBA::is_nil(orb_)) return;
  const OrbOptions options = orbOptions(config_);
  callTimeoutMs_ = options.callTimeoutMs;
  const std::vector<std::string> arguments = options.arguments();
  std::vector<char*> argv;
  // The pointers refer to the strings in arguments, which must stay alive and unchanged until
  // ORB_init returns.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  int argc = static_cast<int>(argv.size());
  try {
    orb_ = CORBA::ORB_init(argc, argv.data(), "omniORB4");
    CORBA::Object_var root = orb_->resolve_initial_references("RootPOA");
    poa_ = PortableServer::POA::_narrow(root);
    PortableServer::POAManager_var poa_manager = poa_->the_POAManager();
    // A new POA manager holds incoming requests until it is activated.
    poa_manager->activate();
    object_ = activateManagerObject(*this, poa_, gate_);
  } catch (...) {
    fatal("corba.endpoint: cannot start the ORB on " + options.endpoint + " (" +
          describeCurrentException() + ")");
  }
  naming_.reset(
      new NamingClient(orb_, config_.getProperty("corba.nameservers", kDefaultNameServers)));
}

void ManagerImpl::loadModules() {
  const std::vector<std::string> load_path =
      listItems(config_.getProperty("manager.modules.load_path"));
  for (const std::string& entry : listItems(config_.getProperty("manager.modules.preload")))
    modules_.load(entry, load_path, owner_);
}

bool ManagerImpl::activate() {
  if (activated_) return true;
  double rate = 0;
  std::string error;
  // The value is not kept; the check stops the program over an impossible rate before the ORB or a
  // module is started.
  if (!contextRate(config_.getProperty("exec_cxt.periodic.rate"), "manager", rate, error))
    fatal(error);
  if (!inProcess_) startOrb();
  // Set before the modules load, so an init function that calls activateManager() returns at once
  // instead of starting everything again.
  activated_ = true;
  starting_ = true;
  loadModules();
  // After the modules and before the precreated components, so those may use factories that this
  // procedure registers.
  if (initProc_ != nullptr) initProc_(&owner_);
  for (const std::string& type : listItems(config_.getProperty("manager.components.precreate")))
    createComponent(type);
  starting_ = false;
  // Published last: a tool that finds the manager can create every type its modules brought.
  if (!inProcess_) {
    publishManager();
    startNamingUpdates();
  }
  return true;
}

bool ManagerImpl::registerFactory(const coil::Properties& profile, RtcNewFunc new_func,
                                  RtcDeleteFunc delete_func) {
  return factories_.add(profile, new_func, delete_func);
}

RTCRemote::RTObjectList ManagerImpl::remoteComponents() {
  std::lock_guard<std::mutex> lock(mutex_);
  RTCRemote::RTObjectList list;
  for (const auto& instance : instances_) {
    RTCRemote::RTObject_ptr object = coreOf(*instance->component).object();
    // A component without a remote object is left out, so the list can be shorter than instances_.
    if (CORBA::is_nil(object)) continue;
    const CORBA::ULong n = list.length();
    list.length(n + 1);
    // The sequence element takes ownership of the reference it is given, hence the duplicate.
    list[n] = RTCRemote::RTObject::_duplicate(object);
  }
  return list;
}

}  // namespace RTC
