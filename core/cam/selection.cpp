// Selection geometry: areas, outlines and holes from reference texts, in work coordinates.
#include "core/cam/selection.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/base/text_utils.h"
#include "core/cam/face_edges.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/document/sketch_references.h"

namespace cad::cam {
namespace {

constexpr double kJoinTolerance = 0.001;
constexpr double kLevelTolerance = 1e-6;
constexpr double kUpright = 0.999999;

using EdgeLists = std::vector<std::vector<gp_Pnt>>;

bool near(const gp_Pnt& a, const gp_Pnt& b)
{
    return a.Distance(b) <= kJoinTolerance;
}

bool isRegionText(const std::string& text)
{
    return text.find("Region(") != std::string::npos;
}

/// Each distinct edge of the shape as a point list; false when the shape has none.
bool appendEdgeLists(const TopoDS_Shape& shape, EdgeLists& lists)
{
    if (shape.IsNull()) {
        return false;
    }
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        lists.push_back(edgePoints(TopoDS::Edge(edges(i))));
    }
    return edges.Extent() > 0;
}

Polyline toWork(const std::vector<gp_Pnt>& points, const SetupOutput& setup, HeightRange& range)
{
    Polyline out;
    out.reserve(points.size());
    for (const gp_Pnt& p : points) {
        const Point3 work = modelToWorkPoint(setup, p);
        out.push_back({work.x, work.y});
        range.add(work.z);
    }
    return out;
}

std::string areaEmptyMessage(const std::string& strategy)
{
    return strategy == "vcarve" ? "Pick the region to carve (lettering, a sketch region or a flat face)."
                                : "Pick the pocket's floor, a closed region, or its outline.";
}

std::string outlineEmptyMessage(const std::string& strategy)
{
    if (strategy == "chamfer") {
        return "Pick the edges to chamfer.";
    }
    return strategy == "trace" ? "Pick the curves to follow."
                               : "Pick the faces, regions or edges to contour.";
}

/// The body a face reference points into (its object resolved), or a null shape.
TopoDS_Shape bodyOf(const Document& document, const std::string& text)
{
    const Result<ResolvedReference> body = resolveReferenceShape(document, referencedObjectName(text));
    return body.ok() && body->kind == ReferenceKind::Body ? body->shape : TopoDS_Shape();
}

}  // namespace

void HeightRange::add(double height)
{
    if (!any) {
        any = true;
        lowest = highest = height;
        return;
    }
    lowest = std::min(lowest, height);
    highest = std::max(highest, height);
}

Point3 modelToWorkPoint(const SetupOutput& setup, const gp_Pnt& point)
{
    const gp_Pnt p = point.Transformed(setup.frame);
    return {p.X() - setup.workZero.x, p.Y() - setup.workZero.y, p.Z() - setup.workZero.z};
}

gp_Dir modelToSetupDirection(const SetupOutput& setup, const gp_Dir& direction)
{
    return direction.Transformed(setup.frame);
}

