// The rtctl commands. Each prints its result on standard output and throws Failure when it could
// not be carried out.
#pragma once

#include <omniORB4/CORBA.h>
#include <signal.h>

#include "CommandLine.h"

namespace rtctl {

// Name rtctl's own ports carry in connection profiles: "rtctl<pid>".
std::string localOwnerName();

void runCommand(const CommandLine& line, CORBA::ORB_ptr orb);

// In their own files: they need local ports.
void injectSamples(const CommandLine& line, CORBA::ORB_ptr orb);
void printSamples(const CommandLine& line, CORBA::ORB_ptr orb);
// Signals that end print; blocked in every thread (before the ORB starts) so print can wait for
// them.
sigset_t printStopSignals();

}  // namespace rtctl
