// The welded, consistently wound triangle mesh that meshToSolid builds its shape from, and the
// step that turns chosen connected parts of it into kernel shells.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <TopoDS_Shell.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/features/deadline.h"

namespace cad::mesh {

/// Triangles over shared vertices. Half-edge h = 3 * triangle + corner runs from that corner to
/// the next one.
struct WeldedMesh {
    std::vector<gp_Pnt> vertices;
    std::vector<std::array<int, 3>> triangles;
    /// Unit normal of each triangle, along its winding.
    std::vector<gp_Dir> normals;
    /// Per half-edge: the half-edge of the neighbouring triangle that runs the other way along the
    /// same edge, or -1 at the mesh's border (and at edges of more than two triangles, or whose
    /// triangles cannot be wound alike).
    std::vector<int> twins;
    /// Per triangle: its connected part, numbered in the order of each part's first triangle.
    std::vector<int> parts;
    int partCount = 0;
};

inline int triangleOf(int halfEdge)
{
    return halfEdge / 3;
}
inline int nextHalfEdge(int halfEdge)
{
    return halfEdge - halfEdge % 3 + (halfEdge % 3 + 1) % 3;
}

/// One shell per chosen part, in part order: one planar face per patch of edge-connected
/// triangles on one plane (the first triangle's), bounded by its border loops; edges in line
/// that meet at a vertex no other edge meets are one edge. Faces are forward along the winding.
/// Nothing when the deadline passes first.
std::optional<std::vector<TopoDS_Shell>> buildShells(const WeldedMesh& mesh,
                                                     const std::vector<char>& chosenParts,
                                                     const geometry::Deadline& deadline);

}  // namespace cad::mesh
