// One drawn layer of a sketch: a compound of lone edges drawn as the view draws free wires, with
// each edge's polyline kept, so that a changed sketch only divides the edges it has not seen.
#pragma once

#include <AIS_Shape.hxx>
#include <NCollection_DataMap.hxx>
#include <TColgp_HSequenceOfPnt.hxx>
#include <TopTools_ShapeMapHasher.hxx>

namespace cad::ui {

/// An AIS_Shape whose wireframe (display mode 0) is the polylines AIS_Shape draws for lone edges,
/// one group with the wire aspect, taken from a cache of the edges (by identity) it has drawn
/// before at the same deflection; lone vertices are drawn as AIS_Shape draws them. Other modes
/// are AIS_Shape's own.
class SketchLayerShape : public AIS_Shape {
    DEFINE_STANDARD_RTTI_INLINE(SketchLayerShape, AIS_Shape)

public:
    explicit SketchLayerShape(const TopoDS_Shape& shape) : AIS_Shape(shape) {}

    /// How many edges the last wireframe divided anew (the others came from the cache).
    int edgesDividedLastTime() const { return divided_; }

protected:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager,
                 const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode) override;

private:
    using Polylines =
        NCollection_DataMap<TopoDS_Shape, Handle(TColgp_HSequenceOfPnt), TopTools_ShapeMapHasher>;
    Polylines polylines_;
    double deflection_ = -1.0;
    int divided_ = 0;
};

}  // namespace cad::ui
