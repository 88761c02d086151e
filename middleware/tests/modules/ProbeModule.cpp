// A loadable module for the manager tests: components of type "Probe" (parameters "gain" and
// "label") with a delete function of its own. Standard output shows each init function call,
// each instance the delete function deletes and the unloading of the module.
#include <rtm/DataFlowComponentBase.h>
#include <rtm/Manager.h>

#include <cstdio>
#include <string>

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class Probe : public RTC::DataFlowComponentBase {
 public:
  explicit Probe(RTC::Manager* manager) : RTC::DataFlowComponentBase(manager) {}

  RTC::ReturnCode_t onInitialize() override {
    bindParameter("gain", gain, "1");
    bindParameter("label", label, "none");
    say(std::string(getInstanceName()) + " initialized");
    return RTC::RTC_OK;
  }

 private:
  double gain;
  std::string label;
};

const char* probeSpec[] = {"implementation_id", "Probe", "type_name", "Probe", "category", "Test",
                           "max_instance",      "3",     ""};

void deleteProbe(RTC::RTObject_impl* rtc) {
  say(std::string("delete function: ") + rtc->getInstanceName());
  delete rtc;
}

void registerProbe(RTC::Manager* manager) {
  coil::Properties profile(probeSpec, 2147483647);
  manager->registerFactory(profile, RTC::Create<Probe>, deleteProbe);
}

// Destroyed when the module is unloaded (or at exit, when the loader keeps it mapped).
struct UnloadNotice {
  ~UnloadNotice() { say("module unloaded"); }
} unloadNotice;

}  // namespace

extern "C" {

DLL_EXPORT void ProbeModuleInit(RTC::Manager* manager) {
  say("ProbeModuleInit");
  registerProbe(manager);
}

DLL_EXPORT void ProbeAltInit(RTC::Manager* manager) {
  say("ProbeAltInit");
  registerProbe(manager);
}
}
