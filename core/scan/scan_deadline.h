// The running command's time limit inside the long loops of scan work (reading files, repair,
// meshing, bodies): each loop polls it as it goes, and past the command's deadline, or when the
// thread's kernel poll abandons the work, the step gives up by throwing `ScanTimeUp`, which the
// command turns into its failure (the mesh it worked on is dropped).
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/features/deadline.h"

namespace cad::scan {

/// Thrown out of a repair loop once the running command's deadline has passed.
class ScanTimeUp : public std::runtime_error {
public:
    ScanTimeUp() : std::runtime_error("The scan work took too long.") {}
};

/// Throws `ScanTimeUp` when the command running on this thread is past its deadline, or when the
/// thread's kernel poll (a window keeping itself painted, a worker asked to stop) answers that the
/// work is abandoned; never throws on a thread without a running command.
inline void stopPastDeadline()
{
    const auto deadline = geometry::CommandDeadline::running();
    if (!deadline) return;
    if (geometry::KernelPoll* poll = geometry::KernelPoll::onThisThread(); poll != nullptr && poll->poll()) {
        geometry::CommandDeadline::noteAbandoned();
        throw ScanTimeUp();
    }
    if (geometry::CommandDeadline::Clock::now() > *deadline) throw ScanTimeUp();
}

/// `stopPastDeadline` on step 0 and every 4096th step after it: cheap inside a loop.
inline void pollDeadline(std::uint64_t step)
{
    if ((step & 4095u) == 0) stopPastDeadline();
}

}  // namespace cad::scan
