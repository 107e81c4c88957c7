// Describing one shape, measuring between two, and picking the n-th element of a body. Kernel
// exceptions end here: a value the kernel could not compute is absent.
#include "core/features/measurement.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepExtrema_DistanceSS.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>

#include "core/base/kernel_error.h"
#include "core/document/face_normal.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

/// How far two axes may turn from each other and still count as parallel, radians.
constexpr double kParallelAxes = 1e-9;

void describeFace(const TopoDS_Face& face, ShapeDescription& out)
{
    // The type and the surface's own parameters need no bounds: no restriction to the face.
    const BRepAdaptor_Surface surface(face, Standard_False);
    const GeomAbs_SurfaceType type = surface.GetType();
    out.geometry = surfaceTypeName(type);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, Standard_False, Standard_False);
    out.area = props.Mass();
    switch (type) {
        case GeomAbs_Plane:
            if (const std::optional<gp_Dir> normal = planarFaceNormal(face)) {
                out.plane = gp_Ax1(props.CentreOfMass(), *normal);
            }
            break;
        case GeomAbs_Cylinder: {
            const gp_Cylinder cylinder = surface.Cylinder();
            out.radius = cylinder.Radius();
            out.wholeCircle = true;
            out.axis = cylinder.Axis();
            out.center = cylinder.Axis().Location();
            break;
        }
        case GeomAbs_Cone: {
            const gp_Cone cone = surface.Cone();
            out.axis = cone.Axis();
            out.center = cone.Apex();
            break;
        }
        case GeomAbs_Sphere: {
            const gp_Sphere sphere = surface.Sphere();
            out.radius = sphere.Radius();
            out.wholeCircle = true;
            out.center = sphere.Location();
            break;
        }
        default:
            break;
    }
}

void describeEdge(const TopoDS_Edge& edge, ShapeDescription& out)
{
    const BRepAdaptor_Curve curve(edge);
    const GeomAbs_CurveType type = curve.GetType();
    out.geometry = curveTypeName(type);
    GProp_GProps props;
    BRepGProp::LinearProperties(edge, props, Standard_False, Standard_False);
    const double length = props.Mass();
    out.length = length;
    if (type == GeomAbs_Circle) {
        const gp_Circ circle = curve.Circle();
        const double radius = circle.Radius();
        out.radius = radius;
        out.wholeCircle = std::abs(length - 2.0 * std::numbers::pi * radius) <= std::max(radius, 1.0) * 1e-7;
        out.center = circle.Location();
        out.axis = circle.Axis();
    } else if (type == GeomAbs_Line) {
        out.axis = curve.Line().Position();
    }
}

void describeInto(const TopoDS_Shape& shape, ShapeDescription& out)
{
    switch (shape.ShapeType()) {
        case TopAbs_FACE:
            out.kind = "Face";
            describeFace(TopoDS::Face(shape), out);
            break;
        case TopAbs_EDGE:
            out.kind = "Edge";
            describeEdge(TopoDS::Edge(shape), out);
            break;
        case TopAbs_VERTEX:
            out.kind = "Vertex";
            out.position = BRep_Tool::Pnt(TopoDS::Vertex(shape));
            break;
        default: {
            out.kind = "Body";
            const ShapeSummary summary = shapeSummary(shape);
            out.volume = summary.volume;
            out.area = summary.area;
            break;
        }
    }
}

/// The angle between two shapes' directions in degrees, 0 to 90.
double angleBetween(const DescribedDirection& first, const DescribedDirection& second)
{
    double angle = first.direction.Angle(second.direction) * 180.0 / std::numbers::pi;
    angle = std::min(angle, 180.0 - angle);
    if (first.isPlaneNormal != second.isPlaneNormal) {
        angle = 90.0 - angle;  // a line against a plane measures from the plane
    }
    return angle;
}

std::optional<double> centerDistanceOf(const DescribedCenter& first, const DescribedCenter& second)
{
    if (first.axis && second.axis) {
        const double angle = first.axis->Direction().Angle(second.axis->Direction());
        if (angle > kParallelAxes && angle < std::numbers::pi - kParallelAxes) {
            return std::nullopt;  // skew or crossing axes have no distance between centres
        }
        return distanceToAxis(*first.axis, second.axis->Location());
    }
    if (first.axis) {
        return distanceToAxis(*first.axis, second.point);
    }
    if (second.axis) {
        return distanceToAxis(*second.axis, first.point);
    }
    return first.point.Distance(second.point);
}

