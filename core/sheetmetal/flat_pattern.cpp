// The flat pattern of a sheet-metal part and the cut paths of a flat face, as cut drawings.
#include "core/sheetmetal/flat_pattern.h"

#include <cmath>
#include <numbers>

#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/document/face_normal.h"
#include "core/features/kernel_error.h"
#include "core/sheetmetal/face_outline.h"
#include "core/sheetmetal/unfold.h"

namespace cad::geometry {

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
            if (flat.IsNull() || !geometry::planarFaceNormal(flat)) return Error{"The face to lay it on isn't flat."};
        } else {
            flat = sheet::largestPlanarFace(shape);
            if (flat.IsNull()) return Error{"The body has no flat face to lay it on."};
        }
        CutDrawing drawing;
        sheet::appendFaceLoops(flat, *geometry::planarFaceFrame(flat), deflection, drawing.curves);
        if (drawing.curves.empty()) return Error{"The body has no flat face to lay it on."};
        sheet::settleDrawing(drawing);
        const std::optional<sheet::Across> across = sheet::measureAcross(shape, flat);
        drawing.thickness = across && across->parallel ? across->distance : 0.0;
        return drawing;
    });
}

}  // namespace cad::geometry
