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
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/document/face_normal.h"
#include "core/sheetmetal/face_outline.h"

namespace cad::sheet {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegrees = 180.0 / std::numbers::pi;

const char* const kEmpty = "The flat pattern came out empty.";
const char* const kOtherCurved =
    "Only cylindrical and conical bends unfold; this part has another kind of curved face.";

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

const gp_Ax3& frameOf(const BendPlacement& bend)
{
    return bend.cone ? bend.cone->Position() : bend.cylinder.Position();
}

gp_Pnt surfacePoint(const BendPlacement& bend, double u, double v)
{
    return bend.cone ? ElSLib::Value(u, v, *bend.cone) : ElSLib::Value(u, v, bend.cylinder);
}

/// The unit normal of the bend's surface at (u, v), pointing away from its axis.
gp_Vec outwardNormal(const BendPlacement& bend, double u, double v)
{
    gp_Pnt point;
    gp_Vec du, dv;
    if (bend.cone) {
        ElSLib::D1(u, v, *bend.cone, point, du, dv);
    } else {
        ElSLib::D1(u, v, bend.cylinder, point, du, dv);
    }
    gp_Vec normal = du.Crossed(dv).Normalized();
    const gp_Ax1 axis = frameOf(bend).Axis();
    const gp_Vec fromAxis(axis.Location(), point);
    const gp_Vec radial = fromAxis - gp_Vec(axis.Direction()) * fromAxis.Dot(gp_Vec(axis.Direction()));
    return normal.Dot(radial) < 0.0 ? normal.Reversed() : normal;
}

/// The unit direction in which a bend's flat strip runs, in the entry flat's bent position.
gp_Vec acrossOf(const BendPlacement& bend)
{
    const gp_Ax3& frame = frameOf(bend);
    const gp_Vec tangent = gp_Vec(frame.XDirection()) * -std::sin(bend.entryAngle) +
                           gp_Vec(frame.YDirection()) * std::cos(bend.entryAngle);
    return tangent * bend.sense;
}

/// A conical bend's fan opened by `angle` radians, about its centre in the entry flat.
gp_Trsf fanTurn(const BendPlacement& bend, double angle)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(bend.fanCentre, bend.fanAxis), angle);
    return turn;
}

/// How far a conical bend's neutral cone reaches past the walked cone's apex, along a generatrix, mm.
double apexShift(const BendPlacement& bend)
{
    const double taper = std::abs(bend.cone->SemiAngle());
    return bend.neutralOffset * std::cos(taper) / std::sin(taper);
}

/// The flat image of a point (u, v) of the bend's surface: a cylinder's strip is stretched to its
/// flat length, a cone's opens as a fan about the neutral cone's apex.
gp_Pnt flatOfBend(const BendPlacement& bend, double u, double v)
{
    double turned = bend.sense * (u - bend.entryAngle);
    turned = wrapped(turned + 1e-9) - 1e-9;
    if (turned > bend.turn + 1e-6 && turned > std::numbers::pi) turned -= kTwoPi;
    const double share = bend.turn > 0.0 ? turned / bend.turn : 0.0;
    const gp_Pnt start = surfacePoint(bend, bend.entryAngle, v);
    if (bend.cone) return start.Transformed(fanTurn(bend, bend.fanAngle * share)).Transformed(bend.entryMove);
    return start.Translated(acrossOf(bend) * (bend.flatLength * share)).Transformed(bend.entryMove);
}

/// One edge of a bend face's wire laid flat: points along it, ends included, and how it runs.
struct FlatEdge {
    enum class Course { Straight, Arc, Free };
    std::vector<gp_Pnt> points;
    Course course = Course::Free;
};

/// How an edge whose curve on the bend's surface is `pcurve` runs once flat: a cylinder's strip
/// keeps straight lines straight; on a cone only the generatrices stay straight, and its circles
/// open into arcs round the fan's centre.
FlatEdge::Course courseOf(const BendPlacement& bend, const Handle(Geom2d_Curve) & pcurve)
{
    const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(pcurve);
    if (line.IsNull()) return FlatEdge::Course::Free;
    if (!bend.cone || std::abs(line->Direction().X()) < 1e-12) return FlatEdge::Course::Straight;
    return std::abs(line->Direction().Y()) < 1e-12 ? FlatEdge::Course::Arc : FlatEdge::Course::Free;
}

