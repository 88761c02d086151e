#include "FaceDirection.h"

namespace {

const double FACE_PITCH_EPSILON = 1e-6;  // [deg]
const double YAW_LIMIT = 15.0;           // [deg], left beyond +, right beyond -
const double PITCH_UP_LIMIT = 30.0;      // [deg]
const double PITCH_DOWN_LIMIT = -15.0;   // [deg]

}  // namespace

bool holdsFace(double pitch) { return pitch > FACE_PITCH_EPSILON || pitch < -FACE_PITCH_EPSILON; }

DirectionCode classifyDirection(double pitch, double yaw) {
  if (yaw > YAW_LIMIT) return FACING_LEFT;
  if (yaw < -YAW_LIMIT) return FACING_RIGHT;
  if (pitch > PITCH_UP_LIMIT) return FACING_UP;
  if (pitch < PITCH_DOWN_LIMIT) return FACING_DOWN;
  return FACING_STRAIGHT;
}

const char* directionLabel(DirectionCode code) {
  // "方向：左向き" and its siblings in the Windows Japanese code page, as the console expects them.
  switch (code) {
    case FACING_LEFT:
      return "\t\t\x95\xfb\x8c\xfc\x81\x46\x8d\xb6\x8c\xfc\x82\xab";
    case FACING_RIGHT:
      return "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\x45\x8c\xfc\x82\xab";
    case FACING_UP:
      return "\t\t\x95\xfb\x8c\xfc\x81\x46\x8f\xe3\x8c\xfc\x82\xab";
    case FACING_DOWN:
      return "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\xba\x8c\xfc\x82\xab";
    case FACING_STRAIGHT:
      break;
  }
  return "";
}
