// The triangle ray index: triangles ordered along a Morton curve of their centres, runs split where
// the curve's highest bit changes, four triangles or fewer per leaf, walked nearest box first.
#include "core/scan/triangle_ray_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

constexpr std::uint32_t kLeafSize = 4;

bool finite(const Point3f& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

/// The value moved outwards by a little more than the rounding of a ray's slab test, as a float
/// no further in than it.
float padded(double value, double reach, bool down)
{
    const double pad = (std::abs(value) + reach) * 1e-6 + 1e-9;
    const double moved = down ? value - pad : value + pad;
    float result = static_cast<float>(moved);
    if (down && static_cast<double>(result) > moved)
        result = std::nextafter(result, -std::numeric_limits<float>::infinity());
    if (!down && static_cast<double>(result) < moved)
        result = std::nextafter(result, std::numeric_limits<float>::infinity());
    return result;
}

struct Box {
    std::array<double, 3> min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::max()};
    std::array<double, 3> max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                              std::numeric_limits<double>::lowest()};
    void add(const Vec3& p)
    {
        for (int i = 0; i < 3; ++i) {
            min[i] = std::min(min[i], p[i]);
            max[i] = std::max(max[i], p[i]);
        }
    }
};

/// The ten low bits of `value` two bits apart: bit k moves to bit 3k.
std::uint64_t spreadBits(std::uint64_t value)
{
    value &= 0x3FF;
    value = (value | (value << 16)) & 0x30000FF;
    value = (value | (value << 8)) & 0x300F00F;
    value = (value | (value << 4)) & 0x30C30C3;
    value = (value | (value << 2)) & 0x9249249;
    return value;
}

/// Where the ray enters the box (clamped to 0), or nothing when it misses it or the box lies
/// behind the origin or beyond `limit`.
std::optional<double> entry(const float (&lo)[3], const float (&hi)[3], const Vec3& origin,
                            const Vec3& inverse, const Vec3& direction, double limit)
{
    double near = 0.0;
    double far = limit;
    for (int i = 0; i < 3; ++i) {
        if (direction[i] == 0.0) {
            if (origin[i] < lo[i] || origin[i] > hi[i]) return std::nullopt;
            continue;
        }
        double t1 = (static_cast<double>(lo[i]) - origin[i]) * inverse[i];
        double t2 = (static_cast<double>(hi[i]) - origin[i]) * inverse[i];
        if (t1 > t2) std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far) return std::nullopt;
    }
    return near;
}

}  // namespace

std::optional<double> rayTriangleHit(const Mesh& mesh, std::size_t t, const Vec3& origin,
                                     const Vec3& direction)
{
    const Triangle& tri = mesh.triangles[t];
    const Vec3 a = toDouble(mesh.vertices[tri[0]]);
    const Vec3 e1 = minus(toDouble(mesh.vertices[tri[1]]), a);
    const Vec3 e2 = minus(toDouble(mesh.vertices[tri[2]]), a);
    const Vec3 p = cross(direction, e2);
    const double det = dot(e1, p);
    if (std::abs(det) < 1e-18) return std::nullopt;
    const Vec3 s = minus(origin, a);
    const double u = dot(s, p) / det;
    if (u < 0.0 || u > 1.0) return std::nullopt;
    const Vec3 q = cross(s, e1);
    const double v = dot(direction, q) / det;
    if (v < 0.0 || u + v > 1.0) return std::nullopt;
    const double hit = dot(e2, q) / det;
    if (!(hit > 0.0)) return std::nullopt;
    return hit;
}

