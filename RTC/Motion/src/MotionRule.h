// The Motion arbitration: range-sensor stop over joystick over direction code.
#ifndef MOTION_MOTIONRULE_H
#define MOTION_MOTIONRULE_H

struct PlanarVelocity {
  double vx;  // [m/s]
  double vy;  // [m/s]
  double va;  // [rad/s]
};

const double STOP_DEAD_BAND = 0.01;      // a stop sample component beyond it stops
const double JOYSTICK_DEAD_BAND = 0.05;  // a joystick component beyond it lets the joystick decide
const double JOYSTICK_DIVISOR = 4.0;
const double DIRECTION_SPEED = 0.08;  // [m/s] forward for a forward code

// True when a component lies strictly beyond +-band; a NaN component lies within.
bool beyondDeadBand(const PlanarVelocity& v, double band);

// The command for the held inputs. Every joystick component is divided, also those inside the band.
PlanarVelocity arbitrateMotion(const PlanarVelocity& lrf, const PlanarVelocity& joystick,
                               double directionCode);

#endif
