// Faults the program caught and went on from (a kernel or viewer exception inside an observer or
// a tool): handed to the one reporter the program installs, which the desktop program writes
// into its crash folder. Without a reporter nothing is written.
#pragma once

#include <functional>
#include <string_view>

namespace cad {

/// Receives where a caught fault happened ("presenter: objectRemoved of Extract1") and the
/// fault's own text. Called on the thread that caught the fault; it must not throw.
using FaultReporter = std::function<void(std::string_view place, std::string_view message)>;

/// Installs the process's reporter (an empty one removes it). Safe from any thread.
void setFaultReporter(FaultReporter reporter);

/// Hands a caught fault to the reporter, if there is one; never throws.
void reportFault(std::string_view place, std::string_view message);

}  // namespace cad
