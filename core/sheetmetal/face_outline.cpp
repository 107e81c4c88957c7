// Flat faces as cut-drawing curves, the drawing settled at the origin, and measurements across a
// flat face.
#include "core/sheetmetal/face_outline.h"

#include "core/document/face_normal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GProp_GProps.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Lin.hxx>

namespace cad::sheet {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

/// One edge of a loop in the drawing, in the loop's order.
struct LoopPiece {
    DrawingCurve curve;
    bool straight = false;
};

DrawingCurve line(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    DrawingCurve curve;
    curve.kind = DrawingCurveKind::Line;
    curve.points = {a, b};
    return curve;
}

/// Lines, and Bezier or B-spline curves of one straight span.
bool straightCurve(const BRepAdaptor_Curve& curve)
{
    switch (curve.GetType()) {
        case GeomAbs_Line:
            return true;
        case GeomAbs_BezierCurve:
        case GeomAbs_BSplineCurve:
            return curve.Degree() == 1 && curve.NbPoles() == 2;
        default:
            return false;
    }
}

std::vector<LoopPiece> loopPieces(const TopoDS_Wire& wire, const TopoDS_Face& face, const gp_Ax3& frame,
                                  double deflection)
{
    std::vector<LoopPiece> pieces;
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const TopoDS_Edge& edge = it.Current();
        if (BRep_Tool::Degenerated(edge)) continue;
        const BRepAdaptor_Curve curve(edge);
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        const double first = curve.FirstParameter();
        const double last = curve.LastParameter();
        const gp_Pnt2d start = toDrawing(frame, curve.Value(reversed ? last : first));
        const gp_Pnt2d end = toDrawing(frame, curve.Value(reversed ? first : last));
        LoopPiece piece;
        if (straightCurve(curve)) {
            piece.curve = line(start, end);
            piece.straight = true;
        } else if (curve.GetType() == GeomAbs_Circle) {
            const gp_Circ circle = curve.Circle();
            const gp_Pnt2d centre = toDrawing(frame, circle.Location());
            piece.curve.points = {centre};
            piece.curve.radius = circle.Radius();
            if (std::abs(last - first - 2.0 * std::numbers::pi) < 1e-9) {
                piece.curve.kind = DrawingCurveKind::Circle;
            } else {
                // Counter-clockwise in the drawing from one end to the other, whichever way the
                // circle's own axis points.
                const bool counterClockwise = circle.Axis().Direction().Dot(frame.Direction()) > 0.0;
                const gp_Pnt2d a = toDrawing(frame, curve.Value(counterClockwise ? first : last));
                const gp_Pnt2d b = toDrawing(frame, curve.Value(counterClockwise ? last : first));
                piece.curve.kind = DrawingCurveKind::Arc;
                piece.curve.startAngle = std::atan2(a.Y() - centre.Y(), a.X() - centre.X()) * kDegrees;
                piece.curve.endAngle = std::atan2(b.Y() - centre.Y(), b.X() - centre.X()) * kDegrees;
            }
        } else {
            piece.curve.kind = DrawingCurveKind::Polyline;
            GCPnts_QuasiUniformDeflection samples(curve, std::max(deflection, 1e-4));
            std::vector<gp_Pnt2d> points;
            if (samples.IsDone()) {
                for (int i = 1; i <= samples.NbPoints(); ++i)
                    points.push_back(toDrawing(frame, samples.Value(i)));
            } else {
                points = {start, end};
            }
            if (reversed) std::reverse(points.begin(), points.end());
            piece.curve.points = std::move(points);
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void appendLoop(std::vector<LoopPiece> pieces, const char* layer, std::vector<DrawingCurve>& curves)
{
    if (pieces.empty()) return;
    const bool allStraight =
        std::all_of(pieces.begin(), pieces.end(), [](const LoopPiece& piece) { return piece.straight; });
    if (allStraight) {
        DrawingCurve polyline;
        polyline.kind = DrawingCurveKind::Polyline;
        polyline.layer = layer;
        polyline.closed = true;
        for (const LoopPiece& piece : pieces) polyline.points.push_back(piece.curve.points.front());
        curves.push_back(std::move(polyline));
        return;
    }
    for (LoopPiece& piece : pieces) {
        piece.curve.layer = layer;
        curves.push_back(std::move(piece.curve));
    }
}

void include(std::array<double, 4>& box, double x, double y)
{
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
}

/// Whether the angle (degrees) lies on the counter-clockwise arc from start to end.
bool onArc(double angle, double start, double end)
{
    const auto turn = [](double a) { return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0); };
    return turn(angle - start) <= turn(end - start);
}

gp_Pnt2d turned(const gp_Pnt2d& p)
{
    return gp_Pnt2d(-p.Y(), p.X());
}

}  // namespace

gp_Pnt2d toDrawing(const gp_Ax3& frame, const gp_Pnt& point)
{
    const gp_Vec offset(frame.Location(), point);
    return gp_Pnt2d(offset.Dot(gp_Vec(frame.XDirection())), offset.Dot(gp_Vec(frame.YDirection())));
}

void appendFaceLoops(const TopoDS_Face& face, const gp_Ax3& frame, double deflection,
                     std::vector<DrawingCurve>& curves)
{
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
        const bool isOuter = wire.IsSame(outer);
        appendLoop(loopPieces(wire, face, frame, deflection), isOuter ? kCutOutsideLayer : kCutInsideLayer,
                   curves);
    }
}

