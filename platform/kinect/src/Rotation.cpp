#include "Rotation.h"

#include <cmath>

namespace KinectSim {

Vector4 quaternionFromDegrees(double pitch, double yaw, double roll) {
  const double halfRadian = M_PI / 360.0;  // [rad/deg] half an angle, in radians
  const double cp = std::cos(pitch * halfRadian), sp = std::sin(pitch * halfRadian);
  const double cy = std::cos(yaw * halfRadian), sy = std::sin(yaw * halfRadian);
  const double cr = std::cos(roll * halfRadian), sr = std::sin(roll * halfRadian);
  // Product of the three single-axis quaternions, z(roll) first, x(pitch) last.
  Vector4 q;
  q.w = static_cast<float>(cr * cy * cp + sr * sy * sp);
  q.x = static_cast<float>(cr * cy * sp - sr * sy * cp);
  q.y = static_cast<float>(cr * sy * cp + sr * cy * sp);
  q.z = static_cast<float>(sr * cy * cp - cr * sy * sp);
  return q;
}

}  // namespace KinectSim
