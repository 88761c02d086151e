/*
 * Stateless arithmetic between vehicle motion and wheel numbers, in both directions. Three
 * functions turn the wheel parameters into factors that the caller keeps and passes back, to
 * velocityToWheelValues() for commands and to advancePose() for encoder samples.
 */
#include "Kinematics.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Kestro {

namespace {
const double PI = 3.141592653589793;
const double WHEEL_VALUE_PER_KMH = 32.0;  // the base's wheel value per km/h of rim speed
const double KMH_PER_MPS = 3.6;
// Exact doubles just past the int range: every value strictly between them truncates into it.
const double INT_RANGE_END = 2147483648.0;     // INT_MAX + 1
const double INT_RANGE_BEGIN = -2147483649.0;  // INT_MIN - 1
}  // namespace

double halfTrackFor(double axleTrack) { return axleTrack * 0.5; }

// Half the rim distance per count, so PI * r and not 2 * PI * r: advancePose() can then use the
// sum of both wheels where their mean is meant.
double halfDistPerCountFor(double wheelRadius, double rotEncoderResolution, double wheelGearRatio) {
  return (wheelRadius * PI) / (rotEncoderResolution * wheelGearRatio);
}

double cmdScaleFor(double wheelRadius) { return (wheelRadius * WHEEL_VALUE_PER_KMH) * KMH_PER_MPS; }

// The range is tested first because casting NaN or an out-of-range double to int is undefined.
int truncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= INT_RANGE_END) return INT_MAX;
  if (value <= INT_RANGE_BEGIN) return INT_MIN;
  return static_cast<int>(value);
}

void velocityToWheelValues(double vx, double va, double halfTrack, double wheelRadius,
                           double cmdScale, int lo, int hi, int& left, int& right) {
  const double w = halfTrack * va;                  // [m/s]
  const double leftRate = (vx - w) / wheelRadius;   // [rad/s]
  const double rightRate = (vx + w) / wheelRadius;  // [rad/s]
  const int leftValue = truncateToInt(cmdScale * leftRate);
  const int rightValue = truncateToInt(cmdScale * rightRate);
  left = clamp(leftValue, lo, hi);
  right = clamp(rightValue, lo, hi);
}

void advancePose(int leftCount, int rightCount, double halfTrack, double halfDistPerCount,
                 double& x, double& y, double& heading) {
  const int sum = rightCount + leftCount;
  const int diff = rightCount - leftCount;
  const double th0 = heading;
  // Moves along an arc; the threshold also keeps a zero diff out of the division. Counts 100 and
  // 110 with halfTrack 0.2 give a radius of 4.2 m.
  if (std::abs(diff) > STRAIGHT_MOTION_THRESHOLD) {
    const double radius = (halfTrack * sum) / diff;  // [m]
    heading = heading + (halfDistPerCount * diff) / halfTrack;
    x = x + radius * (std::sin(heading) - std::sin(th0));
    y = y + radius * (std::cos(th0) - std::cos(heading));
  } else {
    const double ds = halfDistPerCount * sum;  // [m]
    x = x + ds * std::cos(th0);
    y = y + ds * std::sin(th0);
  }
}

}  // namespace Kestro
