// Points to mesh: spacing, normals by local planes turned consistently, a Gaussian-weighted
// distance to the points' tangent planes on a lattice around the points, and its zero surface by
// marching tetrahedra, cleaned of small pieces and closed.
#include "core/scan/points_to_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <tuple>
#include <unordered_set>

#include <Eigen/Eigenvalues>

#include "core/scan/repair.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"

namespace cad::scan {
namespace {

/// The most lattice cells meshing a cloud works through: each gives a few triangles, so about
/// what a repair may make.
constexpr std::uint64_t kMostMeshCells = 5'000'000;

constexpr std::uint32_t kNoNearest = std::numeric_limits<std::uint32_t>::max();

std::int64_t stepIndex(std::int64_t c, int d)
{
    if (d > 0 && c > std::numeric_limits<std::int64_t>::max() - d)
        return std::numeric_limits<std::int64_t>::max();
    if (d < 0 && c < std::numeric_limits<std::int64_t>::min() - d)
        return std::numeric_limits<std::int64_t>::min();
    return c + d;
}

/// A lattice edge: its lexicographically smaller end and the step to the other end.
struct EdgeKey {
    CellKey low;
    int direction = 0;
    bool operator==(const EdgeKey&) const = default;
};

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& key) const
    {
        return FibonacciCellHash{}(key.low) ^
               (static_cast<std::size_t>(key.direction) * 0x632BE59BD9B4E019ull);
    }
};

