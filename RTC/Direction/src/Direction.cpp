#include "Direction.h"

#include <iostream>

#include "FaceDirection.h"

namespace {

const int IN_PORT_BUFFER = 64;  // [samples]

}  // namespace

// The value members start zeroed, so nothing unset goes out in an unstamped sample.
Direction::Direction(RTC::Manager* manager)
    : RTC::DataFlowComponentBase(manager),
      faceAngleValue(),
      faceAnglePort("Face_Angle", faceAngleValue, IN_PORT_BUFFER, false, false, 0, 0),
      directionValue(),
      directionPort("Direction", directionValue) {}

Direction::~Direction() {}

RTC::ReturnCode_t Direction::onInitialize() {
  addInPort("Face_Angle", faceAnglePort);
  addOutPort("Direction", directionPort);
  return RTC::RTC_OK;
}

RTC::ReturnCode_t Direction::onActivated(RTC::UniqueId) { return RTC::RTC_OK; }

RTC::ReturnCode_t Direction::onDeactivated(RTC::UniqueId) { return RTC::RTC_OK; }

// One sample per cycle. A sequence too short for the chosen face throws from its bound check and
// ends the cycle without a write.
RTC::ReturnCode_t Direction::onExecute(RTC::UniqueId) {
  if (!faceAnglePort.isNew()) {
    return RTC::RTC_OK;
  }
  faceAnglePort.read();
  DirectionCode code = FACING_STRAIGHT;
  if (traceDirection(faceAngleValue.data, std::cout, code)) {
    directionValue.data = code;
    directionPort.write();
  }
  return RTC::RTC_OK;
}
