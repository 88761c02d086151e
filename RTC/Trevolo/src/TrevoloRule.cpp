/*
 * Maps a direction code to the go or zero value.
 */
#include "TrevoloRule.h"

#include "DirectionCode.h"

double commandValueFor(double directionCode) {
  return isForwardCode(directionCode) ? GO_COMMAND_VALUE : ZERO_COMMAND_VALUE;
}
