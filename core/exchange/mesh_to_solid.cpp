// meshToSolid: usable triangles, welded corners, consistent winding and connected parts, then
// the shells of mesh_faces.cpp closed into a solid.
#include "core/exchange/mesh_to_solid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <unordered_map>

#include <BRep_Builder.hxx>
#include <Precision.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>

#include "core/exchange/kernel_calls.h"
#include "core/exchange/mesh_topology.h"

namespace cad {
namespace {

using mesh::WeldedMesh;

constexpr double kShortestSide = 1e-9;  // mm
/// Loops of our own ask the clock once per this many steps.
constexpr int kClockStride = 4096;

/// Counts loop steps and asks the deadline now and then.
class Clock {
public:
    explicit Clock(const geometry::Deadline& deadline) : deadline_(deadline) {}
    /// True once the deadline has passed (asked every kClockStride calls).
    bool expired() { return ++steps_ % kClockStride == 0 && deadline_.passed(); }

private:
    const geometry::Deadline& deadline_;
    std::int64_t steps_ = 0;
};

bool finitePoint(const gp_Pnt& point)
{
    return std::isfinite(point.X()) && std::isfinite(point.Y()) && std::isfinite(point.Z());
}

/// Vertices within the tolerance of one another, found through a grid of cells as wide as the
/// tolerance; points met again exactly are found without the grid.
class Welder {
public:
    explicit Welder(double tolerance) : tolerance_(tolerance), inverse_(1.0 / tolerance) {}

    int vertexOf(const gp_Pnt& point, std::vector<gp_Pnt>& vertices)
    {
        const Exact exact{point.X(), point.Y(), point.Z()};
        if (const auto found = exact_.find(exact); found != exact_.end()) return found->second;
        const std::array<double, 3> cell = cellOf(point);
        int vertex = -1;
        for (int dx = -1; dx <= 1 && vertex < 0; ++dx) {
            for (int dy = -1; dy <= 1 && vertex < 0; ++dy) {
                for (int dz = -1; dz <= 1 && vertex < 0; ++dz) {
                    const auto found = cells_.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (found == cells_.end()) continue;
                    for (const int candidate : found->second) {
                        if (vertices[static_cast<std::size_t>(candidate)].Distance(point) <= tolerance_) {
                            vertex = candidate;
                            break;
                        }
                    }
                }
            }
        }
        if (vertex < 0) {
            vertex = static_cast<int>(vertices.size());
            vertices.push_back(point);
            cells_[{cell[0], cell[1], cell[2]}].push_back(vertex);
        }
        exact_.emplace(exact, vertex);
        return vertex;
    }

private:
    struct Exact {
        double x, y, z;
        bool operator==(const Exact& other) const { return std::memcmp(this, &other, sizeof(Exact)) == 0; }
    };
    struct Cell {
        double x, y, z;
        bool operator==(const Cell&) const = default;
    };
    template <class Key>
    struct Hash {
        std::size_t operator()(const Key& key) const
        {
            std::uint64_t words[3];
            std::memcpy(words, &key, sizeof(words));
            std::uint64_t hash = 1469598103934665603ull;
            for (const std::uint64_t word : words) hash = (hash ^ word) * 1099511628211ull;
            return static_cast<std::size_t>(hash ^ (hash >> 29));
        }
    };

    std::array<double, 3> cellOf(const gp_Pnt& point) const
    {
        return {std::floor(point.X() * inverse_), std::floor(point.Y() * inverse_),
                std::floor(point.Z() * inverse_)};
    }

