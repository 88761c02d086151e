// A test component: copies each sample of an in-port to the out-port of the same data type, and
// fails (Error state) on any sample at "Fail". Its parameters "gain" and "label" only are there
// to be configured. The program creates two instances, Echo0 and Echo1,
// so tests can connect one to the other.
// The data types come first: the port templates need their Any operators declared.
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>
// Then the middleware.
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Keys and values alternate, so entries must be added in pairs. The value of max_instance has to
// cover the number of instances that moduleInit creates.
const char* echoSpec[] = {"implementation_id",
                          "Echo",
                          "type_name",
                          "Echo",
                          "description",
                          "copies samples",
                          "version",
                          "1.0.0",
                          "vendor",
                          "test",
                          "category",
                          "Test",
                          "activity_type",
                          "PERIODIC",
                          "kind",
                          "DataFlowComponent",
                          "max_instance",
                          "2",
                          "language",
                          "C++",
                          "lang_type",
                          "compile",
                          ""};

// Ties an in-port and an out-port to one shared variable: read() stores the sample in value and
// write() sends what is there, so forwarding needs no copy in between. The ports hold on to value,
// so it is declared before them to be constructed first and destroyed last.
template <class T>
struct Channel {
  Channel(const char* in, const char* out) : inPort(in, value), outPort(out, value) {}
  void forward() {
    // Loops until nothing new is left, so several samples that arrived between two cycles are all
    // passed on, in order, rather than one per cycle.
    while (inPort.isNew()) {
      inPort.read();
      outPort.write();
    }
  }
  T value;
  RTC::InPort<T> inPort;
  RTC::OutPort<T> outPort;
};

class Echo : public RTC::DataFlowComponentBase {
 public:
  explicit Echo(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager),
        doubles("InDouble", "OutDouble"),
        doubleSeqs("InDoubleSeq", "OutDoubleSeq"),
        booleanSeqs("InBooleanSeq", "OutBooleanSeq"),
        velocities("InVelocity", "OutVelocity"),
        poses("InPose", "OutPose"),
        failPort("Fail", failValue) {}

  // Registers the ports under the names given in the constructor, and binds the parameters to
  // members. The defaults are text that the middleware converts, so gain gets its first value here
  // and not in the constructor.
  RTC::ReturnCode_t onInitialize() override {
    add(doubles);
    add(doubleSeqs);
    add(booleanSeqs);
    add(velocities);
    add(poses);
    addInPort("Fail", failPort);
    bindParameter("gain", gain, "1");
    bindParameter("label", label, "none");
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onActivated(RTC::UniqueId) override { return trace("activated"); }
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId) override { return trace("deactivated"); }
  RTC::ReturnCode_t onReset(RTC::UniqueId) override { return trace("reset"); }

  RTC::ReturnCode_t onExecute(RTC::UniqueId) override {
    // Checked before any forwarding, so a cycle that fails copies nothing. The read consumes the
    // sample; otherwise it would still count as new after a reset and fail the component again.
    if (failPort.isNew()) {
      failPort.read();
      return RTC::RTC_ERROR;
    }
    doubles.forward();
    doubleSeqs.forward();
    booleanSeqs.forward();
    velocities.forward();
    poses.forward();
    return RTC::RTC_OK;
  }

 private:
  template <class T>
  void add(Channel<T>& channel) {
    addInPort(channel.inPort.getName(), channel.inPort);
    addOutPort(channel.outPort.getName(), channel.outPort);
  }

  // Prints a line such as "Echo0 activated" and returns RTC_OK so that the callbacks can pass its
  // result straight on. The flush matters when stdout is a pipe, where output is otherwise held
  // back until the buffer fills.
  RTC::ReturnCode_t trace(const char* what) {
    std::printf("%s %s\n", getInstanceName(), what);
    std::fflush(stdout);
    return RTC::RTC_OK;
  }

  Channel<RTC::TimedDouble> doubles;
  Channel<RTC::TimedDoubleSeq> doubleSeqs;
  Channel<RTC::TimedBooleanSeq> booleanSeqs;
  Channel<RTC::TimedVelocity2D> velocities;
  Channel<RTC::TimedPose2D> poses;
  RTC::TimedDouble failValue;
  RTC::InPort<RTC::TimedDouble> failPort;
  double gain;
  std::string label;
};

// The factory must be registered first, because createComponent looks it up by the name "Echo". If
// either instance can't be created the process aborts, so it never runs with only one.
void moduleInit(RTC::Manager* manager) {
  coil::Properties profile(echoSpec);
  manager->registerFactory(profile, RTC::Create<Echo>, RTC::Delete<Echo>);
  for (int i = 0; i < 2; ++i) {
    if (!manager->createComponent("Echo")) {
      std::fprintf(stderr, "Echo: component create failed\n");
      std::abort();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  // Has to be set before activateManager, which calls it.
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  // Passing false makes this call block and serve requests until the manager shuts down; with true
  // it would return at once and main would end.
  manager->runManager(false);
  return 0;
}