void appendWireLoop(const TopoDS_Wire& wire, const TopoDS_Face& face, const gp_Ax3& frame, double deflection,
                    const char* layer, std::vector<DrawingCurve>& curves)
{
    appendLoop(loopPieces(wire, face, frame, deflection), layer, curves);
}

std::array<double, 4> drawingBounds(const std::vector<DrawingCurve>& curves)
{
    constexpr double kHuge = std::numeric_limits<double>::max();
    std::array<double, 4> box{kHuge, kHuge, -kHuge, -kHuge};
    for (const DrawingCurve& curve : curves) {
        if (curve.points.empty()) continue;
        const gp_Pnt2d& c = curve.points.front();
        if (curve.kind == DrawingCurveKind::Circle) {
            include(box, c.X() - curve.radius, c.Y() - curve.radius);
            include(box, c.X() + curve.radius, c.Y() + curve.radius);
        } else if (curve.kind == DrawingCurveKind::Arc) {
            for (double angle : {curve.startAngle, curve.endAngle, 0.0, 90.0, 180.0, 270.0}) {
                if (angle != curve.startAngle && angle != curve.endAngle &&
                    !onArc(angle, curve.startAngle, curve.endAngle)) {
                    continue;
                }
                const double radians = angle / kDegrees;
                include(box, c.X() + curve.radius * std::cos(radians),
                        c.Y() + curve.radius * std::sin(radians));
            }
        } else {
            for (const gp_Pnt2d& p : curve.points) include(box, p.X(), p.Y());
        }
    }
    if (box[0] > box[2]) return {0.0, 0.0, 0.0, 0.0};
    return box;
}

void settleDrawing(CutDrawing& drawing)
{
    std::array<double, 4> box = drawingBounds(drawing.curves);
    if (box[3] - box[1] > box[2] - box[0] + 1e-9) {
        for (DrawingCurve& curve : drawing.curves) {
            for (gp_Pnt2d& p : curve.points) p = turned(p);
            if (curve.kind == DrawingCurveKind::Arc) {
                curve.startAngle += 90.0;
                curve.endAngle += 90.0;
            }
        }
        box = drawingBounds(drawing.curves);
    }
    for (DrawingCurve& curve : drawing.curves) {
        for (gp_Pnt2d& p : curve.points) p.SetCoord(p.X() - box[0], p.Y() - box[1]);
    }
    drawing.width = box[2] - box[0];
    drawing.height = box[3] - box[1];
}

std::optional<gp_Pnt> pointInFace(const TopoDS_Face& face)
{
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    BRepTools::UVBounds(face, umin, umax, vmin, vmax);
    const BRepAdaptor_Surface surface(face);
    const double tolerance = std::max(BRep_Tool::Tolerance(face), 1e-7);
    // The middle first, then rings of points further out.
    constexpr int kSteps = 8;
    std::optional<gp_Pnt2d> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 1; i < kSteps; ++i) {
        for (int j = 1; j < kSteps; ++j) {
            const gp_Pnt2d uv(umin + (umax - umin) * i / kSteps, vmin + (vmax - vmin) * j / kSteps);
            BRepClass_FaceClassifier classifier(face, uv, tolerance);
            if (classifier.State() != TopAbs_IN) continue;
            const double distance = std::abs(i - kSteps / 2) + std::abs(j - kSteps / 2);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = uv;
            }
        }
    }
    if (!best) return std::nullopt;
    return surface.Value(best->X(), best->Y());
}

std::optional<Across> measureAcross(const TopoDS_Shape& shape, const TopoDS_Face& face)
{
    const std::optional<gp_Dir> normal = geometry::planarFaceNormal(face);
    const std::optional<gp_Pnt> start = pointInFace(face);
    if (!normal || !start) return std::nullopt;
    IntCurvesFace_ShapeIntersector intersector;
    intersector.Load(shape, 1e-7);
    intersector.Perform(gp_Lin(*start, normal->Reversed()), 1e-6, 1e12);
    if (!intersector.IsDone()) return std::nullopt;
    std::optional<Across> nearest;
    for (int i = 1; i <= intersector.NbPnt(); ++i) {
        const double distance = intersector.WParameter(i);
        if (distance <= 1e-6 || (nearest && distance >= nearest->distance)) continue;
        const TopoDS_Face& hit = intersector.Face(i);
        if (hit.IsSame(face)) continue;
        const std::optional<gp_Dir> across = geometry::planarFaceNormal(hit);
        nearest = Across{distance, across && across->Dot(*normal) < -1.0 + 1e-6};
    }
    return nearest;
}

TopoDS_Face largestPlanarFace(const TopoDS_Shape& shape)
{
    TopoDS_Face best;
    double bestArea = 0.0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (!geometry::planarFaceNormal(face)) continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        if (props.Mass() > bestArea + 1e-6) {
            bestArea = props.Mass();
            best = face;
        }
    }
    return best;
}

}  // namespace cad::sheet