std::vector<gp_Pnt> edgePoints(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    std::vector<gp_Pnt> points;
    if (curve.GetType() != GeomAbs_Line) {
        GCPnts_QuasiUniformDeflection sampler(curve, 0.002, GeomAbs_C1);
        if (sampler.IsDone() && sampler.NbPoints() >= 2) {
            points.reserve(static_cast<std::size_t>(sampler.NbPoints()));
            for (int i = 1; i <= sampler.NbPoints(); ++i) {
                points.push_back(sampler.Value(i));
            }
        }
    }
    if (points.size() < 2) {
        points = {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
    }
    if (edge.Orientation() == TopAbs_REVERSED) {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

Ring wirePolygon(const TopoDS_Wire& wire, const TopoDS_Face& face, const SetupOutput& setup)
{
    Ring ring;
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const std::vector<gp_Pnt> points = edgePoints(it.Current());
        if (points.size() < 2) {
            continue;
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const Point3 work = modelToWorkPoint(setup, points[i]);
            ring.push_back({work.x, work.y});
        }
    }
    return ring;
}

void chainEdges(EdgeLists& lists, const SetupOutput& setup, RingList& closed, std::vector<Polyline>& open,
                HeightRange& range)
{
    while (!lists.empty()) {
        std::vector<gp_Pnt> chain = std::move(lists.back());
        lists.pop_back();
        for (bool joined = true; joined && !chain.empty();) {
            joined = false;
            for (std::size_t i = 0; i < lists.size(); ++i) {
                std::vector<gp_Pnt>& list = lists[i];
                if (list.empty()) {
                    continue;
                }
                if (near(list.front(), chain.back())) {
                    chain.insert(chain.end(), list.begin() + 1, list.end());
                } else if (near(list.back(), chain.back())) {
                    chain.insert(chain.end(), list.rbegin() + 1, list.rend());
                } else if (near(list.back(), chain.front())) {
                    chain.insert(chain.begin(), list.begin(), list.end() - 1);
                } else if (near(list.front(), chain.front())) {
                    chain.insert(chain.begin(), list.rbegin(), list.rend() - 1);
                } else {
                    continue;
                }
                lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
        const bool isClosed = chain.size() >= 3 && near(chain.front(), chain.back());
        Polyline points = toWork(chain, setup, range);
        if (isClosed) {
            points.pop_back();
            closed.push_back(std::move(points));
        } else {
            open.push_back(std::move(points));
        }
    }
}

namespace {

/// The work z of a flat face's plane level in the setup, or why it isn't level.
Result<double> planeLevel(const gp_Pln& plane, const SetupOutput& setup)
{
    if (std::abs(modelToSetupDirection(setup, plane.Axis().Direction()).Z()) < kUpright) {
        return Error{"a picked face isn't level in this setup (its normal isn't along the setup's Z)"};
    }
    return modelToWorkPoint(setup, plane.Location()).z;
}

}  // namespace

Result<double> faceLevel(const TopoDS_Face& face, const SetupOutput& setup)
{
    const BRepAdaptor_Surface surface(face);
    if (surface.GetType() != GeomAbs_Plane) {
        return Error{"a picked face isn't flat"};
    }
    return planeLevel(surface.Plane(), setup);
}

DrillHole* findHoleAt(std::vector<DrillHole>& holes, double x, double y)
{
    for (DrillHole& hole : holes) {
        if (std::abs(hole.x - x) <= kJoinTolerance && std::abs(hole.y - y) <= kJoinTolerance) {
            return &hole;
        }
    }
    return nullptr;
}

namespace {

Result<RingList> selectAreasNow(const Document& document, const std::vector<std::string>& references,
                                const std::string& strategy, const SetupOutput& setup, HeightRange& range)
{
    if (references.empty()) {
        return Error{areaEmptyMessage(strategy)};
    }
    std::vector<std::string> areaTexts;
    // Faces already resolved, spared a second resolution; those picked flat keep their plane,
    // spared a second look at their surface.
    struct PickedFace {
        TopoDS_Face face;
        std::optional<gp_Pln> plane;
    };
    std::vector<PickedFace> flatFaces;
    EdgeLists lists;
    for (const std::string& text : references) {
        const Result<ResolvedReference> resolved = resolveReferenceShape(document, text);
        std::optional<gp_Pln> plane;
        if (resolved.ok() && resolved->kind == ReferenceKind::Face && !isRegionText(text)) {
            const BRepAdaptor_Surface surface(TopoDS::Face(resolved->shape));
            if (surface.GetType() == GeomAbs_Plane) {
                plane = surface.Plane();
            }
        }
        if (plane) {
            flatFaces.push_back({TopoDS::Face(resolved->shape), plane});
        } else if (!resolved.ok() || resolved->kind == ReferenceKind::Face ||
                   resolved->kind == ReferenceKind::Sketch || isRegionText(text)) {
            areaTexts.push_back(text);
        } else if (!appendEdgeLists(resolved->shape, lists)) {
            return Error{"Pocket: " + text::excerpt(text) + " isn't a floor, region or edge."};
        }
    }
    RingList boundaries;
    if (!lists.empty()) {
        HeightRange loopRange;
        std::vector<Polyline> open;
        chainEdges(lists, setup, boundaries, open, loopRange);
        if (!open.empty()) {
            return Error{"Pocket: the outline isn't closed; pick edges all the way round."};
        }
        if (loopRange.highest - loopRange.lowest > kLevelTolerance) {
            return Error{"Pocket: the outline isn't flat in this setup."};
        }
        range.add(loopRange.lowest);
    }
    if (!areaTexts.empty()) {
        Result<geometry::ProfileRegions> profile = resolveProfile(document, areaTexts);
        if (!profile.ok()) {
            return Error{profile.error()};
        }
        for (const TopoDS_Face& region : profile->regions) {
            flatFaces.push_back({region, std::nullopt});
        }
    }
    for (const auto& [face, plane] : flatFaces) {
        const Result<double> level = plane ? planeLevel(*plane, setup) : faceLevel(face, setup);
        if (!level.ok()) {
            return Error{"Pocket: " + level.error() + "."};
        }
        if (range.any && std::abs(*level - range.lowest) > kLevelTolerance) {
            return Error{"Pocket: pick floors at one depth (one operation each)."};
        }
        range.add(*level);
        for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
            boundaries.push_back(wirePolygon(TopoDS::Wire(wires.Current()), face, setup));
        }
    }
    return boundaries;
}

thread_local AreaSelectionMemo* activeMemo = nullptr;

/// Whether two transforms are held alike, so that they move every point alike.
bool sameTransform(const gp_Trsf& a, const gp_Trsf& b)
{
    const gp_XYZ& ta = a.TranslationPart();
    const gp_XYZ& tb = b.TranslationPart();
    if (a.Form() != b.Form() || a.ScaleFactor() != b.ScaleFactor() || ta.X() != tb.X() || ta.Y() != tb.Y() ||
        ta.Z() != tb.Z()) {
        return false;
    }
    const gp_Mat ma = a.HVectorialPart();
    const gp_Mat mb = b.HVectorialPart();
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 3; ++column) {
            if (ma.Value(row, column) != mb.Value(row, column)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

struct AreaSelectionMemo::Entries {
    struct Entry {
        const Document* document;
        std::vector<std::string> references;
        std::string strategy;
        gp_Trsf frame;
        Point3 workZero;
        std::optional<EntityPins> pins;
        Result<RingList> areas;
        HeightRange range;
    };
    std::vector<Entry> list;
};

AreaSelectionMemo::AreaSelectionMemo() : outer_(activeMemo), entries_(std::make_unique<Entries>())
{
    activeMemo = this;
}

AreaSelectionMemo::~AreaSelectionMemo()
{
    activeMemo = outer_;
}

Result<RingList> selectAreas(const Document& document, const std::vector<std::string>& references,
                             const std::string& strategy, const SetupOutput& setup, HeightRange& range)
{
    AreaSelectionMemo* memo = activeMemo;
    if (memo == nullptr || range.any) {
        return selectAreasNow(document, references, strategy, setup, range);
    }
    // References resolve through the entity pins in force (those of the operation updating).
    const EntityPins* pinned = document.pinsInForce();
    const std::optional<EntityPins> pins = pinned ? std::optional<EntityPins>(*pinned) : std::nullopt;
    for (const AreaSelectionMemo::Entries::Entry& entry : memo->entries_->list) {
        if (entry.document == &document && entry.references == references && entry.strategy == strategy &&
            entry.workZero == setup.workZero && sameTransform(entry.frame, setup.frame) &&
            entry.pins == pins) {
            range = entry.range;
            return entry.areas;
        }
    }
    Result<RingList> areas = selectAreasNow(document, references, strategy, setup, range);
    memo->entries_->list.push_back(
        {&document, references, strategy, setup.frame, setup.workZero, pins, areas, range});
    return areas;
}

namespace {

/// A chamfer's wire of a picked face: its edges where a wall rises go to `out.risingEdges`; false
/// when no edge of it falls away (it has nothing to chamfer).
bool keepFallingEdges(const TopoDS_Wire& wire, const TopoDS_Face& face, const TopoDS_Shape& body,
                      const SetupOutput& setup, OutlineSelection& out)
{
    bool anyFalls = false;
    for (FaceEdge& edge : faceEdges(wire, face, body, setup)) {
        anyFalls = anyFalls || edge.fallsAway;
        if (!edge.fallsAway) {
            out.risingEdges.push_back(std::move(edge.points));
        }
    }
    return anyFalls;
}

}  // namespace

Result<OutlineSelection> selectOutlines(const Document& document, const std::vector<std::string>& references,
                                        const std::string& strategy, const SetupOutput& setup,
                                        HeightRange& range)
{
    if (references.empty()) {
        return Error{outlineEmptyMessage(strategy)};
    }
    std::vector<TopoDS_Face> faces;
    // A chamfer's faces of bodies, with their body: which of their edges fall away is told from it.
    std::vector<TopoDS_Shape> bodies;
    EdgeLists lists;
    for (const std::string& text : references) {
        const Result<ResolvedReference> resolved = resolveReference(document, text);
        if (resolved.ok() && resolved->kind != ReferenceKind::Sketch && !isRegionText(text)) {
            if (resolved->kind == ReferenceKind::Face) {
                faces.push_back(TopoDS::Face(resolved->shape));
                bodies.push_back(strategy == "chamfer" ? bodyOf(document, text) : TopoDS_Shape());
            } else if (!appendEdgeLists(resolved->shape, lists)) {
                return Error{"Contour: " + text::excerpt(text) + " isn't a face, region or edge."};
            }
            continue;
        }
        const Result<geometry::ProfileRegions> profile = resolveProfile(document, {text});
        if (!profile.ok()) {
            return Error{resolved.ok() ? profile.error() : resolved.error()};
        }
        faces.insert(faces.end(), profile->regions.begin(), profile->regions.end());
        bodies.resize(faces.size());
    }
    OutlineSelection out;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const TopoDS_Face& face = faces[k];
        const Result<double> level = faceLevel(face, setup);
        if (!level.ok()) {
            return Error{"Contour: " + level.error() + "."};
        }
        range.add(*level);
        const TopoDS_Wire outer = BRepTools::OuterWire(face);
        for (TopExp_Explorer wires(face, TopAbs_WIRE); wires.More(); wires.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(wires.Current());
            const bool isOuter = wire.IsSame(outer);
            if (strategy == "chamfer" && !bodies[k].IsNull() &&
                !keepFallingEdges(wire, face, bodies[k], setup, out)) {
                continue;
            }
            if (isOuter || strategy == "trace") {
                out.loops.push_back(wirePolygon(wire, face, setup));
            } else if (strategy == "chamfer" || strategy == "contour") {
                out.innerLoops.push_back(wirePolygon(wire, face, setup));
            }
        }
    }
    chainEdges(lists, setup, out.loops, out.chains, range);
    return out;
}

Result<std::vector<DrillHole>> selectHoles(const Document& document,
                                           const std::vector<std::string>& references,
                                           const std::string& strategy, const SetupOutput& setup,
                                           HeightRange& range)
{
    if (references.empty()) {
        return Error{strategy == "drilling" ? "Pick the holes, circles or points to drill."
                                            : "Pick the holes' walls or circles."};
    }
    std::vector<DrillHole> holes;
    for (const std::string& text : references) {
        const Result<ResolvedReference> resolved = resolveReference(document, text);
        if (!resolved.ok()) {
            return Error{resolved.error()};
        }
        const std::string quoted = text::excerpt(text);
        DrillHole hole;
        if (resolved->kind == ReferenceKind::Face) {
            const TopoDS_Face face = TopoDS::Face(resolved->shape);
            const BRepAdaptor_Surface surface(face);
            if (surface.GetType() != GeomAbs_Cylinder) {
                return Error{"Drilling: " + quoted + " isn't a hole's wall."};
            }
            const gp_Cylinder cylinder = surface.Cylinder();
            if (std::abs(modelToSetupDirection(setup, cylinder.Axis().Direction()).Z()) < kUpright) {
                return Error{"Drilling: " + quoted + " isn't upright in this setup."};
            }
            Bnd_Box box;
            BRepBndLib::AddOptimal(face.Moved(TopLoc_Location(setup.frame)), box, false, false);
            double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
            box.Get(x0, y0, z0, x1, y1, z1);
            const Point3 centre = modelToWorkPoint(setup, cylinder.Location());
            hole = {centre.x, centre.y, z1 - setup.workZero.z, z0 - setup.workZero.z,
                    2.0 * cylinder.Radius()};
            range.add(hole.top);
            range.add(hole.bottom);
        } else if (resolved->axis && resolved->radius > 0.0) {
            if (std::abs(modelToSetupDirection(setup, resolved->axis->Direction()).Z()) < kUpright) {
                return Error{"Drilling: " + quoted + " isn't level in this setup."};
            }
            const Point3 centre =
                modelToWorkPoint(setup, resolved->point ? *resolved->point : resolved->axis->Location());
            hole = {centre.x, centre.y, centre.z, centre.z, 2.0 * resolved->radius};
            range.add(centre.z);
        } else if (resolved->point) {
            const Point3 at = modelToWorkPoint(setup, *resolved->point);
            hole = {at.x, at.y, at.z, at.z, 0.0};
            range.add(at.z);
        } else {
            return Error{"Drilling: " + quoted + " isn't a hole, circle or point."};
        }
        if (DrillHole* same = findHoleAt(holes, hole.x, hole.y)) {
            same->top = std::max(same->top, hole.top);
            same->bottom = std::min(same->bottom, hole.bottom);
            same->diameter = std::max(same->diameter, hole.diameter);
        } else {
            holes.push_back(hole);
        }
    }
    return holes;
}

}  // namespace cad::cam
