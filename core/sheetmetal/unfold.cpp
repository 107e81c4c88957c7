// Laying a sheet-metal part flat: the walk over its one side from the fixed face, flats moved
// rigidly, bends stretched to their flat length, and the pieces joined into the flat side.
#include "core/sheetmetal/unfold.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Surface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "core/document/face_normal.h"
#include "core/features/kernel_error.h"
#include "core/sheetmetal/face_outline.h"

namespace cad::sheet {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegrees = 180.0 / std::numbers::pi;

const char* const kEmpty = "The flat pattern came out empty.";
const char* const kOtherCurved = "Only cylindrical and conical bends unfold; this part has another kind of curved face.";

/// The face's normal (its orientation counted) at the middle of one of its edges.
std::optional<gp_Dir> normalAtEdge(const TopoDS_Face& face, const TopoDS_Edge& edge)
{
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull()) return std::nullopt;
    const gp_Pnt2d uv = pcurve->Value((first + last) / 2.0);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(uv.X(), uv.Y(), point, du, dv);
    const gp_Vec normal = du.Crossed(dv);
    if (normal.Magnitude() < 1e-12) return std::nullopt;
    gp_Dir direction(normal);
    if (face.Orientation() == TopAbs_REVERSED) direction.Reverse();
    return direction;
}

/// Whether the two faces go on smoothly across the edge: the same side of the sheet.
bool smoothAcross(const TopoDS_Face& a, const TopoDS_Face& b, const TopoDS_Edge& edge)
{
    const std::optional<gp_Dir> na = normalAtEdge(a, edge);
    const std::optional<gp_Dir> nb = normalAtEdge(b, edge);
    return na && nb && na->Dot(*nb) > 1.0 - 1e-6;
}

/// The angle parameter of a straight edge running along a cylinder face.
std::optional<double> edgeAngle(const TopoDS_Face& face, const TopoDS_Edge& edge)
{
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull()) return std::nullopt;
    const double u0 = pcurve->Value(first).X();
    const double u1 = pcurve->Value(last).X();
    if (std::abs(u0 - u1) > 1e-7) return std::nullopt;
    return u0;
}

double wrapped(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0 ? angle + kTwoPi : angle;
}

/// The unit direction in which a bend's flat strip runs, in the entry flat's bent position.
gp_Vec acrossOf(const BendPlacement& bend)
{
    gp_Pnt point;
    gp_Vec du, dv;
    ElSLib::D1(bend.entryAngle, 0.0, bend.cylinder, point, du, dv);
    return du.Normalized() * bend.sense;
}

/// The flat image of a point (u, v) of the bend's cylinder.
gp_Pnt flatOfBend(const BendPlacement& bend, double u, double v)
{
    double turned = bend.sense * (u - bend.entryAngle);
    turned = wrapped(turned + 1e-9) - 1e-9;
    if (turned > bend.angle + 1e-6 && turned > std::numbers::pi) turned -= kTwoPi;
    const gp_Pnt start = ElSLib::Value(bend.entryAngle, v, bend.cylinder);
    const double along = bend.angle > 0.0 ? bend.flatLength * turned / bend.angle : 0.0;
    return start.Translated(acrossOf(bend) * along).Transformed(bend.entryMove);
}

/// The points of one wire of a bend face laid flat, in order.
std::vector<gp_Pnt> flatWirePoints(const BendPlacement& bend, const TopoDS_Face& face, const TopoDS_Wire& wire)
{
    std::vector<gp_Pnt> points;
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const TopoDS_Edge& edge = it.Current();
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (pcurve.IsNull()) continue;
        const bool straight = pcurve->IsKind(STANDARD_TYPE(Geom2d_Line));
        const int steps = straight ? 1 : 48;
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        for (int i = 0; i < steps; ++i) {
            const double share = static_cast<double>(i) / steps;
            const double t = reversed ? last + (first - last) * share : first + (last - first) * share;
            const gp_Pnt2d uv = pcurve->Value(t);
            const gp_Pnt p = flatOfBend(bend, uv.X(), uv.Y());
            if (points.empty() || points.back().Distance(p) > 1e-7) points.push_back(p);
        }
    }
    if (points.size() > 1 && points.front().Distance(points.back()) <= 1e-7) points.pop_back();
    return points;
}

/// Twice the area the points enclose, seen from the plane's normal (counter-clockwise positive).
double signedArea(const gp_Ax3& plane, const std::vector<gp_Pnt>& points)
{
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const gp_Pnt2d a = toDrawing(plane, points[i]);
        const gp_Pnt2d b = toDrawing(plane, points[(i + 1) % points.size()]);
        area += a.X() * b.Y() - b.X() * a.Y();
    }
    return area;
}

