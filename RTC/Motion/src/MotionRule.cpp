/*
 * Chooses one command by the first rule that applies, the stop ahead of the others so that neither
 * a joystick nor a code can override it.
 */
#include "MotionRule.h"

#include "DirectionCode.h"

bool beyondDeadBand(const PlanarVelocity& v, double band) {
  return v.va > band || v.va < -band || v.vx > band || v.vx < -band || v.vy > band || v.vy < -band;
}

PlanarVelocity arbitrateMotion(const PlanarVelocity& lrf, const PlanarVelocity& joystick,
                               double directionCode) {
  if (beyondDeadBand(lrf, STOP_DEAD_BAND)) {
    return PlanarVelocity{0.0, 0.0, 0.0};
  }
  if (beyondDeadBand(joystick, JOYSTICK_DEAD_BAND)) {
    // A joystick vx of 0.2 becomes 0.2 / 4 = 0.05.
    return PlanarVelocity{joystick.vx / JOYSTICK_DIVISOR, joystick.vy / JOYSTICK_DIVISOR,
                          joystick.va / JOYSTICK_DIVISOR};
  }
  if (isForwardCode(directionCode)) {
    return PlanarVelocity{DIRECTION_SPEED, 0.0, 0.0};
  }
  return PlanarVelocity{0.0, 0.0, 0.0};
}
