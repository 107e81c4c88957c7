// Splitting a sketch into region faces, telling material from holes, naming regions after their
// bounding curves, and finding the curves of open chains.
#include "core/features/profile_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iterator>
#include <map>
#include <set>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <NCollection_DataMap.hxx>
#include <OSD_Parallel.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/features/planar_tools.h"
#include "core/features/shape_info.h"
#include "core/sketch/sketch_plane.h"

namespace cad::geometry {
namespace {

constexpr double kVertexTolerance = 1e-7;
constexpr double kChainTolerance = 1e-6;
/// How far (radians) a circle's axis may lie from the plane's normal to count as turning about it.
constexpr double kSameAxis = 1e-12;
/// Sketches with at least this many regions copy them on the kernel's thread pool.
constexpr int kParallelRegionCount = 8;

constexpr const char* kCouldNotBuild = "The geometry kernel could not build the sketch profiles: ";
constexpr const char* kNoGeometry = "The sketch has no geometry to make a profile from.";
constexpr const char* kNoClosedLoops =
    "The sketch has no closed loops: close the outline so it encloses an area.";

/// Names keyed by sub-shape (same underlying shape and location, any orientation).
using ShapeNames = NCollection_DataMap<TopoDS_Shape, std::string, TopTools_ShapeMapHasher>;

/// Numbers points so that each reuses the first earlier vertex within kVertexTolerance; a grid of
/// cells twice the tolerance wide keeps the search local.
class VertexNumbering {
public:
    int number(const gp_Pnt& p)
    {
        const Cell c = cellOf(p);
        int best = -1;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells_.end()) continue;
                    for (int v : it->second) {
                        if ((best < 0 || v < best) && points_[v].Distance(p) <= kVertexTolerance) best = v;
                    }
                }
            }
        }
        if (best >= 0) return best;
        points_.push_back(p);
        const int index = static_cast<int>(points_.size()) - 1;
        cells_[c].push_back(index);
        return index;
    }
    int count() const { return static_cast<int>(points_.size()); }

private:
    using Cell = std::array<std::int64_t, 3>;

    static std::int64_t coordinateCell(double v)
    {
        const double cell = std::floor(v / (2.0 * kVertexTolerance));
        if (!(cell > -4e18)) return static_cast<std::int64_t>(-4e18);
        if (!(cell < 4e18)) return static_cast<std::int64_t>(4e18);
        return static_cast<std::int64_t>(cell);
    }
    static Cell cellOf(const gp_Pnt& p)
    {
        return {coordinateCell(p.X()), coordinateCell(p.Y()), coordinateCell(p.Z())};
    }

    std::vector<gp_Pnt> points_;
    std::map<Cell, std::vector<int>> cells_;
};

/// The start and end points of an edge as it is stored (orientation ignored).
std::pair<gp_Pnt, gp_Pnt> endPoints(const TopoDS_Edge& edge)
{
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(edge, first, last);
    if (!first.IsNull() && !last.IsNull()) return {BRep_Tool::Pnt(first), BRep_Tool::Pnt(last)};
    const BRepAdaptor_Curve curve(edge);
    return {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
}

/// Whether the wire's chain comes back to its start.
bool isClosedWire(const TopoDS_Wire& wire)
{
    if (BRep_Tool::IsClosed(wire)) return true;
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(wire, first, last);
    return !first.IsNull() && !last.IsNull() &&
           (first.IsSame(last) || BRep_Tool::Pnt(first).Distance(BRep_Tool::Pnt(last)) <= kChainTolerance);
}

int findRoot(std::vector<int>& parent, int v)
{
    while (parent[v] != v) {
        parent[v] = parent[parent[v]];
        v = parent[v];
    }
    return v;
}

/// Where along `source` the middle of `piece` lies: the curve parameter of its projection, 0 when
/// it cannot be projected.
double parameterAlong(const TopoDS_Edge& source, const TopoDS_Edge& piece)
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(source, first, last);
    if (curve.IsNull()) return 0.0;
    GeomAPI_ProjectPointOnCurve projection(edgeMiddle(piece), curve, first, last);
    return projection.NbPoints() > 0 ? projection.LowerDistanceParameter() : 0.0;
}

