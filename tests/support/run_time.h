// Timing a piece of work in a test beside a baseline measured in the same run: the shortest of a
// few runs is the one least disturbed by other work on the machine.
#pragma once

#include <chrono>

namespace cad::test {

/// The shortest of `runs` runs of `work`, in seconds.
template <class Work>
double shortestSeconds(int runs, Work&& work)
{
    double shortest = 0.0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        shortest = run == 0 ? seconds : (seconds < shortest ? seconds : shortest);
    }
    return shortest;
}

}  // namespace cad::test
