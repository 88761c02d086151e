#include "FaceAngles.h"

#include <cmath>
#include <iostream>

namespace {
const double PI = 3.141592653589793;
}

void quaternion2degree(Vector4 quaternion, double* pitch, double* yaw, double* roll) {
  std::cout << "quaternion2degree_start" << std::endl;
  const double w = quaternion.w;
  const double x = quaternion.x;
  const double y = quaternion.y;
  const double z = quaternion.z;
  // Divided by pi, then multiplied by 180, in this order: a single 180/pi factor rounds
  // differently in the last bit.
  *pitch = std::atan2(2.0 * (y * z + w * x), w * w - x * x - y * y + z * z) / PI * 180.0;
  *yaw = std::asin(2.0 * (w * y - x * z)) / PI * 180.0;
  *roll = std::atan2(2.0 * (x * y + w * z), w * w + x * x - y * y - z * z) / PI * 180.0;
  std::cout << "quaternion2degree_end" << std::endl;
}