Result<TopoDS_Face> flatBendFace(const BendPlacement& bend, const TopoDS_Face& face, const gp_Ax3& plane)
{
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
        std::vector<gp_Pnt> points = flatWirePoints(bend, face, wire);
        if (points.size() < 3) {
            if (wire.IsSame(outer)) return Error{kEmpty};
            continue;
        }
        // Outer loops run counter-clockwise seen from the plane's normal, holes clockwise.
        const bool isOuter = wire.IsSame(outer);
        if ((signedArea(plane, points) > 0.0) != isOuter) std::reverse(points.begin(), points.end());
        BRepBuilderAPI_MakePolygon polygon;
        for (const gp_Pnt& p : points) polygon.Add(p);
        polygon.Close();
        if (!polygon.IsDone()) return Error{kEmpty};
        if (wire.IsSame(outer)) {
            wires.insert(wires.begin(), polygon.Wire());
        } else {
            wires.push_back(polygon.Wire());
        }
    }
    if (wires.empty()) return Error{kEmpty};
    BRepBuilderAPI_MakeFace maker(gp_Pln(plane), wires.front(), true);
    for (std::size_t i = 1; i < wires.size(); ++i) maker.Add(wires[i]);
    if (!maker.IsDone()) return Error{kEmpty};
    return maker.Face();
}

/// The bend a cylinder face makes, reached from a flat across `edge`.
Result<BendPlacement> placeBend(const TopoDS_Face& face, const TopoDS_Edge& edge, const gp_Trsf& entryMove,
                                double thickness, double kFactor, const BendTable& table)
{
    BendPlacement bend;
    bend.cylinder = BRepAdaptor_Surface(face).Cylinder();
    bend.entryMove = entryMove;
    double umin = 0.0, umax = 0.0;
    BRepTools::UVBounds(face, umin, umax, bend.axialMin, bend.axialMax);
    const std::optional<double> entry = edgeAngle(face, edge);
    if (!entry) return Error{kOtherCurved};
    const auto near = [](double a, double b) { return std::abs(wrapped(a - b + 1e-9) - 1e-9) < 1e-6; };
    if (near(*entry, umin)) {
        bend.entryAngle = umin;
        bend.sense = 1.0;
    } else if (near(*entry, umax)) {
        bend.entryAngle = umax;
        bend.sense = -1.0;
    } else {
        return Error{"Two bends meet with no flat between them; that doesn't unfold yet."};
    }
    bend.angle = umax - umin;
    const std::optional<gp_Dir> normal = normalAtEdge(face, edge);
    const gp_Pnt onEntry = ElSLib::Value(bend.entryAngle, bend.axialMin, bend.cylinder);
    const gp_Pnt onAxis = ElSLib::Value(bend.entryAngle, bend.axialMin,
                                        gp_Cylinder(bend.cylinder.Position(), 0.0));
    const gp_Vec radial(onAxis, onEntry);
    const bool inside = normal && gp_Vec(*normal).Dot(radial) < 0.0;
    bend.depthSign = inside ? 1.0 : -1.0;
    bend.innerRadius = inside ? bend.cylinder.Radius() : bend.cylinder.Radius() - thickness;
    if (bend.innerRadius < -1e-7) return Error{"A bend's radius is smaller than the sheet's thickness allows."};
    bend.innerRadius = std::max(bend.innerRadius, 0.0);
    bend.flatLength = bendAllowance(bend.angle * kDegrees, bend.innerRadius, thickness, kFactor, table);
    return bend;
}

/// The rigid move of the flat that follows a bend.
gp_Trsf exitMove(const BendPlacement& bend)
{
    gp_Trsf turn;
    const double direct = bend.cylinder.Position().Direct() ? 1.0 : -1.0;
    turn.SetRotation(bend.cylinder.Axis(), -bend.sense * bend.angle * direct);
    gp_Trsf shift;
    shift.SetTranslation(acrossOf(bend) * bend.flatLength);
    return bend.entryMove.Multiplied(shift.Multiplied(turn));
}

Result<Unfolding> walk(const TopoDS_Shape& shape, const TopoDS_Face& fixed, double thickness, double kFactor,
                       const BendTable& table)
{
    Unfolding unfolding;
    unfolding.plane = *geometry::planarFaceFrame(fixed);
    unfolding.thickness = thickness;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    TopTools_MapOfShape seen;
    seen.Add(fixed);
    unfolding.pieces.push_back({fixed, fixed, -1, gp_Trsf()});
    for (std::size_t next = 0; next < unfolding.pieces.size(); ++next) {
        const FlatPiece current = unfolding.pieces[next];
        for (TopExp_Explorer it(current.bent, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            if (BRep_Tool::Degenerated(edge) || !edgeFaces.Contains(edge)) continue;
            for (const TopoDS_Shape& other : edgeFaces.FindFromKey(edge)) {
                const TopoDS_Face& face = TopoDS::Face(other);
                if (seen.Contains(face) || !smoothAcross(current.bent, face, edge)) continue;
                const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, false).GetType();
                FlatPiece piece{face, {}, -1, current.move};
                if (type == GeomAbs_Plane) {
                    if (current.bend >= 0) piece.move = exitMove(unfolding.bends[current.bend]);
                } else if (type == GeomAbs_Cylinder) {
                    if (current.bend >= 0) return Error{"Two bends meet with no flat between them; that doesn't unfold yet."};
                    Result<BendPlacement> bend = placeBend(face, edge, current.move, thickness, kFactor, table);
                    if (!bend) return Error{bend.error()};
                    piece.bend = static_cast<int>(unfolding.bends.size());
                    unfolding.bends.push_back(*bend);
                } else {
                    return Error{kOtherCurved};
                }
                seen.Add(face);
                unfolding.pieces.push_back(piece);
            }
        }
    }
    return unfolding;
}

}  // namespace

