// The running command's time limit inside the long loops of mesh repair: each loop polls it as it
// goes, and past the command's deadline the step gives up by throwing `RepairTimeUp`, which the
// operation turns into its failure (the copy of the mesh it worked on is dropped).
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/features/deadline.h"

namespace cad::scan {

/// Thrown out of a repair loop once the running command's deadline has passed.
class RepairTimeUp : public std::runtime_error {
public:
    RepairTimeUp() : std::runtime_error("Repairing the scan took too long.") {}
};

/// Throws `RepairTimeUp` when the command running on this thread is past its deadline; never
/// throws on a thread without a running command.
inline void stopPastDeadline()
{
    const auto deadline = geometry::CommandDeadline::running();
    if (deadline && geometry::CommandDeadline::Clock::now() > *deadline) throw RepairTimeUp();
}

/// `stopPastDeadline` on step 0 and every 4096th step after it: cheap inside a loop.
inline void pollDeadline(std::uint64_t step)
{
    if ((step & 4095u) == 0) stopPastDeadline();
}

}  // namespace cad::scan