/// Whether the shape is a solid whose inside counts: a point of the other shape in it is at
/// distance zero.
bool isSolid(const TopoDS_Shape& shape)
{
    return shape.ShapeType() == TopAbs_SOLID || shape.ShapeType() == TopAbs_COMPSOLID;
}

/// The faces, edges and vertices of a shape without its inside: the kernel's distance search
/// classifies the vertices of one solid against the other first, which it cannot be stopped in.
TopoDS_Shape boundaryOf(const TopoDS_Shape& shape)
{
    if (!isSolid(shape)) {
        return shape;
    }
    BRep_Builder builder;
    TopoDS_Compound shells;
    builder.MakeCompound(shells);
    for (TopExp_Explorer shell(shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        builder.Add(shells, shell.Current());
    }
    return shells;
}

/// A shape's faces, edges and vertices, each with its box, and the box of them all.
struct Pieces {
    std::vector<TopoDS_Shape> shapes;
    std::vector<Bnd_Box> boxes;
    Bnd_Box all;
};

Pieces piecesOf(const TopoDS_Shape& shape, const Deadline& deadline, bool& stopped)
{
    Pieces out;
    for (const TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(shape, type, map);
        for (int i = 1; i <= map.Extent(); ++i) {
            if (i % 256 == 0 && deadline.passed()) {
                stopped = true;
                return out;
            }
            Bnd_Box box;
            BRepBndLib::Add(map(i), box, false);
            out.all.Add(box);
            out.shapes.push_back(map(i));
            out.boxes.push_back(box);
        }
    }
    return out;
}

/// How many vertices of each shape the upper bound of their distance tries.
constexpr std::size_t kNearestVertices = 48;

/// The squared distance from a point to a box (zero inside it).
double squareDistance(const Bnd_Box& box, const gp_Pnt& point)
{
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double dx = std::max({xmin - point.X(), 0.0, point.X() - xmax});
    const double dy = std::max({ymin - point.Y(), 0.0, point.Y() - ymax});
    const double dz = std::max({zmin - point.Z(), 0.0, point.Z() - zmax});
    return dx * dx + dy * dy + dz * dz;
}

/// Two points of the shapes at most as far apart as their distance: the closest pair of a few
/// vertices of each nearest the other's box (vertices lie on their shapes); none without vertices.
std::optional<MeasureResult> closeVertices(const TopoDS_Shape& first, const Bnd_Box& firstBox,
                                           const TopoDS_Shape& second, const Bnd_Box& secondBox)
{
    auto nearest = [](const TopoDS_Shape& shape, const Bnd_Box& other) {
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
        std::vector<std::pair<double, gp_Pnt>> points;
        points.reserve(static_cast<std::size_t>(vertices.Extent()));
        for (int i = 1; i <= vertices.Extent(); ++i) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
            points.emplace_back(squareDistance(other, point), point);
        }
        const std::size_t keep = std::min(kNearestVertices, points.size());
        std::partial_sort(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(keep), points.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
        points.resize(keep);
        return points;
    };
    const auto a = nearest(first, secondBox);
    const auto b = nearest(second, firstBox);
    std::optional<MeasureResult> best;
    for (const auto& p : a) {
        for (const auto& q : b) {
            const double distance = p.second.Distance(q.second);
            if (!best || distance < best->distance) {
                best = MeasureResult{};
                best->distance = distance;
                best->pointOnFirst = p.second;
                best->pointOnSecond = q.second;
            }
        }
    }
    return best;
}

/// The indices of the pieces whose boxes come within `reach` of `box`, and the box of those.
std::vector<std::size_t> piecesNear(const Pieces& pieces, const Bnd_Box& box, double reach, Bnd_Box& keptBox)
{
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < pieces.shapes.size(); ++i) {
        if (pieces.boxes[i].IsVoid() || pieces.boxes[i].Distance(box) <= reach) {
            kept.push_back(i);
            keptBox.Add(pieces.boxes[i]);
        }
    }
    return kept;
}

