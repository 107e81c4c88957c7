// Measures of a scan mesh, its vertex normals, spacing estimate and rigid placement.
#include "core/scan/mesh.h"

#include <algorithm>
#include <cmath>

#include "core/base/units.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

// The 3 x 3 product a b of row-major matrices.
std::array<double, 9> multiply(const std::array<double, 9>& a, const std::array<double, 9>& b)
{
    std::array<double, 9> out{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
        }
    }
    return out;
}

}  // namespace

double Bounds::diagonal() const
{
    if (empty()) return 0.0;
    return length(minus(max, min));
}

RigidTransform RigidTransform::inverse() const
{
    RigidTransform out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.rotation[r * 3 + c] = rotation[c * 3 + r];
    }
    const Vec3 back = out.rotate(translation);
    out.translation = {-back[0], -back[1], -back[2]};
    return out;
}

bool RigidTransform::isIdentity() const
{
    const RigidTransform identity;
    for (int i = 0; i < 9; ++i) {
        if (std::abs(rotation[i] - identity.rotation[i]) > 1e-12) return false;
    }
    return length(translation) < 1e-12;
}

RigidTransform RigidTransform::then(const RigidTransform& next) const
{
    RigidTransform out;
    out.rotation = multiply(next.rotation, rotation);
    out.translation = next.apply(translation);
    return out;
}

Vec3 RigidTransform::rotate(const Vec3& v) const
{
    const auto& r = rotation;
    return {r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
            r[6] * v[0] + r[7] * v[1] + r[8] * v[2]};
}

Vec3 RigidTransform::apply(const Vec3& p) const
{
    const Vec3 turned = rotate(p);
    return {turned[0] + translation[0], turned[1] + translation[1], turned[2] + translation[2]};
}

Bounds Mesh::bounds() const
{
    Bounds out;
    for (const Point3f& p : vertices) out.add(toDouble(p));
    return out;
}

double Mesh::area() const
{
    double sum = 0.0;
    for (std::size_t t = 0; t < triangles.size(); ++t) sum += 0.5 * length(triangleNormal(t));
    return sum;
}

Vec3 Mesh::triangleCentroid(std::size_t t) const
{
    const Vec3 a = toDouble(vertices[triangles[t][0]]);
    const Vec3 b = toDouble(vertices[triangles[t][1]]);
    const Vec3 c = toDouble(vertices[triangles[t][2]]);
    return {(a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0, (a[2] + b[2] + c[2]) / 3.0};
}

Vec3 Mesh::triangleNormal(std::size_t t) const
{
    const Vec3 a = toDouble(vertices[triangles[t][0]]);
    const Vec3 b = toDouble(vertices[triangles[t][1]]);
    const Vec3 c = toDouble(vertices[triangles[t][2]]);
    return cross(minus(b, a), minus(c, a));
}

void Mesh::computeNormals()
{
    if (triangles.empty()) return;
    std::vector<Vec3> sums(vertices.size(), Vec3{0.0, 0.0, 0.0});
    for (const Triangle& tri : triangles) {
        const Vec3 corner[3] = {toDouble(vertices[tri[0]]), toDouble(vertices[tri[1]]),
                                toDouble(vertices[tri[2]])};
        const Vec3 n = unitOrZero(cross(minus(corner[1], corner[0]), minus(corner[2], corner[0])));
        for (int i = 0; i < 3; ++i) {
            const Vec3 u = unitOrZero(minus(corner[(i + 1) % 3], corner[i]));
            const Vec3 w = unitOrZero(minus(corner[(i + 2) % 3], corner[i]));
            const double angle = std::acos(std::clamp(dot(u, w), -1.0, 1.0));
            Vec3& sum = sums[tri[i]];
            for (int k = 0; k < 3; ++k) sum[k] += angle * n[k];
        }
    }
    normals.resize(vertices.size());
    for (std::size_t v = 0; v < sums.size(); ++v) normals[v] = toFloat(unitOrZero(sums[v]));
}

void Mesh::removeUnreferencedVertices()
{
    if (triangles.empty()) return;
    constexpr std::uint32_t kUnassigned = 0xFFFFFFFFu;
    const bool carryNormals = normals.size() == vertices.size();
    std::vector<std::uint32_t> newIndex(vertices.size(), kUnassigned);
    std::vector<Point3f> keptVertices;
    std::vector<Point3f> keptNormals;
    keptVertices.reserve(vertices.size());
    if (carryNormals) keptNormals.reserve(vertices.size());
    for (Triangle& tri : triangles) {
        for (std::uint32_t& corner : tri) {
            std::uint32_t& mapped = newIndex[corner];
            if (mapped == kUnassigned) {
                mapped = static_cast<std::uint32_t>(keptVertices.size());
                keptVertices.push_back(vertices[corner]);
                if (carryNormals) keptNormals.push_back(normals[corner]);
            }
            corner = mapped;
        }
    }
    vertices = std::move(keptVertices);
    normals = std::move(keptNormals);
}

double Mesh::typicalSpacing() const
{
    if (vertices.size() < 2) return 1.0;
    if (triangles.empty()) {
        const Bounds box = bounds();
        const double dx = box.max[0] - box.min[0];
        const double dy = box.max[1] - box.min[1];
        const double dz = box.max[2] - box.min[2];
        const double surface = 2.0 * (dx * dy + dy * dz + dx * dz);
        return surface > 0.0 ? std::sqrt(surface / static_cast<double>(vertices.size())) : 1.0;
    }
    std::size_t step = triangles.size() / 5000;
    if (step < 2) step = 1;
    std::vector<double> lengths;
    lengths.reserve(triangles.size() / step + 1);
    for (std::size_t t = 0; t < triangles.size(); t += step) {
        const double edge =
            length(minus(toDouble(vertices[triangles[t][1]]), toDouble(vertices[triangles[t][0]])));
        // A corner that is not a number (a damaged project blob) must not break the selection's ordering.
        lengths.push_back(std::isnan(edge) ? 0.0 : edge);
    }
    const auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
    std::nth_element(lengths.begin(), middle, lengths.end());
    return *middle > 0.0 ? *middle : 1.0;
}

void Mesh::transform(const RigidTransform& placement)
{
    for (Point3f& p : vertices) p = toFloat(placement.apply(toDouble(p)));
    for (Point3f& n : normals) n = toFloat(placement.rotate(toDouble(n)));
}

Vec3 normalized(const Vec3& v)
{
    const double l = length(v);
    if (l > 1e-12) return {v[0] / l, v[1] / l, v[2] / l};
    return {0.0, 0.0, 1.0};
}

bool placedWithinModelRange(const Mesh& mesh, const RigidTransform& placement)
{
    const auto within = [](const Vec3& p) {
        return units::withinModelRange(p[0]) && units::withinModelRange(p[1]) &&
               units::withinModelRange(p[2]);
    };
    const Bounds box = mesh.bounds();
    if (box.min[0] > box.max[0]) return true;
    // The corners of the bounds placed hold every placed vertex between them: when they are within
    // range, so is the mesh, without a pass over its vertices.
    bool corners = true;
    for (int k = 0; k < 8 && corners; ++k) {
        const Vec3 corner{(k & 1) ? box.max[0] : box.min[0], (k & 2) ? box.max[1] : box.min[1],
                          (k & 4) ? box.max[2] : box.min[2]};
        corners = within(placement.apply(corner));
    }
    if (corners) return true;
    return std::all_of(mesh.vertices.begin(), mesh.vertices.end(),
                       [&](const Point3f& v) { return within(placement.apply(toDouble(v))); });
}

}  // namespace cad::scan
