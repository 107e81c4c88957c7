// The shells of a welded mesh: flat patches of triangles become faces, their borders become
// wires, and border edges in line are joined, as the kernel's merging of faces and edges on one
// surface or curve does, but in one pass over the mesh's own connectivity.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <BRepLib_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include "core/exchange/mesh_topology.h"

namespace cad::mesh {
namespace {

/// Faces lie on one plane when their normals are this close (radians) and their distance is below
/// the kernel's confusion distance; edges are in line when their directions are this close.
constexpr double kSameDirection = 1e-12;
constexpr int kClockStride = 4096;

std::size_t at(int index)
{
    return static_cast<std::size_t>(index);
}

class Shells {
public:
    Shells(const WeldedMesh& mesh, const std::vector<char>& chosenParts, const geometry::Deadline& deadline)
        : mesh_(mesh), chosen_(chosenParts), deadline_(deadline)
    {
    }

    std::optional<std::vector<TopoDS_Shell>> build()
    {
        if (!findRegions() || !findEdges() || !findChains()) return std::nullopt;
        std::vector<std::vector<std::vector<int>>> loopsOfRegion(regionSeeds_.size());
        if (!findLoops(loopsOfRegion)) return std::nullopt;

        BRep_Builder builder;
        std::vector<TopoDS_Shell> shells(at(mesh_.partCount));
        std::vector<char> made(shells.size(), 0);
        for (std::size_t r = 0; r < regionSeeds_.size(); ++r) {
            if (expired()) return std::nullopt;
            const int seed = regionSeeds_[r];
            const gp_Pnt& origin = mesh_.vertices[at(mesh_.triangles[at(seed)][0])];
            TopoDS_Face face;
            builder.MakeFace(face, new Geom_Plane(gp_Pln(origin, mesh_.normals[at(seed)])),
                             Precision::Confusion());
            for (const std::vector<int>& loop : loopsOfRegion[r]) builder.Add(face, wireOf(loop));
            const std::size_t part = at(mesh_.parts[at(seed)]);
            if (!made[part]) {
                builder.MakeShell(shells[part]);
                made[part] = 1;
            }
            builder.Add(shells[part], face);
        }
        std::vector<TopoDS_Shell> result;
        for (std::size_t part = 0; part < shells.size(); ++part) {
            if (!made[part]) continue;
            shells[part].Closed(closedParts_[part] != 0);
            result.push_back(shells[part]);
        }
        return result;
    }

private:
    bool expired() { return ++steps_ % kClockStride == 0 && deadline_.passed(); }

    bool chosen(int triangle) const { return chosen_[at(mesh_.parts[at(triangle)])] != 0; }
    int startOf(int halfEdge) const { return mesh_.triangles[at(triangleOf(halfEdge))][at(halfEdge % 3)]; }
    int endOf(int halfEdge) const { return startOf(nextHalfEdge(halfEdge)); }
    const gp_Pnt& point(int vertex) const { return mesh_.vertices[at(vertex)]; }

    /// Whether the triangle lies on the plane of the region's first triangle.
    bool onSeedPlane(int seed, int triangle) const
    {
        const gp_Dir& a = mesh_.normals[at(seed)];
        const gp_Dir& b = mesh_.normals[at(triangle)];
        if (a.Dot(b) <= 0.0 || gp_Vec(a).Crossed(gp_Vec(b)).Magnitude() > kSameDirection) return false;
        const gp_Vec offset(point(mesh_.triangles[at(seed)][0]), point(mesh_.triangles[at(triangle)][0]));
        return std::abs(offset.Dot(gp_Vec(a))) < Precision::Confusion();
    }

    /// Patches of edge-connected triangles on the plane of their first triangle.
    bool findRegions()
    {
        region_.assign(mesh_.triangles.size(), -1);
        closedParts_.assign(at(mesh_.partCount), 1);
        std::vector<int> stack;
        for (int t = 0; t < static_cast<int>(mesh_.triangles.size()); ++t) {
            if (!chosen(t) || region_[at(t)] >= 0) continue;
            const int r = static_cast<int>(regionSeeds_.size());
            regionSeeds_.push_back(t);
            region_[at(t)] = r;
            stack.push_back(t);
            while (!stack.empty()) {
                if (expired()) return false;
                const int current = stack.back();
                stack.pop_back();
                for (int k = 0; k < 3; ++k) {
                    const int twin = mesh_.twins[at(3 * current + k)];
                    if (twin < 0) {
                        closedParts_[at(mesh_.parts[at(current)])] = 0;
                        continue;
                    }
                    const int neighbour = triangleOf(twin);
                    if (region_[at(neighbour)] >= 0 || !onSeedPlane(t, neighbour)) continue;
                    region_[at(neighbour)] = r;
                    stack.push_back(neighbour);
                }
            }
        }
        return true;
    }

