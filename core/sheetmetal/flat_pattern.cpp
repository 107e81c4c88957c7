// The flat pattern of a sheet-metal part and the cut paths of a flat face, as cut drawings.
#include "core/sheetmetal/flat_pattern.h"

#include <cmath>
#include <numbers>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/document/face_normal.h"
#include "core/sheetmetal/face_outline.h"
#include "core/sheetmetal/unfold.h"

namespace cad::geometry {
namespace {

/// Whether the region a loop of the planar face encloses is open right through the sheet: no
/// material anywhere across the thickness behind a point inside the loop.
bool openThrough(const TopoDS_Shape& shape, const TopoDS_Face& face, const TopoDS_Wire& wire,
                 double thickness)
{
    const std::optional<gp_Dir> normal = planarFaceNormal(face);
    const BRepBuilderAPI_MakeFace region(BRepAdaptor_Surface(face, false).Plane(), wire, true);
    if (!normal || !region.IsDone()) return true;
    const std::optional<gp_Pnt> inside = sheet::pointInFace(region.Face());
    if (!inside) return true;
    BRepClass3d_SolidClassifier classifier(shape);
    for (const double share : {0.05, 0.5, 0.95}) {
        classifier.Perform(inside->Translated(gp_Vec(*normal) * -(share * thickness)), 1e-7);
        if (classifier.State() == TopAbs_IN) return false;
    }
    return true;
}

/// The planar faces on the sheet's other side: facing away from `face`, `thickness` mm behind it.
std::vector<TopoDS_Face> facesAcross(const TopoDS_Shape& shape, const TopoDS_Face& face, double thickness)
{
    std::vector<TopoDS_Face> found;
    const gp_Dir normal = *planarFaceNormal(face);
    const gp_Pnt origin = BRepAdaptor_Surface(face, false).Plane().Location();
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& other = TopoDS::Face(it.Current());
        const std::optional<gp_Dir> facing = planarFaceNormal(other);
        if (!facing || facing->Dot(normal) > -1.0 + 1e-9) continue;
        const gp_Pnt at = BRepAdaptor_Surface(other, false).Plane().Location();
        if (std::abs(gp_Vec(origin, at).Dot(gp_Vec(normal)) + thickness) < 1e-6) found.push_back(other);
    }
    return found;
}

}  // namespace

Result<FlatPattern> flatPattern(const TopoDS_Shape& shape, double kFactor, std::optional<double> thickness,
                                const TopoDS_Shape& fixedFace, double deflection, const BendTable& bendTable,
                                std::chrono::nanoseconds limit)
{
    if (!std::isfinite(kFactor) || kFactor < 0.0 || kFactor > 1.0) {
        return Error{"The K-factor must be between 0 and 1."};
    }
    if (thickness && (!std::isfinite(*thickness) || *thickness < 0.0)) {
        return Error{"The sheet's thickness can't be negative."};
    }
    if (!std::isfinite(deflection) || deflection < 0.0) return Error{"The deflection can't be negative."};
    Result<sheet::Unfolding> unfolding =
        sheet::unfoldSheet(shape, kFactor, thickness, fixedFace, deflection, bendTable, limit);
    if (!unfolding) return Error{unfolding.error()};
    return guardKernel<FlatPattern>("The flat pattern failed: ", [&]() -> Result<FlatPattern> {
        FlatPattern pattern;
        pattern.thickness = unfolding->thickness;
        for (TopExp_Explorer it(unfolding->flatFaces, TopAbs_FACE); it.More(); it.Next()) {
            sheet::appendFaceLoops(TopoDS::Face(it.Current()), unfolding->plane, deflection, pattern.curves);
        }
        if (pattern.curves.empty()) return Error{"The flat pattern came out empty."};
        const std::size_t firstBend = pattern.curves.size();
        for (const sheet::BendPlacement& bend : unfolding->bends) {
            const auto [a, b] = sheet::bendCentreLine(bend);
            DrawingCurve line;
            line.kind = DrawingCurveKind::Line;
            line.layer = sheet::kBendLayer;
            line.points = {sheet::toDrawing(unfolding->plane, a), sheet::toDrawing(unfolding->plane, b)};
            pattern.curves.push_back(std::move(line));
        }
        sheet::settleDrawing(pattern);
        for (std::size_t i = 0; i < unfolding->bends.size(); ++i) {
            const sheet::BendPlacement& bend = unfolding->bends[i];
            const DrawingCurve& line = pattern.curves[firstBend + i];
            pattern.bends.push_back({bend.angle * 180.0 / std::numbers::pi, bend.innerRadius, bend.flatLength,
                                     line.points[0], line.points[1]});
        }
        return pattern;
    });
}

Result<CutDrawing> cutPaths(const TopoDS_Shape& shape, const TopoDS_Shape& face, double deflection)
{
    if (shape.IsNull()) return Error{"There's no body to lay flat."};
    if (!std::isfinite(deflection) || deflection < 0.0) return Error{"The deflection can't be negative."};
    return guardKernel<CutDrawing>("The cut paths failed: ", [&]() -> Result<CutDrawing> {
        TopoDS_Face flat;
        if (!face.IsNull()) {
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More() && flat.IsNull(); it.Next()) {
                if (it.Current().IsSame(face)) flat = TopoDS::Face(it.Current());
            }
            if (flat.IsNull() || !geometry::planarFaceNormal(flat))
                return Error{"The face to lay it on isn't flat."};
        } else {
            flat = sheet::largestPlanarFace(shape);
            if (flat.IsNull()) return Error{"The body has no flat face to lay it on."};
        }
        // Loops that leave material behind them (pockets, raised or sunk lettering, on either
        // side of the sheet) are marks to engrave rather than cuts.
        CutDrawing drawing;
        const std::optional<sheet::Across> across = sheet::measureAcross(shape, flat);
        drawing.thickness = across && across->parallel ? across->distance : 0.0;
        const gp_Ax3 frame = *geometry::planarFaceFrame(flat);
        const TopoDS_Wire outer = BRepTools::OuterWire(flat);
        for (TopExp_Explorer it(flat, TopAbs_WIRE); it.More(); it.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
            const char* layer = sheet::kCutOutsideLayer;
            if (!wire.IsSame(outer)) {
                const bool mark =
                    drawing.thickness > 0.0 && !openThrough(shape, flat, wire, drawing.thickness);
                layer = mark ? sheet::kEngraveLayer : sheet::kCutInsideLayer;
            }
            sheet::appendWireLoop(wire, flat, frame, deflection, layer, drawing.curves);
        }
        if (drawing.curves.empty()) return Error{"The body has no flat face to lay it on."};
        if (drawing.thickness > 0.0) {
            for (const TopoDS_Face& back : facesAcross(shape, flat, drawing.thickness)) {
                const TopoDS_Wire backOuter = BRepTools::OuterWire(back);
                for (TopExp_Explorer it(back, TopAbs_WIRE); it.More(); it.Next()) {
                    const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
                    if (wire.IsSame(backOuter) || openThrough(shape, back, wire, drawing.thickness)) continue;
                    sheet::appendWireLoop(wire, back, frame, deflection, sheet::kEngraveLayer,
                                          drawing.curves);
                }
            }
        }
        sheet::settleDrawing(drawing);
        return drawing;
    });
}

}  // namespace cad::geometry
