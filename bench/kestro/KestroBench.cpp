// kestrortccomp as shipped (100 cycles per second) driving basesim, with a private naming service:
//  - the CPU it takes while active, the command repeated every cycle and basesim's packets coming
//    in (target: under 3% of one core);
//  - the time from a sample written to its "refVel" to the frame in basesim's log (median and
//    maximum). The samples come from an out-port of this process connected to "refVel"; a write
//    returns once the sample is in the in-port's buffer, and basesim stamps each frame with the
//    same monotonic clock.
//
// Usage: kestro_bench [CPU_SECONDS] [SAMPLES]
#include <rtm/idl/ExtendedDataTypesSkel.h>
// The data types come first: the port templates need their CORBA::Any operators.
#include <proc_testing/Basesim.h>
#include <proc_testing/ProcStat.h>
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using proc_testing::Process;

double monotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A component of this process whose out-port feeds the driver's "refVel".
class Writer : public RTC::DataFlowComponentBase {
 public:
  explicit Writer(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), refVelPort("refVel", refVelValue) {}
  RTC::ReturnCode_t onInitialize() override {
    addOutPort("refVel", refVelPort);
    return RTC::RTC_OK;
  }

  RTC::TimedVelocity2D refVelValue;
  RTC::OutPort<RTC::TimedVelocity2D> refVelPort;
};

Writer* writer = nullptr;

void writerInit(RTC::Manager* manager) {
  static const char* spec[] = {"implementation_id",
                               "KestroBenchWriter",
                               "type_name",
                               "KestroBenchWriter",
                               "category",
                               "Bench",
                               "max_instance",
                               "1",
                               ""};
  coil::Properties profile(spec);
  manager->registerFactory(profile, RTC::Create<Writer>, RTC::Delete<Writer>);
  writer = static_cast<Writer*>(manager->createComponent("KestroBenchWriter"));
}

bool ok(const proc_testing::RunResult& r) {
  if (!r.status.success()) std::cerr << r.describe() << std::endl;
  return r.status.success();
}

}  // namespace

int main(int argc, char** argv) {
  const double cpuSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int samples = argc > 2 ? std::atoi(argv[2]) : 200;
  if (argc > 3 || cpuSeconds <= 0 || samples <= 0) {
    std::cerr << "usage: kestro_bench [CPU_SECONDS] [SAMPLES]" << std::endl;
    return 2;
  }

  proc_testing::NamingService ns;
  proc_testing::TempDir dir("kestro_bench");
  proc_testing::Basesim base;
  const std::string config = dir.file("kestro.conf");
  proc_testing::writeFile(config, "conf.default.serialPortName: " + base.device() + "\n");
  Process comp({KESTRORTCCOMP_PATH, "-o", ns.managerOption(), "-o",
                "VehicleDriver.KestroRTC.config_file: " + config},
               {{}, KESTRO_SOURCE_DIR});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  if (!rtctl.waitForState("KestroRTC0", "Inactive") || !ok(rtctl({"activate", "KestroRTC0"}))) {
    std::cerr << comp.describe() << std::endl;
    return 1;
  }

  // Idle: the (0, 0) command every cycle, basesim's packets integrated.
  const size_t frames0 = base.frames().size();
  const double cpu0 = proc_testing::cpuSecondsOf(comp.pid()), wall0 = monotonicNow();
  std::this_thread::sleep_for(std::chrono::duration<double>(cpuSeconds));
  const double idleCpu = (proc_testing::cpuSecondsOf(comp.pid()) - cpu0) / (monotonicNow() - wall0);
  const size_t idleFrames = base.frames().size() - frames0;

  // Latency: this process's own manager and writer, connected to "refVel".
  const std::string emptyConf = dir.file("empty.conf");
  proc_testing::writeFile(emptyConf, "");
  const std::string nameservers = ns.managerOption();
  std::vector<std::string> args{"kestro_bench", "-f", emptyConf, "-o", nameservers};
  std::vector<char*> managerArgv;
  for (std::string& a : args) managerArgv.push_back(&a[0]);
  RTC::Manager* manager = RTC::Manager::init(int(managerArgv.size()), managerArgv.data());
  manager->setModuleInitProc(writerInit);
  manager->activateManager();
  manager->runManager(true);
  if (writer == nullptr || !rtctl.waitForState("KestroBenchWriter0", "Inactive") ||
      !ok(rtctl({"connect", "KestroBenchWriter0:refVel", "KestroRTC0:refVel"}))) {
    std::cerr << "no writer connected to KestroRTC0:refVel" << std::endl;
    return 1;
  }

  std::mt19937 random(4);
  std::uniform_real_distribution<double> gap(0.0, 0.015);  // [s] not in step with the cycle
  std::vector<double> delays, writeTimes;                  // [s]
  const double cpu1 = proc_testing::cpuSecondsOf(comp.pid()), wall1 = monotonicNow();
  size_t seen = base.frames().size();
  for (int k = 0; k < samples; ++k) {
    const int value = 1 + k % 90;                         // differs from the one before
    writer->refVelValue.data.vx = (value + 0.5) / 115.2;  // truncates to `value` on both wheels
    writer->refVelValue.data.vy = writer->refVelValue.data.va = 0;
    const double before = monotonicNow();
    writer->refVelPort.write();
    const double written = monotonicNow();
    writeTimes.push_back(written - before);
    const double deadline = written + 2.0;
    bool found = false;
    while (!found && monotonicNow() < deadline) {
      const std::vector<proc_testing::BasesimFrame> frames = base.frames();
      for (; seen < frames.size() && !found; ++seen) {
        if (frames[seen].left == value && frames[seen].right == value) {
          delays.push_back(frames[seen].t - written);
          found = true;
        }
      }
      if (!found) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!found) {
      std::cerr << "no frame for wheel value " << value << std::endl;
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(gap(random)));
  }
  const double busyCpu = (proc_testing::cpuSecondsOf(comp.pid()) - cpu1) / (monotonicNow() - wall1);

  manager->terminate();
  comp.signal(SIGINT);
  comp.wait();
  std::sort(delays.begin(), delays.end());
  std::sort(writeTimes.begin(), writeTimes.end());
  const auto ms = [](double s) { return s * 1000.0; };
  std::printf("kestrortccomp at 100 cycles/s against basesim\n");
  std::printf(
      "  CPU active, command repeated: %.2f%% of one core over %.1f s (%.0f frames/s)"
      " (target < 3%%)\n",
      100.0 * idleCpu, cpuSeconds, idleFrames / cpuSeconds);
  std::printf("  CPU while taking %d new samples: %.2f%% of one core\n", samples, 100.0 * busyCpu);
  std::printf(
      "  refVel write to frame in basesim's log: median %.2f ms, max %.2f ms"
      " (write call itself: median %.3f ms)\n",
      ms(delays[delays.size() / 2]), ms(delays.back()), ms(writeTimes[writeTimes.size() / 2]));
  return 0;
}