TriangleRayIndex::TriangleRayIndex(const Mesh& mesh) : mesh_(&mesh)
{
    const std::size_t count = mesh.triangles.size();
    // The centres of the triangles with finite corners, and their bounds.
    std::vector<std::array<float, 3>> centres(count);
    std::vector<std::uint32_t> kept;
    kept.reserve(count);
    Box bounds;
    for (std::size_t t = 0; t < count; ++t) {
        const Triangle& tri = mesh.triangles[t];
        const Point3f& a = mesh.vertices[tri[0]];
        const Point3f& b = mesh.vertices[tri[1]];
        const Point3f& c = mesh.vertices[tri[2]];
        if (!finite(a) || !finite(b) || !finite(c)) continue;
        for (int i = 0; i < 3; ++i) centres[t][i] = (a[i] + b[i] + c[i]) / 3.0f;
        bounds.add({centres[t][0], centres[t][1], centres[t][2]});
        kept.push_back(static_cast<std::uint32_t>(t));
    }
    if (kept.empty()) return;

    // Triangles in the order of their centres along a Morton curve: near in the order is near in
    // space, so halving runs of the order gives compact boxes.
    std::vector<std::uint64_t> keys;
    keys.reserve(kept.size());
    for (const std::uint32_t t : kept) {
        std::uint64_t code = 0;
        for (int i = 0; i < 3; ++i) {
            const double extent = std::max(bounds.max[i] - bounds.min[i], 1e-30);
            const auto cell = static_cast<std::uint64_t>(
                std::clamp((centres[t][i] - bounds.min[i]) / extent * 1023.0, 0.0, 1023.0));
            code |= spreadBits(cell) << i;
        }
        keys.push_back(code << 32 | t);
    }
    std::sort(keys.begin(), keys.end());
    order_.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order_[i] = static_cast<std::uint32_t>(keys[i]);
    nodes_.reserve(2 * order_.size() / kLeafSize + 1);

    // Depth first: an inner node's first child follows it, its second child's index is stored.
    // A run splits where the highest bit its Morton codes differ in changes, or in the middle
    // when they are all equal; boxes are made from the leaves up.
    const auto build = [&](auto&& self, std::uint32_t begin, std::uint32_t end) -> Box {
        const std::size_t at = nodes_.size();
        nodes_.emplace_back();
        Box box;
        if (end - begin <= kLeafSize) {
            for (std::uint32_t i = begin; i < end; ++i) {
                for (const std::uint32_t corner : mesh.triangles[order_[i]])
                    box.add(toDouble(mesh.vertices[corner]));
            }
            nodes_[at].first = begin;
            nodes_[at].count = end - begin;
        } else {
            const std::uint64_t first = keys[begin] >> 32;
            const std::uint64_t last = keys[end - 1] >> 32;
            std::uint32_t middle = begin + (end - begin) / 2;
            if (first != last) {
                const std::uint64_t highest = std::uint64_t{1} << (63 - std::countl_zero(first ^ last));
                // The first key of the run with that bit set.
                middle = static_cast<std::uint32_t>(
                    std::partition_point(keys.begin() + begin, keys.begin() + end,
                                         [&](std::uint64_t key) { return ((key >> 32) & highest) == 0; }) -
                    keys.begin());
            }
            const Box left = self(self, begin, middle);
            nodes_[at].first = static_cast<std::uint32_t>(nodes_.size());
            const Box right = self(self, middle, end);
            for (int i = 0; i < 3; ++i) {
                box.min[i] = std::min(left.min[i], right.min[i]);
                box.max[i] = std::max(left.max[i], right.max[i]);
            }
        }
        const double reach =
            std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]});
        for (int i = 0; i < 3; ++i) {
            nodes_[at].min[i] = padded(box.min[i], reach, true);
            nodes_[at].max[i] = padded(box.max[i], reach, false);
        }
        return box;
    };
    build(build, 0, static_cast<std::uint32_t>(order_.size()));
}

std::optional<std::pair<std::uint32_t, double>> TriangleRayIndex::pick(const Vec3& origin,
                                                                       const Vec3& direction) const
{
    std::optional<std::pair<std::uint32_t, double>> hit;
    if (nodes_.empty() || (direction[0] == 0.0 && direction[1] == 0.0 && direction[2] == 0.0)) return hit;
    const Vec3 inverse{1.0 / direction[0], 1.0 / direction[1], 1.0 / direction[2]};
    double best = std::numeric_limits<double>::max();
    std::vector<std::uint32_t> stack;
    stack.reserve(64);
    stack.push_back(0);
    while (!stack.empty()) {
        const Node& node = nodes_[stack.back()];
        const std::uint32_t index = stack.back();
        stack.pop_back();
        if (!entry(node.min, node.max, origin, inverse, direction, best)) continue;
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
                const std::uint32_t t = order_[i];
                const std::optional<double> at = rayTriangleHit(*mesh_, t, origin, direction);
                if (at && (*at < best || (*at == best && hit && t < hit->first))) {
                    best = *at;
                    hit = std::make_pair(t, *at);
                }
            }
            continue;
        }
        // The nearer child is walked first, so it is pushed last.
        const std::uint32_t first = index + 1;
        const std::uint32_t second = node.first;
        const std::optional<double> a =
            entry(nodes_[first].min, nodes_[first].max, origin, inverse, direction, best);
        const std::optional<double> b =
            entry(nodes_[second].min, nodes_[second].max, origin, inverse, direction, best);
        if (a && b) {
            stack.push_back(*a <= *b ? second : first);
            stack.push_back(*a <= *b ? first : second);
        } else if (a) {
            stack.push_back(first);
        } else if (b) {
            stack.push_back(second);
        }
    }
    return hit;
}

}  // namespace cad::scan
