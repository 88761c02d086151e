// The Motion component: a range-sensor stop, a joystick velocity and the direction code become one
// velocity command, which goes out in every cycle.
#ifndef MOTION_MOTION_H
#define MOTION_MOTION_H

#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/ExtendedDataTypesSkel.h>

#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

class Motion : public RTC::DataFlowComponentBase {
 public:
  explicit Motion(RTC::Manager* manager);
  ~Motion() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onReset(RTC::UniqueId execHandle) override;

 private:
  RTC::TimedDouble directionValue;
  RTC::InPort<RTC::TimedDouble> directionPort;
  RTC::TimedVelocity2D joystickValue;
  RTC::InPort<RTC::TimedVelocity2D> joystickPort;
  RTC::TimedVelocity2D lrfValue;
  RTC::InPort<RTC::TimedVelocity2D> lrfPort;
  RTC::TimedVelocity2D moveValue;
  RTC::OutPort<RTC::TimedVelocity2D> movePort;
};

extern "C" {
DLL_EXPORT void MotionInit(RTC::Manager* manager);
}

#endif
