// The stand-in cut drawing sources.
#include "tests/exchange/drawing_stand_in.h"

namespace cad::test {

CutDrawing standInDrawing(bool thickness)
{
    CutDrawing drawing;
    DrawingCurve bend;
    bend.kind = DrawingCurveKind::Line;
    bend.layer = "BEND";
    bend.points = {gp_Pnt2d(30, 0), gp_Pnt2d(30, 50)};
    DrawingCurve hole;
    hole.kind = DrawingCurveKind::Circle;
    hole.layer = "CUT_INSIDE";
    hole.points = {gp_Pnt2d(70, 25)};
    hole.radius = 5;
    DrawingCurve outline;
    outline.kind = DrawingCurveKind::Polyline;
    outline.layer = "CUT_OUTSIDE";
    outline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(100, 0), gp_Pnt2d(100, 50), gp_Pnt2d(0, 50)};
    outline.closed = true;
    drawing.curves = {bend, hole, outline};
    drawing.width = 100;
    drawing.height = 50;
    drawing.thickness = thickness ? 2 : 0;
    return drawing;
}

StandInCutDrawings::StandInCutDrawings(bool sheetMetal, std::string failure)
    : sheetMetal_(sheetMetal),
      failure_(std::move(failure)),
      scope_(CutDrawingSources{[this](const Document&, const GeometryObject&, const TopoDS_Shape& face,
                                      double deflection) -> std::optional<Result<CutDrawing>> {
                                   if (!sheetMetal_) return std::nullopt;
                                   faces.push_back(face);
                                   calls.push_back("flat");
                                   deflections.push_back(deflection);
                                   if (!failure_.empty()) return Result<CutDrawing>(Error{failure_});
                                   return Result<CutDrawing>(standInDrawing());
                               },
                               [this](const TopoDS_Shape& shape, const TopoDS_Shape& face,
                                      double deflection) -> Result<CutDrawing> {
                                   faces.push_back(face);
                                   calls.push_back(shape.IsNull() ? "cut of nothing" : "cut");
                                   deflections.push_back(deflection);
                                   if (!failure_.empty()) return Error{failure_};
                                   return standInDrawing(false);
                               }})
{
}

}  // namespace cad::test
