#include "Trevolo.h"

#include <limits>

#include "TrevoloRule.h"

namespace {

const int IN_PORT_BUFFER = 64;  // [samples]

// No code yet: should a read deliver nothing, the rule still sees no forward code.
RTC::TimedDouble noCodeYet() {
  RTC::TimedDouble value = RTC::TimedDouble();
  value.data = std::numeric_limits<double>::quiet_NaN();
  return value;
}

void setCommand(RTC::Velocity2D& command, double value) {
  command.vx = value;
  command.va = value;
  command.vy = value;
}

}  // namespace

Trevolo::Trevolo(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      kinect(0.0),
      directionValue(noCodeYet()),
      directionPort("Direction", directionValue, IN_PORT_BUFFER, false, false, 0, 0),
      refVelValue(),
      refVelPort("refVel", refVelValue) {}

Trevolo::~Trevolo() {}

RTC::ReturnCode_t Trevolo::onInitialize() {
  addInPort("Direction", directionPort);
  addOutPort("refVel", refVelPort);
  bindParameter("kinect", kinect, "0");
  setCommand(refVelValue.data, ZERO_COMMAND_VALUE);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Trevolo::onActivated(RTC::UniqueId) { return RTC::RTC_OK; }

RTC::ReturnCode_t Trevolo::onDeactivated(RTC::UniqueId) { return RTC::RTC_OK; }

// The command changes only in a cycle that reads a code, and goes out in every cycle.
RTC::ReturnCode_t Trevolo::onExecute(RTC::UniqueId) {
  if (directionPort.isNew()) {
    directionPort.read();
    setCommand(refVelValue.data, commandValueFor(directionValue.data));
  }
  refVelPort.write();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Trevolo::onReset(RTC::UniqueId) { return RTC::RTC_OK; }
