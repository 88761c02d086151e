// Checks the tests of the components' programs share, as gtest assertions. Link with
// component_checks.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace proc_testing {

// Runs `program -o corba.nameservers:...` against a private naming service, in a fresh directory
// without rtc.conf. Holds when the program printed nothing on standard output, ended its standard
// error with `message` and aborted (SIGABRT) instead of going on to run its manager.
testing::AssertionResult abortsAfterPrinting(const std::string& program,
                                             const std::string& message);

}  // namespace proc_testing
