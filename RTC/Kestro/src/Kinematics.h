// Wheel kinematics and dead reckoning of the two-wheeled base, as plain arithmetic:
// velocity command to wheel values, and one encoder sample to a pose step.
#ifndef KESTRO_KINEMATICS_H
#define KESTRO_KINEMATICS_H

namespace Kestro {

// Largest magnitude of one sample's right-minus-left count difference that still moves straight.
const int STRAIGHT_MOTION_THRESHOLD = 5;  // [counts]

// v limited to lo..hi; lo wins when lo > hi.
template <typename T>
const T& clamp(const T& v, const T& lo, const T& hi) {
  const T& upperBounded = (hi < v) ? hi : v;
  return (upperBounded < lo) ? lo : upperBounded;
}

// The values derived from the wheel parameters.
double halfTrackFor(double axleTrack);  // [m]
double halfDistPerCountFor(double wheelRadius, double rotEncoderResolution,
                           double wheelGearRatio);  // [m per count]
double cmdScaleFor(double wheelRadius);             // [wheel value per rad/s]

// Truncates toward zero; NaN gives 0 and a value past the int range the int bound of its sign.
int truncateToInt(double value);

// Left and right wheel values within lo..hi for forward speed vx [m/s] and turn rate va [rad/s];
// each wheel's angular speed is formed first, then scaled, then truncated and clamped.
void velocityToWheelValues(double vx, double va, double halfTrack, double wheelRadius,
                           double cmdScale, int lo, int hi, int& left, int& right);

// Advances x, y [m] and heading [rad, counter-clockwise, never wrapped] by one encoder sample
// of leftCount and rightCount increments.
void advancePose(int leftCount, int rightCount, double halfTrack, double halfDistPerCount,
                 double& x, double& y, double& heading);

}  // namespace Kestro

#endif  // KESTRO_KINEMATICS_H
