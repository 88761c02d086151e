// Head rotation angles to the unit quaternion a face result reports.
#ifndef KINECT_SIM_ROTATION_H
#define KINECT_SIM_ROTATION_H

#include <Kinect.h>

namespace KinectSim {

// The rotation Rz(roll) * Ry(yaw) * Rx(pitch), angles in degrees. Reading it back with
//   pitch = atan2(2(yz + wx), w² - x² - y² + z²), yaw = asin(2(wy - xz)),
//   roll = atan2(2(xy + wz), w² + x² - y² - z²)
// gives the angles again for |yaw| < 90 and pitch, roll in [-180, 180].
Vector4 quaternionFromDegrees(double pitch, double yaw, double roll);

}  // namespace KinectSim

#endif  // KINECT_SIM_ROTATION_H
