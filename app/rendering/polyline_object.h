// Many polylines drawn as one primitive array: the view's object for long previews (a program
// read back, a toolpath being edited) that would cost a kernel edge and its meshing per segment.
#pragma once

#include <vector>

#include <AIS_InteractiveObject.hxx>
#include <Bnd_Box.hxx>
#include <Graphic3d_ArrayOfPolylines.hxx>
#include <gp_Pnt.hxx>

namespace cad::ui {

/// Polylines (model coordinates, mm) drawn in display mode 0 with the object's wire aspect, as an
/// AIS_Shape draws a compound of free wires; nothing of it can be picked.
class PolylineObject : public AIS_InteractiveObject {
    DEFINE_STANDARD_RTTI_INLINE(PolylineObject, AIS_InteractiveObject)

public:
    /// Polylines of fewer than two points are left out.
    explicit PolylineObject(const std::vector<std::vector<gp_Pnt>>& polylines);

    /// Whether it draws no polyline.
    bool isEmpty() const { return array_.IsNull(); }
    /// The points and the polylines drawn (segments = points - polylines).
    int pointCount() const { return array_.IsNull() ? 0 : array_->VertexNumber(); }
    int polylineCount() const { return array_.IsNull() ? 0 : array_->BoundNumber(); }

    bool AcceptDisplayMode(const Standard_Integer mode) const override { return mode == 0; }
    void BoundingBox(Bnd_Box& box) override { box = box_; }

private:
    void Compute(const Handle(PrsMgr_PresentationManager) & manager,
                 const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode) override;
    void ComputeSelection(const Handle(SelectMgr_Selection) & selection,
                          const Standard_Integer mode) override;

    Handle(Graphic3d_ArrayOfPolylines) array_;
    Bnd_Box box_;
};

}  // namespace cad::ui
