// Scans made in memory: a cylinder's side and a box's surface.
#include "tests/scan_workspace/scan_meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cad::ui::test {

scan::Mesh cylinderMesh(double radius, double length, double spacing)
{
    scan::Mesh mesh;
    const int around = static_cast<int>(std::ceil(2.0 * std::numbers::pi * radius / spacing));
    const int rings = static_cast<int>(std::ceil(length / spacing)) + 1;
    for (int j = 0; j < rings; ++j) {
        const double z = length * j / (rings - 1);
        for (int i = 0; i < around; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / around;
            mesh.vertices.push_back({static_cast<float>(radius * std::cos(angle)),
                                     static_cast<float>(radius * std::sin(angle)), static_cast<float>(z)});
        }
    }
    const auto at = [around](int i, int j) { return static_cast<std::uint32_t>(j * around + i % around); };
    for (int j = 0; j + 1 < rings; ++j) {
        for (int i = 0; i < around; ++i) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

scan::Mesh boxMesh(double x, double y, double z, double spacing)
{
    scan::Mesh mesh;
    const double size[3] = {x, y, z};
    // Each face: the axis it faces along, its side (0 low, 1 high), then a grid over the other two
    // axes wound so that its normal points out of the box.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const int nu = std::max(1, static_cast<int>(std::round(size[u] / spacing)));
            const int nv = std::max(1, static_cast<int>(std::round(size[v] / spacing)));
            const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
            for (int j = 0; j <= nv; ++j) {
                for (int i = 0; i <= nu; ++i) {
                    scan::Point3f p{};
                    p[axis] = static_cast<float>(side * size[axis]);
                    p[u] = static_cast<float>(size[u] * i / nu);
                    p[v] = static_cast<float>(size[v] * j / nv);
                    mesh.vertices.push_back(p);
                }
            }
            const auto at = [&](int i, int j) {
                return first + static_cast<std::uint32_t>(j * (nu + 1) + i);
            };
            for (int j = 0; j < nv; ++j) {
                for (int i = 0; i < nu; ++i) {
                    // u x v points along +axis: the high side keeps that order, the low one turns it.
                    if (side == 1) {
                        mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                        mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
                    } else {
                        mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
                        mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
                    }
                }
            }
        }
    }
    return mesh;
}

}  // namespace cad::ui::test
