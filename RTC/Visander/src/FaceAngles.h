// Head rotation of a tracked face: the sensor's rotation quaternion as pitch, yaw and roll.
#ifndef VISANDER_FACEANGLES_H
#define VISANDER_FACEANGLES_H

#include <Kinect.h>

// Stores pitch, yaw and roll in degrees [deg]. The yaw's asin argument is not clamped, so a
// quaternion slightly longer than unit length gives a NaN yaw.
void quaternion2degree(Vector4 quaternion, double* pitch, double* yaw, double* roll);

#endif