/// How many pairs of pieces the search below tries before leaving the work to the kernel's own.
constexpr std::size_t kMostPairs = 1'000'000;

/// The closest points of two shapes' boundaries, from the pairs of their pieces that can hold them:
/// a piece holding a closest point comes within any known distance of the other shape, so pieces
/// farther than a distance two vertices are apart are left out, and a pair whose boxes are
/// farther apart than the best found so far is not tried. Empty when too many pieces stay near
/// (the caller then asks the kernel), `stopped` set when the deadline passed.
std::optional<MeasureResult> closestOfNearPieces(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                                 const Deadline& deadline, bool& stopped)
{
    const Pieces a = piecesOf(first, deadline, stopped);
    const Pieces b = stopped ? Pieces{} : piecesOf(second, deadline, stopped);
    if (stopped || a.all.IsVoid() || b.all.IsVoid()) {
        return std::nullopt;
    }
    std::optional<MeasureResult> found = closeVertices(first, a.all, second, b.all);
    if (!found) {
        return std::nullopt;
    }
    const double bound = found->distance;
    Bnd_Box nearA;
    Bnd_Box nearB;
    const std::vector<std::size_t> keptA = piecesNear(a, b.all, bound, nearA);
    const std::vector<std::size_t> keptB = piecesNear(b, nearA, bound, nearB);
    if (keptA.size() * keptB.size() > kMostPairs) {
        return std::nullopt;
    }
    struct Pair {
        double boxDistance;
        std::size_t i;
        std::size_t j;
    };
    std::vector<Pair> pairs;
    pairs.reserve(keptA.size() * keptB.size());
    for (const std::size_t i : keptA) {
        for (const std::size_t j : keptB) {
            const bool void_ = a.boxes[i].IsVoid() || b.boxes[j].IsVoid();
            const double apart = void_ ? 0.0 : a.boxes[i].Distance(b.boxes[j]);
            if (apart <= bound) {
                pairs.push_back({apart, i, j});
            }
        }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const Pair& p, const Pair& q) { return p.boxDistance < q.boxDistance; });
    double best = bound;
    std::size_t tried = 0;
    for (const Pair& pair : pairs) {
        if (pair.boxDistance > best) {
            break;
        }
        if (++tried % 64 == 0 && deadline.passed()) {
            stopped = true;
            return std::nullopt;
        }
        const BRepExtrema_DistanceSS distance(a.shapes[pair.i], b.shapes[pair.j], a.boxes[pair.i],
                                              b.boxes[pair.j], best, Precision::Confusion());
        if (distance.IsDone() && distance.DistValue() < best && !distance.Seq1Value().IsEmpty() &&
            !distance.Seq2Value().IsEmpty()) {
            best = distance.DistValue();
            found->distance = best;
            found->pointOnFirst = distance.Seq1Value().First().Point();
            found->pointOnSecond = distance.Seq2Value().First().Point();
        }
    }
    return found;
}

/// A vertex of `other` inside the solid, as the kernel's own check finds it (same tolerance,
/// vertices in map order), asking the deadline between vertices. `stopped` tells a passed deadline.
std::optional<gp_Pnt> vertexInside(const TopoDS_Shape& solid, const TopoDS_Shape& other,
                                   const Deadline& deadline, bool& stopped)
{
    constexpr double kTolerance = 0.001;
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    box.Enlarge(kTolerance);
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(other, TopAbs_VERTEX, vertices);
    std::optional<BRepClass3d_SolidClassifier> classifier;
    for (int i = 1; i <= vertices.Extent(); ++i) {
        if (deadline.passed()) {
            stopped = true;
            return std::nullopt;
        }
        const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        if (box.IsOut(point)) {
            continue;
        }
        if (!classifier) {
            classifier.emplace(solid);
        }
        classifier->Perform(point, kTolerance);
        if (classifier->State() == TopAbs_IN) {
            return point;
        }
    }
    return std::nullopt;
}

}  // namespace

