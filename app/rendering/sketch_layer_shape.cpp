// The wireframe of a sketch layer from its edges' kept polylines: the edges of the layer's
// compound in their order, each divided once per deflection as the view divides a free wire.
#include "app/rendering/sketch_layer_shape.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <Graphic3d_ArrayOfPoints.hxx>
#include <Graphic3d_Group.hxx>
#include <Prs3d.hxx>
#include <Prs3d_NListOfSequenceOfPnt.hxx>
#include <Prs3d_PointAspect.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <StdPrs_DeflectionCurve.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <StdPrs_WFShape.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

namespace cad::ui {

void SketchLayerShape::Compute(const Handle(PrsMgr_PresentationManager) & manager,
                               const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode)
{
    if (mode != 0 || myshape.IsNull()) {
        AIS_Shape::Compute(manager, presentation, mode);
        return;
    }
    divided_ = 0;
    try {
        OCC_CATCH_SIGNALS
        const double deflection = StdPrs_ToolTriangulatedShape::GetDeflection(myshape, myDrawer);
        if (deflection != deflection_) {
            polylines_.Clear();
            deflection_ = deflection;
        }
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(myshape, TopAbs_EDGE, edges);
        Polylines kept(edges.Extent() > 0 ? edges.Extent() : 1);
        Prs3d_NListOfSequenceOfPnt drawn;
        for (int i = 1; i <= edges.Extent(); ++i) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
            Handle(TColgp_HSequenceOfPnt) points;
            if (!polylines_.Find(edge, points)) {
                points = new TColgp_HSequenceOfPnt();
                if (BRep_Tool::IsGeometric(edge)) {
                    BRepAdaptor_Curve curve(edge);
                    StdPrs_DeflectionCurve::Add(Handle(Prs3d_Presentation)(), curve, deflection, myDrawer,
                                                points->ChangeSequence(), Standard_False);
                }
                ++divided_;
            }
            kept.Bind(edge, points);
            if (points->Length() > 1) {
                drawn.Append(points);
            }
        }
        polylines_.Exchange(kept);
        if (!drawn.IsEmpty() && myDrawer->WireDraw()) {
            Prs3d::AddPrimitivesGroup(presentation, myDrawer->WireAspect(), drawn);
        }
        if (const Handle(Graphic3d_ArrayOfPoints) vertices =
                StdPrs_WFShape::AddVertexes(myshape, myDrawer->VertexDrawMode());
            !vertices.IsNull()) {
            const Handle(Graphic3d_Group) group = presentation->NewGroup();
            group->SetPrimitivesAspect(myDrawer->PointAspect()->Aspect());
            group->AddPrimitiveArray(vertices);
        }
    } catch (const Standard_Failure&) {
        // What cannot be divided is not drawn, as AIS_Shape leaves a failed wireframe empty.
        polylines_.Clear();
        presentation->Clear();
    }
}

}  // namespace cad::ui
