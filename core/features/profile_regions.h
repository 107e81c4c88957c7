// Closed regions of a sketch: its curves split into planar faces, material told from holes by the
// nesting of the loops, regions named after the curves that bound them, and the open chains.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>

#include "core/base/result.h"
#include "core/sketch/entity.h"
#include "core/sketch/entity_edges.h"

namespace cad::geometry {

/// One curve as a kernel edge (3D, on the sketch plane) with a name.
using NamedEdge = cad::sketch::EntityEdge;

/// A sketch split into regions.
struct ProfileRegions {
    /// Planar region faces on the sketch plane, oriented forward (normal along the plane's normal),
    /// internal edges removed, each an independent copy.
    std::vector<TopoDS_Face> regions;
    /// Connected groups of curves that lie on no closed loop.
    int openChains = 0;
    /// Names of the regions' edges: the sketch curve's name, or for a curve cut at crossings the
    /// curve's name + "[n]", pieces numbered from 1 along the curve.
    std::vector<NamedEdge> curves;
};

/// Curve names by edge (same underlying edge and location, any orientation); the first entry
/// given for an edge wins.
class CurveLookup {
public:
    explicit CurveLookup(const std::vector<NamedEdge>& curves);
    /// The name of the edge, or null when no entry names it.
    const std::string* find(const TopoDS_Shape& edge) const { return names_.Seek(edge); }

private:
    NCollection_DataMap<TopoDS_Shape, std::string, TopTools_ShapeMapHasher> names_;
};

/// The regions bounded by the sketch's non-construction curves. Without `includeHoles` only the
/// material areas (odd nesting depth); with it every bounded area, so areas inside holes can be
/// named and picked.
Result<ProfileRegions> profileRegions(const gp_Ax3& plane, const std::vector<sketch::Entity>& entities,
                                      bool includeHoles);

/// The regions of a sketch whose curves are one full circle alone, turning about the normal of a
/// right-handed plane whose directions run along the coordinate axes and whose origin lies on the
/// axis of its normal (origin planes and planes offset from them): the disc inside it, made without
/// splitting, the same faces and curves as the split gives (profileRegions takes this way when it
/// can). The disc is bounded by the given edge itself, which gains its curve on the disc's
/// surface. Nothing for any other sketch, or for a tilted or shifted plane, on which the split
/// may widen the circle's tolerance by the rounding of its points.
std::optional<ProfileRegions> loneCircleRegions(const gp_Ax3& plane, const std::vector<NamedEdge>& edges);

/// The regions of the curves by the general split, whatever they are.
Result<ProfileRegions> splitProfileRegions(const gp_Ax3& plane, const std::vector<NamedEdge>& edges,
                                           bool includeHoles);

/// "Region(" + the distinct names (cut before any "[") of the named curves of the face's outer
/// wire, sorted byte-wise and joined by "+", + ")"; empty when none is named.
std::string regionName(const ProfileRegions& profile, const TopoDS_Face& face);
/// The same with the curve names already looked up.
std::string regionName(const CurveLookup& curves, const TopoDS_Face& face);

/// The first region whose regionName equals `text` exactly, alone with its curves; nothing when
/// no region has that name.
std::optional<ProfileRegions> findRegion(const ProfileRegions& profile, const std::string& text);

/// The non-construction curves of the sketch that lie on open chains, in chain order.
std::vector<NamedEdge> sketchWires(const gp_Ax3& plane, const std::vector<sketch::Entity>& entities);

/// The number of connected groups of edges that lie on no closed loop: ends within 1e-7 mm are
/// one vertex, and edges with a loose end are peeled off until none is left.
int countOpenChains(const std::vector<NamedEdge>& edges);

}  // namespace cad::geometry