Result<Unfolding> unfoldSheet(const TopoDS_Shape& shape, double kFactor, std::optional<double> thickness,
                              const TopoDS_Shape& fixedFace, double deflection, const BendTable& table,
                              std::chrono::nanoseconds limit)
{
    (void)deflection;
    if (shape.IsNull()) return Error{"There's no body to lay flat."};
    return geometry::guardKernel<Unfolding>("The flat pattern failed: ", [&]() -> Result<Unfolding> {
        TopoDS_Face fixed;
        if (!fixedFace.IsNull()) {
            bool found = false;
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More() && !found; it.Next()) {
                if (it.Current().IsSame(fixedFace)) {
                    fixed = TopoDS::Face(it.Current());
                    found = true;
                }
            }
            if (!found || !geometry::planarFaceNormal(fixed)) return Error{"The body has no flat face to lay flat from."};
        } else {
            fixed = largestPlanarFace(shape);
            if (fixed.IsNull()) return Error{"The body has no flat face to lay flat from."};
        }
        double used = thickness.value_or(0.0);
        if (!(used > 1e-9)) {
            const std::optional<Across> across = measureAcross(shape, fixed);
            if (!across || !across->parallel) {
                return Error{"The body isn't a sheet: there's no face across from its largest face."};
            }
            used = across->distance;
        }
        Result<Unfolding> unfolding = walk(shape, fixed, used, kFactor, table);
        if (!unfolding) return unfolding;

        TopTools_ListOfShape faces;
        for (FlatPiece& piece : unfolding->pieces) {
            if (piece.bend >= 0) {
                Result<TopoDS_Face> flat = flatBendFace(unfolding->bends[piece.bend], piece.bent, unfolding->plane);
                if (!flat) return Error{flat.error()};
                piece.flat = *flat;
            } else {
                piece.flat = TopoDS::Face(BRepBuilderAPI_Transform(piece.bent, piece.move, true).Shape());
            }
            faces.Append(piece.flat);
        }

        TopoDS_Shape joined = unfolding->pieces.front().flat;
        if (faces.Size() > 1) {
            // The pieces meet edge to edge; a fuzzy run only when an exact one fails.
            const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
            std::optional<BRepAlgoAPI_BuilderAlgo> builder;
            for (const double fuzzy : {0.0, 1e-5}) {
                builder.emplace();
                builder->SetArguments(faces);
                if (fuzzy > 0.0) builder->SetFuzzyValue(fuzzy);
                builder->Build(deadline->Start());
                if (deadline->passed()) return Error{"The flat pattern took too long to work out."};
                if (!geometry::algorithmFailed(*builder)) break;
            }
            if (geometry::algorithmFailed(*builder)) return Error{kEmpty};
            ShapeUpgrade_UnifySameDomain unify(builder->Shape(), true, true, false);
            unify.Build();
            joined = unify.Shape();
        }
        TopoDS_Compound compound;
        BRep_Builder make;
        make.MakeCompound(compound);
        int count = 0;
        for (TopExp_Explorer it(joined, TopAbs_FACE); it.More(); it.Next()) {
            make.Add(compound, it.Current());
            ++count;
        }
        if (count == 0) return Error{kEmpty};
        unfolding->flatFaces = compound;
        return unfolding;
    });
}

gp_Pnt bendPointOf(const BendPlacement& bend, const gp_Pnt& flatPoint, double depth)
{
    const gp_Pnt bent = flatPoint.Transformed(bend.entryMove.Inverted());
    const gp_Ax3& axis = bend.cylinder.Position();
    const double v = gp_Vec(axis.Location(), bent).Dot(gp_Vec(axis.Direction()));
    const gp_Pnt start = ElSLib::Value(bend.entryAngle, v, bend.cylinder);
    const double along = gp_Vec(start, bent).Dot(acrossOf(bend));
    const double turned = bend.flatLength > 0.0 ? bend.angle * along / bend.flatLength : 0.0;
    const double u = bend.entryAngle + bend.sense * turned;
    const double radius = std::max(bend.cylinder.Radius() + bend.depthSign * depth, 0.0);
    return ElSLib::Value(u, v, gp_Cylinder(axis, radius));
}

std::pair<gp_Pnt, gp_Pnt> bendCentreLine(const BendPlacement& bend)
{
    const gp_Vec half = acrossOf(bend) * (bend.flatLength / 2.0);
    const gp_Pnt a = ElSLib::Value(bend.entryAngle, bend.axialMin, bend.cylinder).Translated(half);
    const gp_Pnt b = ElSLib::Value(bend.entryAngle, bend.axialMax, bend.cylinder).Translated(half);
    return {a.Transformed(bend.entryMove), b.Transformed(bend.entryMove)};
}

}  // namespace cad::sheet