bool lexLess(const CellKey& a, const CellKey& b)
{
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

EdgeKey edgeOf(const CellKey& a, const CellKey& b)
{
    const CellKey& low = lexLess(a, b) ? a : b;
    const CellKey& high = lexLess(a, b) ? b : a;
    const auto d = [](std::int64_t x, std::int64_t y) {
        return static_cast<int>(std::clamp<std::int64_t>(y - x, -1, 1));
    };
    return {low, (d(low.x, high.x) + 1) * 9 + (d(low.y, high.y) + 1) * 3 + (d(low.z, high.z) + 1)};
}

/// The lattice, its cached values and the surface being extracted.
struct Extraction {
    const Mesh& cloud;
    const PointGrid& grid;
    double h;
    std::unordered_map<CellKey, float, FibonacciCellHash> values;
    std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> edgeVertices;
    Mesh out;

    Vec3 position(const CellKey& k) const
    {
        return {static_cast<double>(k.x) * h, static_cast<double>(k.y) * h, static_cast<double>(k.z) * h};
    }

    float value(const CellKey& key)
    {
        const auto found = values.find(key);
        if (found != values.end()) return found->second;
        const float v = compute(position(key));
        values.emplace(key, v);
        return v;
    }

    float compute(const Vec3& q) const
    {
        constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
        double sum = 0.0;
        double wsum = 0.0;
        double nearestD2 = std::numeric_limits<double>::infinity();
        std::uint32_t nearest = kNoNearest;
        const double inv = 1.0 / (h * h);
        grid.forEachWithin(q, 2.0 * h, [&](std::uint32_t i, double d2) {
            const Vec3 p = toDouble(cloud.vertices[i]);
            const Vec3 n = toDouble(cloud.normals[i]);
            const double w = std::exp(-d2 * inv);
            sum += w * dot(minus(q, p), n);
            wsum += w;
            if (d2 < nearestD2) {
                nearestD2 = d2;
                nearest = i;
            }
        });
        if (nearest == kNoNearest) return kNoValue;
        const Vec3 v = minus(q, toDouble(cloud.vertices[nearest]));
        const Vec3 n = toDouble(cloud.normals[nearest]);
        const double t = dot(v, n);
        if (length(minus(v, scaled(n, t))) > 0.8 * h) return kNoValue;
        if (!(wsum > 1e-300)) return kNoValue;
        return static_cast<float>(sum / wsum);
    }

    std::uint32_t edgeVertex(const CellKey& a, float fa, const CellKey& b, float fb)
    {
        const EdgeKey key = edgeOf(a, b);
        const auto found = edgeVertices.find(key);
        if (found != edgeVertices.end()) return found->second;
        const double t = std::clamp(static_cast<double>(fa) / (static_cast<double>(fa) - fb), 0.02, 0.98);
        const Vec3 pa = position(a);
        const Vec3 pb = position(b);
        const auto index = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back(toFloat(plus(pa, scaled(minus(pb, pa), t))));
        edgeVertices.emplace(key, index);
        return index;
    }

    void addOriented(std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& d)
    {
        if (a == b || b == c || a == c) return;
        const Vec3 pa = toDouble(out.vertices[a]);
        const Vec3 n = cross(minus(toDouble(out.vertices[b]), pa), minus(toDouble(out.vertices[c]), pa));
        if (dot(n, d) >= 0.0) {
            out.triangles.push_back({a, b, c});
        } else {
            out.triangles.push_back({a, c, b});
        }
    }

    void cube(const CellKey& base)
    {
        static constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        static constexpr int kTetra[6][4] = {{0, 1, 2, 6}, {0, 3, 2, 6}, {0, 3, 7, 6},
                                             {0, 4, 7, 6}, {0, 4, 5, 6}, {0, 1, 5, 6}};
        CellKey keys[8];
        float f[8];
        for (int c = 0; c < 8; ++c) {
            keys[c] = {stepIndex(base.x, kCorner[c][0]), stepIndex(base.y, kCorner[c][1]),
                       stepIndex(base.z, kCorner[c][2])};
            f[c] = value(keys[c]);
        }
        for (const auto& tet : kTetra) {
            int inside[4];
            int outside[4];
            int ni = 0;
            int no = 0;
            bool missing = false;
            for (const int c : tet) {
                if (std::isnan(f[c])) missing = true;
                if (f[c] < 0.0f) {
                    inside[ni++] = c;
                } else {
                    outside[no++] = c;
                }
            }
            if (missing || ni == 0 || no == 0) continue;
            Vec3 meanIn{0.0, 0.0, 0.0};
            Vec3 meanOut{0.0, 0.0, 0.0};
            for (int k = 0; k < ni; ++k) meanIn = plus(meanIn, position(keys[inside[k]]));
            for (int k = 0; k < no; ++k) meanOut = plus(meanOut, position(keys[outside[k]]));
            const Vec3 d = minus(scaled(meanOut, 1.0 / no), scaled(meanIn, 1.0 / ni));
            auto vertex = [&](int a, int b) { return edgeVertex(keys[a], f[a], keys[b], f[b]); };
            if (ni == 1 || no == 1) {
                const int lone = ni == 1 ? inside[0] : outside[0];
                const int* others = ni == 1 ? outside : inside;
                addOriented(vertex(lone, others[0]), vertex(lone, others[1]), vertex(lone, others[2]), d);
            } else {
                const std::uint32_t q0 = vertex(outside[0], inside[0]);
                const std::uint32_t q1 = vertex(outside[1], inside[0]);
                const std::uint32_t q2 = vertex(outside[1], inside[1]);
                const std::uint32_t q3 = vertex(outside[0], inside[1]);
                addOriented(q0, q1, q2, d);
                addOriented(q0, q2, q3, d);
            }
        }
    }
};

}  // namespace

CellKey PointGrid::offsetKey(const CellKey& key, int dx, int dy, int dz)
{
    return {stepIndex(key.x, dx), stepIndex(key.y, dy), stepIndex(key.z, dz)};
}

PointGrid::PointGrid(const std::vector<Point3f>& pointList, double size) : points(&pointList), cellSize(size)
{
    cells.max_load_factor(1.0f);
    cells.reserve(pointList.size() / 4 + 16);
    for (std::size_t i = 0; i < pointList.size(); ++i) {
        pollDeadline(i);
        cells[keyOf(toDouble(pointList[i]))].push_back(static_cast<std::uint32_t>(i));
    }
}