/// The pieces of every sketch curve in the split, named after the curve ("Arc2", or "Arc2[1]",
/// "Arc2[2]" along the curve when it was cut). A piece shared by two curves keeps the first name.
ShapeNames namePieces(BRepAlgoAPI_Splitter& splitter, const std::vector<NamedEdge>& edges)
{
    ShapeNames names;
    for (const NamedEdge& curve : edges) {
        std::vector<std::pair<double, TopoDS_Edge>> pieces;
        for (const TopoDS_Shape& image : splitter.Modified(curve.edge)) {
            if (image.ShapeType() == TopAbs_EDGE) pieces.push_back({0.0, TopoDS::Edge(image)});
        }
        if (pieces.empty() && !splitter.IsDeleted(curve.edge)) pieces.push_back({0.0, curve.edge});
        if (pieces.size() == 1) {
            if (!names.IsBound(pieces.front().second)) names.Bind(pieces.front().second, curve.name);
            continue;
        }
        for (auto& piece : pieces) piece.first = parameterAlong(curve.edge, piece.second);
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (!names.IsBound(pieces[i].second)) {
                names.Bind(pieces[i].second, curve.name + "[" + std::to_string(i + 1) + "]");
            }
        }
    }
    return names;
}

/// Nesting parity of the split faces, starting from the outer face (0) and flipping across every
/// boundary edge; internal and external edges are not crossed. -1 for faces never reached.
std::vector<int> nestingLabels(const TopTools_IndexedMapOfShape& faces,
                               const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces, int outer)
{
    std::vector<int> label(faces.Extent(), -1);
    std::vector<int> stack{outer};
    label[outer] = 0;
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        for (TopExp_Explorer it(faces(f + 1), TopAbs_EDGE); it.More(); it.Next()) {
            const TopAbs_Orientation o = it.Current().Orientation();
            if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;
            const int e = edgeFaces.FindIndex(it.Current());
            if (e == 0) continue;
            for (const TopoDS_Shape& other : edgeFaces(e)) {
                const int g = faces.FindIndex(other) - 1;
                if (g < 0 || g == f || label[g] >= 0) continue;
                label[g] = 1 - label[f];
                stack.push_back(g);
            }
        }
    }
    return label;
}

/// An independent forward copy of a split face without internal edges; its named edges are
/// appended to `curves`.
TopoDS_Face regionCopy(const TopoDS_Face& face, const ShapeNames& pieceNames, std::vector<NamedEdge>& curves)
{
    BRepBuilderAPI_Copy copier(face, Standard_True, Standard_False);
    std::vector<NamedEdge> named;
    TopTools_IndexedMapOfShape faceEdges;
    TopExp::MapShapes(face, TopAbs_EDGE, faceEdges);
    for (int i = 1; i <= faceEdges.Extent(); ++i) {
        const std::string* name = pieceNames.Seek(faceEdges(i));
        if (name == nullptr) continue;
        for (const TopoDS_Shape& image : copier.Modified(faceEdges(i))) {
            if (image.ShapeType() == TopAbs_EDGE) named.push_back({TopoDS::Edge(image), *name});
        }
    }
    TopoDS_Shape copy = copier.Shape();
    BRepTools::RemoveInternals(copy, Standard_True);
    TopoDS_Face region = TopoDS::Face(copy);
    region.Orientation(TopAbs_FORWARD);
    // Names of internal edges that went with them are of no region edge any more.
    TopTools_IndexedMapOfShape kept;
    TopExp::MapShapes(region, TopAbs_EDGE, kept);
    for (NamedEdge& entry : named) {
        if (kept.Contains(entry.edge)) curves.push_back(std::move(entry));
    }
    return region;
}

