// The direction-to-velocity component: a direction code read sets a fixed small velocity command,
// which goes out in every cycle.
#ifndef TREVOLO_TREVOLO_H
#define TREVOLO_TREVOLO_H

#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>

#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

// The last command lives in refVelValue and is replaced only when onExecute reads a code.
// Activation and deactivation leave it alone, so it goes out again after a reactivation.
class Trevolo : public RTC::DataFlowComponentBase {
 public:
  explicit Trevolo(RTC::Manager* manager);
  ~Trevolo() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onReset(RTC::UniqueId execHandle) override;

 private:
  double kinect;
  // Must stay ahead of directionPort: members are built in declared order, and the port is
  // constructed on this variable.
  RTC::TimedDouble directionValue;
  RTC::InPort<RTC::TimedDouble> directionPort;
  RTC::TimedVelocity2D refVelValue;
  RTC::OutPort<RTC::TimedVelocity2D> refVelPort;
};

extern "C" {
// C linkage keeps the name unmangled, so dlsym finds it as TrevoloInit.
DLL_EXPORT void TrevoloInit(RTC::Manager* manager);
}

#endif