    double tolerance_;
    double inverse_;
    std::unordered_map<Exact, int, Hash<Exact>> exact_;
    std::unordered_map<Cell, std::vector<int>, Hash<Cell>> cells_;
};

/// The usable triangles over welded vertices, each with its normal; nothing when time runs out.
std::optional<WeldedMesh> weld(const std::vector<MeshTriangle>& triangles, double tolerance, Clock& clock)
{
    WeldedMesh mesh;
    Welder welder(std::max(tolerance, Precision::Confusion()));
    std::set<std::array<int, 3>> seen;
    for (const MeshTriangle& corners : triangles) {
        if (clock.expired()) return std::nullopt;
        if (!finitePoint(corners[0]) || !finitePoint(corners[1]) || !finitePoint(corners[2])) continue;
        if (corners[0].Distance(corners[1]) < kShortestSide ||
            corners[1].Distance(corners[2]) < kShortestSide ||
            corners[2].Distance(corners[0]) < kShortestSide) {
            continue;
        }
        std::array<int, 3> welded{};
        for (int k = 0; k < 3; ++k) welded[k] = welder.vertexOf(corners[k], mesh.vertices);
        if (welded[0] == welded[1] || welded[1] == welded[2] || welded[2] == welded[0]) continue;
        // A triangle over the corners of one before it, facing the same way, adds no surface, and
        // thousands of them on one edge would make the faces' search quadratic. (One facing the
        // other way is kept: two back to back close a flat mesh on itself.)
        std::array<int, 3> key = welded;
        std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
        if (!seen.insert(key).second) continue;
        const gp_Pnt& a = mesh.vertices[static_cast<std::size_t>(welded[0])];
        const gp_Pnt& b = mesh.vertices[static_cast<std::size_t>(welded[1])];
        const gp_Pnt& c = mesh.vertices[static_cast<std::size_t>(welded[2])];
        const gp_Vec normal = gp_Vec(a, b).Crossed(gp_Vec(a, c));
        const double longest = std::max({a.Distance(b), b.Distance(c), c.Distance(a)});
        // Twice the area over the longest side is the smallest height: a sliver thinner than the
        // kernel's confusion distance has no plane of its own.
        if (!(normal.Magnitude() > Precision::Confusion() * longest)) continue;
        mesh.triangles.push_back(welded);
        mesh.normals.emplace_back(normal);
    }
    return mesh;
}

/// Half-edges of the mesh sorted by the edge they lie on.
struct EdgeUse {
    std::uint64_t key;
    int halfEdge;
};

std::vector<EdgeUse> edgeUses(const WeldedMesh& mesh)
{
    std::vector<EdgeUse> uses;
    uses.reserve(mesh.triangles.size() * 3);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const auto a = static_cast<std::uint64_t>(mesh.triangles[t][static_cast<std::size_t>(k)]);
            const auto b =
                static_cast<std::uint64_t>(mesh.triangles[t][static_cast<std::size_t>((k + 1) % 3)]);
            uses.push_back({(std::min(a, b) << 32) | std::max(a, b), static_cast<int>(3 * t) + k});
        }
    }
    std::sort(uses.begin(), uses.end(), [](const EdgeUse& x, const EdgeUse& y) {
        return x.key != y.key ? x.key < y.key : x.halfEdge < y.halfEdge;
    });
    return uses;
}

/// Pairs of half-edges on edges that exactly two triangles share.
std::vector<int> edgePartners(const WeldedMesh& mesh)
{
    std::vector<int> partners(mesh.triangles.size() * 3, -1);
    const std::vector<EdgeUse> uses = edgeUses(mesh);
    for (std::size_t i = 0; i < uses.size();) {
        std::size_t j = i;
        while (j < uses.size() && uses[j].key == uses[i].key) ++j;
        if (j - i == 2) {
            partners[static_cast<std::size_t>(uses[i].halfEdge)] = uses[i + 1].halfEdge;
            partners[static_cast<std::size_t>(uses[i + 1].halfEdge)] = uses[i].halfEdge;
        }
        i = j;
    }
    return partners;
}

int startOf(const WeldedMesh& mesh, int halfEdge)
{
    return mesh.triangles[static_cast<std::size_t>(mesh::triangleOf(halfEdge))]
                         [static_cast<std::size_t>(halfEdge % 3)];
}

