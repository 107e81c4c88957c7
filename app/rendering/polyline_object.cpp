// The primitive array of a polyline object, filled once, and its presentation with the wire
// aspect.
#include "app/rendering/polyline_object.h"

#include <Graphic3d_Group.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_Presentation.hxx>

namespace cad::ui {

PolylineObject::PolylineObject(const std::vector<std::vector<gp_Pnt>>& polylines)
{
    int points = 0;
    int bounds = 0;
    for (const std::vector<gp_Pnt>& polyline : polylines) {
        if (polyline.size() >= 2) {
            points += static_cast<int>(polyline.size());
            ++bounds;
        }
    }
    if (bounds == 0) {
        return;
    }
    array_ = new Graphic3d_ArrayOfPolylines(points, bounds);
    for (const std::vector<gp_Pnt>& polyline : polylines) {
        if (polyline.size() < 2) {
            continue;
        }
        array_->AddBound(static_cast<int>(polyline.size()));
        for (const gp_Pnt& p : polyline) {
            array_->AddVertex(p);
            box_.Add(p);
        }
    }
}

void PolylineObject::Compute(const Handle(PrsMgr_PresentationManager) &,
                             const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode)
{
    if (mode != 0 || array_.IsNull()) {
        return;
    }
    const Handle(Graphic3d_Group) group = presentation->NewGroup();
    group->SetGroupPrimitivesAspect(myDrawer->WireAspect()->Aspect());
    group->AddPrimitiveArray(array_);
}

void PolylineObject::ComputeSelection(const Handle(SelectMgr_Selection) &, const Standard_Integer)
{
    // A preview is looked at, never picked.
}

}  // namespace cad::ui
