#include "ManagerImpl.h"

#include <coil/stringutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ExecutionContext.h"
#include "Naming.h"
#include "PortCore.h"
#include "Report.h"
#include "Servants.h"

namespace RTC {
namespace {

constexpr double kDefaultRate = 1000.0;  // [Hz]
constexpr const char* kDefaultNameServers = "localhost:2809";
constexpr const char* kDefaultNamingFormats = "%h.host_cxt/%n.rtc";
constexpr const char* kDefaultManagerName = "manager";
constexpr const char* kDefaultManagerFormats = "%h.host_cxt/%n.mgr";
constexpr const char* kLoopbackEndpoint = "giop:tcp:127.0.0.1:";
constexpr const char* kConnectTimeoutMs = "2000";  // unreachable hosts must not hang calls
// The ORB's connection watcher re-scans every period for connections that a call in progress
// marked, in case a second call arrives on the same connection; at the default of 50 ms it wakes
// some 40 times a second in every program that receives samples. Our callers make one call per
// connection at a time, and new connections and shutdown wake the watcher at once.
constexpr const char* kConnectionWatchPeriodUs = "1000000";
// Long enough for a busy but healthy reader, short enough that a dead or stopped one stalls the
// writer only briefly before the connection is dropped.
constexpr const char* kDefaultCallTimeout = "0.25";  // [s]
constexpr double kLongestCallTimeout = 3600;         // [s]
constexpr double kDefaultNamingInterval = 10.0;      // [s]

int g_signalWakeFd = -1;  // write end of the running manager's wake pipe

void onShutdownSignal(int) {
  const int saved = errno;
  if (g_signalWakeFd >= 0) {
    const char wake = 's';
    const ssize_t written = write(g_signalWakeFd, &wake, 1);
    (void)written;  // a full pipe already holds a wake-up
  }
  errno = saved;
}

void installSignalHandlers(int wake_fd) {
  g_signalWakeFd = wake_fd;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // a closing terminal ends the program in order too
}

Manager*& processManager() {
  static Manager* manager = nullptr;  // lives until exit: omniORB's own statics go first
  return manager;
}

// A corba.endpoint value as an omniORB endpoint: "", "host", "host:port" or "giop:...".
std::string endpointUri(const std::string& endpoint) {
  if (endpoint.empty()) return kLoopbackEndpoint;
  if (endpoint.compare(0, 5, "giop:") == 0) return endpoint;
  if (endpoint.find(':') == std::string::npos) return "giop:tcp:" + endpoint + ":";
  return "giop:tcp:" + endpoint;
}

constexpr double kHighestRate = 1e6;  // [Hz]: a period of one microsecond

// An execution-context rate from its setting; false (error says why) when it cannot work.
bool rateFrom(const std::string& text, const std::string& where, double& rate, std::string& error) {
  rate = kDefaultRate;
  if (text.empty()) return true;
  double value = 0;
  const bool parsed = coil::stringTo(value, text.c_str());
  if (parsed && (!std::isfinite(value) || value > kHighestRate)) {
    error = where + ": exec_cxt.periodic.rate \"" + text +
            "\" cannot work (a finite rate in Hz, a period of 1 us or more)";
    return false;
  }
  if (!parsed || !(value > 0))
    report(where + ": exec_cxt.periodic.rate \"" + text + "\" refused, using 1000");
  else
    rate = value;
  return true;
}

// dataport.call_timeout [s] as omniORB's milliseconds.
CORBA::ULong callTimeoutMs(const std::string& configured) {
  double seconds = 0;
  const std::string text = configured.empty() ? kDefaultCallTimeout : configured;
  if (!coil::stringTo(seconds, text.c_str()) || !(seconds >= 0.001) ||
      seconds > kLongestCallTimeout) {
    report("dataport.call_timeout \"" + text + "\" refused (seconds from 0.001 to 3600), using " +
           kDefaultCallTimeout);
    coil::stringTo(seconds, kDefaultCallTimeout);
  }
  return static_cast<CORBA::ULong>(seconds * 1000 + 0.5);
}

}  // namespace

coil::Properties loadManagerConfig(int argc, char** argv) {
  std::vector<std::string> files;
  std::vector<std::string> overrides;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::vector<std::string>* target = nullptr;
    if (arg.compare(0, 2, "-f") == 0) target = &files;
    if (arg.compare(0, 2, "-o") == 0) target = &overrides;
    if (target == nullptr) {
      report("ignoring command-line argument \"" + arg + "\"");
      continue;
    }
    if (arg.size() > 2) {
      target->push_back(arg.substr(2));
    } else if (i + 1 < argc) {
      target->push_back(argv[++i]);
    } else {
      report(arg + " needs a value");
    }
  }
  if (files.empty() && access("rtc.conf", R_OK) == 0) files.push_back("rtc.conf");