    bool isBorder(int halfEdge) const
    {
        const int twin = mesh_.twins[at(halfEdge)];
        return twin < 0 || region_[at(triangleOf(twin))] != region_[at(triangleOf(halfEdge))];
    }

    /// One edge for each border between two regions (or at the mesh's border), with the vertices it
    /// joins and, per vertex, how many such edges meet there and the first two of them.
    bool findEdges()
    {
        edgeOf_.assign(mesh_.twins.size(), -1);
        degree_.assign(mesh_.vertices.size(), 0);
        incident_.assign(mesh_.vertices.size(), {-1, -1});
        for (int h = 0; h < static_cast<int>(mesh_.twins.size()); ++h) {
            if (expired()) return false;
            if (region_[at(triangleOf(h))] < 0 || !isBorder(h) || edgeOf_[at(h)] >= 0) continue;
            const int edge = static_cast<int>(edgeEnds_.size());
            edgeOf_[at(h)] = edge;
            if (const int twin = mesh_.twins[at(h)]; twin >= 0) edgeOf_[at(twin)] = edge;
            edgeEnds_.push_back({startOf(h), endOf(h)});
            edgeSides_.push_back(sidesOf(h));
            for (const int vertex : edgeEnds_.back()) {
                int& count = degree_[at(vertex)];
                if (count < 2) incident_[at(vertex)][at(count)] = edge;
                ++count;
            }
        }
        return true;
    }

    /// The regions on both sides of a border half-edge, smaller first (-1: none).
    std::array<int, 2> sidesOf(int halfEdge) const
    {
        const int twin = mesh_.twins[at(halfEdge)];
        const int a = region_[at(triangleOf(halfEdge))];
        const int b = twin < 0 ? -1 : region_[at(triangleOf(twin))];
        return {std::min(a, b), std::max(a, b)};
    }

    int otherEnd(int edge, int vertex) const
    {
        const std::array<int, 2>& ends = edgeEnds_[at(edge)];
        return ends[0] == vertex ? ends[1] : ends[0];
    }

    /// Whether an edge through this vertex goes on into its other edge: exactly two edges meet
    /// there, with the same faces on their sides, in line.
    bool passesThrough(int vertex) const
    {
        if (degree_[at(vertex)] != 2) return false;
        const auto [first, second] = incident_[at(vertex)];
        if (edgeSides_[at(first)] != edgeSides_[at(second)]) return false;
        const gp_Vec a(point(vertex), point(otherEnd(first, vertex)));
        const gp_Vec b(point(vertex), point(otherEnd(second, vertex)));
        const gp_Vec across = a.Normalized().Crossed(b.Normalized());
        return a.Dot(b) < 0.0 && across.Magnitude() <= kSameDirection;
    }

    /// Runs of edges in line become one kernel edge each: `chainOf_` gives each border edge its run
    /// and whether it runs along it.
    bool findChains()
    {
        chainOf_.assign(edgeEnds_.size(), -1);
        alongChain_.assign(edgeEnds_.size(), 1);
        through_.resize(mesh_.vertices.size());
        for (std::size_t v = 0; v < mesh_.vertices.size(); ++v)
            through_[v] = passesThrough(static_cast<int>(v));
        for (int edge = 0; edge < static_cast<int>(edgeEnds_.size()); ++edge) {
            if (expired()) return false;
            if (chainOf_[at(edge)] >= 0) continue;
            // Back to the run's first vertex, then forward to its last.
            int first = edgeEnds_[at(edge)][0];
            int behind = edge;
            for (std::size_t guard = 0; through_[at(first)] && guard < edgeEnds_.size(); ++guard) {
                const auto [a, b] = incident_[at(first)];
                behind = a == behind ? b : a;
                first = otherEnd(behind, first);
            }
            const int chain = static_cast<int>(chainEnds_.size());
            int vertex = first;
            int current = behind;
            for (std::size_t guard = 0; guard <= edgeEnds_.size(); ++guard) {
                chainOf_[at(current)] = chain;
                alongChain_[at(current)] = static_cast<char>(edgeEnds_[at(current)][0] == vertex);
                vertex = otherEnd(current, vertex);
                if (!through_[at(vertex)] || vertex == first) break;
                const auto [a, b] = incident_[at(vertex)];
                current = a == current ? b : a;
            }
            chainEnds_.push_back({first, vertex});
        }
        return true;
    }

