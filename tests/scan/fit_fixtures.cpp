// Synthetic scans for the fitting, segmentation and deviation tests.
#include "tests/scan/fit_fixtures.h"

#include <charconv>

#include "core/scan/mesh.h"

namespace cad::test {

scan::Mesh gridMesh(int nu, int nv, const std::function<scan::Vec3(double u, double v)>& surface)
{
    scan::Mesh mesh;
    for (int i = 0; i <= nu; ++i) {
        for (int j = 0; j <= nv; ++j) {
            const scan::Vec3 p = surface(static_cast<double>(i) / nu, static_cast<double>(j) / nv);
            mesh.vertices.push_back(
                {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        }
    }
    const auto at = [nv](int i, int j) { return static_cast<std::uint32_t>(i * (nv + 1) + j); };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    mesh.computeNormals();
    return mesh;
}

NoisyPoints noisySurface(
    std::size_t count, double sigma, std::uint32_t seed,
    const std::function<void(double u, double v, scan::Vec3& point, scan::Vec3& normal)>& surface)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, sigma);
    NoisyPoints out;
    for (std::size_t k = 0; k < count; ++k) {
        const double u = uniform(random);
        const double v = uniform(random);
        scan::Vec3 p;
        scan::Vec3 n;
        surface(u, v, p, n);
        const double e = noise(random);
        out.points.push_back({p[0] + e * n[0], p[1] + e * n[1], p[2] + e * n[2]});
        out.normals.push_back(n);
    }
    return out;
}

std::string pointLines(const std::vector<scan::Vec3>& points)
{
    std::string out;
    char buffer[64];
    for (const scan::Vec3& p : points) {
        for (int k = 0; k < 3; ++k) {
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, p[k]);
            out.append(buffer, written.ptr);
            out += k < 2 ? ' ' : '\n';
        }
    }
    return out;
}

scan::Mesh boxMesh(const scan::Vec3& low, const scan::Vec3& high, int cuts)
{
    scan::Mesh mesh;
    // Each face: a corner, two edge directions whose cross product points out.
    for (int axis = 0; axis < 3; ++axis) {
        for (const bool upper : {false, true}) {
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            scan::Mesh face = gridMesh(cuts, cuts, [&](double u, double v) {
                scan::Vec3 p;
                p[axis] = upper ? high[axis] : low[axis];
                // Swap the roles of u and v on the lower face to turn its triangles outwards.
                const double s = upper ? u : v;
                const double t = upper ? v : u;
                p[a] = low[a] + s * (high[a] - low[a]);
                p[b] = low[b] + t * (high[b] - low[b]);
                return p;
            });
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), face.vertices.begin(), face.vertices.end());
            for (scan::Triangle tri : face.triangles) {
                for (std::uint32_t& corner : tri) corner += base;
                mesh.triangles.push_back(tri);
            }
        }
    }
    mesh.weldVertices(0.0);
    mesh.computeNormals();
    return mesh;
}

}  // namespace cad::test
