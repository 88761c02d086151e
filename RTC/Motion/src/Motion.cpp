#include "Motion.h"

#include <limits>

#include "MotionRule.h"

namespace {

const int IN_PORT_BUFFER = 64;  // [samples]

// The held inputs enter the rules from the first cycle on. Zero stop and joystick samples leave the
// decision to the next rule; no code yet means no forward drive before a code has been read.
RTC::TimedDouble noCodeYet() {
  RTC::TimedDouble value = RTC::TimedDouble();
  value.data = std::numeric_limits<double>::quiet_NaN();
  return value;
}

PlanarVelocity planar(const RTC::Velocity2D& v) { return PlanarVelocity{v.vx, v.vy, v.va}; }

}  // namespace

Motion::Motion(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      directionValue(noCodeYet()),
      directionPort("Direction", directionValue, IN_PORT_BUFFER, false, false, 0, 0),
      joystickValue(),
      joystickPort("Joystick", joystickValue, IN_PORT_BUFFER, false, false, 0, 0),
      lrfValue(),
      lrfPort("LRF", lrfValue, IN_PORT_BUFFER, false, false, 0, 0),
      moveValue(),
      movePort("Move", moveValue) {}

Motion::~Motion() {}

RTC::ReturnCode_t Motion::onInitialize() {
  addInPort("Direction", directionPort);
  addInPort("Joystick", joystickPort);
  addInPort("LRF", lrfPort);
  addOutPort("Move", movePort);
  moveValue.data.va = 0.0;
  moveValue.data.vx = 0.0;
  moveValue.data.vy = 0.0;
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Motion::onActivated(RTC::UniqueId) { return RTC::RTC_OK; }

RTC::ReturnCode_t Motion::onDeactivated(RTC::UniqueId) { return RTC::RTC_OK; }

// At most one new sample per port, then the rules on the held inputs; one command every cycle.
RTC::ReturnCode_t Motion::onExecute(RTC::UniqueId) {
  if (joystickPort.isNew()) {
    joystickPort.read();
  }
  if (directionPort.isNew()) {
    directionPort.read();
  }
  if (lrfPort.isNew()) {
    lrfPort.read();
  }
  const PlanarVelocity command =
      arbitrateMotion(planar(lrfValue.data), planar(joystickValue.data), directionValue.data);
  moveValue.data.va = command.va;
  moveValue.data.vy = command.vy;
  moveValue.data.vx = command.vx;
  movePort.write();
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Motion::onReset(RTC::UniqueId) { return RTC::RTC_OK; }
