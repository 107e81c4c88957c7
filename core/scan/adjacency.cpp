// Building the vertex-to-triangle lists by prefix sums, the neighbours across edges from them (on
// worker threads for a large mesh), and the connected pieces by a walk with an explicit stack.
#include "core/scan/adjacency.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/scan/parallel_ranges.h"

namespace cad::scan {
namespace {

/// Triangles listed at a vertex beyond which their matches are tallied instead of searched.
constexpr std::uint32_t kDenseFan = 64;
/// Meshes below this many triangles find their neighbours on the calling thread.
constexpr std::size_t kOnOneThread = 200'000;

/// For one vertex a and one vertex b: how many entries of a's triangle list hold b among their
/// corners, and the first two distinct triangles among them.
struct FanTally {
    std::uint32_t entries = 0;
    std::uint32_t first = noAdjacentTriangle;
    std::uint32_t second = noAdjacentTriangle;
};

std::unordered_map<std::uint32_t, FanTally> tallyFan(const Mesh& mesh, const Adjacency& adjacency,
                                                     std::uint32_t a)
{
    std::unordered_map<std::uint32_t, FanTally> tally;
    for (std::uint32_t i = adjacency.vertexOffsets[a]; i < adjacency.vertexOffsets[a + 1]; ++i) {
        const std::uint32_t u = adjacency.vertexTriangles[i];
        const Triangle& corners = mesh.triangles[u];
        for (int c = 0; c < 3; ++c) {
            if ((c > 0 && corners[c] == corners[0]) || (c > 1 && corners[c] == corners[1])) continue;
            FanTally& entry = tally[corners[c]];
            ++entry.entries;
            if (entry.first == noAdjacentTriangle) {
                entry.first = u;
            } else if (entry.second == noAdjacentTriangle && entry.first != u) {
                entry.second = u;
            }
        }
    }
    return tally;
}

/// The tallies of the vertices with dense fans, by vertex and other vertex.
using Fans = std::unordered_map<std::uint32_t, std::unordered_map<std::uint32_t, FanTally>>;

/// The neighbours of triangle t across its three edges, into `adjacency.neighbours[t]`.
void neighboursOf(const Mesh& mesh, Adjacency& adjacency, const Fans& fans, std::size_t t)
{
    const Triangle& tri = mesh.triangles[t];
    for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = tri[e];
        const std::uint32_t b = tri[(e + 1) % 3];
        if (adjacency.vertexOffsets[a + 1] - adjacency.vertexOffsets[a] > kDenseFan) {
            const FanTally& tally = fans.at(a).at(b);
            // t is listed at a once for each of its corners there, and holds b.
            const auto own = static_cast<std::uint32_t>((tri[0] == a) + (tri[1] == a) + (tri[2] == a));
            if (tally.entries - own == 1)
                adjacency.neighbours[t][e] = tally.first != t ? tally.first : tally.second;
            continue;
        }
        std::uint32_t match = noAdjacentTriangle;
        int matches = 0;
        for (std::uint32_t i = adjacency.vertexOffsets[a]; i < adjacency.vertexOffsets[a + 1]; ++i) {
            const std::uint32_t other = adjacency.vertexTriangles[i];
            if (other == t) continue;
            const Triangle& o = mesh.triangles[other];
            if (o[0] == b || o[1] == b || o[2] == b) {
                match = other;
                ++matches;
            }
        }
        if (matches == 1) adjacency.neighbours[t][e] = match;
    }
}

}  // namespace

Adjacency buildAdjacency(const Mesh& mesh)
{
    Adjacency out;
    const std::size_t triangleCount = mesh.triangles.size();
    out.neighbours.assign(triangleCount,
                          Triangle{noAdjacentTriangle, noAdjacentTriangle, noAdjacentTriangle});
    out.vertexOffsets.assign(mesh.vertices.size() + 1, 0);
    for (const Triangle& tri : mesh.triangles) {
        for (const std::uint32_t v : tri) ++out.vertexOffsets[v + 1];
    }
    std::partial_sum(out.vertexOffsets.begin(), out.vertexOffsets.end(), out.vertexOffsets.begin());

    out.vertexTriangles.resize(out.vertexOffsets.back());
    std::vector<std::uint32_t> cursor(out.vertexOffsets.begin(), out.vertexOffsets.end() - 1);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        for (const std::uint32_t v : mesh.triangles[t])
            out.vertexTriangles[cursor[v]++] = static_cast<std::uint32_t>(t);
    }
    cursor = {};

    // Around a vertex that many triangles share (repeated shells welded together) the walk of its
    // list for every edge would cost the square of its length: there the matches are tallied once,
    // before the triangles are gone through.
    Fans fans;
    for (std::uint32_t v = 0; v + 1 < out.vertexOffsets.size(); ++v) {
        if (out.vertexOffsets[v + 1] - out.vertexOffsets[v] > kDenseFan)
            fans.emplace(v, tallyFan(mesh, out, v));
    }
    // Each triangle writes only its own neighbours: a large mesh is gone through on worker threads.
    const auto findNeighbours = [&](std::size_t begin, std::size_t end) {
        for (std::size_t t = begin; t < end; ++t) neighboursOf(mesh, out, fans, t);
    };
    if (triangleCount < kOnOneThread) {
        findNeighbours(0, triangleCount);
    } else {
        runInRanges(triangleCount, workerCount(0), findNeighbours);
    }
    return out;
}

std::vector<std::uint32_t> connectedComponents(const Mesh& mesh, const Adjacency& adjacency,
                                               std::size_t* pieceCount)
{
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    const std::size_t triangleCount = mesh.triangles.size();
    std::vector<std::uint32_t> labels(triangleCount, kNone);
    // A vertex's list is walked once: a second walk would find every triangle there labelled, and
    // around a vertex that thousands of triangles share, walking it for each of them costs the
    // square of their number.
    std::vector<std::uint8_t> walked(mesh.vertices.size(), 0);
    std::vector<std::size_t> sizes;
    std::vector<std::uint32_t> stack;
    for (std::size_t start = 0; start < triangleCount; ++start) {
        if (labels[start] != kNone) continue;
        const auto piece = static_cast<std::uint32_t>(sizes.size());
        std::size_t size = 0;
        labels[start] = piece;
        stack.push_back(static_cast<std::uint32_t>(start));
        while (!stack.empty()) {
            const std::uint32_t t = stack.back();
            stack.pop_back();
            ++size;
            for (const std::uint32_t v : mesh.triangles[t]) {
                if (walked[v] != 0) continue;
                walked[v] = 1;
                for (std::uint32_t i = adjacency.vertexOffsets[v]; i < adjacency.vertexOffsets[v + 1]; ++i) {
                    const std::uint32_t other = adjacency.vertexTriangles[i];
                    if (labels[other] != kNone) continue;
                    labels[other] = piece;
                    stack.push_back(other);
                }
            }
        }
        sizes.push_back(size);
    }

    std::vector<std::uint32_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::uint32_t> rank(sizes.size());
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = static_cast<std::uint32_t>(i);
    for (std::uint32_t& label : labels) label = rank[label];
    if (pieceCount != nullptr) *pieceCount = sizes.size();
    return labels;
}

}  // namespace cad::scan
