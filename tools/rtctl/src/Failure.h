// An operation rtctl could not carry out; what() is the line shown to the operator.
#pragma once

#include <stdexcept>
#include <string>

namespace rtctl {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace rtctl
