#pragma once
// What the command line says when a file operation fails: the storage stops
// the mode as it stops the full-screen program, with the same failure and
// exit code, and the message is made from that failure.
#include <string>

#include "support/failure.h"

namespace orbilex {

// "orblex.003: Permission denied (runtime error 005 at 1A2B:0042)": the
// failure's file and the system's reason, or the code's meaning where the
// system gave none, and its run-time error.
std::string DescribeFailure(const Failure& failure);

}  // namespace orbilex