ShapeDescription describeShape(const TopoDS_Shape& shape)
{
    ShapeDescription out;
    if (shape.IsNull()) {
        return out;
    }
    return withKernelGuard(
        [&] {
            describeInto(shape, out);
            return out;
        },
        [&](const std::string&) {
            // What the kernel could not measure is absent; what the element is stays known.
            ShapeDescription bare;
            bare.kind = out.kind;
            bare.geometry = out.geometry;
            return bare;
        });
}

std::optional<MeasureResult> measureBetween(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                            std::chrono::nanoseconds limit)
{
    if (first.IsNull() || second.IsNull()) {
        return std::nullopt;
    }
    MeasureResult result;
    const bool measured = withKernelGuard(
        [&] {
            const Handle(Deadline) deadline = new Deadline(limit);
            bool stopped = false;
            std::optional<gp_Pnt> inside;
            if (isSolid(first)) {
                inside = vertexInside(first, second, *deadline, stopped);
            }
            if (!inside && !stopped && isSolid(second)) {
                inside = vertexInside(second, first, *deadline, stopped);
            }
            if (stopped) return false;
            if (inside) {
                result.distance = 0.0;
                result.pointOnFirst = *inside;
                result.pointOnSecond = *inside;
                return true;
            }
            const TopoDS_Shape nearFirst = boundaryOf(first);
            const TopoDS_Shape nearSecond = boundaryOf(second);
            if (const std::optional<MeasureResult> closest =
                    closestOfNearPieces(nearFirst, nearSecond, *deadline, stopped)) {
                result = *closest;
                return true;
            }
            if (stopped) return false;
            BRepExtrema_DistShapeShape extrema(nearFirst, nearSecond, Extrema_ExtFlag_MINMAX,
                                               Extrema_ExtAlgo_Grad, deadline->Start());
            if (deadline->passed() || !extrema.IsDone() || extrema.NbSolution() < 1) return false;
            result.distance = extrema.Value();
            result.pointOnFirst = extrema.PointOnShape1(1);
            result.pointOnSecond = extrema.PointOnShape2(1);
            return true;
        },
        [](const std::string&) { return false; });
    if (!measured) {
        return std::nullopt;
    }

    const ShapeDescription a = describeShape(first);
    const ShapeDescription b = describeShape(second);
    const std::optional<DescribedDirection> directionA = directionOf(a);
    const std::optional<DescribedDirection> directionB = directionOf(b);
    if (directionA && directionB) {
        result.angle = angleBetween(*directionA, *directionB);
    }
    if (a.radius || b.radius) {
        const std::optional<DescribedCenter> centerA = centerOf(a);
        const std::optional<DescribedCenter> centerB = centerOf(b);
        if (centerA && centerB) {
            result.centerDistance = centerDistanceOf(*centerA, *centerB);
        }
    }
    return result;
}

TopoDS_Shape subShapeAt(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, std::int32_t index)
{
    if (shape.IsNull() || index < 1) {
        return {};
    }
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    if (index > map.Extent()) {
        return {};
    }
    return map.FindKey(index);
}

std::optional<DescribedDirection> directionOf(const ShapeDescription& description)
{
    if (description.plane) {
        return DescribedDirection{description.plane->Direction(), true};
    }
    if (description.axis && (description.kind == "Face" || description.geometry == "Line")) {
        return DescribedDirection{description.axis->Direction(), false};
    }
    return std::nullopt;
}

std::optional<DescribedCenter> centerOf(const ShapeDescription& description)
{
    const bool axial = description.geometry == "Cylinder" || description.geometry == "Cone";
    if (description.kind == "Face" && axial && description.axis) {
        return DescribedCenter{description.axis->Location(), description.axis};
    }
    if (description.center) {
        return DescribedCenter{*description.center, std::nullopt};
    }
    if (description.position) {
        return DescribedCenter{*description.position, std::nullopt};
    }
    return std::nullopt;
}

double distanceToAxis(const gp_Ax1& axis, const gp_Pnt& point)
{
    const gp_Vec direction(axis.Direction());
    return direction.Crossed(gp_Vec(axis.Location(), point)).Magnitude();
}

}  // namespace cad::geometry