Result<ProfileRegions> splitIntoRegions(const gp_Ax3& plane, const std::vector<NamedEdge>& edges,
                                        bool includeHoles)
{
    ProfileRegions profile;
    profile.openChains = countOpenChains(edges);

    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    std::vector<TopoDS_Edge> tools;
    for (const NamedEdge& e : edges) {
        builder.Add(compound, e.edge);
        tools.push_back(e.edge);
    }
    const PlaneSheet sheet = planeSheet(plane, compound);
    if (sheet.face.IsNull()) return Error{kNoGeometry};
    // Each curve keeps its 2D curve on the sheet's plane from here on: the split looks it up again
    // and again while it sorts the loops into faces, and without a stored one it projects the
    // curve onto the plane afresh each time.
    for (const TopoDS_Edge& edge : tools) BRepLib::BuildPCurveForEdgeOnPlane(edge, sheet.face);
    const std::unique_ptr<BRepAlgoAPI_Splitter> split = splitSheet(sheet.face, tools);
    if (split == nullptr) return Error{"The geometry kernel could not split the sketch into regions."};
    BRepAlgoAPI_Splitter& splitter = *split;

    const ShapeNames pieceNames = namePieces(splitter, edges);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(splitter.Shape(), TopAbs_FACE, faces);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(splitter.Shape(), TopAbs_EDGE, TopAbs_FACE, edgeFaces);

    int outer = -1;
    for (int f = 0; f < faces.Extent() && outer < 0; ++f) {
        if (faceContains(TopoDS::Face(faces(f + 1)), sheet.probe)) outer = f;
    }
    if (outer < 0) return Error{"Could not tell inside from outside in the sketch regions."};

    const std::vector<int> label = nestingLabels(faces, edgeFaces, outer);
    std::vector<int> kept;
    for (int f = 0; f < faces.Extent(); ++f) {
        const bool material = label[f] == 1;
        const bool hole = includeHoles && label[f] == 0 && f != outer;
        if (material || hole) kept.push_back(f);
    }
    // Each copy reads the split only; with many regions they are made on the kernel's thread
    // pool, and gathered in face order either way.
    struct Copied {
        TopoDS_Face face;
        std::vector<NamedEdge> curves;
        std::exception_ptr failure;
    };
    std::vector<Copied> copies(kept.size());
    const auto copyOne = [&](int i) {
        Copied& out = copies[static_cast<std::size_t>(i)];
        // Each task runs under a guard of its own thread; a failure is raised again on the caller's.
        withKernelGuard(
            [&] {
                out.face = regionCopy(TopoDS::Face(faces(kept[static_cast<std::size_t>(i)] + 1)), pieceNames,
                                      out.curves);
            },
            [&](const std::string& text) {
                out.failure = std::make_exception_ptr(Standard_Failure(text.c_str()));
            });
    };
    const int count = static_cast<int>(kept.size());
    OSD_Parallel::For(0, count, copyOne, !(kernelParallel() && count >= kParallelRegionCount));
    for (Copied& copy : copies) {
        if (copy.failure) std::rethrow_exception(copy.failure);
        profile.regions.push_back(copy.face);
        profile.curves.insert(profile.curves.end(), std::make_move_iterator(copy.curves.begin()),
                              std::make_move_iterator(copy.curves.end()));
    }
    if (profile.regions.empty()) return Error{profile.openChains > 0 ? kNoClosedLoops : kNoGeometry};
    return profile;
}

