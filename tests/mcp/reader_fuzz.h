// The fuzzer of the readers of outside files: seed files of each format made by the program or by
// hand, mutated at random (bits, bytes, numbers, cuts, repeats, splices) and read through the tool
// a client calls (import_model, import_scan, import_drawing, import_tool_library, save_machine,
// open_project) or the reader itself where no tool reads the file alone (posts, footprints,
// G-code). The reader tests run some thousands per format; bench/reader_fuzz_bench.cpp the full run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cad::test {

/// What each input may cost, and whether costs are measured at all (not under the sanitizers,
/// whose shadow memory and slowness say nothing of ours).
struct FuzzLimits {
    double mostSeconds = 10.0;  ///< time of one input: wall clock, or the program's processor time if less
    std::uint64_t mostBytes = std::uint64_t{512} << 20;  ///< peak resident size during one input
    bool measured = true;
};

/// What one run found.
struct FuzzTally {
    std::uint64_t inputs = 0;
    std::uint64_t accepted = 0;  ///< inputs read (and for the document's tools: undone again)
    std::uint64_t refused = 0;   ///< inputs refused with a message
    double slowestSeconds = 0.0;
    std::uint64_t largestPeakBytes = 0;
    /// "input 17 (seed 5): ..." for each input that crashed a reply, took too long or too much,
    /// changed the document although refused, was not undone exactly, or answered with the JSON
    /// library's own text or a bare internal error; the first 20.
    std::vector<std::string> faults;
};

/// The formats the fuzzer reads: "STEP", "STL", "scan STL", "OBJ", "PLY", "DXF", "SVG", "PDF",
/// "AI", "tool library", "machine", "post", "footprint", "project", "G-code".
std::vector<std::string> fuzzedFormats();

/// Reads `count` mutated inputs of `format` made from `seed`. Deterministic for a seed: a fault
/// names its input, and the same seed and count make it again.
FuzzTally fuzzFormat(const std::string& format, std::uint64_t count, std::uint64_t seed,
                     const FuzzLimits& limits);

}  // namespace cad::test
