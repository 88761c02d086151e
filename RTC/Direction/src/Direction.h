// The Direction component: classifies the head rotation of one tracked face into a direction code.
#ifndef DIRECTION_DIRECTION_H
#define DIRECTION_DIRECTION_H

#include <rtm/idl/BasicDataTypeSkel.h>

#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>

class Direction : public RTC::DataFlowComponentBase {
 public:
  explicit Direction(RTC::Manager* manager);
  ~Direction() override;

  RTC::ReturnCode_t onInitialize() override;
  RTC::ReturnCode_t onActivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId execHandle) override;
  RTC::ReturnCode_t onExecute(RTC::UniqueId execHandle) override;

 private:
  // read() fills this variable through the reference the port gets in the constructor. It stands
  // before faceAnglePort because members are built in declaration order and destroyed in reverse.
  RTC::TimedDoubleSeq faceAngleValue;
  RTC::InPort<RTC::TimedDoubleSeq> faceAnglePort;
  // onExecute sets only data before directionPort.write() sends the sample, so the time stamp
  // keeps its zeroed start value.
  RTC::TimedDouble directionValue;
  RTC::OutPort<RTC::TimedDouble> directionPort;
};

extern "C" {
DLL_EXPORT void DirectionInit(RTC::Manager* manager);
}

#endif