/// Whether each of the plane's directions runs along a coordinate axis and its origin lies on the
/// axis of its normal: the distance of a point made on it to it then comes out as exactly zero,
/// however the kernel works it out, so splitting leaves a circle's tolerance as it is.
bool isAxisAligned(const gp_Ax3& plane)
{
    const auto alongAnAxis = [](const gp_XYZ& v) {
        int nonZero = 0;
        for (int i = 1; i <= 3; ++i) {
            if (v.Coord(i) == 0.0) continue;
            if (std::abs(v.Coord(i)) != 1.0) return false;
            ++nonZero;
        }
        return nonZero == 1;
    };
    const gp_XYZ normal = plane.Direction().XYZ();
    if (!alongAnAxis(normal) || !alongAnAxis(plane.XDirection().XYZ()) ||
        !alongAnAxis(plane.YDirection().XYZ())) {
        return false;
    }
    for (int i = 1; i <= 3; ++i) {
        if (normal.Coord(i) == 0.0 && plane.Location().Coord(i) != 0.0) return false;
    }
    return true;
}

}  // namespace

std::optional<ProfileRegions> loneCircleRegions(const gp_Ax3& plane, const std::vector<NamedEdge>& edges)
{
    if (edges.size() != 1 || !plane.Direct() || !isAxisAligned(plane)) return std::nullopt;
    const NamedEdge& curve = edges.front();
    if (curve.edge.Orientation() != TopAbs_FORWARD || !curve.edge.Location().IsIdentity())
        return std::nullopt;
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(curve.edge, first, last);
    if (first.IsNull() || !first.IsSame(last)) return std::nullopt;
    TopLoc_Location place;
    double from = 0.0;
    double to = 0.0;
    const Handle(Geom_Circle) circle =
        Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(curve.edge, place, from, to));
    if (circle.IsNull() || !place.IsIdentity() ||
        !circle->Axis().Direction().IsEqual(plane.Direction(), kSameAxis)) {
        return std::nullopt;
    }
    // The disc as the split leaves it: a face on the plane's own surface bounded by the circle
    // running forward, with its curve on that surface.
    BRep_Builder builder;
    TopoDS_Face disc;
    builder.MakeFace(disc, new Geom_Plane(gp_Pln(plane)), Precision::Confusion());
    BRepLib::BuildPCurveForEdgeOnPlane(curve.edge, disc);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    builder.Add(wire, curve.edge);
    wire.Closed(Standard_True);
    builder.Add(disc, wire);
    ProfileRegions profile;
    profile.regions.push_back(disc);
    profile.curves.push_back(curve);
    return profile;
}

Result<ProfileRegions> splitProfileRegions(const gp_Ax3& plane, const std::vector<NamedEdge>& edges,
                                           bool includeHoles)
{
    return guardKernel<ProfileRegions>(kCouldNotBuild, [&]() -> Result<ProfileRegions> {
        if (edges.empty()) return Error{kNoGeometry};
        return splitIntoRegions(plane, edges, includeHoles);
    });
}

CurveLookup::CurveLookup(const std::vector<NamedEdge>& curves)
{
    for (const NamedEdge& curve : curves) {
        if (!names_.IsBound(curve.edge)) names_.Bind(curve.edge, curve.name);
    }
}

int countOpenChains(const std::vector<NamedEdge>& edges)
{
    VertexNumbering numbering;
    std::vector<std::array<int, 2>> ends;
    ends.reserve(edges.size());
    for (const NamedEdge& e : edges) {
        const auto [a, b] = endPoints(e.edge);
        const int va = numbering.number(a);
        ends.push_back({va, numbering.number(b)});
    }
    const int vertexCount = numbering.count();
    std::vector<int> count(vertexCount, 0);
    std::vector<std::vector<int>> incident(vertexCount);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (int v : ends[i]) {
            ++count[v];
            incident[v].push_back(static_cast<int>(i));
        }
    }

    // Peel off edges with a loose end until none is left; what stays lies on closed loops. The
    // edges peeled do not depend on the order they are taken in.
    std::vector<char> marked(ends.size(), 0);
    std::vector<int> loose;
    for (int v = 0; v < vertexCount; ++v) {
        if (count[v] == 1) loose.push_back(v);
    }
    while (!loose.empty()) {
        const int v = loose.back();
        loose.pop_back();
        if (count[v] != 1) continue;
        for (int e : incident[v]) {
            if (marked[e]) continue;
            marked[e] = 1;
            for (int w : ends[e]) {
                if (--count[w] == 1) loose.push_back(w);
            }
            break;
        }
    }

    std::vector<int> parent(vertexCount);
    for (int v = 0; v < vertexCount; ++v) parent[v] = v;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (marked[i]) parent[findRoot(parent, ends[i][0])] = findRoot(parent, ends[i][1]);
    }
    std::set<int> groups;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (marked[i]) groups.insert(findRoot(parent, ends[i][0]));
    }
    return static_cast<int>(groups.size());
}