  coil::Properties config;
  for (const std::string& file : files) config.loadFile(file);
  for (const std::string& text : overrides) {
    std::string key, value;
    if (coil::Properties::parseLine(text, key, value))
      config.setProperty(key, value);
    else
      report("-o \"" + text + "\": malformed, expected \"key: value\"");
  }
  return config;
}

struct ManagerImpl::Instance {
  RTObject_impl* component;
  RtcDeleteFunc destroy;
  std::vector<CosNaming::Name> names;
};

std::unique_ptr<Manager> ManagerImpl::create(const coil::Properties& config, bool in_process) {
  std::unique_ptr<Manager> manager(new Manager(nullptr));
  manager->impl_.reset(new ManagerImpl(*manager, config, in_process));
  return manager;
}

ManagerImpl::ManagerImpl(Manager& owner, const coil::Properties& config, bool in_process)
    : owner_(owner), config_(config), inProcess_(in_process) {
  if (!inProcess_ && pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
    report(std::string("cannot create the shutdown pipe: ") + std::strerror(errno));
}

ManagerImpl::~ManagerImpl() {
  if (waiter_.joinable()) {
    terminate();
    waiter_.join();
  }
  shutdown();
  for (int fd : wakePipe_)
    if (fd >= 0) close(fd);
}

bool ManagerImpl::startOrb() {
  if (!CORBA::is_nil(orb_)) return true;
  const std::string endpoint = endpointUri(config_.getProperty("corba.endpoint"));
  callTimeoutMs_ = callTimeoutMs(config_.getProperty("dataport.call_timeout"));
  const char* args[] = {"rtm",
                        "-ORBendPoint",
                        endpoint.c_str(),
                        "-ORBclientConnectTimeOutPeriod",
                        kConnectTimeoutMs,
                        "-ORBconnectionWatchPeriod",
                        kConnectionWatchPeriodUs};
  int argc = sizeof args / sizeof args[0];
  try {
    orb_ = CORBA::ORB_init(argc, const_cast<char**>(args), "omniORB4");
    CORBA::Object_var root = orb_->resolve_initial_references("RootPOA");
    poa_ = PortableServer::POA::_narrow(root);
    PortableServer::POAManager_var poa_manager = poa_->the_POAManager();
    poa_manager->activate();
    object_ = activateManagerObject(*this, poa_, gate_);
  } catch (...) {
    fatal("corba.endpoint: cannot start the ORB on " + endpoint + " (" +
          describeCurrentException() + ")");
  }
  naming_.reset(
      new NamingClient(orb_, config_.getProperty("corba.nameservers", kDefaultNameServers)));
  return true;
}

std::string ManagerImpl::instanceName() const {
  return config_.getProperty("manager.instance_name", kDefaultManagerName);
}

void ManagerImpl::publishManager() {
  coil::Properties profile;
  profile.setProperty("instance_name", instanceName());
  names_ =
      namingPaths(config_.getProperty("manager.naming_formats", kDefaultManagerFormats), profile);
  for (const CosNaming::Name& name : names_) naming_->bind(name, object_);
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
  if (!rateFrom(config_.getProperty("exec_cxt.periodic.rate"), "manager", rate, error))
    fatal(error);
  if (!inProcess_ && !startOrb()) return false;
  activated_ = true;
  starting_ = true;
  loadModules();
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

void ManagerImpl::startNamingUpdates() {
  std::string enable = config_.getProperty("naming.update.enable", "YES");
  for (char& c : enable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (enable == "NO") return;
  if (enable != "YES")
    report("naming.update.enable \"" + enable + "\" is neither YES nor NO, using YES");
  const std::string text = config_.getProperty("naming.update.interval");
  double seconds = kDefaultNamingInterval;
  if (!text.empty() &&
      (!coil::stringTo(seconds, text.c_str()) || !std::isfinite(seconds) || !(seconds > 0))) {
    report("naming.update.interval \"" + text + "\" refused (seconds above 0), using 10");
    seconds = kDefaultNamingInterval;
  }
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::min(seconds, kLongestCallTimeout)));
  namingUpdater_ = std::thread([this, interval] {
    std::unique_lock<std::mutex> lock(updaterMutex_);
    while (!updaterWake_.wait_for(lock, interval, [this] { return stopUpdates_; })) {
      lock.unlock();
      rebindNames();
      lock.lock();
    }
  });
}

void ManagerImpl::stopNamingUpdates() {
  {
    std::lock_guard<std::mutex> lock(updaterMutex_);
    stopUpdates_ = true;
  }
  updaterWake_.notify_all();
  if (namingUpdater_.joinable()) namingUpdater_.join();
}

void ManagerImpl::rebindNames() {
  std::vector<std::pair<CosNaming::Name, CORBA::Object_var>> bindings;
  for (const CosNaming::Name& name : names_)
    bindings.emplace_back(name, CORBA::Object::_duplicate(object_.in()));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& instance : instances_)
      for (const CosNaming::Name& name : instance->names)
        bindings.emplace_back(name,
                              CORBA::Object::_duplicate(coreOf(*instance->component).object()));
  }
  for (const auto& binding : bindings) naming_->bind(binding.first, binding.second.in());
}