std::vector<std::pair<double, std::uint32_t>> PointGrid::withinRadius(const Vec3& p, double radius,
                                                                      std::uint32_t leaveOut) const
{
    std::vector<std::pair<double, std::uint32_t>> out;
    forEachWithin(p, radius, [&](std::uint32_t i, double d2) {
        if (i != leaveOut) out.emplace_back(d2, i);
    });
    return out;
}

std::vector<std::uint32_t> PointGrid::nearest(const Vec3& p, std::size_t k, std::uint32_t leaveOut) const
{
    std::vector<std::pair<double, std::uint32_t>> found = withinRadius(p, cellSize, leaveOut);
    const std::size_t take = std::min(k, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(take), found.end());
    std::vector<std::uint32_t> out(take);
    for (std::size_t i = 0; i < take; ++i) out[i] = found[i].second;
    return out;
}

double pointSpacing(const Mesh& mesh)
{
    const std::size_t n = mesh.vertices.size();
    if (n < 3) return 1.0;
    double b = std::max(1e-6, mesh.typicalSpacing());
    double r = 2.0 * b;
    for (int attempt = 0; attempt < 6; ++attempt) {
        r = 2.0 * b;
        const PointGrid grid(mesh.vertices, r);
        std::size_t step = n / 2000;
        if (step < 2) step = 1;
        std::vector<double> distances;
        for (std::size_t i = 0; i < n; i += step) {
            double best = std::numeric_limits<double>::infinity();
            grid.forEachWithin(toDouble(mesh.vertices[i]), r, [&](std::uint32_t j, double d2) {
                if (j != i && d2 < best) best = d2;
            });
            if (best != std::numeric_limits<double>::infinity()) distances.push_back(std::sqrt(best));
        }
        if (2 * distances.size() > n / step) {
            const auto middle = distances.begin() + static_cast<std::ptrdiff_t>(distances.size() / 2);
            std::nth_element(distances.begin(), middle, distances.end());
            return std::max(1e-9, *middle);
        }
        b = r;
    }
    return r;
}

void estimateNormals(Mesh& mesh, std::size_t k)
{
    const std::size_t n = mesh.vertices.size();
    if (n <= 2 || mesh.normals.size() == n) return;
    const double s = pointSpacing(mesh);
    const PointGrid grid(mesh.vertices, 3.0 * s);
    std::vector<Vec3> normals(n, Vec3{0.0, 0.0, 1.0});
    std::vector<std::uint32_t> offsets(n + 1, 0);
    std::vector<std::uint32_t> neighbours;
    neighbours.reserve(n * k);
    for (std::size_t i = 0; i < n; ++i) {
        pollDeadline(i);
        const Vec3 p = toDouble(mesh.vertices[i]);
        const std::vector<std::uint32_t> near = grid.nearest(p, k, static_cast<std::uint32_t>(i));
        neighbours.insert(neighbours.end(), near.begin(), near.end());
        offsets[i + 1] = static_cast<std::uint32_t>(neighbours.size());
        if (near.size() < 3) continue;
        Vec3 c = p;
        for (const std::uint32_t j : near) c = plus(c, toDouble(mesh.vertices[j]));
        c = scaled(c, 1.0 / static_cast<double>(near.size() + 1));
        Eigen::Matrix3d m = Eigen::Matrix3d::Zero();
        auto add = [&](const Vec3& q) {
            const Eigen::Vector3d d(q[0] - c[0], q[1] - c[1], q[2] - c[2]);
            m += d * d.transpose();
        };
        add(p);
        for (const std::uint32_t j : near) add(toDouble(mesh.vertices[j]));
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(m);
        const Eigen::Vector3d e = solver.eigenvectors().col(0);
        normals[i] = unitOrZero({e.x(), e.y(), e.z()});
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return mesh.vertices[a][2] > mesh.vertices[b][2]; });
    std::vector<std::uint8_t> marked(n, 0);
    using Entry = std::tuple<double, std::uint32_t, std::uint32_t>;
    std::priority_queue<Entry> queue;
    std::uint64_t steps = 0;
    auto pushAround = [&](std::uint32_t i) {
        for (std::uint32_t e = offsets[i]; e < offsets[i + 1]; ++e) {
            const std::uint32_t j = neighbours[e];
            if (marked[j] == 0) queue.emplace(std::abs(dot(normals[i], normals[j])), i, j);
        }
    };
    for (const std::uint32_t start : order) {
        if (marked[start] != 0) continue;
        if (normals[start][2] < 0.0) normals[start] = scaled(normals[start], -1.0);
        marked[start] = 1;
        pushAround(start);
        while (!queue.empty()) {
            pollDeadline(steps++);
            const auto [w, i, j] = queue.top();
            queue.pop();
            if (marked[j] != 0) continue;
            if (dot(normals[j], normals[i]) < 0.0) normals[j] = scaled(normals[j], -1.0);
            marked[j] = 1;
            pushAround(j);
        }
    }
    mesh.normals.resize(n);
    for (std::size_t i = 0; i < n; ++i) mesh.normals[i] = toFloat(normals[i]);
}