/// The edges of one wire of a bend face laid flat, in the wire's order.
std::vector<FlatEdge> flatWireEdges(const BendPlacement& bend, const TopoDS_Face& face,
                                    const TopoDS_Wire& wire)
{
    std::vector<FlatEdge> edges;
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const TopoDS_Edge& edge = it.Current();
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (pcurve.IsNull()) continue;
        FlatEdge flat;
        flat.course = courseOf(bend, pcurve);
        const int steps = flat.course == FlatEdge::Course::Straight ? 1 : 48;
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        for (int i = 0; i <= steps; ++i) {
            const double share = static_cast<double>(i) / steps;
            const double t = reversed ? last + (first - last) * share : first + (last - first) * share;
            const gp_Pnt2d uv = pcurve->Value(t);
            flat.points.push_back(flatOfBend(bend, uv.X(), uv.Y()));
        }
        // An edge that shrinks to a point (at a cone's apex) leaves no edge.
        const auto longest =
            std::max_element(flat.points.begin(), flat.points.end(), [&](const gp_Pnt& a, const gp_Pnt& b) {
                return flat.points.front().Distance(a) < flat.points.front().Distance(b);
            });
        if (flat.points.front().Distance(*longest) <= 1e-7) continue;
        edges.push_back(std::move(flat));
    }
    return edges;
}

/// Twice the area the edges enclose, seen from the plane's normal (counter-clockwise positive).
double signedArea(const gp_Ax3& plane, const std::vector<FlatEdge>& edges)
{
    std::vector<gp_Pnt2d> points;
    for (const FlatEdge& edge : edges) {
        for (std::size_t i = 0; i + 1 < edge.points.size(); ++i)
            points.push_back(toDrawing(plane, edge.points[i]));
    }
    double area = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const gp_Pnt2d& a = points[i];
        const gp_Pnt2d& b = points[(i + 1) % points.size()];
        area += a.X() * b.Y() - b.X() * a.Y();
    }
    return area;
}

/// The flat edges joined into a closed wire through shared corners.
std::optional<TopoDS_Wire> flatWire(std::vector<FlatEdge> edges)
{
    constexpr double kCornerTolerance = 1e-6;
    BRep_Builder builder;
    std::vector<TopoDS_Vertex> corners;
    for (const FlatEdge& edge : edges) {
        TopoDS_Vertex corner = BRepBuilderAPI_MakeVertex(edge.points.front()).Vertex();
        builder.UpdateVertex(corner, kCornerTolerance);
        corners.push_back(corner);
    }
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const TopoDS_Vertex& from = corners[i];
        const TopoDS_Vertex& to = corners[(i + 1) % corners.size()];
        std::vector<gp_Pnt>& points = edges[i].points;
        points.back() = BRep_Tool::Pnt(to);
        if (edges[i].course == FlatEdge::Course::Straight || points.size() < 3) {
            if (points.front().Distance(points.back()) <= kCornerTolerance) continue;
            wire.Add(BRepBuilderAPI_MakeEdge(from, to).Edge());
        } else if (edges[i].course == FlatEdge::Course::Arc) {
            const GC_MakeArcOfCircle arc(points.front(), points[points.size() / 2], points.back());
            if (!arc.IsDone()) return std::nullopt;
            wire.Add(BRepBuilderAPI_MakeEdge(arc.Value(), from, to).Edge());
        } else {
            TColgp_Array1OfPnt along(1, static_cast<int>(points.size()));
            for (std::size_t j = 0; j < points.size(); ++j)
                along.SetValue(static_cast<int>(j) + 1, points[j]);
            const GeomAPI_PointsToBSpline fit(along, 3, 8, GeomAbs_C2, 1e-6);
            if (!fit.IsDone()) return std::nullopt;
            const Handle(Geom_BSplineCurve)& curve = fit.Curve();
            wire.Add(BRepBuilderAPI_MakeEdge(curve, from, to, curve->FirstParameter(), curve->LastParameter())
                         .Edge());
        }
        if (!wire.IsDone()) return std::nullopt;
    }
    if (!wire.IsDone() || !wire.Wire().Closed()) return std::nullopt;
    return wire.Wire();
}

