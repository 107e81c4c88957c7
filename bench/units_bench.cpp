// Parsing and formatting throughput of unit expressions.
#include <benchmark/benchmark.h>

#include "core/base/units.h"

namespace {

void BM_ParseFeetInches(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cad::units::parseLength("2ft 6 1/2in + (1+2)in*3", cad::units::Length::Millimeters));
    }
}
BENCHMARK(BM_ParseFeetInches);

void BM_FormatLength(benchmark::State& state)
{
    double v = 0.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::units::formatLength(v, cad::units::Length::Inches));
        v += 1.0;
    }
}
BENCHMARK(BM_FormatLength);

}  // namespace
