// Picks one face of a face-angle sequence (pitch, yaw, roll [deg] per slot) and classifies its
// head rotation into a direction code, writing the component's console trace on the way.
#ifndef DIRECTION_FACEDIRECTION_H
#define DIRECTION_FACEDIRECTION_H

#include <ostream>

#include "DirectionCode.h"

const int FACE_SLOTS = 6;
const int ANGLES_PER_SLOT = 3;  // pitch, yaw, roll

// A slot holds a face when its pitch lies outside +-1e-6 [deg]; a NaN pitch is no face.
bool holdsFace(double pitch);

// Yaw decides before pitch; the pitch band is asymmetric. All limits are strict [deg].
DirectionCode classifyDirection(double pitch, double yaw);

// What the trace prints after the angles: two tabs and the label in CP932, "" for FACING_STRAIGHT.
const char* directionLabel(DirectionCode code);

// Traces "i:<k>\t" for every slot with a face and returns the highest such slot, -1 for none.
// Elements are taken through the sequence's own indexing only, so a bound-checked sequence that is
// too short throws at the first element past its end and nothing beyond it is read.
template <class AngleSeq>
int chooseFaceSlot(const AngleSeq& angles, std::ostream& trace) {
  int chosen = -1;
  for (int k = 0; k < FACE_SLOTS; ++k) {
    if (holdsFace(angles[ANGLES_PER_SLOT * k])) {
      chosen = k;
      trace << "i:" << k << '\t';
    }
  }
  return chosen;
}

// Handles one sample: writes its whole trace line and sets code when a face was found. Returns
// false after the line "-1" when there is none. Each angle is fetched after the text that precedes
// it, so a sequence ending early leaves the line cut exactly where the missing element would stand.
template <class AngleSeq>
bool traceDirection(const AngleSeq& angles, std::ostream& trace, DirectionCode& code) {
  const int slot = chooseFaceSlot(angles, trace);
  if (slot < 0) {
    trace << "-1" << std::endl;
    return false;
  }
  const int first = ANGLES_PER_SLOT * slot;
  const double pitch = angles[first];
  trace << "pitch:" << pitch << ',' << "yaw:";
  const double yaw = angles[first + 1];
  trace << yaw << ',' << "roll:";
  const double roll = angles[first + 2];
  trace << roll;

  code = classifyDirection(pitch, yaw);
  if (code != FACING_STRAIGHT) {
    trace << directionLabel(code) << static_cast<double>(code);
  }
  trace << std::endl;
  return true;
}

#endif
