// The direction code carried as a double on the "Direction" ports: where the chosen face looks.
#ifndef DIRECTION_DIRECTIONCODE_H
#define DIRECTION_DIRECTIONCODE_H

enum DirectionCode {
  FACING_STRAIGHT = -1,
  FACING_UP = 0,
  FACING_DOWN = 1,
  FACING_LEFT = 2,
  FACING_RIGHT = 3
};

// The codes on which a velocity source drives forward. Exact comparison: only the constants the
// Direction component writes count, and -0.0 equals FACING_UP.
inline bool isForwardCode(double code) {
  return code == FACING_STRAIGHT || code == FACING_DOWN || code == FACING_UP;
}

#endif