Result<Mesh> meshPoints(const Mesh& cloud, double size)
{
    if (cloud.vertices.size() < 10) return Error{"Too few points to make a mesh from."};
    Mesh points;
    points.vertices = cloud.vertices;
    if (cloud.normals.size() == cloud.vertices.size()) points.normals = cloud.normals;
    estimateNormals(points, 12);
    const double s = pointSpacing(points);
    const double h = size > 0.0 ? size : 1.5 * s;
    const Bounds box = points.bounds();
    const double ex = (box.max[0] - box.min[0]) / h;
    const double ey = (box.max[1] - box.min[1]) / h;
    const double ez = (box.max[2] - box.min[2]) / h;
    if (ex * ey > 4e8 || ey * ez > 4e8 || ex * ez > 4e8) {
        return Error{"That detail is too fine for a cloud this size; choose a larger size."};
    }
    const PointGrid grid(points.vertices, 2.0 * h);
    std::unordered_set<CellKey, FibonacciCellHash> active;
    {
        std::unordered_set<CellKey, FibonacciCellHash> occupied;
        occupied.reserve(points.vertices.size());
        for (const Point3f& p : points.vertices) {
            const Vec3 q = toDouble(p);
            occupied.insert({cellIndex(q[0], h), cellIndex(q[1], h), cellIndex(q[2], h)});
        }
        // Each occupied cell brings its 26 neighbours: a detail far finer than the points' spacing
        // leaves every point a cell of its own, and the cells to work through would outnumber
        // what a repair may make. The count stops as soon as it passes the bound, with an estimate
        // of where it was going from the share of occupied cells seen.
        const auto tooMany = [](std::uint64_t cells) {
            return Error{"Meshing at that detail would work through about " + groupThousands(cells) +
                         " cells, more than " + groupThousands(kMostMeshCells) + "; choose a larger size."};
        };
        if (occupied.size() > kMostMeshCells) return tooMany(9 * occupied.size());
        active.reserve(2 * points.vertices.size());
        std::uint64_t seen = 0;
        for (const CellKey& key : occupied) {
            pollDeadline(seen);
            ++seen;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dz = -1; dz <= 1; ++dz) active.insert(PointGrid::offsetKey(key, dx, dy, dz));
                }
            }
            if (active.size() > kMostMeshCells) {
                return tooMany(static_cast<std::uint64_t>(static_cast<double>(active.size()) *
                                                          static_cast<double>(occupied.size()) /
                                                          static_cast<double>(seen)));
            }
        }
    }
    Extraction work{points, grid, h, {}, {}, {}};
    work.values.reserve(2 * active.size());
    std::uint64_t cubes = 0;
    for (const CellKey& key : active) {
        pollDeadline(cubes++);
        work.cube(key);
    }
    if (work.out.triangles.empty()) return Error{"No surface could be made from these points."};
    Mesh result = std::move(work.out);
    removeSmallPieces(result, 0.01);
    fillHolesCurved(result, 3.0 * h, nullptr);
    result.computeNormals();
    return result;
}

}  // namespace cad::scan
