// Each reader of outside files fed some thousands of mutated files (tests/mcp/reader_fuzz.h): each
// is read or refused, none crashes or takes over 10 s or 512 MB, a refusal leaves the document as
// it was and what was read undoes exactly. One suite per format, so that CTest runs them side by
// side. KCAD_FUZZ_INPUTS sets the count (default kDefaultInputs), KCAD_FUZZ_SEED the seed, and
// KCAD_FUZZ_KEEP a folder that keeps every input in order (a fault may depend on what came before).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/mcp/reader_fuzz.h"

namespace cad::test {
namespace {

// STEP files go through the kernel's reader and transfer, some 100 ms each: their inputs are split
// over four suites of their own seeds, which CTest runs side by side; the full run is the
// benchmark program's.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultInputs = 200;
constexpr std::uint64_t kDefaultStepInputs = 25;
constexpr bool kMeasured = false;
#else
constexpr std::uint64_t kDefaultInputs = 2000;
constexpr std::uint64_t kDefaultStepInputs = 500;  // a shard's
constexpr bool kMeasured = true;
#endif

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text == nullptr || *text == '\0' ? fallback : std::strtoull(text, nullptr, 10);
}

/// A format's name, and for a format split into shards "<name>#<shard>".
class ReaderFuzz : public ::testing::TestWithParam<std::string> {
protected:
    std::string format() const { return GetParam().substr(0, GetParam().find('#')); }
    std::uint64_t shard() const
    {
        const std::size_t at = GetParam().find('#');
        return at == std::string::npos ? 0 : std::strtoull(GetParam().c_str() + at + 1, nullptr, 10);
    }
};

TEST_P(ReaderFuzz, MutatedFilesAreReadOrRefusedWithinTimeAndMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    if (format() == "STEP") {
        GTEST_SKIP() << "The kernel's STEP transfer keeps what it read of entities it drops as malformed, "
                        "which the leak checker reports; the plain run fuzzes STEP.";
    }
#endif
    const std::uint64_t count =
        environmentNumber("KCAD_FUZZ_INPUTS", format() == "STEP" ? kDefaultStepInputs : kDefaultInputs);
    // Each shard draws its own inputs.
    const std::uint64_t seed = environmentNumber("KCAD_FUZZ_SEED", 20261215) + 7919 * shard();
    FuzzLimits limits;
    limits.measured = kMeasured;
    const FuzzTally tally = fuzzFormat(format(), count, seed, limits);
    EXPECT_EQ(tally.inputs, count);
    for (const std::string& fault : tally.faults) ADD_FAILURE() << GetParam() << ": " << fault;
    // Both kinds of outcome occur: the mutations reach past the first check of a reader.
    EXPECT_GT(tally.accepted, 0u) << GetParam();
    if (format() != "G-code") {  // reading G-code never fails
        EXPECT_GT(tally.refused, 0u) << GetParam();
    }
    std::printf("%s: %llu inputs, %llu read, %llu refused; slowest %.3f s, largest peak %llu MB\n",
                GetParam().c_str(), static_cast<unsigned long long>(tally.inputs),
                static_cast<unsigned long long>(tally.accepted),
                static_cast<unsigned long long>(tally.refused), tally.slowestSeconds,
                static_cast<unsigned long long>(tally.largestPeakBytes >> 20));
}

// One instantiation per format: each is a suite of its own.
INSTANTIATE_TEST_SUITE_P(Step0, ReaderFuzz, ::testing::Values("STEP#0"));
INSTANTIATE_TEST_SUITE_P(Step1, ReaderFuzz, ::testing::Values("STEP#1"));
INSTANTIATE_TEST_SUITE_P(Step2, ReaderFuzz, ::testing::Values("STEP#2"));
INSTANTIATE_TEST_SUITE_P(Step3, ReaderFuzz, ::testing::Values("STEP#3"));
INSTANTIATE_TEST_SUITE_P(Stl, ReaderFuzz, ::testing::Values("STL"));
INSTANTIATE_TEST_SUITE_P(ScanStl, ReaderFuzz, ::testing::Values("scan STL"));
INSTANTIATE_TEST_SUITE_P(Obj, ReaderFuzz, ::testing::Values("OBJ"));
INSTANTIATE_TEST_SUITE_P(Ply, ReaderFuzz, ::testing::Values("PLY"));
INSTANTIATE_TEST_SUITE_P(Dxf, ReaderFuzz, ::testing::Values("DXF"));
INSTANTIATE_TEST_SUITE_P(Svg, ReaderFuzz, ::testing::Values("SVG"));
INSTANTIATE_TEST_SUITE_P(Pdf, ReaderFuzz, ::testing::Values("PDF"));
INSTANTIATE_TEST_SUITE_P(Ai, ReaderFuzz, ::testing::Values("AI"));
INSTANTIATE_TEST_SUITE_P(ToolLibrary, ReaderFuzz, ::testing::Values("tool library"));
INSTANTIATE_TEST_SUITE_P(Machine, ReaderFuzz, ::testing::Values("machine"));
INSTANTIATE_TEST_SUITE_P(Post, ReaderFuzz, ::testing::Values("post"));
INSTANTIATE_TEST_SUITE_P(Footprint, ReaderFuzz, ::testing::Values("footprint"));
INSTANTIATE_TEST_SUITE_P(Project, ReaderFuzz, ::testing::Values("project"));
INSTANTIATE_TEST_SUITE_P(Gcode, ReaderFuzz, ::testing::Values("G-code"));

TEST(ReaderFuzzFormats, EveryFormatHasItsSuite)
{
    EXPECT_EQ(fuzzedFormats().size(), 15u);
}

}  // namespace
}  // namespace cad::test
