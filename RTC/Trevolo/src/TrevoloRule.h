// The direction-to-velocity rule: which command a direction code read sets.
#ifndef TREVOLO_TREVOLORULE_H
#define TREVOLO_TREVOLORULE_H

// The command is written into vx, vy [m/s] and va [rad/s] alike: the go value for a forward code,
// zero for every other value (left, right, anything near a code, NaN).
const double GO_COMMAND_VALUE = 0.08;
const double ZERO_COMMAND_VALUE = 0.0;

double commandValueFor(double directionCode);

#endif
