// Test program: a manager with one component of type Counter. While active it writes 0, 1, 2, ...
// to its out-port "out", one sample per cycle, and prints each write that took longer than 200 ms
// as "slow write: <ms> ms". Every sample arriving at its in-port "in" is printed as "got <value>".
#include <rtm/idl/BasicDataTypeSkel.h>
// The middleware after the data types.
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::chrono::milliseconds kSlowWrite{200};

class Counter : public RTC::DataFlowComponentBase {
 public:
  explicit Counter(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), inPort("in", inValue), outPort("out", outValue) {}

  RTC::ReturnCode_t onInitialize() override {
    addInPort("in", inPort);
    addOutPort("out", outPort);
    outValue.tm.sec = outValue.tm.nsec = 0;
    outValue.data = 0;
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override {
    while (inPort.read()) std::printf("got %.0f\n", inValue.data);
    const auto start = std::chrono::steady_clock::now();
    outPort.write();
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > kSlowWrite)
      std::printf("slow write: %lld ms\n",
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    outValue.data += 1;
    std::fflush(stdout);
    return RTC::RTC_OK;
  }

 private:
  RTC::TimedDouble inValue;
  RTC::InPort<RTC::TimedDouble> inPort;
  RTC::TimedDouble outValue;
  RTC::OutPort<RTC::TimedDouble> outPort;
};

const char* counterSpec[] = {"type_name", "Counter", "category", "Test", ""};

void moduleInit(RTC::Manager* manager) {
  coil::Properties profile(counterSpec, 2147483647);
  manager->registerFactory(profile, RTC::Create<Counter>, RTC::Delete<Counter>);
  if (manager->createComponent("Counter") == nullptr) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  manager->runManager(false);
  return 0;
}
