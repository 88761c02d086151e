// Test program: a manager with two Echo components. Each Echo copies every sample of its in-port
// "in" to its out-port "out" and prints "<instance> read <n values>"; its lifecycle and deletion
// show on standard output too. "count" is an in-port of another data type.
#include <rtm/idl/BasicDataTypeSkel.h>

#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

#include <cstdlib>
#include <iostream>

namespace {

class Echo : public RTC::DataFlowComponentBase {
 public:
  explicit Echo(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager),
        inPort("in", inValue),
        countPort("count", countValue),
        outPort("out", outValue) {}
  ~Echo() override { trace("deleted"); }

  RTC::ReturnCode_t onInitialize() override {
    addInPort("in", inPort);
    addInPort("count", countPort);
    addOutPort("out", outPort);
    return RTC::RTC_OK;
  }
  RTC::ReturnCode_t onActivated(RTC::UniqueId) override { return trace("onActivated"); }
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId) override { return trace("onDeactivated"); }
  RTC::ReturnCode_t onFinalize() override { return trace("onFinalize"); }
  RTC::ReturnCode_t onExecute(RTC::UniqueId) override {
    while (inPort.isNew()) {
      inPort.read();
      std::cout << getInstanceName() << " read " << inValue.data.length() << std::endl;
      outValue = inValue;
      outPort.write();
    }
    return RTC::RTC_OK;
  }

 private:
  RTC::ReturnCode_t trace(const char* what) {
    std::cout << getInstanceName() << ' ' << what << std::endl;
    return RTC::RTC_OK;
  }

  RTC::TimedDoubleSeq inValue;
  RTC::InPort<RTC::TimedDoubleSeq> inPort;
  RTC::TimedDouble countValue;
  RTC::InPort<RTC::TimedDouble> countPort;
  RTC::TimedDoubleSeq outValue;
  RTC::OutPort<RTC::TimedDoubleSeq> outPort;
};

const char* echoSpec[] = {"implementation_id", "Echo", "type_name", "Echo", "category", "Test",
                          "max_instance",      "2",    ""};

void moduleInit(RTC::Manager* manager) {
  coil::Properties profile(echoSpec, 2147483647);
  manager->registerFactory(profile, RTC::Create<Echo>, RTC::Delete<Echo>);
  for (int i = 0; i < 2; ++i)
    if (manager->createComponent("Echo") == nullptr) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  manager->runManager(false);
  std::cout << "manager ended" << std::endl;
  return 0;
}