/// Winds the triangles of each connected part alike (turning over those that disagree with the
/// part's first triangle), numbers the parts and links the half-edges that run against each other.
bool orient(WeldedMesh& mesh, Clock& clock)
{
    const std::vector<int> partners = edgePartners(mesh);
    const std::size_t count = mesh.triangles.size();
    std::vector<char> flipped(count, 0);
    mesh.parts.assign(count, -1);
    std::vector<int> stack;
    for (std::size_t seed = 0; seed < count; ++seed) {
        if (mesh.parts[seed] >= 0) continue;
        const int part = mesh.partCount++;
        mesh.parts[seed] = part;
        stack.push_back(static_cast<int>(seed));
        while (!stack.empty()) {
            if (clock.expired()) return false;
            const int t = stack.back();
            stack.pop_back();
            for (int k = 0; k < 3; ++k) {
                const int h = 3 * t + k;
                const int other = partners[static_cast<std::size_t>(h)];
                if (other < 0) continue;
                const int neighbour = mesh::triangleOf(other);
                if (mesh.parts[static_cast<std::size_t>(neighbour)] >= 0) continue;
                // The two triangles agree when they run along the shared edge in opposite directions.
                const bool same = startOf(mesh, h) == startOf(mesh, other);
                flipped[static_cast<std::size_t>(neighbour)] = static_cast<char>(
                    same ? !flipped[static_cast<std::size_t>(t)] : flipped[static_cast<std::size_t>(t)]);
                mesh.parts[static_cast<std::size_t>(neighbour)] = part;
                stack.push_back(neighbour);
            }
        }
    }
    for (std::size_t t = 0; t < count; ++t) {
        if (!flipped[t]) continue;
        std::swap(mesh.triangles[t][1], mesh.triangles[t][2]);
        mesh.normals[t].Reverse();
    }
    // Partners still running the same way after the turning (a mesh that cannot be wound alike)
    // are no twins: the edge is a border on both sides.
    mesh.twins = edgePartners(mesh);
    for (std::size_t h = 0; h < mesh.twins.size(); ++h) {
        const int other = mesh.twins[h];
        if (other >= 0 && startOf(mesh, static_cast<int>(h)) == startOf(mesh, other)) mesh.twins[h] = -1;
    }
    return true;
}

double signedVolume(const WeldedMesh& mesh, int part)
{
    double sum = 0.0;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        if (mesh.parts[t] != part) continue;
        const gp_XYZ& a = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t][0])].XYZ();
        const gp_XYZ& b = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t][1])].XYZ();
        const gp_XYZ& c = mesh.vertices[static_cast<std::size_t>(mesh.triangles[t][2])].XYZ();
        sum += a.Dot(b.Crossed(c));
    }
    return sum / 6.0;
}

}  // namespace

Result<TopoDS_Shape> meshToSolid(const std::vector<MeshTriangle>& triangles, double tolerance,
                                 std::chrono::nanoseconds limit)
{
    const std::string tooLong =
        "Making a solid of the mesh took too long " + limitText(limit) + "; reduce the mesh first.";
    const std::string failed = "The geometry kernel couldn't make a shape of the mesh.";
    const geometry::Deadline deadline(limit);
    Clock clock(deadline);
    std::optional<WeldedMesh> mesh = weld(triangles, tolerance, clock);
    if (!mesh) return Error{tooLong};
    if (mesh->triangles.empty()) return Error{"There are no usable triangles."};
    if (!orient(*mesh, clock)) return Error{tooLong};

    std::vector<char> closed(static_cast<std::size_t>(mesh->partCount), 1);
    for (std::size_t h = 0; h < mesh->twins.size(); ++h) {
        if (mesh->twins[h] < 0) closed[static_cast<std::size_t>(mesh->parts[h / 3])] = 0;
    }
    const auto firstClosed = std::find(closed.begin(), closed.end(), 1);
    std::vector<char> chosen(closed.size(), firstClosed == closed.end() ? 1 : 0);
    if (firstClosed != closed.end()) chosen[static_cast<std::size_t>(firstClosed - closed.begin())] = 1;

    return callTranslator<TopoDS_Shape>(failed, [&]() -> Result<TopoDS_Shape> {
        std::optional<std::vector<TopoDS_Shell>> shells = mesh::buildShells(*mesh, chosen, deadline);
        if (!shells) return Error{tooLong};
        BRep_Builder builder;
        if (firstClosed != closed.end()) {
            TopoDS_Solid solid;
            builder.MakeSolid(solid);
            builder.Add(solid, shells->front());
            if (signedVolume(*mesh, static_cast<int>(firstClosed - closed.begin())) < 0.0) solid.Reverse();
            return TopoDS_Shape(solid);
        }
        if (shells->size() == 1) return TopoDS_Shape(shells->front());
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (const TopoDS_Shell& shell : *shells) builder.Add(compound, shell);
        return TopoDS_Shape(compound);
    });
}

}  // namespace cad