void ManagerImpl::waitForWake() {
  pollfd wake{wakePipe_[0], POLLIN, 0};
  while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
  }
  char drained[16];
  while (read(wakePipe_[0], drained, sizeof drained) > 0) {
  }
}

void ManagerImpl::run(bool no_block) {
  if (wakePipe_[0] < 0) return;
  if (no_block) {
    if (!waiter_.joinable())
      waiter_ = std::thread([this] {
        waitForWake();
        shutdown();
      });
    return;
  }
  waitForWake();
  shutdown();
}

void ManagerImpl::terminate() {
  if (wakePipe_[1] < 0) return;
  const char wake = 't';
  const ssize_t written = write(wakePipe_[1], &wake, 1);
  (void)written;  // a full pipe already holds a wake-up
}

bool ManagerImpl::registerFactory(const coil::Properties& profile, RtcNewFunc new_func,
                                  RtcDeleteFunc delete_func) {
  const std::string& type = profile.getProperty("type_name");
  if (type.empty() || new_func == nullptr || delete_func == nullptr) {
    report("registerFactory: a factory needs a type_name and both functions");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Factory& f : factories_)
    if (f.profile.getProperty("type_name") == type) return false;
  factories_.push_back(Factory{profile, new_func, delete_func});
  return true;
}

coil::Properties ManagerImpl::componentConfig(const coil::Properties& profile,
                                              const std::string& instance) {
  coil::Properties merged;
  const std::string& category = profile.getProperty("category");
  for (const std::string& who : {profile.getProperty("type_name"), instance}) {
    const std::string& file = config_.getProperty(category + "." + who + ".config_file");
    if (file.empty()) continue;
    coil::Properties one;
    one.loadFile(file);
    for (const std::string& key : one.propertyNames())
      merged.setProperty(key, one.getProperty(key));
  }
  return merged;
}

RTObject_impl* ManagerImpl::createComponent(const std::string& type_name) {
  std::string error;
  RTObject_impl* component = createComponent(type_name, error);
  if (component == nullptr) report("createComponent: " + error);
  return component;
}

RTObject_impl* ManagerImpl::createComponent(const std::string& type_name, std::string& error) {
  std::lock_guard<std::mutex> creating(shutdownMutex_);
  Factory factory;
  std::string instance;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) {
      error = "the manager is shutting down";
      return nullptr;
    }
    const Factory* found = nullptr;
    for (const Factory& f : factories_)
      if (f.profile.getProperty("type_name") == type_name) found = &f;
    if (found == nullptr) {
      error = "no factory for type \"" + type_name + "\"";
      return nullptr;
    }
    factory = *found;
    std::vector<bool> used;
    for (const auto& i : instances_) {
      const ComponentCore& core = coreOf(*i->component);
      if (core.typeName() != type_name) continue;
      const std::string number = core.instanceName().substr(type_name.size());
      unsigned n = 0;
      if (!coil::stringTo(n, number.c_str())) continue;
      if (used.size() <= n) used.resize(n + 1, false);
      used[n] = true;
    }
    long live = 0;
    for (bool u : used) live += u ? 1 : 0;
    long max_instance = 0;
    const std::string& max_text = factory.profile.getProperty("max_instance");
    if (coil::stringTo(max_instance, max_text.c_str()) && max_instance > 0 &&
        live >= max_instance) {
      error = "\"" + type_name + "\" has its max_instance of " + max_text + " instances already";
      return nullptr;
    }
    unsigned number = 0;
    while (number < used.size() && used[number]) ++number;
    instance = type_name + std::to_string(number);
  }

  const coil::Properties component_config = componentConfig(factory.profile, instance);
  const std::string own_rate = component_config.getProperty("exec_cxt.periodic.rate");
  double rate = 0;
  if (!(own_rate.empty()
            ? rateFrom(config_.getProperty("exec_cxt.periodic.rate"), "manager", rate, error)
            : rateFrom(own_rate, instance, rate, error))) {
    if (starting_ && !inProcess_) fatal(error);
    return nullptr;
  }
  RTObject_impl* component = nullptr;
  try {
    component = factory.create(&owner_);
  } catch (...) {
    error = "constructing " + instance + " threw " + describeCurrentException();
    return nullptr;
  }
  if (component == nullptr) {
    error = "the factory of \"" + type_name + "\" made no instance";
    return nullptr;
  }
  ComponentCore& core = coreOf(*component);
  core.setIdentity(instance, factory.profile, component_config);
  if (!core.initialize()) {
    error = instance + " not created, onInitialize failed";
    factory.destroy(component);
    return nullptr;
  }

  const std::string context_type =
      inProcess_ ? "ExtTrigExecutionContext" : config_.getProperty("exec_cxt.periodic.type");
  core.attachContext(makeExecutionContext(context_type, core, rate));

  std::unique_ptr<Instance> entry(new Instance{component, factory.destroy, {}});
  if (!CORBA::is_nil(poa_)) publish(*entry);
  std::lock_guard<std::mutex> lock(mutex_);
  instances_.push_back(std::move(entry));
  return component;
}