Result<TopoDS_Face> flatBendFace(const BendPlacement& bend, const TopoDS_Face& face, const gp_Ax3& plane)
{
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
        std::vector<FlatEdge> edges = flatWireEdges(bend, face, wire);
        const bool isOuter = wire.IsSame(outer);
        const double area = edges.empty() ? 0.0 : signedArea(plane, edges);
        if (std::abs(area) < 1e-12) {
            if (isOuter) return Error{kEmpty};
            continue;
        }
        // Outer loops run counter-clockwise seen from the plane's normal, holes clockwise.
        if ((area > 0.0) != isOuter) {
            std::reverse(edges.begin(), edges.end());
            for (FlatEdge& edge : edges) std::reverse(edge.points.begin(), edge.points.end());
        }
        const std::optional<TopoDS_Wire> made = flatWire(std::move(edges));
        if (!made) return Error{kEmpty};
        if (isOuter) {
            wires.insert(wires.begin(), *made);
        } else {
            wires.push_back(*made);
        }
    }
    if (wires.empty()) return Error{kEmpty};
    BRepBuilderAPI_MakeFace maker(gp_Pln(plane), wires.front(), true);
    for (std::size_t i = 1; i < wires.size(); ++i) maker.Add(wires[i]);
    if (!maker.IsDone()) return Error{kEmpty};
    return maker.Face();
}

/// Sizes a conical bend: its angle between the flats, inside radius and flat length halfway along
/// the bend line, and the fan it opens into. The neutral layer lies the K-factor's share of the
/// thickness into the material, moved so that a bend table row, when one covers the bend, gives
/// the length halfway along.
Result<BendPlacement> sizeConicalBend(BendPlacement bend, bool inside, double thickness, double kFactor,
                                      const BendTable& table)
{
    const gp_Cone& cone = *bend.cone;
    const double taper = std::abs(cone.SemiAngle());
    if (std::sin(taper) < 1e-9) return Error{"A conical bend's cone has no taper."};
    const double middle = (bend.axialMin + bend.axialMax) / 2.0;
    const double exitAngle = bend.entryAngle + bend.sense * bend.turn;
    bend.angle = outwardNormal(bend, bend.entryAngle, middle).Angle(outwardNormal(bend, exitAngle, middle));
    const gp_Pnt apex = cone.Apex();
    // Across the bend line the cone curves with radius (distance to the axis) / cos(taper).
    const auto innerAt = [&](double v) {
        const double across = apex.Distance(surfacePoint(bend, bend.entryAngle, v)) * std::tan(taper);
        return inside ? across : across - thickness;
    };
    if (std::min(innerAt(bend.axialMin), innerAt(bend.axialMax)) < -1e-7) {
        return Error{"A bend's radius is smaller than the sheet's thickness allows."};
    }
    bend.innerRadius = std::max(innerAt(middle), 0.0);
    const gp_Pnt onEntry = surfacePoint(bend, bend.entryAngle, middle);
    const double slant = apex.Distance(onEntry);
    bend.fanAngle = bend.turn * std::sin(taper);
    bend.neutralOffset = inside ? kFactor * thickness : -(1.0 - kFactor) * thickness;
    const std::optional<double> tabled =
        bendTableAllowance(bend.angle * kDegrees, bend.innerRadius, thickness, table);
    if (tabled && bend.fanAngle > 1e-12) {
        // The neutral apex that makes the bend as long as the table says halfway along.
        bend.neutralOffset = (*tabled / bend.fanAngle - slant) * std::tan(taper);
    }
    const double shift = apexShift(bend);
    bend.flatLength = bend.fanAngle * (slant + shift);
    const gp_Vec open = gp_Vec(apex, onEntry).Normalized();
    bend.fanCentre = apex.Translated(open * -shift);
    bend.fanAxis = gp_Dir(open.Crossed(acrossOf(bend)));
    return bend;
}

/// The bend a cylinder or cone face makes, reached from a flat across `edge`.
Result<BendPlacement> placeBend(const TopoDS_Face& face, const TopoDS_Edge& edge, const gp_Trsf& entryMove,
                                double thickness, double kFactor, const BendTable& table)
{
    BendPlacement bend;
    const BRepAdaptor_Surface surface(face);
    if (surface.GetType() == GeomAbs_Cone) {
        bend.cone = surface.Cone();
    } else {
        bend.cylinder = surface.Cylinder();
    }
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
    bend.turn = umax - umin;
    bend.angle = bend.turn;
    const std::optional<gp_Dir> normal = normalAtEdge(face, edge);
    const double middle = (bend.axialMin + bend.axialMax) / 2.0;
    const bool inside = normal && gp_Vec(*normal).Dot(outwardNormal(bend, bend.entryAngle, middle)) < 0.0;
    bend.depthSign = inside ? 1.0 : -1.0;
    if (bend.cone) return sizeConicalBend(bend, inside, thickness, kFactor, table);
    bend.innerRadius = inside ? bend.cylinder.Radius() : bend.cylinder.Radius() - thickness;
    if (bend.innerRadius < -1e-7)
        return Error{"A bend's radius is smaller than the sheet's thickness allows."};
    bend.innerRadius = std::max(bend.innerRadius, 0.0);
    bend.flatLength = bendAllowance(bend.angle * kDegrees, bend.innerRadius, thickness, kFactor, table);
    return bend;
}

