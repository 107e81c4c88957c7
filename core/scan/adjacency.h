// The neighbourhood of a scan mesh: the triangles around every vertex and the triangle across
// every edge, and the connected pieces that follow from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// Marks an edge with no single triangle across it (a boundary or a non-manifold edge).
inline constexpr std::uint32_t noAdjacentTriangle = 0xFFFFFFFFu;

/// Triangles around vertices and across edges, built by buildAdjacency.
class Adjacency {
public:
    /// Per triangle t and slot e: the triangle across the edge from corner e to corner (e + 1) % 3,
    /// or noAdjacentTriangle.
    std::vector<Triangle> neighbours;
    /// Vertex count + 1 entries: vertex v's triangles are vertexTriangles[vertexOffsets[v]] up to
    /// but not including vertexTriangles[vertexOffsets[v + 1]].
    std::vector<std::uint32_t> vertexOffsets;
    /// The triangles around each vertex in increasing order, once per corner at that vertex.
    std::vector<std::uint32_t> vertexTriangles;
};

/// The adjacency of `mesh`, by a counting sort over the corners.
Adjacency buildAdjacency(const Mesh& mesh);

/// The piece of every triangle, where triangles sharing a vertex belong to one piece; pieces are
/// numbered by size, largest first (ties in the order found). Stores the number of pieces through
/// `pieceCount` when given.
std::vector<std::uint32_t> connectedComponents(const Mesh& mesh, const Adjacency& adjacency,
                                               std::size_t* pieceCount = nullptr);

}  // namespace cad::scan
