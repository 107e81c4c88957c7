// The triangle ray index: boxes split at the median centroid along their longest side, four
// triangles or fewer per leaf, walked nearest box first.
#include "core/scan/triangle_ray_index.h"

#include <algorithm>
#include <array>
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
    std::vector<Vec3> centres(count);
    std::vector<Box> boxes(count);
    order_.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        const Triangle& tri = mesh.triangles[t];
        if (!finite(mesh.vertices[tri[0]]) || !finite(mesh.vertices[tri[1]]) ||
            !finite(mesh.vertices[tri[2]])) {
            continue;
        }
        Box box;
        Vec3 centre{0.0, 0.0, 0.0};
        for (const std::uint32_t corner : tri) {
            const Vec3 p = toDouble(mesh.vertices[corner]);
            box.add(p);
            for (int i = 0; i < 3; ++i) centre[i] += p[i] / 3.0;
        }
        order_.push_back(static_cast<std::uint32_t>(t));
        centres[t] = centre;
        boxes[t] = box;
    }
    if (order_.empty()) return;
    nodes_.reserve(2 * order_.size() / kLeafSize + 1);

    // Depth first: an inner node's first child follows it, its second child's index is stored.
    const auto build = [&](auto&& self, std::uint32_t begin, std::uint32_t end) -> void {
        const std::size_t at = nodes_.size();
        nodes_.emplace_back();
        Box box;
        Box centreBox;
        for (std::uint32_t i = begin; i < end; ++i) {
            const std::uint32_t s = order_[i];
            box.add(Vec3{boxes[s].min[0], boxes[s].min[1], boxes[s].min[2]});
            box.add(Vec3{boxes[s].max[0], boxes[s].max[1], boxes[s].max[2]});
            centreBox.add(centres[s]);
        }
        const double reach =
            std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]});
        for (int i = 0; i < 3; ++i) {
            nodes_[at].min[i] = padded(box.min[i], reach, true);
            nodes_[at].max[i] = padded(box.max[i], reach, false);
        }
        if (end - begin <= kLeafSize) {
            nodes_[at].first = begin;
            nodes_[at].count = end - begin;
            return;
        }
        int axis = 0;
        for (int i = 1; i < 3; ++i) {
            if (centreBox.max[i] - centreBox.min[i] > centreBox.max[axis] - centreBox.min[axis]) axis = i;
        }
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(
            order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
            [&](std::uint32_t x, std::uint32_t y) { return centres[x][axis] < centres[y][axis]; });
        self(self, begin, middle);
        nodes_[at].first = static_cast<std::uint32_t>(nodes_.size());
        self(self, middle, end);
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