    /// The border half-edge of the same region that follows `halfEdge` at its end vertex: turn
    /// about that vertex through the region's triangles until a border is met.
    int nextBorder(int halfEdge) const
    {
        int candidate = nextHalfEdge(halfEdge);
        for (std::size_t guard = 0; !isBorder(candidate) && guard < mesh_.twins.size(); ++guard) {
            candidate = nextHalfEdge(mesh_.twins[at(candidate)]);
        }
        return candidate;
    }

    /// The border loops of each region as lists of signed runs (run + 1, negative when walked
    /// against the run), each starting where a run starts.
    bool findLoops(std::vector<std::vector<std::vector<int>>>& loopsOfRegion)
    {
        std::vector<char> walked(mesh_.twins.size(), 0);
        std::vector<int> halfEdges;
        for (int h = 0; h < static_cast<int>(mesh_.twins.size()); ++h) {
            if (region_[at(triangleOf(h))] < 0 || walked[at(h)] || !isBorder(h)) continue;
            halfEdges.clear();
            for (int current = h; !walked[at(current)]; current = nextBorder(current)) {
                if (expired()) return false;
                walked[at(current)] = 1;
                halfEdges.push_back(current);
            }
            // Start at a vertex where a run starts or ends, so that no run is cut in two.
            const auto start = std::find_if(halfEdges.begin(), halfEdges.end(),
                                            [&](int halfEdge) { return !through_[at(startOf(halfEdge))]; });
            std::rotate(halfEdges.begin(), start == halfEdges.end() ? halfEdges.begin() : start,
                        halfEdges.end());
            std::vector<int> loop;
            for (const int halfEdge : halfEdges) {
                const int edge = edgeOf_[at(halfEdge)];
                const bool alongEdge = edgeEnds_[at(edge)][0] == startOf(halfEdge);
                const int run =
                    (chainOf_[at(edge)] + 1) * (alongEdge == (alongChain_[at(edge)] != 0) ? 1 : -1);
                if (loop.empty() || loop.back() != run) loop.push_back(run);
            }
            loopsOfRegion[at(region_[at(triangleOf(h))])].push_back(std::move(loop));
        }
        return true;
    }

    const TopoDS_Vertex& vertexShape(int vertex)
    {
        auto [found, fresh] = vertexShapes_.try_emplace(vertex);
        if (fresh) BRep_Builder().MakeVertex(found->second, point(vertex), Precision::Confusion());
        return found->second;
    }

    const TopoDS_Edge& chainShape(int chain)
    {
        auto [found, fresh] = chainShapes_.try_emplace(chain);
        if (fresh) {
            const auto [first, last] = chainEnds_[at(chain)];
            found->second = BRepLib_MakeEdge(vertexShape(first), vertexShape(last)).Edge();
        }
        return found->second;
    }

    TopoDS_Wire wireOf(const std::vector<int>& loop)
    {
        BRep_Builder builder;
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (const int run : loop) {
            TopoDS_Edge edge = chainShape(std::abs(run) - 1);
            if (run < 0) edge.Reverse();
            builder.Add(wire, edge);
        }
        wire.Closed(Standard_True);
        return wire;
    }

    const WeldedMesh& mesh_;
    const std::vector<char>& chosen_;
    const geometry::Deadline& deadline_;
    std::int64_t steps_ = 0;

    std::vector<int> region_;
    std::vector<int> regionSeeds_;
    std::vector<char> closedParts_;
    std::vector<int> edgeOf_;
    std::vector<std::array<int, 2>> edgeEnds_;
    std::vector<std::array<int, 2>> edgeSides_;
    std::vector<int> degree_;
    std::vector<std::array<int, 2>> incident_;
    std::vector<char> through_;
    std::vector<int> chainOf_;
    std::vector<char> alongChain_;
    std::vector<std::array<int, 2>> chainEnds_;
    std::unordered_map<int, TopoDS_Vertex> vertexShapes_;
    std::unordered_map<int, TopoDS_Edge> chainShapes_;
};

}  // namespace

std::optional<std::vector<TopoDS_Shell>> buildShells(const WeldedMesh& mesh,
                                                     const std::vector<char>& chosenParts,
                                                     const geometry::Deadline& deadline)
{
    return Shells(mesh, chosenParts, deadline).build();
}

}  // namespace cad::mesh