/// The rigid move of the flat that follows a bend.
gp_Trsf exitMove(const BendPlacement& bend)
{
    gp_Trsf turn;
    const gp_Ax3& frame = frameOf(bend);
    const double direct = frame.Direct() ? 1.0 : -1.0;
    turn.SetRotation(frame.Axis(), -bend.sense * bend.turn * direct);
    gp_Trsf lay;
    if (bend.cone) {
        lay = fanTurn(bend, bend.fanAngle);
    } else {
        lay.SetTranslation(acrossOf(bend) * bend.flatLength);
    }
    return bend.entryMove.Multiplied(lay.Multiplied(turn));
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
                } else if (type == GeomAbs_Cylinder || type == GeomAbs_Cone) {
                    if (current.bend >= 0)
                        return Error{"Two bends meet with no flat between them; that doesn't unfold yet."};
                    Result<BendPlacement> bend =
                        placeBend(face, edge, current.move, thickness, kFactor, table);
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
            if (!found || !geometry::planarFaceNormal(fixed))
                return Error{"The body has no flat face to lay flat from."};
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
                Result<TopoDS_Face> flat =
                    flatBendFace(unfolding->bends[piece.bend], piece.bent, unfolding->plane);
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
    if (bend.cone) {
        // Polar place in the fan, back to the angle round the cone and the distance from its apex.
        const gp_Vec across = acrossOf(bend);
        const gp_Vec open = across.Crossed(gp_Vec(bend.fanAxis));
        const gp_Vec offset(bend.fanCentre, bent);
        const double opened = std::atan2(offset.Dot(across), offset.Dot(open));
        const double turned = bend.fanAngle > 0.0 ? bend.turn * opened / bend.fanAngle : 0.0;
        const double u = bend.entryAngle + bend.sense * turned;
        const double middle = (bend.axialMin + bend.axialMax) / 2.0;
        const gp_Pnt apex = bend.cone->Apex();
        const gp_Vec generatrix = gp_Vec(apex, surfacePoint(bend, u, middle)).Normalized();
        const double slant = std::hypot(offset.Dot(across), offset.Dot(open)) - apexShift(bend);
        return apex.Translated(generatrix * slant +
                               outwardNormal(bend, u, middle) * (bend.depthSign * depth));
    }
    const gp_Ax3& axis = bend.cylinder.Position();
    const double v = gp_Vec(axis.Location(), bent).Dot(gp_Vec(axis.Direction()));
    const gp_Pnt start = ElSLib::Value(bend.entryAngle, v, bend.cylinder);
    const double along = gp_Vec(start, bent).Dot(acrossOf(bend));
    const double turned = bend.flatLength > 0.0 ? bend.turn * along / bend.flatLength : 0.0;
    const double u = bend.entryAngle + bend.sense * turned;
    const double radius = std::max(bend.cylinder.Radius() + bend.depthSign * depth, 0.0);
    return ElSLib::Value(u, v, gp_Cylinder(axis, radius));
}

std::pair<gp_Pnt, gp_Pnt> bendCentreLine(const BendPlacement& bend)
{
    gp_Trsf half;
    if (bend.cone) {
        half = fanTurn(bend, bend.fanAngle / 2.0);
    } else {
        half.SetTranslation(acrossOf(bend) * (bend.flatLength / 2.0));
    }
    const gp_Pnt a = surfacePoint(bend, bend.entryAngle, bend.axialMin).Transformed(half);
    const gp_Pnt b = surfacePoint(bend, bend.entryAngle, bend.axialMax).Transformed(half);
    return {a.Transformed(bend.entryMove), b.Transformed(bend.entryMove)};
}

}  // namespace cad::sheet