void ManagerImpl::publish(Instance& instance) {
  ComponentCore& core = coreOf(*instance.component);
  try {
    for (PortBase* port : core.ports()) activatePort(coreOf(*port), poa_, callTimeoutMs_);
    RTCRemote::RTObject_var object = activateComponent(core, *this, poa_);
    instance.names =
        namingPaths(config_.getProperty("naming.formats", kDefaultNamingFormats), core.profile());
    for (const CosNaming::Name& name : instance.names) naming_->bind(name, object);
  } catch (...) {
    report(core.instanceName() + ": cannot publish the remote object (" +
           describeCurrentException() + ")");
  }
}

void ManagerImpl::destroy(Instance& instance) {
  ComponentCore& core = coreOf(*instance.component);
  if (naming_)
    for (const CosNaming::Name& name : instance.names) naming_->unbind(name, core.object());
  if (core.gate()) core.gate()->close();
  for (PortBase* port : core.ports())
    if (coreOf(*port).gate()) coreOf(*port).gate()->close();
  core.finalize();
  try {
    instance.destroy(instance.component);
  } catch (...) {
    report(core.instanceName() + ": deleting it threw " + describeCurrentException());
  }
}

void ManagerImpl::shutdown() {
  if (gate_) gate_->close();  // no remote create_component from here on
  stopNamingUpdates();
  std::lock_guard<std::mutex> shutting(shutdownMutex_);
  std::vector<std::unique_ptr<Instance>> instances;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
    instances.swap(instances_);
  }
  for (auto& instance : instances)
    if (coreOf(*instance->component).state() == LifeCycle::Active)
      coreOf(*instance->component).deactivate();
  for (auto& instance : instances) destroy(*instance);
  if (naming_)
    for (const CosNaming::Name& name : names_) naming_->unbind(name, object_);
  naming_.reset();
  if (!CORBA::is_nil(orb_)) {
    try {
      orb_->destroy();
    } catch (...) {
      report("ORB shutdown failed (" + describeCurrentException() + ")");
    }
    orb_ = CORBA::ORB::_nil();
  }
  modules_.unloadAll();
}

RTCRemote::RTObjectList ManagerImpl::remoteComponents() {
  std::lock_guard<std::mutex> lock(mutex_);
  RTCRemote::RTObjectList list;
  for (const auto& instance : instances_) {
    RTCRemote::RTObject_ptr object = coreOf(*instance->component).object();
    if (CORBA::is_nil(object)) continue;
    const CORBA::ULong n = list.length();
    list.length(n + 1);
    list[n] = RTCRemote::RTObject::_duplicate(object);
  }
  return list;
}

// RTC::Manager

Manager::Manager(std::unique_ptr<ManagerImpl> impl) : impl_(std::move(impl)) {}

Manager::~Manager() = default;

Manager* Manager::init(int argc, char** argv) {
  Manager*& manager = processManager();
  if (manager != nullptr) return manager;
  manager = ManagerImpl::create(loadManagerConfig(argc, argv), false).release();
  installSignalHandlers(implOf(*manager).wakePipe_[1]);
  return manager;
}

Manager* Manager::instance() { return processManager(); }

void Manager::setModuleInitProc(ModuleInitProc proc) { impl_->setModuleInitProc(proc); }

bool Manager::activateManager() { return impl_->activate(); }

void Manager::runManager(bool no_block) { impl_->run(no_block); }

void Manager::terminate() { impl_->terminate(); }

bool Manager::registerFactory(coil::Properties& profile, RtcNewFunc new_func,
                              RtcDeleteFunc delete_func) {
  return impl_->registerFactory(profile, new_func, delete_func);
}

RTObject_impl* Manager::createComponent(const char* comp_args) {
  return impl_->createComponent(comp_args != nullptr ? comp_args : "");
}

coil::Properties& Manager::getConfig() { return impl_->config(); }

}  // namespace RTC
