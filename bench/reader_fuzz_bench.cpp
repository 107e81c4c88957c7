// The full fuzzing run of the readers of outside files: 100,000 mutated files per format (or
// KCAD_FUZZ_INPUTS), each read or refused within 10 s and 512 MB, the document unchanged by a
// refusal and what was read undone exactly. Names given on the command line ("STEP" "G-code")
// choose formats; KCAD_FUZZ_SEED sets the seed. Exits with 1 when any input was at fault.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/mcp/reader_fuzz.h"

int main(int argc, char** argv)
{
    const auto number = [](const char* name, unsigned long long fallback) {
        const char* text = std::getenv(name);
        return text == nullptr || *text == '\0' ? fallback : std::strtoull(text, nullptr, 10);
    };
    const unsigned long long count = number("KCAD_FUZZ_INPUTS", 100'000);
    const unsigned long long seed = number("KCAD_FUZZ_SEED", 20261215);
    std::vector<std::string> formats(argv + 1, argv + argc);
    if (formats.empty()) formats = cad::test::fuzzedFormats();
    bool faulty = false;
    for (const std::string& format : formats) {
        const auto start = std::chrono::steady_clock::now();
        const cad::test::FuzzTally tally = cad::test::fuzzFormat(format, count, seed, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "%-12s %7llu inputs in %7.1f s (%6.0f a second): %7llu read, %7llu refused; slowest %.3f s, "
            "largest peak %llu MB; %zu faults\n",
            format.c_str(), static_cast<unsigned long long>(tally.inputs), seconds,
            static_cast<double>(tally.inputs) / seconds, static_cast<unsigned long long>(tally.accepted),
            static_cast<unsigned long long>(tally.refused), tally.slowestSeconds,
            static_cast<unsigned long long>(tally.largestPeakBytes >> 20), tally.faults.size());
        for (const std::string& fault : tally.faults) std::printf("  %s\n", fault.c_str());
        std::fflush(stdout);
        faulty = faulty || !tally.faults.empty();
    }
    return faulty ? 1 : 0;
}