Result<ProfileRegions> profileRegions(const gp_Ax3& plane, const std::vector<sketch::Entity>& entities,
                                      bool includeHoles)
{
    return guardKernel<ProfileRegions>(kCouldNotBuild, [&]() -> Result<ProfileRegions> {
        const std::vector<NamedEdge> edges = sketch::entityEdges(plane, entities, false);
        if (edges.empty()) return Error{kNoGeometry};
        // A circle alone crosses nothing: its disc needs no split.
        if (std::optional<ProfileRegions> disc = loneCircleRegions(plane, edges)) return std::move(*disc);
        return splitIntoRegions(plane, edges, includeHoles);
    });
}

std::string regionName(const ProfileRegions& profile, const TopoDS_Face& face)
{
    if (face.IsNull()) return {};
    return regionName(CurveLookup(profile.curves), face);
}

std::string regionName(const CurveLookup& lookup, const TopoDS_Face& face)
{
    if (face.IsNull()) return {};
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    if (outer.IsNull()) return {};
    std::set<std::string> names;
    for (TopExp_Explorer it(outer, TopAbs_EDGE); it.More(); it.Next()) {
        if (const std::string* name = lookup.find(it.Current()))
            names.insert(name->substr(0, name->find('[')));
    }
    if (names.empty()) return {};
    std::string text = "Region(";
    bool first = true;
    for (const std::string& name : names) {
        if (!first) text += '+';
        text += name;
        first = false;
    }
    text += ')';
    return text;
}

std::optional<ProfileRegions> findRegion(const ProfileRegions& profile, const std::string& text)
{
    for (const TopoDS_Face& region : profile.regions) {
        if (regionName(profile, region) != text) continue;
        ProfileRegions found;
        found.regions.push_back(region);
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(region, TopAbs_EDGE, edges);
        for (const NamedEdge& curve : profile.curves) {
            if (edges.Contains(curve.edge)) found.curves.push_back(curve);
        }
        return found;
    }
    return std::nullopt;
}

std::vector<NamedEdge> sketchWires(const gp_Ax3& plane, const std::vector<sketch::Entity>& entities)
{
    std::vector<NamedEdge> found;
    return withKernelGuard(
        [&] {
            const std::vector<NamedEdge> curves = sketch::entityEdges(plane, entities, false);
            if (curves.empty()) return found;
            std::vector<TopoDS_Edge> edges;
            for (const NamedEdge& c : curves) edges.push_back(c.edge);
            std::vector<gp_Pnt> middles;
            middles.reserve(curves.size());
            for (const NamedEdge& c : curves) middles.push_back(edgeMiddle(c.edge));
            for (const TopoDS_Wire& wire : connectEdges(edges)) {
                if (isClosedWire(wire)) continue;
                for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
                    const gp_Pnt middle = edgeMiddle(TopoDS::Edge(it.Current()));
                    for (std::size_t i = 0; i < curves.size(); ++i) {
                        if (middles[i].Distance(middle) >= kChainTolerance) continue;
                        const bool listed = std::any_of(found.begin(), found.end(), [&](const NamedEdge& f) {
                            return f.edge.IsSame(curves[i].edge);
                        });
                        if (!listed) found.push_back(curves[i]);
                        break;
                    }
                }
            }
            return found;
        },
        [](const std::string&) { return std::vector<NamedEdge>{}; });
}

}  // namespace cad::geometry
