// The deviation of every scan point from a body on worker threads, and its statistics.
#include "core/scan/deviation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

// Points a worker measures at a time: about an eighth of its share, within these bounds.
constexpr std::size_t kBlockMin = 64;
constexpr std::size_t kBlockMax = 4096;

}  // namespace

std::vector<float> computeDeviations(const Mesh& scan, const RigidTransform& placement, const Mesh& body,
                                     double limit, unsigned threads, const ThreadStarter& start)
{
    std::vector<float> out(scan.vertices.size(), std::numeric_limits<float>::quiet_NaN());
    if (body.triangles.empty() || scan.vertices.empty()) return out;
    const DeviationGrid grid(body);
    // Each worker takes the next block of points until none is left, so a worker the machine
    // holds back leaves its share to the others. Every point's slot is its own: the result does
    // not depend on which worker measured it.
    const unsigned wanted = workerCount(threads);
    const std::size_t block =
        std::clamp<std::size_t>(out.size() / (8 * std::size_t{wanted}), kBlockMin, kBlockMax);
    const std::size_t blocks = (out.size() + block - 1) / block;
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(wanted, blocks));
    std::atomic<std::size_t> next{0};
    runInRanges(
        workers, workers,
        [&](std::size_t, std::size_t) {
            for (std::size_t taken = next++; taken < blocks; taken = next++) {
                const std::size_t end = std::min(out.size(), (taken + 1) * block);
                for (std::size_t i = taken * block; i < end; ++i) {
                    const Vec3 p = placement.apply(toDouble(scan.vertices[i]));
                    out[i] = static_cast<float>(grid.signedDistance(p, limit));
                }
            }
        },
        start);
    return out;
}

DeviationStats deviationStats(const std::vector<float>& values, double tolerance)
{
    DeviationStats stats;
    double low = 1e300;
    double high = -1e300;
    double sum = 0.0;
    double squares = 0.0;
    double absolute = 0.0;
    std::uint64_t within = 0;
    for (const float value : values) {
        if (std::isnan(value)) {
            ++stats.tooFar;
            continue;
        }
        const double v = value;
        ++stats.count;
        low = std::min(low, v);
        high = std::max(high, v);
        sum += v;
        squares += v * v;
        absolute += std::abs(v);
        if (std::abs(v) <= tolerance) ++within;
    }
    if (stats.count == 0) return stats;
    const auto n = static_cast<double>(stats.count);
    stats.min = low;
    stats.max = high;
    stats.mean = sum / n;
    stats.rms = std::sqrt(squares / n);
    stats.meanAbs = absolute / n;
    stats.withinShare = static_cast<double>(within) / n;
    return stats;
}

}  // namespace cad::scan
