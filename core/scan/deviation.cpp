// The deviation of every scan point from a body on worker threads, and its statistics.
#include "core/scan/deviation.h"

#include <cmath>
#include <limits>

#include "core/scan/vec3.h"

namespace cad::scan {

std::vector<float> computeDeviations(const Mesh& scan, const RigidTransform& placement, const Mesh& body,
                                     double limit, unsigned threads, const ThreadStarter& start)
{
    std::vector<float> out(scan.vertices.size(), std::numeric_limits<float>::quiet_NaN());
    if (body.triangles.empty() || scan.vertices.empty()) return out;
    const DeviationGrid grid(body);
    runInRanges(
        out.size(), workerCount(threads),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const Vec3 p = placement.apply(toDouble(scan.vertices[i]));
                out[i] = static_cast<float>(grid.signedDistance(p, limit));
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
